#pragma once
// The client's side of one WS-Discovery probe, without sockets: it reads each
// datagram that comes back, says which Resolve to send for a host that answered
// without an address, and collects the metadata address of every host.
//
// Answers count only when they relate to our Probe or to one of our Resolves.
// Hosts are told apart by (endpoint, address family); each address a host gives
// is kept, so two hosts that share an endpoint (cloned machines) both stay.
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browse/wsd/Link.h"

namespace tollmere::browse::wsd {

struct Datagram {
    std::string bytes;
    Link link;
};

struct Outgoing {
    Link link;
    std::string bytes;
};

struct Target {
    std::string endpoint;
    Family family = Family::V4;
    std::string url;
    bool operator==(const Target&) const = default;
};

class ProbeExchange
{
public:
    using IdSource = std::function<std::string()>;

    // Most hosts one probe follows; the rest of a flood is ignored.
    static constexpr std::size_t kMaxHosts = 1024;

    ProbeExchange(std::string probeId, IdSource newId);

    const std::string& probeId() const { return m_probeId; }
    // Reads one datagram; returns the Resolve it calls for, if any.
    std::vector<Outgoing> receive(const Datagram& datagram);
    // Every metadata address found so far, in the order found.
    std::vector<Target> targets() const;
    // Whether a Resolve we sent is still unanswered.
    bool resolving() const;

private:
    using Key = std::pair<std::string, Family>;
    struct Host {
        std::string resolveId; // empty until a Resolve is sent
        bool resolved = false; // an answer to that Resolve came
        std::vector<std::string> urls;
    };

    void addUrl(Host& host, const std::string& url);

    std::string m_probeId;
    IdSource m_newId;
    std::map<Key, Host> m_hosts;
    std::vector<Key> m_order;
    std::map<std::string, Key> m_resolves; // Resolve message id -> host
    std::set<std::string> m_seenMessages;  // each answer comes twice
};

} // namespace tollmere::browse::wsd
