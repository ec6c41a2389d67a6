#pragma once
// Answers one request of the call layer from both sources of names at once: the
// NetBIOS browse list on the calling thread (libsmbclient must stay on one thread)
// and WS-Discovery on a thread of its own, merged.
//
// The status is what Windows would return: success when any source listed names,
// or when the browse list answered with an empty list; otherwise the browse
// list's failure, so that a caller can tell "nothing there" from "no answer".
#include <cstdint>
#include <string>
#include <vector>

#include "browse/protocol/BrowseWire.h"
#include "browse/smb/SmbBrowser.h"
#include "browse/wsd/ComputerName.h"

namespace tollmere::browse {

class NetbiosSource
{
public:
    virtual ~NetbiosSource() = default;
    virtual smb::SmbListing workgroups() = 0;
    virtual smb::SmbListing servers(const std::string& workgroup) = 0;
    // The workgroup an empty domain means.
    virtual std::string ownWorkgroup() = 0;
};

class DiscoverySource
{
public:
    virtual ~DiscoverySource() = default;
    virtual std::vector<wsd::ComputerName> computers() = 0;
};

namespace status {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kAccessDenied = 5;             // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kNotEnoughMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kNotSupported = 50;            // ERROR_NOT_SUPPORTED
inline constexpr std::uint32_t kUnexpectedNetError = 59;      // ERROR_UNEXP_NET_ERR
inline constexpr std::uint32_t kInvalidParameter = 87;        // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kNoBrowserServersFound = 6118; // ERROR_NO_BROWSER_SERVERS_FOUND
} // namespace status

// The Windows code for a browse list outcome.
std::uint32_t statusOf(const smb::SmbListing& listing);

wire::Answer answerRequest(const wire::Request& request, NetbiosSource& netbios, DiscoverySource& discovery);

} // namespace tollmere::browse
