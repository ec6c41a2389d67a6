#pragma once
#include <string>
#include <vector>

#include "cli/ComputerResult.h"
#include "engine/ChangeBatch.h"

namespace tollmere::cli {

// What a restore does with a --json report: the computers whose value to put back,
// and those left alone, with why.
struct RestorePlan {
    std::vector<engine::BatchTarget> targets;
    std::vector<ComputerResult> skipped;
};

// False with `problem` ("REPORT:LINE: …") when the report cannot be read or a line is
// not one of ours; then nothing is to be done at all.
bool readRestorePlan(const std::string& Path, RestorePlan& Plan, std::string& problem);

} // namespace tollmere::cli
