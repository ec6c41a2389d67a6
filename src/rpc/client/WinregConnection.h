#pragma once
// A connection to one computer's remote registry, the way Windows' own
// RegConnectRegistry reaches it: SMB2/3 to \\HOST\IPC$, the winreg pipe,
// DCE/RPC. Every call blocks its caller (any thread), runs on the network
// thread and returns a Win32 code (0 = success) with outputs by reference.
// A call unanswered within options.callTimeout returns ERROR_TIMEOUT (1460);
// whether the server carried it out is then unknown.
// Every call takes a stop_token: once stop is requested the call returns
// ERROR_CANCELLED (1223) at once, and the network thread finishes or drops the
// work by itself. Strings are UTF-8.
//
// Keys (RegKey) keep the connection's pipe alive until they are closed; the
// connection object may be dropped before its keys.

#include "rpc/client/Credentials.h"
#include "rpc/client/RegKey.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tollmere::rpc {

namespace net {
class PipeSession;
}

inline constexpr uint32_t MaximumAllowed = 0x02000000;
inline constexpr uint32_t KeyAllAccess = 0x000F003F;
inline constexpr uint32_t KeyQueryValue = 0x0001;
inline constexpr uint32_t KeySetValue = 0x0002;

struct ShutdownRequest {
    // Automatic: winreg first, InitShutdown when winreg does not offer it.
    // InitShutdown: straight to \PIPE\InitShutdown.
    enum class Route { Automatic, InitShutdown };

    std::string message; // empty: none
    uint32_t timeoutSeconds = 0;
    bool forceAppsClosed = false;
    bool reboot = true;
    uint32_t reason = 0;
    Route route = Route::Automatic;
};

class WinregConnection
{
public:
    // Checks `host` (see checkHostName), connects and binds winreg within
    // options.connectTimeout. Refused credentials give 1326, an unreachable or
    // silent host 53.
    static uint32_t connect(std::string_view host,
                            const Credentials& credentials,
                            const ConnectOptions& options,
                            std::unique_ptr<WinregConnection>& connection,
                            std::stop_token stop = {});

    // OpenLocalMachine: HKEY_LOCAL_MACHINE.
    uint32_t openLocalMachine(RegKey& key, uint32_t samDesired = MaximumAllowed, std::stop_token stop = {});
    // BaseRegCreateKey, non-volatile, with the access the caller asks for.
    // `disposition`, when given, receives 1 (created) or 2 (opened existing).
    uint32_t createKey(const RegKey& parent,
                       std::string_view subKey,
                       uint32_t samDesired,
                       RegKey& key,
                       uint32_t* disposition = nullptr,
                       std::stop_token stop = {});
    uint32_t
    openKey(const RegKey& parent, std::string_view subKey, uint32_t samDesired, RegKey& key, std::stop_token stop = {});
    uint32_t setValue(const RegKey& key,
                      std::string_view name,
                      uint32_t type,
                      std::span<const uint8_t> data,
                      std::stop_token stop = {});
    // Reads type and data, retrying with the server's size on ERROR_MORE_DATA.
    uint32_t queryValue(const RegKey& key,
                        std::string_view name,
                        uint32_t& type,
                        std::vector<uint8_t>& data,
                        std::stop_token stop = {});
    // Asks the computer to shut down or restart: winreg's
    // BaseInitiateSystemShutdownEx, or InitShutdown's InitEx on a second pipe
    // when the winreg interface does not offer it.
    uint32_t initiateShutdown(const ShutdownRequest& request, std::stop_token stop = {});

    // True when SMB3 encryption protects this connection.
    bool encrypted() const;

    ~WinregConnection();
    WinregConnection(const WinregConnection&) = delete;
    WinregConnection& operator=(const WinregConnection&) = delete;

private:
    WinregConnection(std::string host,
                     const Credentials& credentials,
                     const ConnectOptions& options,
                     std::shared_ptr<net::PipeSession> session);
    bool ownsKey(const RegKey& key) const;
    uint32_t shutdownViaInitShutdown(const ShutdownRequest& request, std::stop_token stop);

    std::string m_host;
    Credentials m_credentials; // for the second pipe of the restart fallback
    ConnectOptions m_options;
    std::shared_ptr<net::PipeSession> m_session;
};

// The restart request on \PIPE\InitShutdown alone, which a computer offers whether
// or not its Remote Registry service runs.
uint32_t requestShutdown(std::string_view host,
                         const Credentials& credentials,
                         const ConnectOptions& options,
                         const ShutdownRequest& request,
                         std::stop_token stop = {});

// Checks that `host` accepts `credentials` on its IPC$ share by really
// connecting (SMB session, tree connect, a pipe), then disconnects. 0 when
// accepted, else the Win32 code (1326 refused credentials, 53 unreachable).
uint32_t connectIpc(std::string_view host,
                    const Credentials& credentials,
                    const ConnectOptions& options,
                    std::stop_token stop = {});

} // namespace tollmere::rpc
