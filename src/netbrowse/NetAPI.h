#pragma once
// NetAPI: the names on the network, for the browse threads of the network browser.
// The domains and workgroups the workstation sees, and the computers of one domain.
// Each function fills a list the caller owns and reports success; nothing is kept
// between calls, so several threads may list at once.
#include <cstdint>
#include <string>
#include <vector>

#include "netbrowse/NetCalls.h"

namespace tollmere::netbrowse {

using NameList = std::vector<std::string>;

// The browse list: computers of ServerType in Domain (empty: the workstation's own
// domain), or the domains themselves with ServerType 0x80000000. Empties List first.
// False, with List empty, when the browse service fails, also when it reports more
// data, and for a Domain longer than 100 UTF-16 units, which the service's buffer
// cannot hold: no computers rather than those of a cut-off name.
bool EnumServers(NameList& List,
                 const std::string& Domain,
                 std::uint32_t ServerType,
                 const NetCalls& calls = systemNetCalls());

// The workstations of Domain.
bool EnumComputers(const std::string& Domain, NameList& List, const NetCalls& calls = systemNetCalls());

// The domains and workgroups: the network providers' containers, two levels down,
// appended to List in the providers' order (names with "\\" left out); the browse
// list's domains only when the walk cannot start. True whenever the walk started.
bool EnumDomains(NameList& List, const NetCalls& calls = systemNetCalls());

} // namespace tollmere::netbrowse
