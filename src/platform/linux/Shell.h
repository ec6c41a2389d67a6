#pragma once
#include <string>

namespace tollmere::platform {

// The program ShellExecuteA starts to open a document or address (default: xdg-open).
// Tests point it at a recorder.
void setShellOpener(std::string program);

} // namespace tollmere::platform
