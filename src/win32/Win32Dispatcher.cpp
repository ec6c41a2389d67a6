#include "win32/Win32Dispatcher.h"

#include "win32/Module.h"
#include "win32/WindowClass.h"

#include <condition_variable>
#include <exception>
#include <utility>

namespace tollmere::win32 {

namespace {

constexpr const char* kWindowClass = "TollmereDispatcher";
// Posted once per call; each one runs whatever is queued by then.
constexpr UINT kRunQueued = WM_APP + 1;

using WeakDispatcher = std::weak_ptr<Win32Dispatcher>;

} // namespace

struct Win32Dispatcher::Call {
    enum class State { Queued, Running, Done, Dropped };

    explicit Call(std::function<void()> function)
        : fn(std::move(function))
    {
    }

    std::function<void()> fn;
    std::condition_variable changed;
    State state = State::Queued;
    std::exception_ptr error;
};

std::shared_ptr<Win32Dispatcher> Win32Dispatcher::create()
{
    registerWindowClass({kWindowClass, &Win32Dispatcher::windowProc, nullptr, nullptr, nullptr, true});

    std::shared_ptr<Win32Dispatcher> dispatcher(new Win32Dispatcher());
    dispatcher->m_window
        = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, thisModule(), nullptr);
    if (dispatcher->m_window == nullptr) {
        // Nothing could ever run a call: every call fails at once.
        dispatcher->m_closed = true;
        return dispatcher;
    }
    // The window holds the dispatcher weakly: a worker may drop the last
    // reference at any time, and the window must then find nothing to run.
    // The window frees this when it goes.
    SetWindowLongPtrA(dispatcher->m_window,
                      GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(std::make_unique<WeakDispatcher>(dispatcher).release()));
    return dispatcher;
}

Win32Dispatcher::Win32Dispatcher()
    : m_threadId(GetCurrentThreadId())
{
}

// Only the GUI thread may destroy its window; from a worker's last reference
// the window is asked to close itself and finds the dispatcher gone.
Win32Dispatcher::~Win32Dispatcher()
{
    if (m_window == nullptr)
        return;
    if (GetCurrentThreadId() == m_threadId)
        DestroyWindow(m_window);
    else
        PostMessageA(m_window, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK Win32Dispatcher::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kRunQueued: {
        auto* weak = reinterpret_cast<WeakDispatcher*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (weak != nullptr) {
            // Held while it runs: the last reference may go meanwhile, and then
            // this window with it.
            if (auto self = weak->lock())
                self->runQueued();
        }
        return 0;
    }
    case WM_NCDESTROY: {
        const std::unique_ptr<WeakDispatcher> owned(
            reinterpret_cast<WeakDispatcher*>(SetWindowLongPtrA(window, GWLP_USERDATA, 0)));
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Win32Dispatcher::runOnMainThread(const std::function<void()>& fn)
{
    if (GetCurrentThreadId() == m_threadId) {
        fn();
        return;
    }

    auto call = std::make_shared<Call>(fn);
    std::unique_lock lock(m_mutex);
    if (m_closed)
        throw engine::DispatcherClosed();
    m_queue.push_back(call);
    // Posted under the lock: close() takes it too, so the window is alive here.
    if (!PostMessageA(m_window, kRunQueued, 0, 0)) {
        std::erase(m_queue, call);
        throw engine::DispatcherClosed(); // the GUI thread's queue is full or gone
    }
    call->changed.wait(lock, [&] { return call->state == Call::State::Done || call->state == Call::State::Dropped; });
    if (call->state == Call::State::Dropped)
        throw engine::DispatcherClosed();
    if (call->error)
        std::rethrow_exception(std::exchange(call->error, nullptr));
}

void Win32Dispatcher::runQueued()
{
    std::unique_lock lock(m_mutex);
    while (!m_closed && !m_queue.empty()) {
        std::shared_ptr<Call> call = std::move(m_queue.front());
        m_queue.pop_front();
        call->state = Call::State::Running;
        lock.unlock();
        std::exception_ptr raised;
        try {
            call->fn();
        } catch (...) {
            raised = std::current_exception();
        }
        lock.lock();
        call->error = std::move(raised);
        call->state = Call::State::Done;
        call->changed.notify_all();
    }
}

void Win32Dispatcher::close()
{
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        for (const auto& call : m_queue) {
            call->state = Call::State::Dropped;
            call->changed.notify_all();
        }
        m_queue.clear();
        window = std::exchange(m_window, nullptr);
    }
    // Outside the lock: destroying the window may run its last messages.
    if (window == nullptr)
        return;
    if (GetCurrentThreadId() == m_threadId)
        DestroyWindow(window);
    else
        PostMessageA(window, WM_CLOSE, 0, 0); // only its own thread may destroy it
}

bool Win32Dispatcher::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

HWND Win32Dispatcher::window() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

} // namespace tollmere::win32
