#pragma once
// Hands one result from the network thread to a caller waiting on any other
// thread. The caller may stop waiting (its stop_token) and return at once; the
// network thread then learns from `set` that nobody listens, and the result is
// dropped there, on the network thread, which owns what it holds.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace tollmere::rpc::net {

template <typename Result>
class Completion
{
public:
    // False when the caller has gone: `value` is then destroyed here.
    bool set(Result value)
    {
        std::unique_lock lock(m_mutex);
        if (m_abandoned) {
            lock.unlock();
            return false;
        }
        m_value.emplace(std::move(value));
        lock.unlock();
        m_ready.notify_all();
        return true;
    }

    // The result, or nothing when `stop` was requested or `deadline` passed
    // before it came.
    std::optional<Result> wait(std::stop_token stop,
                               std::chrono::steady_clock::time_point deadline
                               = std::chrono::steady_clock::time_point::max())
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return m_value.has_value(); };
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            m_ready.wait(lock, stop, ready);
        } else {
            m_ready.wait_until(lock, stop, deadline, ready);
        }
        if (!m_value) {
            m_abandoned = true;
            return std::nullopt;
        }
        return std::move(m_value);
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_ready;
    std::optional<Result> m_value;
    bool m_abandoned = false;
};

} // namespace tollmere::rpc::net
