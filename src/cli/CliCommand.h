#pragma once
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tollmere::cli {

// tollmere-cli enable|disable COMPUTER [--user NAME] [--domain NAME] [--reboot]
//              [--timeout SECONDS]
// Prints the status line the window would end with. Exit codes: 0 success, 1 error,
// 2 bad usage, 3 changed but the restart was refused or not confirmed, 4 the write went
// unanswered. With --user the password is the first line of `in`.
constexpr int kRestartRefused = 3;
constexpr int kOutcomeUnknown = 4;
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           bool inputIsTerminal);

struct Account {
  std::string user;
  std::string domain;
};

// --user as Windows reads it: DOMAIN\name and name@domain split into account and domain.
// Empty with `problem` set when it cannot be an account or the domain is given twice.
std::optional<Account> splitAccount(const std::string& user, const std::string& domain, std::string& problem);

// True when the last run's worker had not ended when runCli returned.
bool workerStillRunning();

}  // namespace tollmere::cli
