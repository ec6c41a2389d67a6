/*
 * Runs the svcctl shim's encode and decode on the network thread, because the shim must run on
 * that one thread. Each lambda captures locals by reference, and status is read right after run()
 * returns, so run() has to finish the lambda before returning. Every nonzero shim status reaches
 * callers as win32::RpcBadStubData.
 */
#include "rpc/svcctl/ServiceCall.h"

#include "rpc/Win32Error.h"
#include "rpc/net/NetworkThread.h"

#include <cstdlib>
#include <memory>

namespace tollmere::rpc::svcctl {

// Samba's string conversion keeps global state: marshalling runs on the network thread.
uint32_t encode(const ServiceRequest& request, std::vector<uint8_t>& stub)
{
    stub.clear();
    uint32_t status = 0;
    net::NetworkThread::instance().run([&] {
        uint8_t* data = nullptr;
        size_t length = 0;
        status = shim_svcctl_encode(request.opnum, &request.call, &data, &length);
        // Frees the shim's malloc'd stub on every path, including when assign throws.
        const std::unique_ptr<uint8_t, decltype(&std::free)> owner(data, &std::free);
        if (status == 0) {
            stub.assign(data, data + length);
        }
    });
    return status == 0 ? 0 : win32::RpcBadStubData;
}

uint32_t decode(std::span<const uint8_t> stub, ServiceResponse& response)
{
    uint32_t status = 0;
    net::NetworkThread::instance().run(
        [&] { status = shim_svcctl_decode(response.opnum, stub.data(), stub.size(), &response.call); });
    return status == 0 ? 0 : win32::RpcBadStubData;
}

} // namespace tollmere::rpc::svcctl
