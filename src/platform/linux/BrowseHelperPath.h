#pragma once
#include <string>

namespace tollmere::platform {

// The helper's executable: next to the running program, else in its prefix's
// libexec/tollmere, else where the build put it.
std::string browseHelperPath();

} // namespace tollmere::platform
