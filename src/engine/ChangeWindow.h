#pragma once
#include <string>

namespace tollmere::engine {

class TBeaconryThread;

// The main window as a change worker sees it. Every call happens on the main thread.
class ChangeWindow {
 public:
  virtual ~ChangeWindow() = default;
  virtual void ShowStatus(const std::string& Text) = 0;
  virtual void ShowError(const std::string& Text) = 0;
  virtual void ShowIdle() = 0;

  // The running worker, or none.
  TBeaconryThread* FWorker = nullptr;
};

}  // namespace tollmere::engine
