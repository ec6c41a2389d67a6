#pragma once
// How long one remote call may wait for its answer (a connect counts as one call).
// Our layer on Linux keeps to it; Windows' own calls keep Windows' time-outs, and the
// change worker bounds each whole job by it on both systems.
#include <atomic>
#include <chrono>

namespace tollmere::platform {

inline constexpr std::chrono::milliseconds kDefaultCallTimeout {20000};

namespace detail {
inline std::atomic<long long> callTimeoutMs {kDefaultCallTimeout.count()};
} // namespace detail

inline void SetRemoteCallTimeout(std::chrono::milliseconds timeout)
{
    detail::callTimeoutMs = timeout.count() > 0 ? timeout.count() : kDefaultCallTimeout.count();
}

inline std::chrono::milliseconds RemoteCallTimeout()
{
    return std::chrono::milliseconds(detail::callTimeoutMs.load());
}

} // namespace tollmere::platform
