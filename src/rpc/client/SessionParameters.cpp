/*
 * Gathers host, resolved address, interface, identity, a private copy of the password and the
 * connect options into the net::SessionParameters a pipe session is opened with.
 */
#include "rpc/client/SessionParameters.h"

#include <memory>

#include "rpc/client/HostName.h"

namespace tollmere::rpc {

net::SessionParameters sessionParameters(std::string_view host,
                                         const Credentials& credentials,
                                         const ConnectOptions& options,
                                         net::Interface iface)
{
    net::SessionParameters parameters;
    parameters.host = std::string(host);
    // Blocks on the system resolver; empty when the host has no address or several, and Samba then
    // resolves the name itself.
    parameters.address = resolvedAddress(host);
    parameters.iface = iface;
    parameters.user = credentials.user;
    parameters.domain = credentials.domain;
    // A copy that wipes itself once the connect job has handed it to Samba.
    auto secret = std::make_shared<SecretString>(credentials.password);
    // The session parameters own this copy through the shared pointer, so the caller's Credentials
    // can go away first.
    parameters.secret = std::move(secret);
    parameters.connectTimeout = options.connectTimeout;
    parameters.callTimeout = options.callTimeout;
    parameters.requireSigning = options.requireSigning;
    parameters.sealIfOffered = options.sealIfOffered;
    parameters.useKerberos = options.useKerberos;
    return parameters;
}

} // namespace tollmere::rpc
