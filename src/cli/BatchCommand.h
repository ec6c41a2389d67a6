#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/ComputerResult.h"
#include "engine/ChangeBatch.h"
#include "secret/SecretString.h"

namespace tollmere::cli {

// The computers of a run and what to do with each.
struct BatchPlan {
    std::vector<engine::BatchTarget> targets;
    std::vector<ComputerResult> skipped; // a restore's computers left alone
};

// What can be known before the password is asked for: the command line's names, the
// targets file, a restore's report. False with `problem` on bad input.
bool planBatch(const CliOptions& Options, BatchPlan& Plan, std::string& problem);

// Adds the workgroup's computers, runs the plan, prints a line per computer and a
// summary. Exit code: 0 all succeeded, 1 any did not.
int runBatch(const CliOptions& Options,
             BatchPlan Plan,
             SecretString Password,
             std::ostream& out,
             std::ostream& err,
             bool errIsTerminal);

} // namespace tollmere::cli
