/*
 * Reports whether the machine has a network by walking the interface list and answering true at
 * the first interface that is up, is not loopback and has an IPv4 or IPv6 address.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

#include "platform/linux/NetworkPresence.h"

namespace tollmere::platform {

bool networkPresent()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return true; // cannot tell: let the listing find out
    // freeifaddrs runs on every return path, including the early true inside the loop.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
            return true;
    }
    return false;
}

} // namespace tollmere::platform
