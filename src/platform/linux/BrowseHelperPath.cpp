#include <limits.h>
#include <unistd.h>

#include <array>
#include <string>

#include "BrowseHelper.h"

namespace tollmere::platform {

std::string browseHelperPath() {
  // An installed program finds its helper beside it.
  std::array<char, PATH_MAX> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    std::string path(self.data(), static_cast<std::size_t>(length));
    path = path.substr(0, path.rfind('/') + 1) + "tollmere-browse";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
#ifdef TOLLMERE_BROWSE_HELPER
  // Programs and tests in the build tree: the path the build gave it.
  return TOLLMERE_BROWSE_HELPER;
#else
  return {};
#endif
}

}  // namespace tollmere::platform
