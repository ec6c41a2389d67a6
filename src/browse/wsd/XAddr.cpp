/*
 * Turns the transport addresses a host lists into a metadata URL the client can reach through the
 * link the answer came on. Only http is taken, and the path must use URI characters. The host must
 * be a literal address of the link's family, and any port must be 1 to 65535. The URL is printed
 * again from the parsed address. An IPv6 link-local address gets our own interface's name as its
 * zone.
 */
#include "browse/wsd/XAddr.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace tollmere::browse::wsd {
namespace {

constexpr std::string_view kScheme = "http://";

bool hexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Path and query characters of RFC 3986; a '%' must start an escape.
bool usablePath(std::string_view path)
{
    // An empty path passes. A '%' must be followed by two hex digits inside the string, so "%4" at
    // the end fails.
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || kAllowed.find(c) != std::string_view::npos)
            continue;
        if (c == '%' && i + 2 < path.size() && hexDigit(path[i + 1]) && hexDigit(path[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

bool usableZone(std::string_view zone)
{
    // The zone is our interface name, 1 to 15 safe characters, because it is pasted into the URL
    // unescaped.
    return !zone.empty() && zone.size() < 16 && std::all_of(zone.begin(), zone.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
               || c == '.';
    });
}

std::optional<std::string> rebuilt(std::string_view xaddr, const Link& link)
{
    if (xaddr.size() <= kScheme.size() || strncasecmp(xaddr.data(), kScheme.data(), kScheme.size()) != 0)
        return std::nullopt;
    xaddr.remove_prefix(kScheme.size());
    // Without a '/', the whole rest is the authority and the path is empty.
    const auto pathStart = std::min(xaddr.find('/'), xaddr.size());
    std::string_view authority = xaddr.substr(0, pathStart);
    const std::string_view path = xaddr.substr(pathStart);
    if (!usablePath(path))
        return std::nullopt;

    std::string_view host;
    std::string_view port;
    if (link.family == Family::V6) {
        if (!authority.starts_with('['))
            return std::nullopt;
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The host text is what lies between the brackets.
        host = authority.substr(1, close - 1);
        // A zone the sender wrote is its own interface's name, not ours.
        if (const auto zone = host.find('%'); zone != std::string_view::npos)
            host = host.substr(0, zone);
        authority.remove_prefix(close + 1);
    } else {
        // On an IPv4 link the host runs up to the first ':', so a bracketed address fails
        // inet_pton below.
        host = authority.substr(0, authority.find(':'));
        authority.remove_prefix(host.size());
    }
    // Anything left after the host must be ':' and a port.
    if (!authority.empty()) {
        if (authority.front() != ':')
            return std::nullopt;
        port = authority.substr(1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // For example, ":8080" passes, while ":", ":0", ":65536" and ":80x" are rejected.
        if (port.empty() || ec != std::errc {} || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
    }

    const std::string hostText(host);
    std::string url(kScheme);
    if (link.family == Family::V4) {
        in_addr address {};
        // A host that is not a numeric address of this family, such as a name, is rejected.
        if (inet_pton(AF_INET, hostText.c_str(), &address) != 1)
            return std::nullopt;
        std::array<char, INET_ADDRSTRLEN> text {};
        // The URL carries the text printed from the parsed address, not the sender's text.
        url += inet_ntop(AF_INET, &address, text.data(), text.size());
    } else {
        in6_addr address {};
        if (inet_pton(AF_INET6, hostText.c_str(), &address) != 1)
            return std::nullopt;
        std::array<char, INET6_ADDRSTRLEN> text {};
        url += '[';
        url += inet_ntop(AF_INET6, &address, text.data(), text.size());
        // A link-local address is only reachable with a zone. "%25" is '%' escaped for a URL,
        // followed by our link's name.
        if (IN6_IS_ADDR_LINKLOCAL(&address)) {
            if (!usableZone(link.name))
                return std::nullopt;
            url += "%25" + link.name;
        }
        url += ']';
    }
    // The port stays as written, already checked to be 1 to 65535.
    if (!port.empty())
        url += ":" + std::string(port);
    // An empty path becomes "/".
    url += path.empty() ? std::string_view("/") : path;
    return url;
}

} // namespace

std::optional<std::string> metadataUrl(const std::vector<std::string>& xaddrs, const Link& link)
{
    // The first XAddr that rebuilds wins; if none does, the result is nothing.
    for (const auto& xaddr : xaddrs)
        if (auto url = rebuilt(xaddr, link))
            return url;
    return std::nullopt;
}

} // namespace tollmere::browse::wsd
