#pragma once
// Runs the command in this process, its standard input given, its output kept.
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace tollmere::cli::test {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

inline Outcome runCommand(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCli(args, in, out, err, false);
    return {code, out.str(), err.str()};
}

} // namespace tollmere::cli::test
