#pragma once
// The value of pub:Computer in a host's WS-Discovery metadata: "NAME/Workgroup:WG"
// or "NAME/Domain:dns.name" (Windows and wsdd), or a bare "NAME".
#include <optional>
#include <string>
#include <string_view>

namespace tollmere::browse::wsd {

enum class GroupKind { None, Workgroup, Domain };

struct ComputerName {
    std::string name;
    GroupKind kind = GroupKind::None;
    std::string group; // empty when kind is None
    bool operator==(const ComputerName&) const = default;
};

// Nothing when the text names no usable computer: empty, too long, control
// characters, or a name or group with a backslash or slash in it. An unknown
// suffix or an empty group keeps the name without a group.
std::optional<ComputerName> parseComputerName(std::string_view text);

} // namespace tollmere::browse::wsd
