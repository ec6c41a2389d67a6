#pragma once
// One bound DCE/RPC pipe (SMB2/3 to \\HOST\IPC$, a named pipe, a bind),
// reached from any thread. Calls block their caller, run on the network
// thread and return a Win32 code; a caller can abandon a call through its
// stop_token and gets ERROR_CANCELLED at once. A call unanswered within the
// session's call time-out gets ERROR_TIMEOUT, and so does every later call:
// requests on a pipe are answered in order, so they would wait behind it.

#include "rpc/client/Credentials.h"
#include "rpc/shim/ShimPtr.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace tollmere::rpc::net {

enum class Interface { Winreg, InitShutdown, Srvsvc, Svcctl };

struct SessionParameters {
    std::string host;
    std::string address; // host's, when resolved beforehand; empty: Samba resolves it
    Interface iface = Interface::Winreg;
    std::string user;
    std::string domain;
    // Shared with the connect job only; wiped when both have let go.
    std::shared_ptr<const SecretString> secret;
    std::chrono::milliseconds connectTimeout {20000};
    std::chrono::milliseconds callTimeout {20000};
    bool requireSigning = true;
    bool sealIfOffered = true;
    bool useKerberos = true;
};

class PipeSession : public std::enable_shared_from_this<PipeSession>
{
public:
    // Connects and binds. 0 and a session, or the Win32 code of the failure.
    static uint32_t open(SessionParameters parameters, std::stop_token stop, std::shared_ptr<PipeSession>& session);

    // Sends one request stub and waits for the response stub. The code is the
    // transport's (a FAULT included); the operation's own return value is in
    // the stub.
    uint32_t call(uint16_t opnum, std::vector<uint8_t> request, std::vector<uint8_t>& response, std::stop_token stop);
    // Sends without waiting; the reply is dropped. For releasing server state;
    // nothing is sent on a pipe that stopped answering.
    void callDetached(uint16_t opnum, std::vector<uint8_t> request);

    bool encrypted() const { return m_encrypted; }

    PipeSession(shim::ShimPipe pipe, std::chrono::milliseconds callTimeout);
    ~PipeSession();
    PipeSession(const PipeSession&) = delete;
    PipeSession& operator=(const PipeSession&) = delete;

private:
    void
    send(uint16_t opnum, std::vector<uint8_t> request, std::function<void(uint32_t, std::span<const uint8_t>)> done);

    shim::ShimPipe m_pipe; // touched on the network thread only
    bool m_encrypted = false;
    std::chrono::milliseconds m_callTimeout;
    std::atomic<bool> m_stalled {false};
};

} // namespace tollmere::rpc::net
