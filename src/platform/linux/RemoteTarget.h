#pragma once
#include <optional>
#include <string>

#include "platform/linux/Identity.h"
#include "rpc/client/Credentials.h"

namespace tollmere::platform {

// The host part of a machine name as the Windows calls take it: "\\HOST" or "HOST".
// Only the one leading "\\" is the caller's syntax; anything else stays for the
// client's own name check.
std::string hostOfMachineName(const char* machineName);

// The credentials a connection to `host` from the calling thread uses.
rpc::Credentials credentialsFor(const std::string& host);
rpc::Credentials toCredentials(const std::optional<Account>& account);

// The connect and each call wait at most the remote call time-out.
rpc::ConnectOptions connectOptions();

} // namespace tollmere::platform
