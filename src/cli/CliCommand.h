#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace tollmere::cli {

// tollmere-cli: see kUsage. One computer changed as always prints the status line the
// window would end with; exit codes 0 success, 1 error, 2 bad usage, 3 changed but the
// restart was refused or not confirmed, 4 the write went unanswered. Several computers
// (or any option for them) print a line each and a summary; exit codes 0, 1 or 2.
// With --user the password is the first line of `in`. errIsTerminal: `err` may carry a
// progress line.
constexpr int kRestartRefused = 3;
constexpr int kOutcomeUnknown = 4;
int runCli(const std::vector<std::string>& args,
           std::istream& in,
           std::ostream& out,
           std::ostream& err,
           bool inputIsTerminal,
           bool errIsTerminal = false);

// True when the last run's worker had not ended when runCli returned.
bool workerStillRunning();

} // namespace tollmere::cli
