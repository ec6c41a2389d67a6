/*
 * Turns a Windows-style machine name and the host's account into what the RPC clients need to
 * connect: a bare host name, credentials and time-outs.
 */
#include "platform/linux/RemoteTarget.h"

#include <cstring>

#include "platform/CallTimeout.h"

namespace tollmere::platform {

std::string hostOfMachineName(const char* machineName)
{
    if (machineName == nullptr)
        return {};
    std::string name = machineName;
    if (name.starts_with("\\\\"))
        name.erase(0, 2);
    return name;
}

rpc::Credentials toCredentials(const std::optional<Account>& account)
{
    rpc::Credentials credentials;
    // With no account for the host, all three credential fields keep their defaults.
    if (account) {
        credentials.user = account->user;
        credentials.domain = account->domain;
        credentials.password = account->password;
    }
    return credentials;
}

rpc::Credentials credentialsFor(const std::string& host)
{
    return toCredentials(accountFor(host));
}

rpc::ConnectOptions connectOptions()
{
    rpc::ConnectOptions options;
    options.connectTimeout = RemoteCallTimeout();
    options.callTimeout = RemoteCallTimeout();
    return options;
}

} // namespace tollmere::platform
