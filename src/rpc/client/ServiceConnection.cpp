/*
 * Drives the service control manager over one svcctl pipe session. connect checks the host and
 * opens the session. Each method then fills a svcctl::ServiceRequest, sends it through serviceCall
 * and copies the reply fields it needs. Handles from openManager and openService come back as
 * plain byte copies, which the caller later passes back in, ending with close.
 */
#include "rpc/client/ServiceConnection.h"

#include "rpc/client/HostName.h"
#include "rpc/client/RoundTrip.h"
#include "rpc/client/SessionParameters.h"
#include "rpc/svcctl/ServiceCall.h"

#include <algorithm>
#include <string>

namespace tollmere::rpc {
namespace {

// The interface's own limit on QueryServiceConfigW's buffer.
constexpr uint32_t maxConfigSize = 8192;

// Builds a request whose call carries the given context handle's bytes; every method that acts on
// an already opened manager or service handle starts from it.
svcctl::ServiceRequest requestFor(uint16_t opnum, const ndr::ContextHandle& handle)
{
    svcctl::ServiceRequest request;
    request.opnum = opnum;
    std::copy(handle.bytes.begin(), handle.bytes.end(), request.call.handle);
    return request;
}

// Copies the handle the server returned in out_handle into a ContextHandle, so the caller holds it
// apart from the response.
ndr::ContextHandle handleOf(const shim_svcctl_call& call)
{
    ndr::ContextHandle handle;
    std::copy(std::begin(call.out_handle), std::end(call.out_handle), handle.bytes.begin());
    return handle;
}

// One call; the server's own code when the transport and the reply were sound.
uint32_t serviceCall(net::PipeSession& session,
                     const svcctl::ServiceRequest& request,
                     svcctl::ServiceResponse& response,
                     std::stop_token stop)
{
    // The response carries the same opnum as the request; it is set before the round trip, which
    // decodes into it.
    response.opnum = request.opnum;
    if (const uint32_t failed = roundTrip(session, request, response, stop)) {
        return failed;
    }
    // Encoding, transport and decoding failures return first; only after a sound reply does the
    // server's own result become the return value, so 0 means the server succeeded.
    return response.call.result;
}

} // namespace

ServiceConnection::ServiceConnection(std::shared_ptr<net::PipeSession> session)
    : m_session(std::move(session))
{
}

ServiceConnection::~ServiceConnection() = default;

uint32_t ServiceConnection::connect(std::string_view host,
                                    const Credentials& credentials,
                                    const ConnectOptions& options,
                                    std::unique_ptr<ServiceConnection>& connection,
                                    std::stop_token stop)
{
    // The output is emptied first, so any failure below leaves connection null.
    connection.reset();
    if (const uint32_t refused = checkHostName(host)) {
        return refused;
    }
    std::shared_ptr<net::PipeSession> session;
    if (const uint32_t failed = net::PipeSession::open(
            sessionParameters(host, credentials, options, net::Interface::Svcctl), stop, session)) {
        return failed;
    }
    // The constructor is private, so make_unique cannot reach it; new is used here inside the
    // class instead.
    connection.reset(new ServiceConnection(std::move(session)));
    return 0;
}

uint32_t ServiceConnection::openManager(uint32_t access, ndr::ContextHandle& manager, std::stop_token stop)
{
    // Cleared first so that on any failure manager holds an empty handle rather than a stale one.
    manager = {};
    svcctl::ServiceRequest request;
    request.opnum = SHIM_SVCCTL_OPEN_SC_MANAGER_W;
    request.call.access = access;
    svcctl::ServiceResponse response;
    const uint32_t code = serviceCall(*m_session, request, response, stop);
    if (code == 0) {
        manager = handleOf(response.call);
    }
    return code;
}

uint32_t ServiceConnection::openService(const ndr::ContextHandle& manager,
                                        std::string_view name,
                                        uint32_t access,
                                        ndr::ContextHandle& service,
                                        std::stop_token stop)
{
    service = {};
    // The name is copied into a std::string because a string_view need not be null-terminated;
    // request.call.name points into text, which lives until serviceCall has returned.
    const std::string text(name);
    auto request = requestFor(SHIM_SVCCTL_OPEN_SERVICE_W, manager);
    request.call.name = text.c_str();
    request.call.access = access;
    svcctl::ServiceResponse response;
    const uint32_t code = serviceCall(*m_session, request, response, stop);
    if (code == 0) {
        service = handleOf(response.call);
    }
    return code;
}

uint32_t ServiceConnection::queryStatus(const ndr::ContextHandle& service, uint32_t& state, std::stop_token stop)
{
    svcctl::ServiceResponse response;
    const uint32_t code
        = serviceCall(*m_session, requestFor(SHIM_SVCCTL_QUERY_SERVICE_STATUS, service), response, stop);
    // On failure state is 0, not whatever the response held.
    state = code == 0 ? response.call.state : 0;
    return code;
}

uint32_t ServiceConnection::queryStartType(const ndr::ContextHandle& service, uint32_t& startType, std::stop_token stop)
{
    auto request = requestFor(SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W, service);
    // Offers maxConfigSize (8192) bytes at once, so no second call with a larger buffer is needed.
    request.call.offered = maxConfigSize;
    svcctl::ServiceResponse response;
    const uint32_t code = serviceCall(*m_session, request, response, stop);
    startType = code == 0 ? response.call.config_start_type : 0;
    return code;
}

uint32_t ServiceConnection::changeStartType(const ndr::ContextHandle& service, uint32_t startType, std::stop_token stop)
{
    auto request = requestFor(SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W, service);
    request.call.start_type = startType;
    svcctl::ServiceResponse response;
    return serviceCall(*m_session, request, response, stop);
}

uint32_t ServiceConnection::start(const ndr::ContextHandle& service, std::stop_token stop)
{
    svcctl::ServiceResponse response;
    return serviceCall(*m_session, requestFor(SHIM_SVCCTL_START_SERVICE_W, service), response, stop);
}

uint32_t
ServiceConnection::control(const ndr::ContextHandle& service, uint32_t control, uint32_t& state, std::stop_token stop)
{
    auto request = requestFor(SHIM_SVCCTL_CONTROL_SERVICE, service);
    request.call.control = control;
    svcctl::ServiceResponse response;
    const uint32_t code = serviceCall(*m_session, request, response, stop);
    state = response.call.state;
    return code;
}

// Releases a manager or service handle obtained from openManager or openService.
uint32_t ServiceConnection::close(const ndr::ContextHandle& handle, std::stop_token stop)
{
    svcctl::ServiceResponse response;
    return serviceCall(*m_session, requestFor(SHIM_SVCCTL_CLOSE_SERVICE_HANDLE, handle), response, stop);
}

} // namespace tollmere::rpc
