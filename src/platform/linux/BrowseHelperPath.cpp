#include <limits.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/linux/BrowseHelperPath.h"

namespace tollmere::platform {

std::string browseHelperPath()
{
    // A program finds its helper beside it, or where its prefix keeps helpers.
    std::array<char, PATH_MAX> self {};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) {
        const std::string selfPath(self.data(), static_cast<std::size_t>(length));
        const std::string dir = selfPath.substr(0, selfPath.rfind('/') + 1);
        std::string path = dir + "tollmere-browse";
        if (access(path.c_str(), X_OK) == 0)
            return path;
        // A package puts it in the prefix's libexec: <prefix>/bin/x finds <prefix>/libexec/tollmere/.
        path = dir + "../libexec/tollmere/tollmere-browse";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
#ifdef TOLLMERE_BROWSE_HELPER
    // Programs and tests in the build tree: the path the build gave it.
    return TOLLMERE_BROWSE_HELPER;
#else
    return {};
#endif
}

} // namespace tollmere::platform
