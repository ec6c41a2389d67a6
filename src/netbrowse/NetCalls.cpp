/*
 * Holds one static table of the system's WNet and NetApi functions, built on first use.
 */
#include "netbrowse/NetCalls.h"

namespace tollmere::netbrowse {

const NetCalls& systemNetCalls()
{
    static const NetCalls calls {
        &::WNetOpenEnumA, &::WNetEnumResourceA, &::WNetCloseEnum, &::NetServerEnum, &::NetApiBufferFree};
    return calls;
}

} // namespace tollmere::netbrowse
