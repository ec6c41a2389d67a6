// NetAPI on the real Windows calls. Wine has no network provider and no browse
// service: the walk cannot start (1222) and the browse list answers 6118, so both
// lists are empty there; on Windows they are whatever the network holds.
#include <gtest/gtest.h>

#include "WineDetection.h"
#include "netbrowse/NetAPI.h"

using namespace tollmere::netbrowse;
using tollmere::tests::runsUnderWine;
using tollmere::tests::wineVersion;

TEST(NetApiOnWindows, DomainsFallBackToTheBrowseListOnlyWhenTheWalkCannotStart)
{
    HANDLE handle = nullptr;
    const DWORD open = WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &handle);
    if (open == NO_ERROR)
        WNetCloseEnum(handle);

    NameList List {"stale"};
    const bool listed = EnumDomains(List);
    if (runsUnderWine()) {
        EXPECT_EQ(open, static_cast<DWORD>(ERROR_NO_NETWORK)) << "Wine " << wineVersion();
        EXPECT_FALSE(listed) << "the browse list's failure is the result";
        EXPECT_TRUE(List.empty()) << "the fallback empties the list first";
    } else if (open == NO_ERROR) {
        EXPECT_TRUE(listed) << "a walk that starts is a success, whatever it finds";
    }
}

TEST(NetApiOnWindows, BrowseListOfAnUnknownDomainIsEmpty)
{
    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    const NET_API_STATUS status = NetServerEnum(
        nullptr, 101, &buffer, MAX_PREFERRED_LENGTH, &read, &total, SV_TYPE_WORKSTATION, L"NO-SUCH-DOMAIN-QT", nullptr);
    if (buffer != nullptr)
        NetApiBufferFree(buffer);
    if (runsUnderWine()) {
        EXPECT_EQ(status, static_cast<NET_API_STATUS>(ERROR_NO_BROWSER_SERVERS_FOUND)) << "Wine " << wineVersion();
    } else {
        EXPECT_NE(status, static_cast<NET_API_STATUS>(NERR_Success)) << "no browser knows that domain";
    }

    NameList List {"stale"};
    EXPECT_FALSE(EnumComputers("NO-SUCH-DOMAIN-QT", List));
    EXPECT_TRUE(List.empty());
}
