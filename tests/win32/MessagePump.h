#pragma once

#include "platform/Win32.h"

#include <chrono>
#include <functional>

namespace tollmere::tests {

// Runs this thread's messages as the program's loop does (the dialog manager
// first, for Tab, the arrow keys and Enter), until done() holds or timeout has
// passed; returns done(). Never sleeps longer than until the next message.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Runs the messages already waiting, and those they post in turn.
void pumpPending();

// Whether a pump has met WM_QUIT since the last call; clears it.
bool takeQuit();

// Presses and releases a key on the focused control, through the loop; runs
// only the key's own messages, so waiting workers stay waiting.
void pressKey(WORD virtualKey, bool shift = false);

} // namespace tollmere::tests
