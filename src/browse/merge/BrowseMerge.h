#pragma once
// One network out of two sources: the NetBIOS browse list and WS-Discovery.
//
// Names are compared without regard to case and each is listed once; the browse
// list's spelling and comment win. Workgroups from both sources are one kind of
// name; a DNS domain from WS-Discovery stays an entry of its own (unless a
// workgroup already has that name). The results are sorted without regard to case.
#include <string_view>
#include <vector>

#include "browse/protocol/BrowseWire.h"
#include "browse/smb/SmbBrowser.h"
#include "browse/wsd/ComputerName.h"

namespace tollmere::browse {

std::vector<wire::Entry> mergeGroups(const std::vector<smb::SmbName>& workgroups,
                                     const std::vector<wsd::ComputerName>& computers);

// The computers of `group` (a workgroup or a DNS domain): the servers the browse
// list gave for it and the WS-Discovery computers that name it as theirs.
std::vector<wire::Entry> mergeComputers(std::string_view group,
                                        const std::vector<smb::SmbName>& servers,
                                        const std::vector<wsd::ComputerName>& computers);

} // namespace tollmere::browse
