#include "browse/smb/SmbUrl.h"

#include <algorithm>

#include "browse/protocol/BrowseWire.h"

namespace tollmere::browse::smb {

std::optional<std::string> workgroupUrl(std::string_view workgroup)
{
    // NetBIOS names have 15 bytes (the 16th is the name type).
    if (workgroup.empty() || workgroup.size() > 15)
        return std::nullopt;
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    const bool usable = std::none_of(workgroup.begin(), workgroup.end(), [&](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes and DEL are rejected as well as the forbidden characters; for example,
        // "MY:GROUP" gives nothing, and so does a name of 16 bytes.
        return u < 32 || u == 127 || kForbidden.find(c) != std::string_view::npos;
    });
    if (!usable)
        return std::nullopt;
    return std::string(kNetworkUrl) + wire::encode(workgroup);
}

} // namespace tollmere::browse::smb
