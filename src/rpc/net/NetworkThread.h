#pragma once
// The one thread on which Samba's client libraries run. Samba keeps global
// state and is not thread-safe, so every use of it is a job posted here; the
// thread runs a tevent loop that serves any number of connections at once.
//
// Jobs must be short and must not block: a registry change waits behind
// whatever job runs. Another module (the network browser, whose libsmbclient
// shares Samba's global state) may post its own jobs the same way.

#include "rpc/shim/ShimPtr.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tollmere::rpc::net {

class NetworkThread
{
public:
    // Started on first use; lives until the process exits (Samba's global
    // state could not be set up twice anyway).
    static NetworkThread& instance();

    // Queues `job` to run on the network thread. Safe from any thread,
    // including the network thread itself (the job then runs later).
    void post(std::function<void()> job);
    // Runs `job` on the network thread and waits for it (on the network
    // thread itself: runs it at once).
    void run(const std::function<void()>& job);

    bool isCurrent() const { return std::this_thread::get_id() == m_id; }
    // The loop, for jobs: valid on the network thread only.
    shim_loop* loop() const { return m_loop; }

    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

private:
    NetworkThread();
    ~NetworkThread() = default;
    void main();
    static void wake(void* self);
    void runQueued();

    int m_wakeFd = -1;
    shim::ShimLoop m_loopOwner {nullptr, &shim_loop_free};
    shim_loop* m_loop = nullptr;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_queue;
    std::thread::id m_id; // the thread is detached: its id is kept here
};

} // namespace tollmere::rpc::net
