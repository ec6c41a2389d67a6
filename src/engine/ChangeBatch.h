#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/ChangeSteps.h"

namespace tollmere::engine {

struct BatchTarget {
    enum class Action { Enable, Disable, Read };
    std::string computer;
    Action action = Action::Read;
};

struct BatchReport {
    std::size_t index = 0; // into the targets
    ChangeOutcome outcome;
    std::chrono::milliseconds elapsed {0};
    bool started = false; // false: never started (the run was interrupted)
};

// Changes (or reads) many computers, at most Parallel at a time, each exactly as one
// change is made and with one change's bound. Report runs on the caller's thread as
// each computer ends; Tick at least every 100 ms. Interrupts, raised from elsewhere
// (a signal handler): 1 starts no new computer and reports the rest as cancelled; 2
// also stops waiting for those in flight, reported with what is known of them.
// Returns once every target is reported; steps abandoned by 2 may still run.
void RunBatch(const ChangeRequest& Shared,
              const std::vector<BatchTarget>& Targets,
              std::size_t Parallel,
              const std::atomic<int>& Interrupts,
              const std::function<void(const BatchReport&)>& Report,
              const std::function<void(std::size_t InFlight)>& Tick);

} // namespace tollmere::engine
