/*
 * Checks metadataUrl, which takes a device's XAddrs and a link and returns the first plain-http
 * URL whose host is an IP literal of the link's family, rewritten into one form, or nothing. Each
 * XAddrCase runs through one parameterized test on a link with index 2 and the name eth0. The
 * expected URLs show the rewrites: a link-local IPv6 host gets the link's name as its zone
 * (%25eth0), replacing any zone the sender gave; an empty path becomes "/"; and the scheme is
 * lowercased.
 */
#include "browse/wsd/XAddr.h"

#include <gtest/gtest.h>

using namespace tollmere::browse::wsd;

struct XAddrCase {
    const char* what;
    std::vector<std::string> xaddrs;
    // The family given to the link, which decides which XAddrs qualify: FirstOfTheFamilyWins skips
    // an IPv6 entry on a V4 link.
    Family family;
    const char* url; // nullptr: none usable
};

class MetadataUrl : public testing::TestWithParam<XAddrCase>
{
};

TEST_P(MetadataUrl, IsAnIpAddressOfTheLinksFamily)
{
    // eth0 is the zone the link-local cases expect after %25; the index 2 appears in no expected
    // URL.
    const Link link {GetParam().family, 2, "eth0"};
    const auto url = metadataUrl(GetParam().xaddrs, link);
    if (GetParam().url == nullptr) {
        // The streamed text is only built when the expectation fails, that is when url holds a
        // value, so *url then prints the URL that should not have been returned.
        EXPECT_FALSE(url) << *url;
    } else {
        ASSERT_TRUE(url);
        EXPECT_EQ(*url, GetParam().url);
    }
}

INSTANTIATE_TEST_SUITE_P(
    XAddrs,
    MetadataUrl,
    testing::Values(
        XAddrCase {"Ipv4", {"http://10.77.0.11:5357/4c61624e"}, Family::V4, "http://10.77.0.11:5357/4c61624e"},
        XAddrCase {"Ipv6LinkLocalGetsTheZone",
                   {"http://[fe80::77:ff:fe00:12]:5357/4c61624e"},
                   Family::V6,
                   "http://[fe80::77:ff:fe00:12%25eth0]:5357/4c61624e"},
        XAddrCase {"SendersZoneReplaced",
                   {"http://[fe80::1%25en0]:5357/x"},
                   Family::V6,
                   "http://[fe80::1%25eth0]:5357/x"},
        XAddrCase {"Ipv6GlobalHasNoZone", {"http://[2001:db8::1]:5357/x"}, Family::V6, "http://[2001:db8::1]:5357/x"},
        XAddrCase {"NoPath", {"http://10.77.0.11:5357"}, Family::V4, "http://10.77.0.11:5357/"},
        XAddrCase {"NoPort", {"http://10.77.0.11/x"}, Family::V4, "http://10.77.0.11/x"},
        XAddrCase {"SchemeInCapitals", {"HTTP://10.77.0.11/x"}, Family::V4, "http://10.77.0.11/x"},
        XAddrCase {"FirstOfTheFamilyWins",
                   {"http://[fe80::1]:5357/x", "http://10.77.0.11:5357/y", "http://10.77.0.12:5357/z"},
                   Family::V4,
                   "http://10.77.0.11:5357/y"},
        XAddrCase {"OtherFamilyOnly", {"http://10.77.0.11:5357/x"}, Family::V6, nullptr},
        XAddrCase {"HostName", {"http://host1.example:5357/x"}, Family::V4, nullptr},
        XAddrCase {"UserInfo", {"http://user@10.77.0.11/x"}, Family::V4, nullptr},
        XAddrCase {"Https", {"https://10.77.0.11/x"}, Family::V4, nullptr},
        XAddrCase {"FileScheme", {"file:///etc/passwd"}, Family::V4, nullptr},
        XAddrCase {"PortOutOfRange", {"http://10.77.0.11:65536/x"}, Family::V4, nullptr},
        XAddrCase {"PortNotNumber", {"http://10.77.0.11:http/x"}, Family::V4, nullptr},
        XAddrCase {"Fragment", {"http://10.77.0.11/x#y"}, Family::V4, nullptr},
        XAddrCase {"BrokenEscape", {"http://10.77.0.11/x%zz"}, Family::V4, nullptr},
        XAddrCase {"UnclosedBracket", {"http://[fe80::1:5357/x"}, Family::V6, nullptr},
        XAddrCase {"None", {}, Family::V4, nullptr}),
    [](const testing::TestParamInfo<XAddrCase>& testInfo) { return std::string(testInfo.param.what); });

TEST(MetadataUrl, LinkLocalNeedsAUsableZoneName)
{
    // The link's name becomes the zone, so a name holding a slash, or an empty name, makes the
    // whole lookup return nothing rather than a URL without a zone.
    EXPECT_FALSE(metadataUrl({"http://[fe80::1]:5357/x"}, Link {Family::V6, 7, "bad/zone"}));
    EXPECT_FALSE(metadataUrl({"http://[fe80::1]:5357/x"}, Link {Family::V6, 7, ""}));
}
