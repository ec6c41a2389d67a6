#pragma once
// An open key on a remote registry. Dropping it sends BaseRegCloseKey without
// waiting for the answer; close() waits and returns the server's code.

#include "ndr/ContextHandle.h"

#include <cstdint>
#include <memory>
#include <stop_token>

namespace tollmere::rpc {

namespace net {
class PipeSession;
}

class RegKey {
public:
    RegKey() = default;
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey();

    bool isOpen() const { return m_session != nullptr; }
    const ndr::ContextHandle& handle() const { return m_handle; }
    // Closes the key on the server; the key is closed here whatever the answer.
    uint32_t close(std::stop_token stop = {});

private:
    friend class WinregConnection;
    RegKey(std::shared_ptr<net::PipeSession> session, const ndr::ContextHandle& handle);
    void closeDetached();

    std::shared_ptr<net::PipeSession> m_session;
    ndr::ContextHandle m_handle;
};

} // namespace tollmere::rpc
