#include "engine/WorkerThread.h"

#include <thread>

namespace tollmere::engine {

void WorkerThread::Resume()
{
    if (!m_self)
        return;
    std::thread([self = std::move(m_self)] {
        try {
            self->Execute();
        } catch (...) {
            // A thread body that lets an exception escape must not end the program.
        }
    }).detach();
}

void WorkerThread::Synchronize(const std::function<void()>& fn)
{
    m_dispatcher->runOnMainThread(fn);
}

} // namespace tollmere::engine
