#include "ChangeSteps.h"

#include <atomic>
#include <stdexcept>
#include <thread>

#include "AccessHelpers.h"
#include "BeaconryThread.h"
#include "NoAnswer.h"
#include "RemoteRebootUnit.h"
#include "platform/Handles.h"

namespace tollmere::engine {

// The open keys of one change; closing them closes the remote registry connection.
struct ChangeSteps::Keys {
  platform::UniqueHkey root;
  platform::UniqueHkey key;
  void close() {
    key.reset();
    root.reset();
  }
};

namespace {

constexpr DWORD kTimeout = 1460;  // ERROR_TIMEOUT

std::atomic<int> g_running{0};

std::string setDataFailed() { return std::string("Failed to set data for '") + TBeaconryThread::kValueName + "'"; }

ChangeOutcome failed(std::string text, std::uint32_t writeError = 0) {
  return {ChangeOutcome::Kind::Failed, std::move(text), writeError, 0};
}

}  // namespace

std::shared_ptr<ChangeSteps> ChangeSteps::Start(ChangeRequest Request) {
  auto steps = std::make_shared<ChangeSteps>(std::move(Request));
  ++g_running;
  std::thread([steps]() mutable {
    steps->Run();
    steps.reset();
    --g_running;
  }).detach();
  return steps;
}

int ChangeSteps::Running() { return g_running; }

ChangeSteps::ChangeSteps(ChangeRequest Request) : m_request(std::move(Request)) {}

ChangeOutcome ChangeSteps::WaitUntil(std::chrono::steady_clock::time_point Deadline) {
  std::unique_lock lock(m_mutex);
  if (m_done.wait_until(lock, Deadline, [this] { return m_outcome.has_value(); })) return *m_outcome;
  switch (m_stage) {
    case Stage::Connecting:
      return failed(SystemErrorText(kTimeout));
    case Stage::Writing:
    case Stage::Verifying:
      return {ChangeOutcome::Kind::Unknown, {}, kTimeout, 0};
    case Stage::Restarting:
      break;
  }
  return {ChangeOutcome::Kind::Changed, {}, 0, kTimeout};
}

void ChangeSteps::Enter(Stage stage) {
  std::lock_guard lock(m_mutex);
  m_stage = stage;
}

void ChangeSteps::Finish(ChangeOutcome outcome) {
  {
    std::lock_guard lock(m_mutex);
    m_outcome = std::move(outcome);
  }
  m_done.notify_all();
}

void ChangeSteps::Run() {
  platform::UniqueHandle token;
  HANDLE Token = nullptr;
  LogonToComputer(m_request.user, m_request.password, m_request.domain, m_request.computer, Token);
  token.reset(Token);  // closing the token does not end the impersonation

  Keys keys;
  ChangeOutcome outcome;
  try {
    outcome = ChangeStartMode(keys);
  } catch (const std::exception& e) {
    outcome = failed(e.what());
  } catch (...) {
    outcome = failed("Unknown error");
  }
  // A failure is shown once the keys are released; a success does not wait for that.
  if (outcome.kind == ChangeOutcome::Kind::Failed) keys.close();
  Finish(std::move(outcome));
}

ChangeOutcome ChangeSteps::ChangeStartMode(Keys& keys) {
  const std::string path = "\\\\" + m_request.computer;
  HKEY remote = nullptr;
  const LONG result = RegConnectRegistryA(path.c_str(), HKEY_LOCAL_MACHINE, &remote);
  if (result != ERROR_SUCCESS || remote == nullptr) {
    // The connect call's own result names the failure; the thread's last error may be stale.
    const auto code = static_cast<DWORD>(result);
    return failed(code != ERROR_SUCCESS ? SystemErrorText(code) : "Could not connect to remote host");
  }
  keys.root.reset(remote);

  DWORD disposition = 0;
  const LONG created = RegCreateKeyExA(keys.root.get(), TBeaconryThread::kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_ALL_ACCESS, nullptr, keys.key.receive(), &disposition);
  if (!keys.key) return failed(setDataFailed(), static_cast<std::uint32_t>(created != ERROR_SUCCESS ? created : ERROR_INVALID_HANDLE));

  const DWORD data = m_request.enable ? TBeaconryThread::kEnabled : TBeaconryThread::kDisabled;
  Enter(Stage::Writing);
  const LONG written = RegSetValueExA(keys.key.get(), TBeaconryThread::kValueName, 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&data), sizeof data);
  if (written != ERROR_SUCCESS) {
    const auto code = static_cast<std::uint32_t>(written);
    if (!IsNoAnswer(code)) return failed(setDataFailed(), code);
    // The request may have been carried out: only the computer itself can tell.
    Enter(Stage::Verifying);
    if (!ValueReadsBack(data)) return {ChangeOutcome::Kind::Unknown, {}, code, 0};
  }

  std::uint32_t restartError = 0;
  if (m_request.reboot) {
    Enter(Stage::Restarting);
    // The mapped result loses the system's code; the last error still holds it.
    if (RemoteReboot(m_request.computer, false, true, 0) != 0) restartError = GetLastError();
  }
  return {ChangeOutcome::Kind::Changed, {}, 0, restartError};
}

bool ChangeSteps::ValueReadsBack(unsigned Expected) {
  const std::string path = "\\\\" + m_request.computer;
  platform::UniqueHkey root;
  platform::UniqueHkey key;
  if (RegConnectRegistryA(path.c_str(), HKEY_LOCAL_MACHINE, root.receive()) != ERROR_SUCCESS || !root) return false;
  if (RegOpenKeyExA(root.get(), TBeaconryThread::kKeyPath, 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  return RegQueryValueExA(key.get(), TBeaconryThread::kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                          &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof value && value == Expected;
}

}  // namespace tollmere::engine
