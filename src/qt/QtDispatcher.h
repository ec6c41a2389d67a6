#pragma once

#include "engine/Dispatcher.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

// Runs a worker's callbacks on the thread of a Qt object (the GUI thread) and
// blocks the worker until the callback has run; an exception of the callback
// is rethrown in the worker.
//
// Workers hold the dispatcher by shared_ptr, so it may outlive its object.
// It closes when the object is destroyed or the application is about to quit:
// every waiting worker and every later call then gets DispatcherClosed instead
// of hanging. A callback already running on the GUI thread when it closes
// finishes first, since the worker's data is in use until then.
class QtDispatcher final : public tollmere::engine::Dispatcher
{
public:
    // On `owner`'s thread (the GUI thread): a dispatcher onto that thread that
    // closes with `owner`.
    static std::shared_ptr<QtDispatcher> create(QObject* owner);
    ~QtDispatcher() override;

    QtDispatcher(const QtDispatcher&) = delete;
    QtDispatcher& operator=(const QtDispatcher&) = delete;

    // From the owner's own thread `fn` runs at once: queuing onto ourselves
    // would wait forever.
    void runOnMainThread(const std::function<void()>& fn) override;

    // GUI thread: releases every waiting worker; later calls throw.
    void close();
    bool isClosed() const;

private:
    struct Call;
    class PostedCall;

    explicit QtDispatcher(QObject* owner);
    void forget(const std::shared_ptr<Call>& call);

    mutable std::mutex m_mutex;
    bool m_closed = false;
    // Valid while the dispatcher is open: it closes before the owner goes.
    QObject* m_owner;
    // A plain thread id: a worker asking after the program's end must not call into Qt.
    std::thread::id m_ownerThread;
    std::vector<std::shared_ptr<Call>> m_queued;
};
