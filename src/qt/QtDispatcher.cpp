#include "qt/QtDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>

namespace {

// Qt hands a posted event to the GUI thread under its own locks, which
// ThreadSanitizer cannot see (Qt is not built for it). The posted call takes
// this lock wherever it touches its data, so the hand-over is visible to it.
// Recursive: Qt may destroy a moved-from copy while the poster holds it.
std::recursive_mutex g_handOver;

} // namespace

// One queued callback. Its own lock lets the posted event look at it after the
// dispatcher itself is gone.
struct QtDispatcher::Call {
    enum class State { Queued, Running, Done, Dropped };

    explicit Call(std::function<void()> function)
        : fn(std::move(function))
    {
    }

    // GUI thread: runs the callback unless close() dropped it meanwhile.
    void run()
    {
        {
            std::lock_guard lock(mutex);
            if (state != State::Queued)
                return; // dropped: its worker has moved on
            state = State::Running;
        }
        std::exception_ptr raised;
        try {
            fn();
        } catch (...) {
            raised = std::current_exception();
        }
        std::lock_guard lock(mutex);
        error = std::move(raised);
        state = State::Done;
        changed.notify_all();
    }

    std::function<void()> fn;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Queued;
    std::exception_ptr error;
};

// What Qt carries to the GUI thread: runs the call there, or is discarded unrun
// when its object goes first.
class QtDispatcher::PostedCall
{
public:
    explicit PostedCall(std::shared_ptr<Call> call)
        : m_call(std::move(call))
    {
    }
    PostedCall(PostedCall&& other) noexcept
    {
        std::lock_guard handOver(g_handOver);
        m_call = std::move(other.m_call);
    }
    PostedCall(const PostedCall&) = delete;
    PostedCall& operator=(const PostedCall&) = delete;
    PostedCall& operator=(PostedCall&&) = delete;
    ~PostedCall()
    {
        std::lock_guard handOver(g_handOver);
        m_call.reset();
    }

    void operator()()
    {
        std::shared_ptr<Call> call;
        {
            std::lock_guard handOver(g_handOver);
            call = m_call;
        }
        call->run();
    }

private:
    std::shared_ptr<Call> m_call;
};

std::shared_ptr<QtDispatcher> QtDispatcher::create(QObject* owner)
{
    Q_ASSERT(owner != nullptr);
    std::shared_ptr<QtDispatcher> dispatcher(new QtDispatcher(owner));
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
    if (std::this_thread::get_id() == m_ownerThread) {
        fn();
        return;
    }

    auto call = std::make_shared<Call>(fn);
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            throw tollmere::engine::DispatcherClosed();
        m_queued.push_back(call);
        // Posted under the lock: close() takes it too, so the owner is alive here.
        // If the owner goes before the event is delivered, Qt drops the event and
        // close() has already dropped the call.
        std::lock_guard handOver(g_handOver);
        QMetaObject::invokeMethod(m_owner, PostedCall(call), Qt::QueuedConnection);
    }

    Call::State outcome;
    std::exception_ptr error;
    {
        std::unique_lock callLock(call->mutex);
        call->changed.wait(callLock,
                           [&] { return call->state == Call::State::Done || call->state == Call::State::Dropped; });
        outcome = call->state;
        // Taken out: the exception ends on this thread even when the GUI thread
        // releases the call last.
        error = std::move(call->error);
    }
    forget(call);
    if (outcome == Call::State::Dropped)
        throw tollmere::engine::DispatcherClosed();
    if (error)
        std::rethrow_exception(error);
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
