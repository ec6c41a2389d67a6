#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Win32.h"
#include "secret/SecretString.h"

namespace tollmere::engine {

class RemoteRegistryService;

struct ChangeRequest {
  bool enable = true;
  bool reboot = false;
  std::string computer;
  std::string user;
  SecretString password;
  std::string domain;
  // Start the Remote Registry service when it is stopped or disabled (and put it back).
  bool startService = true;
};

struct ChangeOutcome {
  enum class Kind {
    Changed,  // the value is written (restartError: a restart refused or unanswered)
    Failed,   // nothing written: errorText says why (writeError: the write's own code)
    Unknown,  // the write went out and no verdict came back
  };
  Kind kind = Kind::Failed;
  std::string errorText;
  std::uint32_t writeError = 0;
  std::uint32_t restartError = 0;
  std::uint32_t serviceError = 0;  // the Remote Registry service could not be put back
};

// The remote side of one change, on a thread of its own: log on, write the value, read
// it back on a fresh connection when the write went unanswered, restart. A system call
// that does not return cannot hold the caller past its deadline; what the steps do
// after that, nobody hears.
class ChangeSteps {
 public:
  static std::shared_ptr<ChangeSteps> Start(ChangeRequest Request);
  // Steps threads not yet ended, for a program deciding how to end.
  static int Running();

  // The outcome once the steps are done, or what is known of it at Deadline.
  ChangeOutcome WaitUntil(std::chrono::steady_clock::time_point Deadline);

  explicit ChangeSteps(ChangeRequest Request);

 private:
  enum class Stage { Connecting, Writing, Verifying, Written, Restoring, Restarting };
  struct Keys;

  void Run();
  LONG Connect(HKEY& root);
  ChangeOutcome ChangeStartMode(Keys& keys, RemoteRegistryService& service, bool& restoreService);
  bool ValueReadsBack(unsigned Expected);
  void Enter(Stage stage);
  void Finish(ChangeOutcome outcome);

  ChangeRequest m_request;
  std::mutex m_mutex;
  std::condition_variable m_done;
  Stage m_stage = Stage::Connecting;
  std::optional<ChangeOutcome> m_outcome;
};

}  // namespace tollmere::engine
