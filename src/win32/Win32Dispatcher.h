#pragma once

#include "engine/Dispatcher.h"

#include "platform/Win32.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tollmere::win32 {

// Runs a worker's callbacks on the thread that created the dispatcher (the GUI
// thread) from its message loop, and blocks the worker until the callback has
// run; an exception of the callback is rethrown in the worker.
//
// Workers hold the dispatcher by shared_ptr, so it may outlive its window. The
// window closes it when it goes: every waiting worker and every later call
// then gets DispatcherClosed instead of hanging, and no callback runs after.
// A callback already running when it closes finishes first, since the
// worker's data is in use until then.
class Win32Dispatcher final : public engine::Dispatcher
{
public:
    // On the GUI thread: a dispatcher onto this thread's message loop.
    static std::shared_ptr<Win32Dispatcher> create();
    ~Win32Dispatcher() override;

    Win32Dispatcher(const Win32Dispatcher&) = delete;
    Win32Dispatcher& operator=(const Win32Dispatcher&) = delete;

    // From the GUI thread itself `fn` runs at once: posting to ourselves and
    // waiting would never end.
    void runOnMainThread(const std::function<void()>& fn) override;

    // GUI thread: releases every waiting worker; later calls throw.
    void close();
    bool isClosed() const;

    // The message-only window the calls are posted to; null once closed.
    HWND window() const;

private:
    struct Call;

    Win32Dispatcher();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void runQueued();

    mutable std::mutex m_mutex;
    bool m_closed = false;
    DWORD m_threadId;
    HWND m_window = nullptr;
    std::deque<std::shared_ptr<Call>> m_queue;
};

} // namespace tollmere::win32
