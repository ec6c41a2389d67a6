/*
 * Checks how QueueDispatcher hands calls between threads. A worker's runOnMainThread call is
 * queued and run by the thread that calls pumpUntil, and the worker blocks until that call has
 * run. An exception thrown by the call comes back to the worker. A call made on the test thread,
 * which builds and pumps the dispatcher, runs at once. After close(), queued calls and later calls
 * throw DispatcherClosed without running.
 */
#include "engine/QueueDispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using tollmere::engine::DispatcherClosed;
using tollmere::engine::QueueDispatcher;

TEST(QueueDispatcher, RunsCallOnMainThreadWhileCallerWaits)
{
    QueueDispatcher dispatcher;
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    // std::launch::async forces a separate thread, so the call really crosses threads and the
    // worker stays blocked until the pump below runs it.
    auto worker = std::async(std::launch::async,
                             [&] { dispatcher.runOnMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    // The pump runs on the test thread and stops once the call has stored its thread id, giving up
    // after 5 s instead of hanging.
    ASSERT_TRUE(dispatcher.pumpUntil([&] { return ranOn != std::thread::id(); }, 5s));
    worker.get();
    EXPECT_EQ(ranOn, mainId);
}

TEST(QueueDispatcher, HandsCallbackExceptionBackToCaller)
{
    QueueDispatcher dispatcher;
    auto worker = std::async(std::launch::async, [&] {
        dispatcher.runOnMainThread([] { throw std::runtime_error("from the main thread"); });
    });
    // The future becomes ready only after the pumped call has thrown and runOnMainThread in the
    // worker has returned by throwing.
    dispatcher.pumpUntil([&] { return worker.wait_for(0s) == std::future_status::ready; }, 5s);
    EXPECT_THROW(
        {
            try {
                worker.get();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "from the main thread");
                // Rethrown after the message check so EXPECT_THROW still sees the original
                // exception type.
                throw;
            }
        },
        std::runtime_error);
}

TEST(QueueDispatcher, CallFromMainThreadRunsInline)
{
    QueueDispatcher dispatcher;
    bool ran = false;
    // Nothing is pumped here, so ran can be true only if runOnMainThread ran the call before
    // returning.
    dispatcher.runOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(QueueDispatcher, CloseReleasesWaitingAndLaterCallers)
{
    QueueDispatcher dispatcher;
    bool ran = false;
    auto waiting = std::async(std::launch::async, [&] { dispatcher.runOnMainThread([&] { ran = true; }); });
    // The call must be waiting in the queue, or this tests only the closed-early path.
    ASSERT_TRUE(dispatcher.waitForQueued(1, 10s));
    dispatcher.close();
    // get() rethrows in the test thread the DispatcherClosed raised inside the worker.
    EXPECT_THROW(waiting.get(), DispatcherClosed);
    auto later = std::async(std::launch::async, [&] { dispatcher.runOnMainThread([&] { ran = true; }); });
    EXPECT_THROW(later.get(), DispatcherClosed);
    // Neither the queued call nor the later one ran.
    EXPECT_FALSE(ran);
}
