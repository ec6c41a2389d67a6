/*
 * Tests for Win32Dispatcher, which runs calls on the thread that created it. A call made on that
 * thread runs at once. A call from a worker is posted to the dispatcher's window, and the worker
 * blocks until this thread's message loop runs it, with any exception carried back to the worker.
 * close destroys the window, releases a waiting worker with DispatcherClosed and refuses every
 * later call. Most tests start a worker, pump here until an atomic outcome changes, join, and only
 * then read the plain variables the call wrote.
 */
#include "MessagePump.h"

#include "win32/Win32Dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using tollmere::engine::DispatcherClosed;
using tollmere::tests::pumpPending;
using tollmere::tests::pumpUntil;
using tollmere::win32::Win32Dispatcher;

// What a worker's call ended with; Pending until the worker stores a result, so pumpUntil can wait
// for it to change.
enum class Outcome { Pending, Returned, Closed, Raised };

// Waits until the dispatcher's window has a call posted to it, without running it.
bool callPosted(const Win32Dispatcher& dispatcher)
{
    // Ten seconds bounds the wait, so a call that is never posted fails the assertion instead of
    // hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message {};
    // PM_NOREMOVE leaves the message queued, so the call has not run when this returns true.
    while (!PeekMessageA(&message, dispatcher.window(), 0, 0, PM_NOREMOVE)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeps up to 10 ms or until a posted message arrives, then peeks again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    return true;
}

TEST(Win32Dispatcher, RunsAtOnceOnItsOwnThread)
{
    const auto dispatcher = Win32Dispatcher::create();
    bool ran = false;
    // ran is checked with no pumping in between, so the call must have run inside runOnMainThread
    // itself.
    dispatcher->runOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Win32Dispatcher, WorkerWaitsUntilTheLoopHasRunItsCall)
{
    const auto dispatcher = Win32Dispatcher::create();
    const DWORD guiThread = GetCurrentThreadId();
    DWORD ranOn = 0;
    std::atomic<Outcome> outcome {Outcome::Pending};
    std::thread worker([&] {
        dispatcher->runOnMainThread([&] { ranOn = GetCurrentThreadId(); });
        outcome = Outcome::Returned;
    });

    // With the call queued but not run, the two checks below see a worker that is still blocked
    // before any pumping happens.
    ASSERT_TRUE(callPosted(*dispatcher));
    EXPECT_EQ(ranOn, 0u) << "only this thread's loop runs it";
    EXPECT_EQ(outcome, Outcome::Pending) << "the worker waits for it";

    EXPECT_TRUE(pumpUntil([&] { return outcome == Outcome::Returned; }));
    worker.join();
    // ranOn is written on the GUI thread before the worker returns, and it is read only after the
    // join.
    EXPECT_EQ(ranOn, guiThread);
}

TEST(Win32Dispatcher, ExceptionOfTheCallReachesTheWorker)
{
    const auto dispatcher = Win32Dispatcher::create();
    std::atomic<bool> done {false};
    std::string caught;
    std::thread worker([&] {
        try {
            // The exception is thrown on the GUI thread and comes out of runOnMainThread in the
            // worker as the same runtime_error type.
            dispatcher->runOnMainThread([] { throw std::runtime_error("raised on the GUI thread"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "raised on the GUI thread");
}

TEST(Win32Dispatcher, CloseReleasesAWaitingWorkerAndRefusesLaterCalls)
{
    const auto dispatcher = Win32Dispatcher::create();
    bool ran = false;
    std::atomic<Outcome> first {Outcome::Pending};
    std::atomic<Outcome> later {Outcome::Pending};
    std::promise<void> release;
    // The second call waits on this future until the test has closed the dispatcher, so it always
    // meets a closed dispatcher.
    std::thread worker([&, released = release.get_future()] {
        try {
            dispatcher->runOnMainThread([&] { ran = true; });
            first = Outcome::Returned;
        } catch (const DispatcherClosed&) {
            first = Outcome::Closed;
        }
        released.wait();
        try {
            dispatcher->runOnMainThread([&] { ran = true; });
            later = Outcome::Returned;
        } catch (const DispatcherClosed&) {
            later = Outcome::Closed;
        }
    });

    // close runs only after the first call is queued, so it must release a worker that is already
    // waiting, and that queued call never runs.
    ASSERT_TRUE(callPosted(*dispatcher));
    const HWND window = dispatcher->window();
    dispatcher->close();
    EXPECT_TRUE(dispatcher->isClosed());
    // The window is already gone when close returns.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(pumpUntil([&] { return first != Outcome::Pending; }));
    release.set_value();
    EXPECT_TRUE(pumpUntil([&] { return later != Outcome::Pending; }));
    worker.join();
    EXPECT_EQ(first, Outcome::Closed);
    EXPECT_EQ(later, Outcome::Closed);
    EXPECT_FALSE(ran);
}

TEST(Win32Dispatcher, CallThatClosesItFinishesFirst)
{
    const auto dispatcher = Win32Dispatcher::create();
    std::atomic<Outcome> first {Outcome::Pending};
    std::atomic<Outcome> second {Outcome::Pending};
    std::thread worker([&] {
        // close is called from inside the call on the GUI thread, yet this call still returns
        // normally, and only the next call is refused.
        dispatcher->runOnMainThread([&] { dispatcher->close(); });
        first = Outcome::Returned;
        try {
            dispatcher->runOnMainThread([] {});
            second = Outcome::Returned;
        } catch (const DispatcherClosed&) {
            second = Outcome::Closed;
        }
    });
    EXPECT_TRUE(pumpUntil([&] { return second != Outcome::Pending; }));
    worker.join();
    EXPECT_EQ(first, Outcome::Returned);
    EXPECT_EQ(second, Outcome::Closed);
}

TEST(Win32Dispatcher, ManyWorkersEachCallRunsOnceOnTheGuiThread)
{
    constexpr int kWorkers = 4;
    constexpr int kCalls = 100;
    const auto dispatcher = Win32Dispatcher::create();
    const DWORD guiThread = GetCurrentThreadId();
    int counted = 0; // only ever touched on the GUI thread
    int elsewhere = 0;
    std::atomic<int> finished {0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                dispatcher->runOnMainThread([&] {
                    ++counted;
                    if (GetCurrentThreadId() != guiThread)
                        ++elsewhere;
                });
            }
            ++finished;
        });
    }
    EXPECT_TRUE(pumpUntil([&] { return finished == kWorkers; }));
    for (std::thread& worker : workers)
        worker.join();
    // 4 workers times 100 calls gives 400, so every call ran exactly once, and elsewhere counts
    // any that ran off the GUI thread.
    EXPECT_EQ(counted, kWorkers * kCalls);
    EXPECT_EQ(elsewhere, 0);
}

// Its window can only go on its own thread: on the GUI thread at once, from a
// worker's last reference through the loop.
TEST(Win32Dispatcher, WindowGoesWithTheLastReference)
{
    auto onThisThread = Win32Dispatcher::create();
    const HWND first = onThisThread->window();
    ASSERT_TRUE(IsWindow(first));
    // On the creating thread, the last reset destroys the window before reset returns.
    onThisThread.reset();
    EXPECT_FALSE(IsWindow(first));

    auto handedOver = Win32Dispatcher::create();
    const HWND second = handedOver->window();
    std::atomic<bool> called {false};
    // The dispatcher is moved into the worker, so the worker's reset drops the last reference.
    std::thread worker([held = std::move(handedOver), &called]() mutable {
        held->runOnMainThread([] {});
        called = true;
        held.reset(); // the last reference ends here, on the worker
    });
    EXPECT_TRUE(pumpUntil([&] { return called.load(); }));
    worker.join();
    // The window is destroyed only when the loop gets to it, so this pumps until IsWindow fails.
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(second); }));
    pumpPending();
}

} // namespace
