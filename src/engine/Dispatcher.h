#pragma once
#include <functional>
#include <stdexcept>

namespace tollmere::engine {

// Thrown to a worker whose main-thread call can no longer run (the program is ending).
class DispatcherClosed : public std::runtime_error
{
public:
    DispatcherClosed()
        : std::runtime_error("The program is closing")
    {
    }
};

// Runs a function on the main thread and blocks the calling thread until it has run.
// An exception the function raises is rethrown in the caller.
class Dispatcher
{
public:
    virtual ~Dispatcher() = default;
    virtual void runOnMainThread(const std::function<void()>& fn) = 0;
};

} // namespace tollmere::engine
