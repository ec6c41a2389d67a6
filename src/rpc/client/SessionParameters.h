#pragma once
// What a pipe session to `host` is opened with: who, how, and which interface.

#include "rpc/client/Credentials.h"
#include "rpc/net/PipeSession.h"

#include <string_view>

namespace tollmere::rpc {

net::SessionParameters sessionParameters(std::string_view host,
                                         const Credentials& credentials,
                                         const ConnectOptions& options,
                                         net::Interface iface);

} // namespace tollmere::rpc
