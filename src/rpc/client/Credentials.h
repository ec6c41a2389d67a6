#pragma once
// Who connects, and how. A password lives only in a SecretString, which wipes
// its buffer when it is destroyed or overwritten; it is handed to Samba's
// credentials object in memory and never reaches argv, the environment, a log
// or a file.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tollmere::rpc {

class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) { assign(text); }
    SecretString(const SecretString& other) { assign(other.view()); }
    SecretString& operator=(const SecretString& other);
    SecretString(SecretString&& other) noexcept;
    SecretString& operator=(SecretString&& other) noexcept;
    ~SecretString() { clear(); }

    void assign(std::string_view text);
    void clear();
    std::string_view view() const { return {m_data.get() ? m_data.get() : "", m_size}; }
    const char* c_str() const { return m_data ? m_data.get() : ""; }
    bool empty() const { return m_size == 0; }

private:
    std::unique_ptr<char[]> m_data; // m_size bytes plus a NUL, never reallocated
    std::size_t m_size = 0;
};

// An empty user means "my own identity": a Kerberos ticket when the cache has
// one, otherwise an anonymous session (which only a target that allows
// unsigned anonymous IPC$ access will take, so it also needs requireSigning
// turned off).
struct Credentials {
    std::string user;
    std::string domain;
    SecretString password;
};

struct ConnectOptions {
    // A silent host fails after this, like Windows' own ~21 s.
    std::chrono::milliseconds connectTimeout{20000};
    // A target that cannot sign is refused.
    bool requireSigning = true;
    // SMB3 encryption whenever the server offers it.
    bool sealIfOffered = true;
    // Kerberos when a ticket or KDC is there, NTLM otherwise.
    bool useKerberos = true;
};

} // namespace tollmere::rpc
