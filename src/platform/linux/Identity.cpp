/*
 * Keeps one process-wide map from upper-cased host name to the account a connection was made with,
 * under one mutex, and picks who a new connection acts as.
 */
#include "platform/linux/Identity.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace tollmere::platform {
namespace {

// Keys are upper-cased, so "server1" and "SERVER1" share one entry.
std::string upper(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

struct ConnectionTable {
    std::mutex mutex;
    std::map<std::string, Account> byHost;
};

ConnectionTable& connections()
{
    static auto* table = new ConnectionTable; // outlives workers still running at exit
    return *table;
}

} // namespace

std::optional<Account> recordedAccount(const std::string& host)
{
    auto& table = connections();
    std::lock_guard lock(table.mutex);
    const auto it = table.byHost.find(upper(host));
    if (it == table.byHost.end())
        return std::nullopt;
    return it->second;
}

void recordConnection(const std::string& host, const Account& account)
{
    auto& table = connections();
    std::lock_guard lock(table.mutex);
    // A later connection to the same host replaces the earlier account.
    table.byHost.insert_or_assign(upper(host), account);
}

void forgetConnection(const std::string& host)
{
    auto& table = connections();
    std::lock_guard lock(table.mutex);
    table.byHost.erase(upper(host));
}

std::optional<Account> accountFor(const std::string& host)
{
    // Impersonation wins even over a recorded account.
    if (auto account = impersonatedAccount())
        return account;
    return recordedAccount(host);
}

} // namespace tollmere::platform
