#include "wsd/WsdDiscovery.h"

#include <algorithm>

#include "wsd/MetadataFetch.h"
#include "wsd/MulticastSockets.h"
#include "wsd/ProbeExchange.h"
#include "wsd/WsdMessages.h"

namespace tollmere::browse::wsd {
namespace {

using Clock = std::chrono::steady_clock;

// A GetResponse is a few kilobytes; a host sending far more is not answering us.
constexpr std::size_t kMaxMetadataBytes = 256 * 1024;

std::vector<Target> probe(const MulticastSockets& sockets, const DiscoveryTimes& times) {
  ProbeExchange exchange(newMessageId(), [] { return newMessageId(); });
  const std::string message = probeMessage(exchange.probeId());
  const auto start = Clock::now();
  const auto windowEnd = start + times.window;
  const auto latest = windowEnd + times.resolveGrace;
  auto repeatAt = start + times.repeat;
  bool repeated = false;
  auto lastResolve = start;

  sockets.sendToAll(message);
  for (;;) {
    auto end = windowEnd;
    if (exchange.resolving()) end = std::min(std::max(end, lastResolve + times.resolveGrace), latest);
    const auto deadline = repeated ? end : std::min(end, repeatAt);
    if (const auto datagram = sockets.receive(deadline)) {
      for (const auto& out : exchange.receive(*datagram)) {
        sockets.send(out.link, out.bytes);
        lastResolve = Clock::now();
      }
      continue;
    }
    const auto now = Clock::now();
    if (!repeated && now >= repeatAt) {
      sockets.sendToAll(message);
      repeated = true;
      continue;
    }
    if (now >= end) break;
  }
  return exchange.targets();
}

}  // namespace

std::vector<ComputerHost> discoverComputers(DiscoveryFamilies families, const DiscoveryTimes& times) {
  const auto sockets = MulticastSockets::open(families.ipv4, families.ipv6);
  if (sockets.empty()) return {};
  return computersAt(probe(sockets, times), [&times](const std::vector<Post>& posts) {
    return postAll(posts, times.getTimeout, kMaxMetadataBytes);
  });
}

std::vector<ComputerHost> ComputerCache::computers() {
  std::lock_guard lock(m_mutex);
  const auto now = Clock::now();
  if (!m_valid || now - m_taken >= m_maxAge) {
    m_computers = discoverComputers(m_families);
    m_taken = Clock::now();
    m_valid = true;
  }
  return m_computers;
}

}  // namespace tollmere::browse::wsd
