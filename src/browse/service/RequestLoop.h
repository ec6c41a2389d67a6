#pragma once
// The helper's side of the line protocol: reads requests from a stream socket,
// answers each in turn, and returns when the other side closes it.
#include "browse/service/BrowseService.h"

namespace tollmere::browse {

void serveRequests(int fd, NetbiosSource& netbios, DiscoverySource& discovery);

} // namespace tollmere::browse
