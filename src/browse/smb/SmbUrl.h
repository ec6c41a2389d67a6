#pragma once
// The smb:// addresses of the NetBIOS browse list.
#include <optional>
#include <string>
#include <string_view>

namespace tollmere::browse::smb {

// "smb://" lists the workgroups.
inline constexpr std::string_view kNetworkUrl = "smb://";

// "smb://WG" lists a workgroup's servers. Nothing for a name that cannot be a
// NetBIOS workgroup: empty, longer than 15 bytes, or with a control character or
// one of \ / : * ? " < > |. Every other byte outside letters and digits is
// percent-encoded, so a name can never reach a user, password or share field.
std::optional<std::string> workgroupUrl(std::string_view workgroup);

} // namespace tollmere::browse::smb
