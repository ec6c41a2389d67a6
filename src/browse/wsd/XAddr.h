#pragma once
// Picks the metadata address of a host from the XAddrs of its WS-Discovery answer.
#include <optional>
#include <string>
#include <vector>

#include "browse/wsd/Link.h"

namespace tollmere::browse::wsd {

// The first XAddr that is an http URL with an IP address of the link's family,
// rebuilt from its checked parts. An IPv6 link-local address gets the link's
// zone ("%25eth0"), without which it cannot be reached. Nothing when none fits.
std::optional<std::string> metadataUrl(const std::vector<std::string>& xaddrs, const Link& link);

} // namespace tollmere::browse::wsd
