#include "rpc/client/HostName.h"

#include "rpc/Win32Error.h"
#include "rpc/io/Utf16.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <string>

namespace tollmere::rpc {
namespace {

constexpr std::size_t maxHostLength = 255;

bool isIpv6Literal(std::string_view host)
{
    if (host.find(':') == std::string_view::npos) {
        return false;
    }
    in6_addr address {};
    return inet_pton(AF_INET6, std::string(host).c_str(), &address) == 1;
}

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == '.' || c >= 0x80;
}

} // namespace

uint32_t checkHostName(std::string_view host)
{
    if (host.empty() || host.size() > maxHostLength) {
        return win32::BadNetpath;
    }
    if (isIpv6Literal(host)) {
        return 0;
    }
    // A link-local address with its zone: the DCE/RPC transport cannot take one, and
    // "not found" would send the user looking for a computer that is there.
    if (const auto zone = host.find('%'); zone != std::string_view::npos && isIpv6Literal(host.substr(0, zone))) {
        return win32::InvalidNetname;
    }
    for (char c : host) {
        if (!isNameByte(static_cast<unsigned char>(c))) {
            return win32::BadNetpath;
        }
    }
    // No empty labels: ".", "a..b", ".a". A final dot (a rooted DNS name) is fine.
    if (host.front() == '.' || host.find("..") != std::string_view::npos) {
        return win32::BadNetpath;
    }
    if (!io::utf8ToUtf16(host)) {
        return win32::BadNetpath;
    }
    return 0;
}

std::string resolvedAddress(std::string_view host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) {
        return {};
    }
    std::string address;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw
            = entry->ai_family == AF_INET
                  ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr)
                  : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr);
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            || inet_ntop(entry->ai_family, raw, text, sizeof text) == nullptr) {
            address.clear();
            break;
        }
        if (!address.empty() && address != text) {
            address.clear(); // several: each may be the one that answers
            break;
        }
        address = text;
    }
    freeaddrinfo(found);
    return address;
}

} // namespace tollmere::rpc
