#pragma once
// Finds the computers on the local network through WS-Discovery: one Probe on every
// interface in both address families, a Resolve for each host that answers
// without an address, then the metadata Get that names the computer and its
// workgroup or domain.
#include <chrono>
#include <mutex>
#include <vector>

#include "browse/wsd/ComputerMetadata.h"

namespace tollmere::browse::wsd {

struct DiscoveryTimes {
    // How long answers to the Probe are awaited; hosts answer within a few
    // hundred milliseconds.
    std::chrono::milliseconds window {1500};
    // How long a Resolve sent late in the window is still awaited.
    std::chrono::milliseconds resolveGrace {500};
    // The Probe and each Resolve go out again after this, as multicast may lose a datagram.
    std::chrono::milliseconds repeat {100};
    std::chrono::milliseconds getTimeout {2000};
};

struct DiscoveryFamilies {
    bool ipv4 = true;
    bool ipv6 = true;
};

// One probe of the network: the computers found, each once (by name, group kind
// and group, case-insensitively), in the order their answers came.
std::vector<ComputerHost> discoverComputers(DiscoveryFamilies families = {}, const DiscoveryTimes& times = {});

// The last probe's result for a while, so that opening a workgroup right after
// listing the domains does not probe again. Safe from any thread.
class ComputerCache
{
public:
    explicit ComputerCache(std::chrono::seconds maxAge = std::chrono::seconds(30), DiscoveryFamilies families = {})
        : m_maxAge(maxAge)
        , m_families(families)
    {
    }
    std::vector<ComputerHost> computers();

private:
    std::mutex m_mutex;
    std::chrono::seconds m_maxAge;
    DiscoveryFamilies m_families;
    std::vector<ComputerHost> m_computers;
    std::chrono::steady_clock::time_point m_taken {};
    bool m_valid = false;
};

} // namespace tollmere::browse::wsd
