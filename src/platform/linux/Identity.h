#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "secret/SecretString.h"

namespace tollmere::platform {

// An account for outgoing connections.
struct Account {
    std::string user;
    std::string domain;
    SecretString password;

    Account() = default;
    Account(std::string u, std::string d, std::string_view p)
        : user(std::move(u))
        , domain(std::move(d))
        , password(p)
    {
    }
};

// The account the calling thread impersonates, if any.
std::optional<Account> impersonatedAccount();

// The account an earlier connection to `host` was made with, if any (case-insensitive).
std::optional<Account> recordedAccount(const std::string& host);
void recordConnection(const std::string& host, const Account& account);
void forgetConnection(const std::string& host);

// Who a new connection to `host` from this thread acts as: the impersonated account,
// else the one recorded for the host, else nobody (the user's own identity).
std::optional<Account> accountFor(const std::string& host);

} // namespace tollmere::platform
