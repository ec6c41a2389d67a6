#include "qt/QtDispatcher.h"

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using tollmere::engine::DispatcherClosed;

namespace {

enum class Outcome { Pending, Returned, Closed, Threw };

// A worker thread that makes one call through the dispatcher and records how it ended.
class OneCall
{
public:
    OneCall(std::shared_ptr<QtDispatcher> dispatcher, std::function<void()> fn)
        : m_thread([this, dispatcher = std::move(dispatcher), fn = std::move(fn)] {
            try {
                dispatcher->runOnMainThread(fn);
                outcome = Outcome::Returned;
            } catch (const DispatcherClosed&) {
                outcome = Outcome::Closed;
            } catch (const std::runtime_error& e) {
                message = e.what();
                outcome = Outcome::Threw;
            }
        })
    {
    }
    ~OneCall() { m_thread.join(); }

    std::atomic<Outcome> outcome {Outcome::Pending};
    std::string message; // written before outcome

private:
    std::thread m_thread;
};

// Watches the queued calls that reach an object; `swallow` decides whether Qt
// still delivers each. A bare QObject gets no other events, so the event itself
// is not looked at: it was filled on the worker's thread.
class CallTap : public QObject
{
public:
    explicit CallTap(std::function<bool(QObject*)> swallow)
        : m_swallow(std::move(swallow))
    {
    }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* /*event*/) override
    {
        seen = true;
        return m_swallow(watched);
    }

private:
    std::function<bool(QObject*)> m_swallow;
};

} // namespace

class TestQtDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void runsCallOnGuiThreadWhileWorkerWaits();
    void callFromGuiThreadRunsAtOnce();
    void handsCallbackExceptionToWorker();
    void ownerGoneReleasesWaitingWorker();
    void callQueuedBeforeCloseDoesNotRun();
    void callsAfterCloseFailAtOnce();
    void callbackRunningWhenClosedFinishesFirst();
    void manyWorkersAtOnce();
};

void TestQtDispatcher::runsCallOnGuiThreadWhileWorkerWaits()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    QThread* ranOn = nullptr;
    OneCall call(dispatcher, [&] { ranOn = QThread::currentThread(); });
    QTRY_COMPARE(call.outcome.load(), Outcome::Returned);
    QCOMPARE(ranOn, QThread::currentThread());
}

void TestQtDispatcher::callFromGuiThreadRunsAtOnce()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    bool ran = false;
    dispatcher->runOnMainThread([&] { ran = true; }); // would deadlock if queued
    QVERIFY(ran);
}

void TestQtDispatcher::handsCallbackExceptionToWorker()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    OneCall call(dispatcher, [] { throw std::runtime_error("raised on the GUI thread"); });
    QTRY_COMPARE(call.outcome.load(), Outcome::Threw);
    QCOMPARE(call.message, std::string("raised on the GUI thread"));
}

void TestQtDispatcher::ownerGoneReleasesWaitingWorker()
{
    auto owner = std::make_unique<QObject>();
    auto dispatcher = QtDispatcher::create(owner.get());
    CallTap tap([](QObject*) { return true; }); // loses the call, like a window going away
    owner->installEventFilter(&tap);
    bool ran = false;
    OneCall call(dispatcher, [&] { ran = true; });
    QTRY_VERIFY(tap.seen);
    QCOMPARE(call.outcome.load(), Outcome::Pending);
    owner.reset();
    QVERIFY(dispatcher->isClosed());
    QTRY_COMPARE(call.outcome.load(), Outcome::Closed);
    QVERIFY(!ran);
}

void TestQtDispatcher::callQueuedBeforeCloseDoesNotRun()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    // The application quits while the call is on its way: it arrives, but too late.
    CallTap tap([&](QObject*) {
        dispatcher->close();
        return false;
    });
    owner.installEventFilter(&tap);
    bool ran = false;
    OneCall call(dispatcher, [&] { ran = true; });
    QTRY_COMPARE(call.outcome.load(), Outcome::Closed);
    QVERIFY(tap.seen);
    QVERIFY(!ran);
}

void TestQtDispatcher::callsAfterCloseFailAtOnce()
{
    auto owner = std::make_unique<QObject>();
    auto dispatcher = QtDispatcher::create(owner.get());
    owner.reset();
    bool ran = false;
    OneCall call(dispatcher, [&] { ran = true; });
    QTRY_COMPARE(call.outcome.load(), Outcome::Closed);
    QVERIFY(!ran);
}

void TestQtDispatcher::callbackRunningWhenClosedFinishesFirst()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    bool finished = false;
    OneCall call(dispatcher, [&] {
        dispatcher->close();
        finished = true; // the worker must still be waiting here
    });
    QTRY_COMPARE(call.outcome.load(), Outcome::Returned);
    QVERIFY(finished);
}

void TestQtDispatcher::manyWorkersAtOnce()
{
    QObject owner;
    auto dispatcher = QtDispatcher::create(&owner);
    int total = 0; // GUI thread only: no lock needed
    {
        std::vector<std::unique_ptr<OneCall>> calls;
        for (int i = 0; i < 8; ++i)
            calls.push_back(std::make_unique<OneCall>(dispatcher, [&] { ++total; }));
        for (const auto& call : calls)
            QTRY_COMPARE(call->outcome.load(), Outcome::Returned);
    }
    QCOMPARE(total, 8);
}

QTEST_MAIN(TestQtDispatcher)
#include "TestQtDispatcher.moc"
