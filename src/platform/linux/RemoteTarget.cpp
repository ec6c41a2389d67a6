#include "RemoteTarget.h"

#include <cstring>

namespace tollmere::platform {

std::string hostOfMachineName(const char* machineName) {
  if (machineName == nullptr) return {};
  std::string name = machineName;
  if (name.starts_with("\\\\")) name.erase(0, 2);
  return name;
}

rpc::Credentials toCredentials(const std::optional<Account>& account) {
  rpc::Credentials credentials;
  if (account) {
    credentials.user = account->user;
    credentials.domain = account->domain;
    credentials.password = account->password;
  }
  return credentials;
}

rpc::Credentials credentialsFor(const std::string& host) { return toCredentials(accountFor(host)); }

}  // namespace tollmere::platform
