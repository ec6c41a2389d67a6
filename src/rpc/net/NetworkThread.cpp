#include "rpc/net/NetworkThread.h"

#include "rpc/net/Completion.h"
#include "rpc/shim/ShimPtr.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace tollmere::rpc::net {

NetworkThread& NetworkThread::instance()
{
    // Never destroyed: jobs and connections may still be alive at exit.
    static NetworkThread* thread = new NetworkThread;
    return *thread;
}

NetworkThread::NetworkThread()
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        std::perror("tollmere: eventfd");
        std::abort();
    }
    std::promise<void> ready;
    auto started = ready.get_future();
    std::thread thread([this, &ready] {
        m_id = std::this_thread::get_id();
        // Named so that its load can be told apart from the callers'.
        pthread_setname_np(pthread_self(), "tollmere-net");
        // The loop is created on the thread that will run it.
        m_loopOwner = shim::makeShimLoop();
        m_loop = m_loopOwner.get();
        if (m_loop == nullptr || shim_loop_watch(m_loop, m_wakeFd, &NetworkThread::wake, this) != 0) {
            std::fputs("tollmere: cannot start the network event loop\n", stderr);
            std::abort();
        }
        ready.set_value();
        main();
    });
    thread.detach();
    started.wait();
}

void NetworkThread::main()
{
    for (;;) {
        shim_loop_once(m_loop);
    }
}

void NetworkThread::wake(void* self)
{
    auto* thread = static_cast<NetworkThread*>(self);
    uint64_t count = 0;
    while (read(thread->m_wakeFd, &count, sizeof count) == sizeof count) {
    }
    thread->runQueued();
}

void NetworkThread::runQueued()
{
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_queue);
    }
    for (auto& job : jobs) {
        // Nothing may unwind through Samba's loop.
        try {
            job();
        } catch (...) {
        }
    }
}

void NetworkThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
}

void NetworkThread::run(const std::function<void()>& job)
{
    if (isCurrent()) {
        job(); // waiting for ourselves would never end
        return;
    }
    auto done = std::make_shared<Completion<bool>>();
    post([&job, done] {
        job();
        done->set(true);
    });
    done->wait({});
}

} // namespace tollmere::rpc::net
