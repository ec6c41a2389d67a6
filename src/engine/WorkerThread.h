#pragma once
#include <functional>
#include <memory>

#include "engine/Dispatcher.h"

namespace tollmere::engine {

// A thread object that starts suspended, reports through blocking main-thread calls and
// releases itself when its run ends. Its owner never waits for it and never kills it.
//
// Lifetime: created with `create<T>(…)`, which returns a non-owning pointer. Until
// `Resume()` the object owns itself; afterwards its thread does, and deletes it when
// `Execute()` returns. The owner may use the pointer only until the object reports its
// end through a main-thread call (or until the owner detaches it).
class WorkerThread
{
public:
    template <class T, class... Args>
    static T* create(std::shared_ptr<Dispatcher> dispatcher, Args&&... args)
    {
        auto object = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = object.get();
        raw->m_dispatcher = std::move(dispatcher);
        raw->m_self = std::move(object);
        return raw;
    }

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread() = default;

    // Starts the suspended thread; a second call does nothing.
    void Resume();

    // Read after the last main-thread call; written only on the main thread. The object is
    // released at the end of its run in every case: nothing else could release it.
    bool FreeOnTerminate = false;

protected:
    WorkerThread() = default;

    // The thread body.
    virtual void Execute() = 0;

    // Runs `fn` on the main thread and waits for it; rethrows what `fn` raised.
    void Synchronize(const std::function<void()>& fn);

private:
    std::shared_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<WorkerThread> m_self;
};

} // namespace tollmere::engine
