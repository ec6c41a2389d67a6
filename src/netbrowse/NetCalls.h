#pragma once
// The five Windows calls NetAPI is written against, as a table a test can replace.
#include "platform/Win32.h"

namespace tollmere::netbrowse {

struct NetCalls {
    decltype(&::WNetOpenEnumA) openEnum;
    decltype(&::WNetEnumResourceA) enumResource;
    decltype(&::WNetCloseEnum) closeEnum;
    decltype(&::NetServerEnum) serverEnum;
    decltype(&::NetApiBufferFree) bufferFree;
};

// The system's own calls.
const NetCalls& systemNetCalls();

} // namespace tollmere::netbrowse
