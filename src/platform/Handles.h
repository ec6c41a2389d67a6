#pragma once
#include <utility>

#include "platform/Win32.h"

namespace tollmere::platform {

// Owns one system handle; Traits says which values own nothing and how to close.
template <class Handle, class Traits>
class UniqueSystemHandle
{
public:
    UniqueSystemHandle() = default;
    explicit UniqueSystemHandle(Handle handle)
        : m_handle(handle)
    {
    }
    UniqueSystemHandle(UniqueSystemHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    {
    }
    UniqueSystemHandle& operator=(UniqueSystemHandle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    UniqueSystemHandle(const UniqueSystemHandle&) = delete;
    UniqueSystemHandle& operator=(const UniqueSystemHandle&) = delete;
    ~UniqueSystemHandle() { reset(); }

    Handle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    Handle* receive()
    {
        reset();
        return &m_handle;
    }
    void reset(Handle handle = nullptr)
    {
        if (m_handle != nullptr && Traits::owns(m_handle))
            Traits::close(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle = nullptr;
};

// A registry key. Never closes a predefined key: Wine's RegConnectRegistryA may hand
// back HKEY_LOCAL_MACHINE itself.
struct HkeyTraits {
    static bool owns(HKEY key) { return !isPredefined(key); }
    static void close(HKEY key) { RegCloseKey(key); }
    static bool isPredefined(HKEY key)
    {
        const auto value = reinterpret_cast<ULONG_PTR>(key);
        return (value & 0xFFFFFFF0u) == 0x80000000u && (value >> 32 == 0 || value >> 32 == 0xFFFFFFFFu);
    }
};
using UniqueHkey = UniqueSystemHandle<HKEY, HkeyTraits>;

// A kernel handle such as a logon token.
struct KernelHandleTraits {
    static bool owns(HANDLE handle) { return handle != reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(-1)); }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
using UniqueHandle = UniqueSystemHandle<HANDLE, KernelHandleTraits>;

// A service control manager's or a service's handle.
struct ScHandleTraits {
    static bool owns(SC_HANDLE) { return true; }
    static void close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};
using UniqueScHandle = UniqueSystemHandle<SC_HANDLE, ScHandleTraits>;

} // namespace tollmere::platform
