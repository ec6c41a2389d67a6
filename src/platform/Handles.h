#pragma once
#include <utility>

#include "Win32.h"

namespace tollmere::platform {

// Owns a registry key. Never closes a predefined key: Wine's RegConnectRegistryA may
// hand back HKEY_LOCAL_MACHINE itself.
class UniqueHkey {
 public:
  UniqueHkey() = default;
  explicit UniqueHkey(HKEY key) : m_key(key) {}
  UniqueHkey(UniqueHkey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
  UniqueHkey& operator=(UniqueHkey&& other) noexcept {
    if (this != &other) reset(std::exchange(other.m_key, nullptr));
    return *this;
  }
  UniqueHkey(const UniqueHkey&) = delete;
  UniqueHkey& operator=(const UniqueHkey&) = delete;
  ~UniqueHkey() { reset(); }

  HKEY get() const { return m_key; }
  explicit operator bool() const { return m_key != nullptr; }
  HKEY* receive() {
    reset();
    return &m_key;
  }
  void reset(HKEY key = nullptr) {
    if (m_key != nullptr && !isPredefined(m_key)) RegCloseKey(m_key);
    m_key = key;
  }

  static bool isPredefined(HKEY key) {
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    return (value & 0xFFFFFFF0u) == 0x80000000u && (value >> 32 == 0 || value >> 32 == 0xFFFFFFFFu);
  }

 private:
  HKEY m_key = nullptr;
};

// Owns a kernel handle such as a logon token.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  HANDLE* receive() {
    reset();
    return &m_handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (m_handle != nullptr && m_handle != invalid()) CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  static HANDLE invalid() { return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(-1)); }
  HANDLE m_handle = nullptr;
};

// Owns a service control manager's or a service's handle.
class UniqueScHandle {
 public:
  UniqueScHandle() = default;
  explicit UniqueScHandle(SC_HANDLE handle) : m_handle(handle) {}
  UniqueScHandle(UniqueScHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  UniqueScHandle& operator=(UniqueScHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.m_handle, nullptr));
    return *this;
  }
  UniqueScHandle(const UniqueScHandle&) = delete;
  UniqueScHandle& operator=(const UniqueScHandle&) = delete;
  ~UniqueScHandle() { reset(); }

  SC_HANDLE get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  void reset(SC_HANDLE handle = nullptr) {
    if (m_handle != nullptr) CloseServiceHandle(m_handle);
    m_handle = handle;
  }

 private:
  SC_HANDLE m_handle = nullptr;
};

}  // namespace tollmere::platform
