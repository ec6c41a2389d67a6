#pragma once
#include <cstdint>
#include <string>

namespace tollmere::engine {

class TBeaconryThread;

// The main window as a change worker sees it. Every call happens on the main thread.
class ChangeWindow
{
public:
    virtual ~ChangeWindow() = default;
    virtual void ShowStatus(const std::string& Text) = 0;
    virtual void ShowError(const std::string& Text) = 0;
    virtual void ShowIdle() = 0;

    // What the window's texts leave out, for the command: the system's code behind a
    // failed write (before ShowError), and a refused restart (before ShowStatus).
    virtual void WriteFailed(std::uint32_t /*SystemError*/) { }
    // The write went out and no verdict came back (before ShowError).
    virtual void WriteUnanswered(std::uint32_t /*SystemError*/) { }
    virtual void RestartRefused(std::uint32_t /*SystemError*/) { }
    // The Remote Registry service this change started could not be put back as found.
    virtual void ServiceNotRestored(std::uint32_t /*SystemError*/) { }

    // The running worker, or none.
    TBeaconryThread* FWorker = nullptr;
};

} // namespace tollmere::engine
