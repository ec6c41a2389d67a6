/*
 * Owns one remote registry key handle together with a shared reference to the pipe session it came
 * from. Moving passes both along and empties the source. Closing, move-assigning over it or
 * destroying it queues BaseRegCloseKey and drops the session reference.
 */
#include "rpc/client/RegKey.h"

#include "rpc/Win32Error.h"
#include "rpc/net/PipeSession.h"
#include "rpc/winreg/BaseRegCloseKey.h"

namespace tollmere::rpc {

RegKey::RegKey(std::shared_ptr<net::PipeSession> session, const ndr::ContextHandle& handle)
    : m_session(std::move(session))
    , m_handle(handle)
{
}

RegKey::RegKey(RegKey&& other) noexcept
    : m_session(std::move(other.m_session))
    , m_handle(other.m_handle)
{
    // Zeroing the source handle leaves it closed: its session pointer is already empty, so its
    // destructor sends nothing.
    other.m_handle = {};
}

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    if (this != &other) {
        closeDetached();
        m_session = std::move(other.m_session);
        m_handle = other.m_handle;
        other.m_handle = {};
    }
    return *this;
}

RegKey::~RegKey()
{
    closeDetached();
}

void RegKey::closeDetached()
{
    if (!m_session) {
        return;
    }
    std::vector<uint8_t> stub;
    // When encoding fails no close is sent, yet the key is still marked closed below.
    if (winreg::encode(winreg::BaseRegCloseKeyRequest {m_handle}, stub) == 0) {
        m_session->callDetached(winreg::BaseRegCloseKeyRequest::opnum, std::move(stub));
    }
    m_session.reset();
    m_handle = {};
}

uint32_t RegKey::close()
{
    if (!m_session) {
        return win32::InvalidHandle;
    }
    closeDetached();
    return 0;
}

} // namespace tollmere::rpc
