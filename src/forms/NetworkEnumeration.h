#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tollmere::forms {

// Where the tree's names come from: the domains and workgroups the workstation
// sees, and the computers of one domain, each an ordered list of 8-bit names in
// the system's code page. Called on browse threads, several at once; the
// result only tells whether the listing worked, and the tree ignores it.
struct NetworkEnumeration {
    std::function<bool(std::vector<std::string>& List)> domains;
    std::function<bool(const std::string& Domain, std::vector<std::string>& List)> computers;
};

// The network's own names (EnumDomains, EnumComputers).
NetworkEnumeration networkEnumeration();

} // namespace tollmere::forms
