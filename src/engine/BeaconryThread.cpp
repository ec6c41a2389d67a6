#include "BeaconryThread.h"

#include <stdexcept>

#include "AccessHelpers.h"
#include "RemoteRebootUnit.h"
#include "platform/Handles.h"

namespace tollmere::engine {
namespace {

// The open keys of one change; closing them closes the remote registry connection.
struct RegistryAccessor {
  platform::UniqueHkey root;
  platform::UniqueHkey key;
  void close() {
    key.reset();
    root.reset();
  }
};

std::runtime_error setDataFailed(const char* valueName) {
  return std::runtime_error(std::string("Failed to set data for '") + valueName + "'");
}

}  // namespace

TBeaconryThread::TBeaconryThread(ChangeWindow& Window, bool Enable, bool Reboot, std::string ComputerName,
                                 std::string UserName, SecretString Password, std::string Domain)
    : m_window(Window),
      FComputerName(std::move(ComputerName)),
      FUserName(std::move(UserName)),
      FPassword(std::move(Password)),
      FDomain(std::move(Domain)),
      FEnable(Enable),
      FReboot(Reboot) {}

void TBeaconryThread::Cancel() {
  FCancelled = true;
  FreeOnTerminate = true;
}

void TBeaconryThread::Execute() {
  platform::UniqueHandle token;
  HANDLE Token = nullptr;
  LogonToComputer(FUserName, FPassword, FDomain, FComputerName, Token);
  token.reset(Token);  // closing the token does not end the impersonation

  try {
    ChangeStartMode();
  } catch (const DispatcherClosed&) {
    return;  // the program is ending: nobody is left to tell
  } catch (const std::exception& e) {
    FErrorText = e.what();
    Synchronize([this] { SyncError(); });
  } catch (...) {
    FErrorText = "Unknown error";
    Synchronize([this] { SyncError(); });
  }
  Synchronize([this] { SyncFinished(); });
}

void TBeaconryThread::ChangeStartMode() {
  RegistryAccessor accessor;
  try {
    const std::string path = "\\\\" + FComputerName;
    HKEY remote = nullptr;
    const LONG result = RegConnectRegistryA(path.c_str(), HKEY_LOCAL_MACHINE, &remote);
    if (result != ERROR_SUCCESS || remote == nullptr) {
      // The connect call's own result names the failure; the thread's last error may be stale.
      const auto code = static_cast<DWORD>(result);
      FErrorText = code != ERROR_SUCCESS ? SystemErrorText(code) : "Could not connect to remote host";
      Synchronize([this] { SyncError(); });
      return;
    }
    accessor.root.reset(remote);

    DWORD disposition = 0;
    const LONG created = RegCreateKeyExA(accessor.root.get(), kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, accessor.key.receive(), &disposition);

    const DWORD data = FEnable ? kEnabled : kDisabled;
    const LONG written = accessor.key ? RegSetValueExA(accessor.key.get(), kValueName, 0, REG_DWORD,
                                                       reinterpret_cast<const BYTE*>(&data), sizeof data)
                                      : (created != ERROR_SUCCESS ? created : ERROR_INVALID_HANDLE);
    if (written != ERROR_SUCCESS) {
      m_writeError = static_cast<std::uint32_t>(written);
      throw setDataFailed(kValueName);
    }

    // The mapped result loses the system's code; the last error still holds it.
    if (FReboot && RemoteReboot(FComputerName, false, true, 0) != 0) m_restartError = GetLastError();
    Synchronize([this] { SyncSuccess(); });
  } catch (...) {
    accessor.close();  // released before the error is shown
    throw;
  }
}

void TBeaconryThread::SyncSuccess() {
  if (FCancelled) return;
  if (m_restartError != 0) m_window.RestartRefused(m_restartError);
  m_window.ShowStatus((FEnable ? "CDROM drives enabled on " : "CDROM drives disabled on ") + FComputerName);
}

void TBeaconryThread::SyncError() {
  if (FCancelled) return;
  if (m_writeError != 0) m_window.WriteFailed(m_writeError);
  m_window.ShowError(FErrorText);
}

void TBeaconryThread::SyncFinished() {
  if (FCancelled) return;
  FCancelled = true;
  m_window.FWorker = nullptr;
  m_window.ShowIdle();
  FreeOnTerminate = true;
}

}  // namespace tollmere::engine
