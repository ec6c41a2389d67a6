#pragma once
// A connection to one computer's service control manager (\PIPE\svcctl), for the
// service a registry change needs. Calls block their caller like WinregConnection's and
// return a Win32 code: the transport's, or the server's own.

#include "rpc/client/Credentials.h"
#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>

namespace tollmere::rpc {

namespace net {
class PipeSession;
}

class ServiceConnection
{
public:
    static uint32_t connect(std::string_view host,
                            const Credentials& credentials,
                            const ConnectOptions& options,
                            std::unique_ptr<ServiceConnection>& connection,
                            std::stop_token stop = {});

    uint32_t openManager(uint32_t access, ndr::ContextHandle& manager, std::stop_token stop = {});
    uint32_t openService(const ndr::ContextHandle& manager,
                         std::string_view name,
                         uint32_t access,
                         ndr::ContextHandle& service,
                         std::stop_token stop = {});
    uint32_t queryStatus(const ndr::ContextHandle& service, uint32_t& state, std::stop_token stop = {});
    // The start type; asks with the largest buffer the interface allows, so one call does.
    uint32_t queryStartType(const ndr::ContextHandle& service, uint32_t& startType, std::stop_token stop = {});
    // Changes the start type and nothing else.
    uint32_t changeStartType(const ndr::ContextHandle& service, uint32_t startType, std::stop_token stop = {});
    uint32_t start(const ndr::ContextHandle& service, std::stop_token stop = {});
    uint32_t control(const ndr::ContextHandle& service, uint32_t control, uint32_t& state, std::stop_token stop = {});
    uint32_t close(const ndr::ContextHandle& handle, std::stop_token stop = {});

    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

private:
    explicit ServiceConnection(std::shared_ptr<net::PipeSession> session);

    std::shared_ptr<net::PipeSession> m_session;
};

} // namespace tollmere::rpc
