/*
 * Runs one discovery round: opens sockets, then drives a ProbeExchange in a receive loop that
 * sends the Probe, forwards each Resolve it asks for, and repeats each one once after
 * times.repeat. The loop ends at the window's end, stretched while Resolves are pending. The
 * targets found are handed to computersAt with a size-capped HTTP poster. ComputerCache keeps the
 * last result under a mutex.
 */
#include "browse/wsd/WsdDiscovery.h"

#include <algorithm>

#include "browse/wsd/MetadataFetch.h"
#include "browse/wsd/MulticastSockets.h"
#include "browse/wsd/ProbeExchange.h"
#include "browse/wsd/WsdMessages.h"

namespace tollmere::browse::wsd {
namespace {

using Clock = std::chrono::steady_clock;

// A GetResponse is a few kilobytes; a host sending far more is not answering us.
constexpr std::size_t kMaxMetadataBytes = 256 * 1024;

std::vector<Target> probe(const MulticastSockets& sockets, const DiscoveryTimes& times)
{
    ProbeExchange exchange(newMessageId(), [] { return newMessageId(); });
    const std::string message = probeMessage(exchange.probeId());
    const auto start = Clock::now();
    const auto windowEnd = start + times.window;
    // Hard stop for waiting on Resolves. With the defaults: 1500 + 500 = 2000 ms after start.
    const auto latest = windowEnd + times.resolveGrace;
    auto lastResolve = start;
    // Multicast may lose a datagram: the Probe and each Resolve go out a second time.
    std::vector<std::pair<Clock::time_point, Outgoing>> repeats;
    // A default Link marks the Probe repeat as meant for every link.
    repeats.push_back({start + times.repeat, {Link {}, message}});

    sockets.sendToAll(message);
    for (;;) {
        auto end = windowEnd;
        // With the defaults, a Resolve sent at 1400 ms gives end = min(max(1500, 1900), 2000) =
        // 1900 ms, and one sent at 1800 ms is capped at 2000 ms.
        if (exchange.resolving())
            end = std::min(std::max(end, lastResolve + times.resolveGrace), latest);
        auto deadline = end;
        // The wait is cut short at the earliest pending repeat so it goes out on time.
        for (const auto& repeat : repeats)
            deadline = std::min(deadline, repeat.first);
        if (const auto datagram = sockets.receive(deadline)) {
            for (auto& out : exchange.receive(*datagram)) {
                sockets.send(out.link, out.bytes);
                // Each Resolve sent restarts the grace period and schedules its own single repeat.
                lastResolve = Clock::now();
                repeats.push_back({lastResolve + times.repeat, std::move(out)});
            }
            // Repeats and the end check run only after a receive returns nothing before its
            // deadline.
            continue;
        }
        const auto now = Clock::now();
        // Moves the not-yet-due repeats to the front, leaving the due ones from `due` to the end.
        const auto due = std::partition(repeats.begin(), repeats.end(), [now](const auto& r) { return r.first > now; });
        for (auto it = due; it != repeats.end(); ++it) {
            // The Probe (sent on no link in particular) goes out on every link.
            if (it->second.link == Link {}) {
                sockets.sendToAll(it->second.bytes);
            } else {
                sockets.send(it->second.link, it->second.bytes);
            }
        }
        // Each repeat is sent once and then dropped.
        repeats.erase(due, repeats.end());
        // The loop stops only after any due repeats have gone out.
        if (now >= end)
            break;
    }
    return exchange.targets();
}

} // namespace

std::vector<ComputerHost> discoverComputers(DiscoveryFamilies families, const DiscoveryTimes& times)
{
    const auto sockets = MulticastSockets::open(families.ipv4, families.ipv6);
    // With no usable interface, nothing is probed.
    if (sockets.empty())
        return {};
    // times is captured by reference; it outlives the call because computersAt runs within it.
    return computersAt(probe(sockets, times), [&times](const std::vector<Post>& posts) {
        return postAll(posts, times.getTimeout, kMaxMetadataBytes);
    });
}

std::vector<ComputerHost> ComputerCache::computers()
{
    // The lock is held through the whole discovery, so a concurrent caller waits and then gets the
    // fresh result without probing again.
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // A probe runs on the first call or when the result is at least m_maxAge old (30 s by
    // default).
    if (!m_valid || now - m_taken >= m_maxAge) {
        // The cache always probes with the default DiscoveryTimes.
        m_computers = discoverComputers(m_families);
        // Age is counted from when discovery finished, not from when it started.
        m_taken = Clock::now();
        m_valid = true;
    }
    return m_computers;
}

} // namespace tollmere::browse::wsd
