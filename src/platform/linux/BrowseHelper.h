#pragma once
// The Linux call layer's link to tollmere-browse, the helper process that lists the
// network's names. libsmbclient lives there, never in this process: it shares
// Samba's global state with the remote registry client and crashes when two threads
// use it. The helper starts on first use and again after it died.
#include "browse/protocol/BrowseWire.h"

namespace tollmere::platform {

// Safe from any thread; requests take turns. A helper that cannot be started or
// reached, or that does not answer in time, gives an answer with no entries and
// the status Windows would give: ERROR_NO_NETWORK, ERROR_UNEXP_NET_ERR or
// ERROR_SEM_TIMEOUT.
browse::wire::Answer askBrowseHelper(const browse::wire::Request& request);

} // namespace tollmere::platform
