#pragma once
// The client's UDP sockets for WS-Discovery: one per network interface and address
// family, each sending to the discovery group on its own interface and receiving
// the unicast answers.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "browse/wsd/Link.h"
#include "browse/wsd/ProbeExchange.h"

namespace tollmere::browse::wsd {

class MulticastSockets
{
public:
    // Every interface that is up, takes multicast and is not the loopback, in the
    // families asked for.
    static MulticastSockets open(bool ipv4, bool ipv6);

    MulticastSockets(MulticastSockets&&) noexcept;
    MulticastSockets& operator=(MulticastSockets&&) noexcept;
    MulticastSockets(const MulticastSockets&) = delete;
    MulticastSockets& operator=(const MulticastSockets&) = delete;
    ~MulticastSockets();

    bool empty() const { return m_sockets.empty(); }
    std::vector<Link> links() const;
    // Sends to the discovery group on every socket, or on the one of `link`.
    void sendToAll(const std::string& bytes) const;
    void send(const Link& link, const std::string& bytes) const;
    // The next datagram that arrives before the deadline.
    std::optional<Datagram> receive(std::chrono::steady_clock::time_point deadline) const;

private:
    struct Socket {
        int fd = -1;
        Link link;
    };
    MulticastSockets() = default;
    void closeAll();
    void sendOn(const Socket& socket, const std::string& bytes) const;

    std::vector<Socket> m_sockets;
};

} // namespace tollmere::browse::wsd
