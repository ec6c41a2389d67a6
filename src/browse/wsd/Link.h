#pragma once
// Where a WS-Discovery datagram came in or goes out: the address family and the
// network interface.
#include <string>

namespace tollmere::browse::wsd {

enum class Family { V4, V6 };

struct Link {
    Family family = Family::V4;
    unsigned index = 0; // interface index
    std::string name;   // interface name, the IPv6 zone
    bool operator==(const Link&) const = default;
};

} // namespace tollmere::browse::wsd
