/*
 * Worker threads hand functions to the main thread through one mutex-guarded queue.
 * runOnMainThread queues a Call and sleeps on that call's own condition variable until pump, run
 * on the main thread, executes it outside the lock and marks it finished. An exception from the
 * function travels back through the Call's exception_ptr and is rethrown in the worker. close
 * marks every queued call finished without running it, so `ran` tells a completed call from one
 * released by shutdown, and that waiter throws DispatcherClosed.
 */
#include "engine/QueueDispatcher.h"

namespace tollmere::engine {

// Shared by the waiting worker and the pump; the shared_ptr keeps it alive after it leaves the
// queue. Only pump sets `ran`, while both pump and close set `finished`.
struct QueueDispatcher::Call {
    std::function<void()> fn;
    std::exception_ptr error;
    bool finished = false;
    bool ran = false;
    std::condition_variable done;
};

QueueDispatcher::QueueDispatcher()
    : m_mainThread(std::this_thread::get_id())
{
}

QueueDispatcher::~QueueDispatcher()
{
    close();
}

void QueueDispatcher::runOnMainThread(const std::function<void()>& fn)
{
    if (std::this_thread::get_id() == m_mainThread) {
        fn(); // queuing onto ourselves would wait forever
        return;
    }
    auto call = std::make_shared<Call>();
    call->fn = fn;
    std::unique_lock lock(m_mutex);
    if (m_closed)
        throw DispatcherClosed();
    m_queue.push_back(call);
    m_queued.notify_all();
    // The wait releases the shared mutex, so pump and other callers can proceed while this caller
    // sleeps.
    call->done.wait(lock, [&] { return call->finished; });
    if (!call->ran)
        throw DispatcherClosed();
    if (call->error)
        std::rethrow_exception(call->error);
}

int QueueDispatcher::pump(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // With a zero timeout, pump does not wait and only drains what is already queued.
    if (timeout.count() > 0)
        m_queued.wait_for(lock, timeout, [&] { return !m_queue.empty() || m_closed; });
    int count = 0;
    while (!m_queue.empty()) {
        auto call = m_queue.front();
        m_queue.pop_front();
        // Unlocked while fn runs, so other threads can queue calls in the meantime.
        lock.unlock();
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        lock.lock();
        call->ran = true;
        call->finished = true;
        call->done.notify_all();
        ++count;
    }
    return count;
}

bool QueueDispatcher::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return done();
        // Each pump waits at most 50 ms so that done() is checked again often; with 120 ms left,
        // the pumps wait 50, 50 and then 20 ms.
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
    return true;
}

bool QueueDispatcher::waitForQueued(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // A close also wakes the wait, but it still returns false unless enough calls are queued.
    return m_queued.wait_for(lock, timeout, [&] { return m_queue.size() >= count || m_closed; })
           && m_queue.size() >= count;
}

void QueueDispatcher::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (auto& call : m_queue) {
        call->finished = true;
        call->done.notify_all();
    }
    // Cleared so a later pump does not run calls whose callers have already been released.
    m_queue.clear();
    m_queued.notify_all();
}

} // namespace tollmere::engine
