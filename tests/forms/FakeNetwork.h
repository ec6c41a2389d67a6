#pragma once

// A network whose listings a test writes and times: the names of the domain
// list and of each domain, listings that fail, and listings held on a browse
// thread until the test lets them go.

#include "forms/NetworkEnumeration.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class FakeNetwork
{
public:
    // The key of the domain list among the listings.
    static inline const std::string kDomainList = "<domains>";

    FakeNetwork()
        : m_state(std::make_shared<State>())
    {
    }

    // Let go of every held listing: no browse thread may wait past its test.
    ~FakeNetwork() { releaseAll(); }

    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    void setDomains(std::vector<std::string> names) { setNames(kDomainList, std::move(names)); }
    void setComputers(const std::string& domain, std::vector<std::string> names) { setNames(domain, std::move(names)); }

    // The listing throws instead of answering.
    void fail(const std::string& listing)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->failing.insert(listing);
    }

    // Listings of `listing` wait, once started, until released.
    void hold(const std::string& listing)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held.insert(listing);
    }

    void release(const std::string& listing)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held.erase(listing);
        m_state->changed.notify_all();
    }

    void releaseAll()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held.clear();
        m_state->changed.notify_all();
    }

    // How many listings of `listing` have started, and how many have returned.
    int started(const std::string& listing) const { return count(m_state->started, listing); }
    int finished(const std::string& listing) const { return count(m_state->finished, listing); }

    tollmere::forms::NetworkEnumeration enumeration() const
    {
        auto state = m_state;
        return {
            [state](std::vector<std::string>& List) { return state->list(kDomainList, List); },
            [state](const std::string& Domain, std::vector<std::string>& List) { return state->list(Domain, List); },
        };
    }

private:
    // Shared with the browse threads, which may outlive the fake's owner.
    struct State {
        bool list(const std::string& listing, std::vector<std::string>& List)
        {
            std::unique_lock lock(mutex);
            ++started[listing];
            changed.wait(lock, [&] { return !held.contains(listing); });
            ++finished[listing];
            if (failing.contains(listing))
                throw std::runtime_error("the network is unreachable");
            const auto found = names.find(listing);
            List = found != names.end() ? found->second : std::vector<std::string> {};
            return true;
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, std::vector<std::string>> names;
        std::set<std::string> held;
        std::set<std::string> failing;
        std::map<std::string, int> started;
        std::map<std::string, int> finished;
    };

    void setNames(const std::string& listing, std::vector<std::string> names)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->names[listing] = std::move(names);
    }

    int count(const std::map<std::string, int>& counts, const std::string& listing) const
    {
        std::lock_guard lock(m_state->mutex);
        const auto found = counts.find(listing);
        return found != counts.end() ? found->second : 0;
    }

    std::shared_ptr<State> m_state;
};
