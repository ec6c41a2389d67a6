#include "CliCommand.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <optional>

#include "PasswordInput.h"
#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/ChangeSteps.h"
#include "engine/NoAnswer.h"
#include "engine/QueueDispatcher.h"
#include "engine/Trim.h"
#include "platform/CallTimeout.h"

namespace tollmere::cli {
namespace {

std::atomic<bool> g_workerStillRunning{false};

constexpr const char* kUsage =
    "Usage: tollmere-cli enable|disable COMPUTER [--user NAME] [--domain NAME] [--reboot]\n"
    "                   [--timeout SECONDS] [--no-service-start]\n"
    "\n"
    "Switches the CD-ROM drives of COMPUTER on (enable) or off (disable) through its remote\n"
    "registry, and with --reboot asks it to restart at once so the change takes effect.\n"
    "\n"
    "  --user NAME     act as this account towards COMPUTER; the password is read from\n"
    "                  standard input (one line of at most 1024 bytes; from a\n"
    "                  terminal without echo).\n"
    "                  DOMAIN\\name and name@domain name the account's domain, as on\n"
    "                  Windows; .\\name is an account local to COMPUTER\n"
    "  --domain NAME   the account's domain (default: an account local to COMPUTER)\n"
    "  --reboot        force a restart of COMPUTER after a successful change\n"
    "  --no-service-start\n"
    "                  leave COMPUTER's services alone. By default, when its Remote\n"
    "                  Registry service is stopped or disabled (as on Windows 10 and 11),\n"
    "                  the command starts it through COMPUTER's service manager, makes the\n"
    "                  change, and puts the service back as it was found\n"
    "  --timeout SECONDS\n"
    "                  how long to wait for each answer from COMPUTER, 1 to 600\n"
    "                  (default 20); the whole change waits at most twice that\n"
    "  --help          show this text\n"
    "\n"
    "Prints one status line and exits 0 on success, 1 on an error (nothing written), 2 on\n"
    "bad usage, 3 when the change was made but COMPUTER refused the restart or did not\n"
    "confirm it, and 4 when the write went out but no answer came back, so the change\n"
    "may or may not have been made (a read-back on a fresh connection could not show\n"
    "it). A restart's or a write's failure adds a second line with the system's reason.\n";

struct Request {
  bool enable = true;
  bool reboot = false;
  std::string computer;
  std::optional<std::string> user;
  std::string domain;
  std::chrono::milliseconds timeout = platform::kDefaultCallTimeout;
  bool serviceStart = true;
};

constexpr int kMaxTimeoutSeconds = 600;

// The window as the command sees it: it keeps the last line shown.
class StatusLine final : public engine::ChangeWindow {
 public:
  void ShowStatus(const std::string& Text) override {
    line = Text;
    failed = false;
  }
  void ShowError(const std::string& Text) override {
    line = "Error: (" + engine::Trim(Text) + ")";
    failed = true;
  }
  void ShowIdle() override { idle = true; }
  void WriteFailed(std::uint32_t SystemError) override { writeError = SystemError; }
  void WriteUnanswered(std::uint32_t SystemError) override {
    writeError = SystemError;
    unanswered = true;
  }
  void RestartRefused(std::uint32_t SystemError) override { restartError = SystemError; }
  void ServiceNotRestored(std::uint32_t SystemError) override { serviceError = SystemError; }

  std::string line;
  std::uint32_t writeError = 0;
  std::uint32_t restartError = 0;
  std::uint32_t serviceError = 0;
  bool failed = false;
  bool unanswered = false;
  bool idle = false;
};

std::optional<std::chrono::seconds> parseSeconds(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int seconds = std::stoi(text);
  if (seconds < 1 || seconds > kMaxTimeoutSeconds) return std::nullopt;
  return std::chrono::seconds(seconds);
}

std::optional<Request> parse(const std::vector<std::string>& args, std::string& problem) {
  Request request;
  std::size_t positional = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        problem = std::string(option) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--user") {
      request.user = value("--user");
      if (!request.user) return std::nullopt;
    } else if (arg == "--domain") {
      auto domain = value("--domain");
      if (!domain) return std::nullopt;
      request.domain = *domain;
    } else if (arg == "--timeout") {
      auto seconds = value("--timeout");
      if (!seconds) return std::nullopt;
      const auto parsed = parseSeconds(*seconds);
      if (!parsed) {
        problem = "--timeout needs a whole number of seconds from 1 to " + std::to_string(kMaxTimeoutSeconds);
        return std::nullopt;
      }
      request.timeout = *parsed;
    } else if (arg == "--no-service-start") {
      request.serviceStart = false;
    } else if (arg == "--reboot") {
      request.reboot = true;
    } else if (arg.starts_with("--")) {
      problem = "unknown option " + arg;
      return std::nullopt;
    } else if (positional == 0) {
      if (arg != "enable" && arg != "disable") {
        problem = "the action must be enable or disable";
        return std::nullopt;
      }
      request.enable = arg == "enable";
      ++positional;
    } else if (positional == 1) {
      request.computer = arg;
      ++positional;
    } else {
      problem = "too many arguments";
      return std::nullopt;
    }
  }
  if (positional < 2) {
    problem = "an action and a computer name are needed";
    return std::nullopt;
  }
  if (engine::Trim(request.computer).empty()) {
    problem = "the computer name is empty";
    return std::nullopt;
  }
  if (request.user) {
    auto account = splitAccount(*request.user, request.domain, problem);
    if (!account) return std::nullopt;
    request.user = account->user;
    request.domain = account->domain;
  }
  return request;
}

}  // namespace

