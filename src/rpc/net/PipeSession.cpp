/*
 * open and call post a job to the network thread and block their caller on a Completion until a C
 * callback reports back. Connect and call contexts go through the shim as raw pointers and are
 * adopted back into unique_ptrs in the callbacks, which own them once a send succeeds. A pending
 * call holds its session by shared_ptr so the pipe stays alive, and final references are dropped
 * by posting an empty job rather than inside a callback.
 */
#include "rpc/net/PipeSession.h"

#include "rpc/Win32Error.h"
#include "rpc/net/Completion.h"
#include "rpc/net/NetworkThread.h"
#include "rpc/pdu/ErrorMap.h"

namespace tollmere::rpc::net {
namespace {

struct ConnectResult {
    uint32_t ntStatus = 0;
    std::shared_ptr<PipeSession> session;
};

struct ConnectContext {
    std::shared_ptr<Completion<ConnectResult>> done;
    std::chrono::milliseconds callTimeout;
    shim::ShimConnect request {nullptr, &shim_connect_free};
};

// Runs on the network thread when the connect finishes; a non-null pipe becomes a session using
// the call time-out saved in the context.
void onConnected(void* raw, uint32_t ntStatus, shim_pipe* pipe)
{
    // Adopted back from the C callback that carried it.
    std::unique_ptr<ConnectContext> context(static_cast<ConnectContext*>(raw));
    ConnectResult result {ntStatus, nullptr};
    if (pipe != nullptr) {
        result.session = std::make_shared<PipeSession>(shim::adoptShimPipe(pipe), context->callTimeout);
    }
    // We are deep inside Samba's handling of the bind reply: if the caller has
    // gone, the session must be released by a later job, not in here.
    auto keep = result.session;
    // If the caller already gave up, set returns false and destroys its moved-in result; keep
    // still holds a reference, so the session lives until the posted job drops it.
    context->done->set(std::move(result));
    if (keep) {
        NetworkThread::instance().post([keep = std::move(keep)] {});
    }
}

shim_interface shimInterface(Interface iface)
{
    switch (iface) {
    case Interface::InitShutdown:
        return SHIM_IFACE_INITSHUTDOWN;
    case Interface::Srvsvc:
        return SHIM_IFACE_SRVSVC;
    case Interface::Svcctl:
        return SHIM_IFACE_SVCCTL;
    case Interface::Winreg:
        break;
    }
    return SHIM_IFACE_WINREG;
}

struct CallResult {
    uint32_t ntStatus = 0;
    std::vector<uint8_t> stub;
};

struct CallContext {
    std::shared_ptr<PipeSession> session; // keeps the pipe alive while the call is pending
    std::function<void(uint32_t, std::span<const uint8_t>)> done;
};

void onCallDone(void* raw, uint32_t ntStatus, const uint8_t* out, size_t outLength)
{
    std::unique_ptr<CallContext> context(static_cast<CallContext*>(raw));
    // A null output buffer is passed on as an empty span, whatever length is reported.
    context->done(ntStatus, std::span<const uint8_t>(out, out == nullptr ? 0 : outLength));
    // Samba still holds the call, a child of the pipe, until this returns: the
    // last reference to the session must not drop (and free the pipe) in here.
    NetworkThread::instance().post([session = std::move(context->session)] {});
}

} // namespace

PipeSession::PipeSession(shim::ShimPipe pipe, std::chrono::milliseconds callTimeout)
    : m_pipe(std::move(pipe))
    , m_callTimeout(callTimeout)
{
    // Read once here, so encrypted() can be asked from any thread without touching the pipe.
    m_encrypted = m_pipe && shim_pipe_encrypted(m_pipe.get()) != 0;
}

PipeSession::~PipeSession()
{
    auto& thread = NetworkThread::instance();
    // On the network thread the pipe is freed directly; elsewhere it moves into a shared_ptr
    // because the posted std::function must be copyable.
    if (thread.isCurrent()) {
        m_pipe.reset();
        return;
    }
    // The pipe belongs to the network thread: free it there.
    thread.post([pipe = std::make_shared<shim::ShimPipe>(std::move(m_pipe))] { pipe->reset(); });
}

uint32_t PipeSession::open(SessionParameters parameters, std::stop_token stop, std::shared_ptr<PipeSession>& session)
{
    session.reset();
    if (stop.stop_requested()) {
        return win32::Cancelled;
    }
    auto done = std::make_shared<Completion<ConnectResult>>();
    // The parameters, secret included, move into the job, so the secret stays alive until the job
    // finishes even if the caller has already returned.
    NetworkThread::instance().post([parameters = std::move(parameters), done] {
        auto context = std::make_unique<ConnectContext>();
        context->done = done;
        context->callTimeout = parameters.callTimeout;
        const shim_connect_params params {
            parameters.host.c_str(),
            shimInterface(parameters.iface),
            parameters.user.c_str(),
            parameters.domain.c_str(),
            parameters.secret ? parameters.secret->c_str() : "",
            static_cast<unsigned>(parameters.connectTimeout.count()),
            static_cast<unsigned>(parameters.callTimeout.count()),
            parameters.requireSigning ? 1 : 0,
            parameters.sealIfOffered ? 1 : 0,
            parameters.useKerberos ? 1 : 0,
            parameters.address.c_str(),
        };
        shim_connect* request
            = shim_connect_send(NetworkThread::instance().loop(), &params, &onConnected, context.get());
        if (request == nullptr) {
            // A failed send brings no callback, so the job completes done itself; context is still
            // owned here and is freed on return.
            done->set(ConnectResult {0xC0000001, nullptr}); // NT_STATUS_UNSUCCESSFUL
            return;
        }
        context->request = shim::adoptShimConnect(request);
        context.release(); // owned by onConnected from now on
    });
    // Stopping marks done abandoned; a later set then returns false, and any session is released
    // on the network thread.
    auto result = done->wait(stop);
    if (!result) {
        return win32::Cancelled;
    }
    if (result->ntStatus != 0 || !result->session) {
        // A zero status without a session is treated as 0xC0000001, which maps to
        // win32::RpcServerUnavailable for Phase::Connect.
        return pdu::win32FromNtStatus(result->ntStatus != 0 ? result->ntStatus : 0xC0000001, pdu::Phase::Connect);
    }
    session = std::move(result->session);
    return 0;
}

void PipeSession::send(uint16_t opnum,
                       std::vector<uint8_t> request,
                       std::function<void(uint32_t, std::span<const uint8_t>)> done)
{
    NetworkThread::instance().post(
        [self = shared_from_this(), opnum, request = std::move(request), done = std::move(done)]() mutable {
            if (!self->m_pipe) {
                done(0xC0000140, {}); // NT_STATUS_INVALID_CONNECTION
                return;
            }
            auto context = std::make_unique<CallContext>(CallContext {self, std::move(done)});
            const uint32_t status
                = shim_call_send(self->m_pipe.get(), opnum, request.data(), request.size(), &onCallDone, context.get());
            // With a non-zero status context is not released, so done is reported here and the
            // context is freed on return.
            if (status != 0) {
                context->done(status, {});
                return;
            }
            context.release(); // owned by onCallDone from now on
        });
}

uint32_t
PipeSession::call(uint16_t opnum, std::vector<uint8_t> request, std::vector<uint8_t>& response, std::stop_token stop)
{
    response.clear();
    if (stop.stop_requested()) {
        return win32::Cancelled;
    }
    if (m_stalled) {
        return win32::Timeout;
    }
    // The deadline is taken before posting, so time spent queued behind other jobs counts against
    // the call time-out.
    const auto deadline = std::chrono::steady_clock::now() + m_callTimeout;
    auto done = std::make_shared<Completion<CallResult>>();
    // The stub is copied into the result so it outlives the span handed to the callback.
    send(opnum, std::move(request), [done](uint32_t ntStatus, std::span<const uint8_t> stub) {
        done->set(CallResult {ntStatus, std::vector<uint8_t>(stub.begin(), stub.end())});
    });
    auto result = done->wait(stop, deadline);
    if (!result) {
        if (stop.stop_requested()) {
            return win32::Cancelled;
        }
        // Samba's own time-out, a little later, drops the connection.
        m_stalled = true;
        return win32::Timeout;
    }
    if (result->ntStatus != 0) {
        return pdu::win32FromNtStatus(result->ntStatus, pdu::Phase::Call);
    }
    response = std::move(result->stub);
    return 0;
}

void PipeSession::callDetached(uint16_t opnum, std::vector<uint8_t> request)
{
    if (m_stalled) {
        return;
    }
    // No deadline and no stop apply here; the empty handler discards the reply.
    send(opnum, std::move(request), [](uint32_t, std::span<const uint8_t>) {});
}

} // namespace tollmere::rpc::net
