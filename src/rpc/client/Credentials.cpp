/*
 * Holds secret text in a heap buffer with a trailing NUL and wipes the buffer before releasing it.
 * Copy assignment goes through assign, which wipes the old text first. A move takes the buffer
 * over and leaves the source empty.
 */
#include "client/Credentials.h"

#include <cstring>

namespace tollmere::rpc {

SecretString& SecretString::operator=(const SecretString& other)
{
    if (this != &other) {
        assign(other.view());
    }
    return *this;
}

SecretString::SecretString(SecretString&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(other.m_size)
{
    // The source's buffer is already null, so its size must be zero as well to keep its later
    // clear a no-op.
    other.m_size = 0;
}

SecretString& SecretString::operator=(SecretString&& other) noexcept
{
    if (this != &other) {
        clear();
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

void SecretString::assign(std::string_view text)
{
    clear();
    // Empty text still gets a one-byte buffer holding the NUL. If allocation throws, clear has
    // already left the object empty.
    m_data = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(m_data.get(), text.data(), text.size());
    m_data[text.size()] = '\0';
    m_size = text.size();
}

void SecretString::clear()
{
    if (m_data) {
        // explicit_bzero: a plain memset before free may be optimised away.
        explicit_bzero(m_data.get(), m_size + 1);
        m_data.reset();
    }
    m_size = 0;
}

} // namespace tollmere::rpc
