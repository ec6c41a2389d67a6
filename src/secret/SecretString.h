#pragma once
// A password lives only in a SecretString, whose one buffer is never reallocated and
// is wiped when the object is destroyed or overwritten.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tollmere {

// Clears memory in a way the compiler may not drop as a dead store.
inline void wipeMemory(void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return;
#ifdef _WIN32
    SecureZeroMemory(data, size);
#else
    explicit_bzero(data, size);
#endif
}

class SecretString
{
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) { assign(text); }
    SecretString(const SecretString& other) { assign(other.view()); }
    SecretString& operator=(const SecretString& other)
    {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    SecretString(SecretString&& other) noexcept
        : m_data(std::move(other.m_data))
        , m_size(other.m_size)
    {
        other.m_size = 0;
    }
    SecretString& operator=(SecretString&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_data = std::move(other.m_data);
            m_size = other.m_size;
            other.m_size = 0;
        }
        return *this;
    }
    ~SecretString() { clear(); }

    void assign(std::string_view text)
    {
        clear();
        m_data = std::make_unique<char[]>(text.size() + 1);
        if (!text.empty())
            std::memcpy(m_data.get(), text.data(), text.size());
        m_data[text.size()] = '\0';
        m_size = text.size();
    }
    void clear()
    {
        if (m_data) {
            wipeMemory(m_data.get(), m_size + 1);
            m_data.reset();
        }
        m_size = 0;
    }
    std::string_view view() const { return {m_data ? m_data.get() : "", m_size}; }
    const char* c_str() const { return m_data ? m_data.get() : ""; }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data; // m_size bytes plus a NUL
    std::size_t m_size = 0;
};

} // namespace tollmere
