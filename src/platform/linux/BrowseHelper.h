#pragma once
// The Linux call layer's link to tollmere-browse, the helper process that lists the
// network's names. libsmbclient lives there, never in this process: it shares
// Samba's global state with the remote registry client and crashes when two threads
// use it. The helper starts on first use and again after it died.
#include <string>

#include "browse/protocol/BrowseWire.h"

namespace tollmere::platform {

// Safe from any thread; requests take turns. A helper that cannot be started or
// reached, or that does not answer in time, gives an answer with no entries and
// the status Windows would give: ERROR_NO_NETWORK, ERROR_UNEXP_NET_ERR or
// ERROR_SEM_TIMEOUT.
browse::wire::Answer askBrowseHelper(const browse::wire::Request& request);

// The helper's executable: next to the running program, else where the build put it.
std::string browseHelperPath();

// Whether any interface other than the loopback is up with an address.
bool networkPresent();

}  // namespace tollmere::platform
