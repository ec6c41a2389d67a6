#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Dispatcher.h"

namespace tollmere::engine {

// A dispatcher for programs without a GUI event loop: the thread that created it is the
// main thread and runs queued calls whenever it pumps.
class QueueDispatcher final : public Dispatcher
{
public:
    QueueDispatcher();
    ~QueueDispatcher() override; // closes

    void runOnMainThread(const std::function<void()>& fn) override;

    // Main thread: runs every queued call; waits up to `timeout` for the first one.
    // Returns how many ran.
    int pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Main thread: pumps until `done()` holds or the deadline passes; returns done().
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Main thread: waits up to `timeout` until `count` calls wait in the queue, running none.
    bool waitForQueued(std::size_t count, std::chrono::milliseconds timeout);
    // Releases every waiting and later caller with DispatcherClosed.
    void close();

private:
    struct Call;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<Call>> m_queue;
    bool m_closed = false;
    std::thread::id m_mainThread;
};

} // namespace tollmere::engine
