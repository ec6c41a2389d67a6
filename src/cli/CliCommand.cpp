#include "CliCommand.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <optional>

#include "PasswordInput.h"
#include "engine/BeaconryThread.h"
#include "engine/QueueDispatcher.h"
#include "engine/Trim.h"

namespace tollmere::cli {
namespace {

std::atomic<bool> g_workerStillRunning{false};

constexpr const char* kUsage =
    "Usage: tollmere-cli enable|disable COMPUTER [--user NAME] [--domain NAME] [--reboot]\n"
    "\n"
    "Switches the CD-ROM drives of COMPUTER on (enable) or off (disable) through its remote\n"
    "registry, and with --reboot asks it to restart at once so the change takes effect.\n"
    "\n"
    "  --user NAME     act as this account towards COMPUTER; the password is read from\n"
    "                  standard input (one line; from a terminal without echo)\n"
    "  --domain NAME   the account's domain (default: an account local to COMPUTER)\n"
    "  --reboot        force a restart of COMPUTER after a successful change\n"
    "  --help          show this text\n"
    "\n"
    "Prints one status line and exits 0 on success, 1 on an error, 2 on bad usage.\n";

struct Request {
  bool enable = true;
  bool reboot = false;
  std::string computer;
  std::optional<std::string> user;
  std::string domain;
};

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

  std::string line;
  bool failed = false;
  bool idle = false;
};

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
  return request;
}

}  // namespace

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

  std::string password;
  if (request->user) {
    if (!readPassword(in, err, inputIsTerminal, password)) {
      err << "tollmere-cli: no password on standard input\n\n" << kUsage;
      return 2;
    }
  }

  auto dispatcher = std::make_shared<engine::QueueDispatcher>();
  StatusLine window;
  auto* worker = engine::WorkerThread::create<engine::TBeaconryThread>(
      dispatcher, window, request->enable, request->reboot, request->computer, request->user.value_or(""),
      password, request->domain);
  std::fill(password.begin(), password.end(), '\0');
  window.FWorker = worker;
  worker->Resume();
  // The worker bounds its own waits (connect time-outs); wait for its end.
  while (!window.idle) dispatcher->pump(std::chrono::milliseconds(100));
  dispatcher->close();
  // The worker lets go of the dispatcher as its thread ends; ending the process under a
  // thread that is still unwinding gets it killed on some systems (seen under Wine).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (dispatcher.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  g_workerStillRunning = dispatcher.use_count() > 1;

  out << window.line << '\n';
  return window.failed ? 1 : 0;
}

}  // namespace tollmere::cli
