/*
 * Reads each WS-Discovery answer for one probe and decides what it adds: duplicates and answers to
 * other requests are dropped, ProbeMatches create or update hosts, and ResolveMatches fill in
 * hosts that had no address. Hosts live in m_hosts, keyed by endpoint and family. m_order keeps
 * the order they were first seen, and m_resolves maps each Resolve id back to its host. The caller
 * feeds datagrams to receive(), sends whatever it returns, and polls resolving() and targets().
 */
#include "browse/wsd/ProbeExchange.h"

#include <algorithm>

#include "browse/wsd/WsdMessages.h"
#include "browse/wsd/XAddr.h"

namespace tollmere::browse::wsd {

ProbeExchange::ProbeExchange(std::string probeId, IdSource newId)
    : m_probeId(std::move(probeId))
    , m_newId(std::move(newId))
{
}

void ProbeExchange::addUrl(Host& host, const std::string& url)
{
    // The linear search keeps each URL once per host, so a repeated answer or a Resolve answer
    // repeating the ProbeMatch address adds nothing.
    if (std::find(host.urls.begin(), host.urls.end(), url) == host.urls.end())
        host.urls.push_back(url);
}

std::vector<Outgoing> ProbeExchange::receive(const Datagram& datagram)
{
    std::vector<Outgoing> out;
    const auto message = parseDiscoveryMessage(datagram.bytes);
    if (!message || message->action == Action::Other)
        return out;
    // Messages without an id skip duplicate detection. The addUrl check and the single Resolve per
    // host keep a second copy from adding anything.
    if (!message->messageId.empty()) {
        // Once 4 * 1024 = 4096 ids have been seen, every further message carrying an id is
        // dropped, which bounds the set's memory.
        if (m_seenMessages.size() >= 4 * kMaxHosts)
            return out;
        // insert reports false for an id already seen, since each answer is sent twice.
        if (!m_seenMessages.insert(message->messageId).second)
            return out;
    }

    if (message->action == Action::ProbeMatches) {
        // ProbeMatches for someone else's probe on the same group are ignored.
        if (message->relatesTo != m_probeId)
            return out;
        for (const auto& match : message->matches) {
            if (!match.computer)
                continue;
            // The family is part of the key, so one endpoint answering over IPv4 and IPv6 gives
            // two hosts.
            const Key key {match.endpoint, datagram.link.family};
            auto found = m_hosts.find(key);
            if (found == m_hosts.end()) {
                // Past the cap, new hosts are skipped, but hosts already known still take
                // addresses.
                if (m_hosts.size() >= kMaxHosts)
                    continue;
                found = m_hosts.emplace(key, Host {}).first;
                m_order.push_back(key);
            }
            Host& host = found->second;
            // Only the first XAddr that rebuilds for this link is used.
            if (const auto url = metadataUrl(match.xaddrs, datagram.link)) {
                addUrl(host, *url);
            } else if (host.resolveId.empty()) {
                // No address in the match (wsdd sends none): ask the host for it.
                host.resolveId = m_newId();
                // The Resolve goes back on the link the match arrived on, and its id maps to the
                // host so the answer can be matched.
                m_resolves.emplace(host.resolveId, key);
                out.push_back({datagram.link, resolveMessage(host.resolveId, match.endpoint)});
            }
        }
        return out;
    }

    // Only ResolveMatches reach here, because Other was returned early; relatesTo must be one of
    // our Resolve ids.
    const auto resolve = m_resolves.find(message->relatesTo);
    if (resolve == m_resolves.end())
        return out;
    // at() cannot fail: m_resolves only holds keys inserted into m_hosts, and hosts are never
    // removed.
    Host& host = m_hosts.at(resolve->second);
    // This is marked even when no usable address comes back, so resolving() stops waiting for this
    // host.
    host.resolved = true;
    for (const auto& match : message->matches) {
        if (match.endpoint != resolve->second.first)
            continue;
        if (const auto url = metadataUrl(match.xaddrs, datagram.link))
            addUrl(host, *url);
    }
    return out;
}

std::vector<Target> ProbeExchange::targets() const
{
    std::vector<Target> result;
    // Yields one Target per URL, with hosts in first-seen order.
    for (const auto& key : m_order)
        for (const auto& url : m_hosts.at(key).urls)
            result.push_back({key.first, key.second, url});
    return result;
}

bool ProbeExchange::resolving() const
{
    // A host counts as pending only between sending its Resolve and the first answer to it.
    return std::any_of(m_hosts.begin(), m_hosts.end(), [](const auto& entry) {
        return !entry.second.resolveId.empty() && !entry.second.resolved;
    });
}

} // namespace tollmere::browse::wsd
