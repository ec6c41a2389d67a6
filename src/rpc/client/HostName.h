#pragma once
// Host names are checked before anything is sent. Accepted: NetBIOS names, DNS
// names (letters, digits, '-', '_', '.', and non-ASCII UTF-8 for
// internationalised names), IPv4 and IPv6 literals, at most 255 bytes.
// Refused: path separators, binding and URL metacharacters, blanks and control
// characters. A refused name gives ERROR_BAD_NETPATH (53), the code Windows
// gives for a computer name that cannot be found: a name with a blank at
// either end is therefore refused the way Windows refuses it. An IPv6 address
// with a zone (fe80::1%eth0) gives ERROR_INVALID_NETNAME (1214) instead: the
// transport cannot use one. Leading "\\" is the caller's to strip.

#include <cstdint>
#include <string>
#include <string_view>

namespace tollmere::rpc {

// 0 when `host` may be used, else ERROR_BAD_NETPATH or ERROR_INVALID_NETNAME.
uint32_t checkHostName(std::string_view host);

// The one address the system's resolver gives for a checked `host`, as text; empty
// when it gives none or several (Samba's own resolution then tries them all, and
// NetBIOS names by broadcast). Blocks the calling thread: never the network thread,
// where Samba would otherwise fork a resolver process per connection.
std::string resolvedAddress(std::string_view host);

} // namespace tollmere::rpc