std::optional<Account> splitAccount(const std::string& user, const std::string& domain, std::string& problem) {
  // Windows reads DOMAIN\name and name@domain as an account and its domain; handed on
  // whole, the logon would fail as if the password were wrong.
  const auto slash = user.find('\\');
  const auto at = user.rfind('@');
  if (slash == std::string::npos && at == std::string::npos) return Account{user, domain};
  if (!engine::Trim(domain).empty()) {
    problem = "--user " + user + " already names a domain: leave out --domain";
    return std::nullopt;
  }
  Account account = slash != std::string::npos ? Account{user.substr(slash + 1), user.substr(0, slash)}
                                                : Account{user.substr(0, at), user.substr(at + 1)};
  if (engine::Trim(account.user).empty() || engine::Trim(account.domain).empty() ||
      account.user.find_first_of("\\@") != std::string::npos) {
    problem = "--user " + user + " is not an account: use NAME, DOMAIN\\NAME or NAME@DOMAIN";
    return std::nullopt;
  }
  // ".\name": an account local to the computer, which an empty domain already means.
  if (engine::Trim(account.domain) == ".") account.domain.clear();
  return account;
}

bool workerStillRunning() { return g_workerStillRunning; }

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           bool inputIsTerminal) {
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
  }
  std::string problem;
  auto request = parse(args, problem);
  if (!request) {
    err << "tollmere-cli: " << problem << "\n\n" << kUsage;
    return 2;
  }

  SecretString password;
  if (request->user) {
    switch (readPassword(in, err, inputIsTerminal, password)) {
      case PasswordRead::Ok:
        break;
      case PasswordRead::Missing:
        err << "tollmere-cli: no password on standard input\n\n" << kUsage;
        return 2;
      case PasswordRead::TooLong:
        err << "tollmere-cli: the password is longer than " << kMaxPasswordBytes << " bytes\n\n" << kUsage;
        return 2;
    }
  }

  platform::SetRemoteCallTimeout(request->timeout);
  auto dispatcher = std::make_shared<engine::QueueDispatcher>();
  StatusLine window;
  auto* worker = engine::WorkerThread::create<engine::TBeaconryThread>(
      dispatcher, window, request->enable, request->reboot, request->computer, request->user.value_or(""),
      std::move(password), request->domain);
  window.FWorker = worker;
  worker->SetServiceStart(request->serviceStart);
  worker->Resume();
  // The worker bounds its own wait; the steps behind it may still be closing keys.
  while (!window.idle) dispatcher->pump(std::chrono::milliseconds(100));
  dispatcher->close();
  // The worker lets go of the dispatcher as its thread ends; ending the process under a
  // thread that is still unwinding gets it killed on some systems (seen under Wine).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (dispatcher.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // A moment for the closes to go out; a computer that stopped answering is not waited for.
  const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (engine::ChangeSteps::Running() > 0 && std::chrono::steady_clock::now() < grace)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  g_workerStillRunning = dispatcher.use_count() > 1 || engine::ChangeSteps::Running() > 0;

  out << window.line << '\n';
  if (window.serviceError != 0)
    out << "Remote Registry service not put back: " << engine::SystemErrorText(window.serviceError) << '\n';
  if (window.failed) {
    if (window.writeError != 0) out << "reason: " << engine::SystemErrorText(window.writeError) << '\n';
    return window.unanswered ? kOutcomeUnknown : 1;
  }
  if (window.restartError != 0) {
    // An unanswered request may still restart the computer: it is not called refused.
    out << (engine::IsNoAnswer(window.restartError) ? "restart not confirmed: " : "restart refused: ")
        << engine::SystemErrorText(window.restartError) << '\n';
    return kRestartRefused;
  }
  return 0;
}

}  // namespace tollmere::cli
