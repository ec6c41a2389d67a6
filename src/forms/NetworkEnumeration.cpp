/*
 * Binds the tree's two listings to the network's browse functions; each lambda forwards its
 * arguments and returns their success flag.
 */
#include "forms/NetworkEnumeration.h"

#include "netbrowse/NetAPI.h"

namespace tollmere::forms {

NetworkEnumeration networkEnumeration()
{
    return {
        [](std::vector<std::string>& List) { return netbrowse::EnumDomains(List); },
        [](const std::string& Domain, std::vector<std::string>& List) {
            return netbrowse::EnumComputers(Domain, List);
        },
    };
}

} // namespace tollmere::forms
