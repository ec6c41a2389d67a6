/*
 * Implements the remote registry client over a winreg pipe session. connect validates the host and
 * opens the session. Each key method checks that the key belongs to this connection, sends one
 * request through roundTrip and wraps any returned handle in a RegKey sharing the session.
 * Shutdown goes to winreg first and falls back to a separate InitShutdown session, which is why
 * the connection keeps its host, credentials and options. requestShutdown and connectIpc each open
 * a session of their own and drop it on return.
 */
#include "rpc/client/WinregConnection.h"

#include "rpc/Win32Error.h"
#include "rpc/client/HostName.h"
#include "rpc/client/RoundTrip.h"
#include "rpc/client/SessionParameters.h"
#include "rpc/initshutdown/InitEx.h"
#include "rpc/net/PipeSession.h"
#include "rpc/winreg/BaseInitiateSystemShutdownEx.h"
#include "rpc/winreg/BaseRegCreateKey.h"
#include "rpc/winreg/BaseRegOpenKey.h"
#include "rpc/winreg/BaseRegQueryValue.h"
#include "rpc/winreg/BaseRegSetValue.h"
#include "rpc/winreg/OpenLocalMachine.h"

namespace tollmere::rpc {
namespace {

// A registry value is at most about 1 MB in practice; a server asking for
// more is not believed.
constexpr uint32_t maxValueSize = 4 * 1024 * 1024;
// First buffer size queryValue offers; a larger value costs one more round trip with the size the
// server names.
constexpr uint32_t firstQuerySize = 512;
// At most three requests per queryValue: the first and up to two regrows, for a value that keeps
// growing between tries.
constexpr int maxQueryTries = 3;

// Winreg without the restart: FAULT nca_s_op_rng_error, an unknown
// interface, or ERROR_CALL_NOT_IMPLEMENTED as the return value.
bool restartNotOffered(uint32_t code)
{
    // Each of these three codes means the interface lacks the restart call, not that the restart
    // was refused; any other code is the real answer.
    return code == win32::RpcProcnumOutOfRange || code == win32::RpcUnknownIf || code == win32::CallNotImplemented;
}

// The same request on either interface.
winreg::ShutdownParameters shutdownParameters(const ShutdownRequest& request)
{
    // Copies the caller's fields into the parameter block that both BaseInitiateSystemShutdownEx
    // and InitEx requests are built from.
    winreg::ShutdownParameters parameters;
    parameters.lpMessage = request.message;
    parameters.dwTimeout = request.timeoutSeconds;
    parameters.bForceAppsClosed = request.forceAppsClosed;
    parameters.bRebootAfterShutdown = request.reboot;
    parameters.dwReason = request.reason;
    return parameters;
}

} // namespace

WinregConnection::WinregConnection(std::string host,
                                   const Credentials& credentials,
                                   const ConnectOptions& options,
                                   std::shared_ptr<net::PipeSession> session)
    : m_host(std::move(host))
    , m_credentials(credentials)
    , m_options(options)
    , m_session(std::move(session))
{
}

WinregConnection::~WinregConnection() = default;

uint32_t WinregConnection::connect(std::string_view host,
                                   const Credentials& credentials,
                                   const ConnectOptions& options,
                                   std::unique_ptr<WinregConnection>& connection,
                                   std::stop_token stop)
{
    // Cleared first so any failure below leaves connection null.
    connection.reset();
    if (const uint32_t refused = checkHostName(host)) {
        return refused;
    }
    std::shared_ptr<net::PipeSession> session;
    const uint32_t result
        = net::PipeSession::open(sessionParameters(host, credentials, options, net::Interface::Winreg), stop, session);
    if (result != 0) {
        return result;
    }
    // Host, credentials and options are kept so initiateShutdown can open a second pipe later.
    connection.reset(new WinregConnection(std::string(host), credentials, options, std::move(session)));
    return 0;
}

bool WinregConnection::encrypted() const
{
    // Reports whatever the session negotiated.
    return m_session->encrypted();
}

bool WinregConnection::ownsKey(const RegKey& key) const
{
    // Compares session pointers. A key opened through another connection does not match, and
    // neither does a closed one, whose session was reset.
    return key.m_session == m_session;
}

uint32_t WinregConnection::openLocalMachine(RegKey& key, uint32_t samDesired, std::stop_token stop)
{
    // Move-assigning an empty key closes any key the output held before, and the output stays
    // empty on failure.
    key = RegKey();
    const winreg::OpenLocalMachineRequest request {samDesired};
    winreg::OpenLocalMachineResponse response;
    if (const uint32_t failed = roundTrip(*m_session, request, response, stop)) {
        return failed;
    }
    // Transport failures have returned above; here returnValue is the server's own code, and only
    // 0 yields a key.
    if (response.returnValue == 0) {
        key = RegKey(m_session, response.phKey);
    }
    return response.returnValue;
}

uint32_t WinregConnection::createKey(const RegKey& parent,
                                     std::string_view subKey,
                                     uint32_t samDesired,
                                     RegKey& key,
                                     uint32_t* disposition,
                                     std::stop_token stop)
{
    key = RegKey();
    // A foreign or closed parent is refused locally with ERROR_INVALID_HANDLE before anything is
    // sent.
    if (!ownsKey(parent) || !parent.isOpen()) {
        return win32::InvalidHandle;
    }
    winreg::BaseRegCreateKeyRequest request;
    request.hKey = parent.handle();
    request.lpSubKey = std::string(subKey);
    // Keys are always created non-volatile, so they persist across a restart of the remote
    // computer.
    request.dwOptions = winreg::RegOptionNonVolatile;
    request.samDesired = samDesired;
    winreg::BaseRegCreateKeyResponse response;
    if (const uint32_t failed = roundTrip(*m_session, request, response, stop)) {
        return failed;
    }
    if (response.returnValue == 0) {
        key = RegKey(m_session, response.phkResult);
        // A reply without a disposition gives 0, neither created nor opened.
        if (disposition != nullptr) {
            *disposition = response.lpdwDisposition.value_or(0);
        }
    }
    return response.returnValue;
}

uint32_t WinregConnection::openKey(const RegKey& parent,
                                   std::string_view subKey,
                                   uint32_t samDesired,
                                   RegKey& key,
                                   std::stop_token stop)
{
    key = RegKey();
    if (!ownsKey(parent) || !parent.isOpen()) {
        return win32::InvalidHandle;
    }
    winreg::BaseRegOpenKeyRequest request;
    request.hKey = parent.handle();
    request.lpSubKey = std::string(subKey);
    request.samDesired = samDesired;
    winreg::BaseRegOpenKeyResponse response;
    if (const uint32_t failed = roundTrip(*m_session, request, response, stop)) {
        return failed;
    }
    if (response.returnValue == 0) {
        key = RegKey(m_session, response.phkResult);
    }
    return response.returnValue;
}

uint32_t WinregConnection::setValue(const RegKey& key,
                                    std::string_view name,
                                    uint32_t type,
                                    std::span<const uint8_t> data,
                                    std::stop_token stop)
{
    if (!ownsKey(key) || !key.isOpen()) {
        return win32::InvalidHandle;
    }
    winreg::BaseRegSetValueRequest request;
    request.hKey = key.handle();
    request.lpValueName = std::string(name);
    request.dwType = type;
    // The data is copied into the request, so the caller's span need only live for the duration of
    // the call.
    request.lpData.assign(data.begin(), data.end());
    winreg::BaseRegSetValueResponse response;
    if (const uint32_t failed = roundTrip(*m_session, request, response, stop)) {
        return failed;
    }
    return response.returnValue;
}

uint32_t WinregConnection::queryValue(const RegKey& key,
                                      std::string_view name,
                                      uint32_t& type,
                                      std::vector<uint8_t>& data,
                                      std::stop_token stop)
{
    type = 0;
    data.clear();
    if (!ownsKey(key) || !key.isOpen()) {
        return win32::InvalidHandle;
    }
    winreg::BaseRegQueryValueRequest request;
    request.hKey = key.handle();
    request.lpValueName = std::string(name);
    // lpcbData is the buffer size offered to the server, starting at 512 bytes.
    request.lpcbData = firstQuerySize;
    for (int attempt = 0; attempt < maxQueryTries; ++attempt) {
        winreg::BaseRegQueryValueResponse response;
        // Each attempt hands its own offer to the decoder. Example: a 2000-byte value gets
        // ERROR_MORE_DATA naming 2000 on the 512-byte try, then the second try offers 2000 and
        // returns the data.
        const uint32_t offered = request.lpcbData;
        if (const uint32_t failed
            = roundTrip(*m_session, request, response, stop, [offered](std::span<const uint8_t> reply, auto& decoded) {
                  return winreg::decode(reply, offered, decoded);
              })) {
            return failed;
        }
        if (response.returnValue == win32::MoreData) {
            // The value may have grown between two tries: ask again with the
            // size the server now names, if it is a believable one.
            const uint32_t needed = response.lpcbData.value_or(0);
            // A needed size not above the current offer asks for nothing new, and one above 4 MB
            // is not believed; both end with ERROR_MORE_DATA instead of another try.
            if (needed <= request.lpcbData || needed > maxValueSize) {
                return win32::MoreData;
            }
            request.lpcbData = needed;
            continue;
        }
        if (response.returnValue == 0) {
            // On success type and data come from the reply; the data is moved out, not copied.
            type = *response.lpType;
            data = std::move(response.lpData);
        }
        return response.returnValue;
    }
    // Reached only when all three tries were answered with a larger believable size.
    return win32::MoreData;
}

uint32_t WinregConnection::initiateShutdown(const ShutdownRequest& request, std::stop_token stop)
{
    if (request.route == ShutdownRequest::Route::InitShutdown) {
        return shutdownViaInitShutdown(request, stop);
    }
    winreg::BaseInitiateSystemShutdownExRequest call;
    // Only the ShutdownParameters base of the request is assigned; the request's other members
    // keep their defaults.
    static_cast<winreg::ShutdownParameters&>(call) = shutdownParameters(request);
    winreg::BaseInitiateSystemShutdownExResponse response;
    const uint32_t failed = roundTrip(*m_session, call, response, stop);
    // Falls back when either the transport code or the server's return value says the call is not
    // offered; a real refusal is returned as is.
    if (restartNotOffered(failed) || (failed == 0 && restartNotOffered(response.returnValue))) {
        return shutdownViaInitShutdown(request, stop);
    }
    // A transport failure wins over the server's value, which the response then does not hold.
    return failed != 0 ? failed : response.returnValue;
}

uint32_t WinregConnection::shutdownViaInitShutdown(const ShutdownRequest& request, std::stop_token stop)
{
    // Opens a fresh InitShutdown session from the stored host, credentials and options; the winreg
    // session plays no part.
    return requestShutdown(m_host, m_credentials, m_options, request, stop);
}

uint32_t requestShutdown(std::string_view host,
                         const Credentials& credentials,
                         const ConnectOptions& options,
                         const ShutdownRequest& request,
                         std::stop_token stop)
{
    if (const uint32_t refused = checkHostName(host)) {
        return refused;
    }
    std::shared_ptr<net::PipeSession> session;
    // The session is local to this function and is released when it returns, after the single
    // InitEx call.
    if (const uint32_t failed = net::PipeSession::open(
            sessionParameters(host, credentials, options, net::Interface::InitShutdown), stop, session)) {
        return failed;
    }
    initshutdown::InitExRequest call;
    static_cast<winreg::ShutdownParameters&>(call) = shutdownParameters(request);
    initshutdown::InitExResponse response;
    if (const uint32_t failed = roundTrip(*session, call, response, stop)) {
        return failed;
    }
    return response.returnValue;
}

uint32_t
connectIpc(std::string_view host, const Credentials& credentials, const ConnectOptions& options, std::stop_token stop)
{
    if (const uint32_t refused = checkHostName(host)) {
        return refused;
    }
    std::shared_ptr<net::PipeSession> session;
    // A successful open shows that the SMB session, tree connect and pipe all worked; the session
    // is then dropped without any call on it.
    return net::PipeSession::open(sessionParameters(host, credentials, options, net::Interface::Srvsvc), stop, session);
}

} // namespace tollmere::rpc
