/*
 * Runs callbacks on the owner object's thread and blocks the calling worker until each one has
 * finished there. A call made from the owner thread runs at once. A call from any other thread is
 * wrapped in a shared Call, recorded in m_queued and posted to the owner as a queued Qt event; the
 * worker then waits on that Call's condition variable. close() can be reached from the owner's
 * destruction, from application quit or by a direct call. It marks the dispatcher closed and turns
 * each still-queued Call into Dropped, so waiting workers wake and get DispatcherClosed. Locks are
 * always taken dispatcher first, then Call.
 */
#include "QtDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>

// One queued callback. Its own lock lets the posted event look at it after the
// dispatcher itself is gone.
struct QtDispatcher::Call {
    // Only the event lambda and close() leave Queued, and each checks under the Call's lock, so
    // exactly one of them wins: Running then Done, or Dropped.
    enum class State { Queued, Running, Done, Dropped };

    explicit Call(std::function<void()> function)
        : fn(std::move(function))
    {
    }

    std::function<void()> fn;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Queued;
    std::exception_ptr error;
};

std::shared_ptr<QtDispatcher> QtDispatcher::create(QObject* owner)
{
    Q_ASSERT(owner != nullptr);
    std::shared_ptr<QtDispatcher> dispatcher(new QtDispatcher(owner));
    // Weak, so the connections do not keep the dispatcher alive; once it is gone the lambda does
    // nothing.
    const std::weak_ptr<QtDispatcher> weak = dispatcher;
    auto closeIt = [weak] {
        if (auto alive = weak.lock())
            alive->close();
    };
    QObject::connect(owner, &QObject::destroyed, closeIt);
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, owner, closeIt);
    return dispatcher;
}

QtDispatcher::QtDispatcher(QObject* owner)
    : m_owner(owner)
    , m_ownerThread(std::this_thread::get_id())
{
    Q_ASSERT(owner->thread() == QThread::currentThread());
}

QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::runOnMainThread(const std::function<void()>& fn)
{
    // Posting and waiting here would deadlock, because only this same blocked thread could deliver
    // the event; fn's exceptions propagate directly.
    if (std::this_thread::get_id() == m_ownerThread) {
        fn();
        return;
    }

    auto call = std::make_shared<Call>(fn);
    {
        std::lock_guard lock(m_mutex);
        // Checked under the lock close() sets it with, so a call is either refused here or seen
        // and dropped by close().
        if (m_closed)
            throw tollmere::engine::DispatcherClosed();
        m_queued.push_back(call);
        // Posted under the lock: close() takes it too, so the owner is alive here.
        // If the owner goes before the event is delivered, Qt drops the event and
        // close() has already dropped the call.
        QMetaObject::invokeMethod(
            m_owner,
            [call] {
                {
                    std::lock_guard callLock(call->mutex);
                    if (call->state != Call::State::Queued)
                        return; // dropped by close(): its worker has moved on
                    call->state = Call::State::Running;
                }
                std::exception_ptr error;
                try {
                    call->fn();
                } catch (...) {
                    error = std::current_exception();
                }
                // Done and any captured exception are published together under the Call's lock
                // before the waiter is woken.
                std::lock_guard callLock(call->mutex);
                call->error = error;
                call->state = Call::State::Done;
                call->changed.notify_all();
            },
            Qt::QueuedConnection);
    }

    Call::State outcome;
    {
        std::unique_lock callLock(call->mutex);
        call->changed.wait(callLock,
                           [&] { return call->state == Call::State::Done || call->state == Call::State::Dropped; });
        outcome = call->state;
    }
    // Removed whatever the outcome, so close() only walks calls whose workers still wait; this
    // shared_ptr keeps the Call alive for the reads below.
    forget(call);
    if (outcome == Call::State::Dropped)
        throw tollmere::engine::DispatcherClosed();
    // An exception thrown by fn on the owner thread is rethrown here, in the worker that asked for
    // the call.
    if (call->error)
        std::rethrow_exception(call->error);
}

void QtDispatcher::forget(const std::shared_ptr<Call>& call)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_queued, call);
}

void QtDispatcher::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    for (const auto& call : m_queued) {
        std::lock_guard callLock(call->mutex);
        if (call->state == Call::State::Queued) {
            call->state = Call::State::Dropped;
            call->changed.notify_all();
        }
    }
}

bool QtDispatcher::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}
