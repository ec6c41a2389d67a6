#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tollmere::cli {

// tollmere-cli enable|disable COMPUTER [--user NAME] [--domain NAME] [--reboot]
// Prints the status line the window would end with. Exit codes: 0 success, 1 error,
// 2 bad usage. With --user the password is the first line of `in`.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           bool inputIsTerminal);

// True when the last run's worker had not ended when runCli returned.
bool workerStillRunning();

}  // namespace tollmere::cli
