#pragma once
#include <atomic>

namespace tollmere::cli {

// How often Ctrl-C was pressed since catchInterrupts().
std::atomic<int>& interruptCount();

// From now on Ctrl-C counts instead of ending the process; a third one ends it.
void catchInterrupts();

} // namespace tollmere::cli
