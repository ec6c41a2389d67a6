#pragma once
// Hands one result from the network thread to a caller waiting on any other
// thread. The caller may stop waiting (its stop_token) and return at once; the
// network thread then learns from `set` that nobody listens, and the result is
// dropped there, on the network thread, which owns what it holds.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace tollmere::rpc::net {

template <typename Result>
class Completion {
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

    // The result, or nothing when `stop` was requested before it came.
    std::optional<Result> wait(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, stop, [this] { return m_value.has_value(); });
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
