#pragma once
// Who connects, and how. The password is handed to Samba's credentials object
// in memory and never reaches argv, the environment, a log or a file.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "secret/SecretString.h"

namespace tollmere::rpc {

using tollmere::SecretString;

// An empty user means "my own identity": a Kerberos ticket when the cache has
// one and the host is a name, otherwise an anonymous session (which only a
// target that allows unsigned anonymous IPC$ access will take, so it also needs
// requireSigning turned off); a target refusing it gives SEC_E_NO_CREDENTIALS.
// A user with a DNS domain gets a ticket with the password first (the domain
// is the realm), NTLM where Kerberos cannot be used.
struct Credentials {
    std::string user;
    std::string domain;
    SecretString password;
};

struct ConnectOptions {
    // A silent host fails after this, like Windows' own ~21 s.
    std::chrono::milliseconds connectTimeout {20000};
    // Each call after the connect: a stalled server fails it after this
    // instead of Samba's own 60 s.
    std::chrono::milliseconds callTimeout {20000};
    // A target that cannot sign is refused.
    bool requireSigning = true;
    // SMB3 encryption whenever the server offers it.
    bool sealIfOffered = true;
    // Kerberos when a ticket or KDC is there, NTLM otherwise.
    bool useKerberos = true;
};

} // namespace tollmere::rpc
