/*
 * Opens one non-blocking UDP socket for each up, multicast-capable, non-loopback interface and
 * address family. It sends datagrams to the WS-Discovery group through them and waits on all of
 * them at once for answers. Each socket keeps its Link, so a received Datagram says where it came
 * in and send can answer on that link. The object owns the descriptors: moves hand them over, and
 * the destructor closes them.
 */
#include "browse/wsd/MulticastSockets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

namespace tollmere::browse::wsd {
namespace {

// The WS-Discovery multicast groups and port.
constexpr const char* kGroupV4 = "239.255.255.250";
constexpr const char* kGroupV6 = "ff02::c";
constexpr std::uint16_t kPort = 3702;
// WS-Discovery envelopes stay well below this; a datagram cannot exceed it.
constexpr std::size_t kMaxDatagram = 65536;

int openSocket(const Link& link)
{
    const int domain = link.family == Family::V4 ? AF_INET : AF_INET6;
    const int fd = socket(domain, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    bool ok = true;
    if (link.family == Family::V4) {
        // Without naming the interface, sending fails where no route covers 239/8.
        ip_mreqn request {};
        request.imr_ifindex = static_cast<int>(link.index);
        // A TTL of 1 keeps the probe on the local link.
        const int ttl = 1;
        ok = setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request) == 0
             && setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0;
        // The socket is bound to the any address with port zero. It gets a port of its own, so
        // answers sent back to it arrive here and not at the group port.
        sockaddr_in any {};
        any.sin_family = AF_INET;
        ok = ok && bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
    } else {
        const int on = 1;
        const int hops = 1;
        const unsigned index = link.index;
        // V6ONLY keeps this socket to IPv6, since the IPv4 side has its own socket; a hop limit of
        // 1 keeps the probe on the link.
        ok = setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == 0
             && setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &index, sizeof index) == 0
             && setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops) == 0;
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        ok = ok && bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
    }
    // Any failed step closes the socket and returns -1; open then leaves that link out.
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

MulticastSockets MulticastSockets::open(bool ipv4, bool ipv6)
{
    MulticastSockets sockets;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return sockets;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);

    // One socket per interface and family, whatever number of addresses it has.
    std::set<std::pair<unsigned, Family>> wanted;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr)
            continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_MULTICAST) || (flags & IFF_LOOPBACK))
            continue;
        Family family;
        if (entry->ifa_addr->sa_family == AF_INET && ipv4) {
            family = Family::V4;
        } else if (entry->ifa_addr->sa_family == AF_INET6 && ipv6) {
            family = Family::V6;
        } else {
            continue;
        }
        const unsigned index = if_nametoindex(entry->ifa_name);
        // An interface with several addresses of one family is seen several times, and the set
        // lets only the first through. An index of 0 means the name did not resolve.
        if (index == 0 || !wanted.insert({index, family}).second)
            continue;
        Link link {family, index, entry->ifa_name};
        const int fd = openSocket(link);
        if (fd >= 0)
            sockets.m_sockets.push_back({fd, std::move(link)});
    }
    return sockets;
}

MulticastSockets::MulticastSockets(MulticastSockets&& other) noexcept
    : m_sockets(std::move(other.m_sockets))
{
    // A moved-from vector has no guaranteed contents. Clearing it stops the other object's
    // destructor from closing descriptors it no longer owns.
    other.m_sockets.clear();
}

MulticastSockets& MulticastSockets::operator=(MulticastSockets&& other) noexcept
{
    if (this != &other) {
        closeAll();
        m_sockets = std::move(other.m_sockets);
        other.m_sockets.clear();
    }
    return *this;
}

MulticastSockets::~MulticastSockets()
{
    closeAll();
}

void MulticastSockets::closeAll()
{
    for (const auto& socket : m_sockets)
        close(socket.fd);
    m_sockets.clear();
}

std::vector<Link> MulticastSockets::links() const
{
    std::vector<Link> result;
    for (const auto& socket : m_sockets)
        result.push_back(socket.link);
    return result;
}

void MulticastSockets::sendOn(const Socket& socket, const std::string& bytes) const
{
    // A lost datagram is what UDP allows; the probe's window copes with it.
    if (socket.link.family == Family::V4) {
        sockaddr_in group {};
        group.sin_family = AF_INET;
        group.sin_port = htons(kPort);
        inet_pton(AF_INET, kGroupV4, &group.sin_addr);
        (void)sendto(socket.fd,
                     bytes.data(),
                     bytes.size(),
                     MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&group),
                     sizeof group);
    } else {
        sockaddr_in6 group {};
        group.sin6_family = AF_INET6;
        group.sin6_port = htons(kPort);
        // ff02::c is link-local, so the scope id picks the interface to send on.
        group.sin6_scope_id = socket.link.index;
        inet_pton(AF_INET6, kGroupV6, &group.sin6_addr);
        (void)sendto(socket.fd,
                     bytes.data(),
                     bytes.size(),
                     MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&group),
                     sizeof group);
    }
}

void MulticastSockets::sendToAll(const std::string& bytes) const
{
    for (const auto& socket : m_sockets)
        sendOn(socket, bytes);
}

// Only the socket whose link equals the given one in family, index and name sends.
void MulticastSockets::send(const Link& link, const std::string& bytes) const
{
    for (const auto& socket : m_sockets)
        if (socket.link == link)
            sendOn(socket, bytes);
}

std::optional<Datagram> MulticastSockets::receive(std::chrono::steady_clock::time_point deadline) const
{
    // With no sockets there is nothing to wait on, so the answer is nothing at once rather than at
    // the deadline.
    if (m_sockets.empty())
        return std::nullopt;
    std::vector<pollfd> fds;
    for (const auto& socket : m_sockets)
        fds.push_back({socket.fd, POLLIN, 0});
    // One buffer of the largest datagram size serves every read; it is cut to the received length
    // only when it is returned.
    std::string buffer(kMaxDatagram, '\0');
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // The extra millisecond covers the truncation of left. For example, 2.7 ms remaining gives
        // left 2 and a poll of 3, so poll does not wake just before the deadline and spin.
        const int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            // An error (an ICMP answer) is read off with recv, or poll would report it again.
            if (!(fds[i].revents & (POLLIN | POLLERR)))
                continue;
            const ssize_t n = recv(fds[i].fd, buffer.data(), buffer.size(), 0);
            // A failed or empty read moves on to the next ready socket; if none gives data, poll
            // runs again.
            if (n <= 0)
                continue;
            buffer.resize(static_cast<std::size_t>(n));
            // The first ready socket in link order wins; datagrams on the others wait for the next
            // call.
            return Datagram {std::move(buffer), m_sockets[i].link};
        }
    }
}

} // namespace tollmere::browse::wsd
