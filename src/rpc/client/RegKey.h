#pragma once
// An open key on a remote registry. Closing or dropping it sends
// BaseRegCloseKey without waiting for the answer: nothing the caller learns
// waits behind a close, and a server that never answers holds nobody up.

#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <memory>

namespace tollmere::rpc {

namespace net {
class PipeSession;
}

class RegKey
{
public:
    RegKey() = default;
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey();

    bool isOpen() const { return m_session != nullptr; }
    const ndr::ContextHandle& handle() const { return m_handle; }
    // Sends the close; the key is closed here at once. ERROR_INVALID_HANDLE
    // when it was not open.
    uint32_t close();

private:
    friend class WinregConnection;
    RegKey(std::shared_ptr<net::PipeSession> session, const ndr::ContextHandle& handle);
    void closeDetached();

    std::shared_ptr<net::PipeSession> m_session;
    ndr::ContextHandle m_handle;
};

} // namespace tollmere::rpc
