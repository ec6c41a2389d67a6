#pragma once

namespace tollmere::platform {

// Whether any interface other than the loopback is up with an address.
bool networkPresent();

} // namespace tollmere::platform
