// Each source of names on its own against the lab: the browse list finds the
// NetBIOS-only host and not the WS-Discovery-only ones, WS-Discovery the reverse,
// over IPv4 and over IPv6 alike.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "LabTools.h"
#include "browse/smb/SmbBrowser.h"
#include "browse/wsd/WsdDiscovery.h"

using namespace std::chrono_literals;
using namespace tollmere::browse;

namespace {

// Browse masters need about half a minute after the lab starts: poll, bounded.
constexpr auto kDeadline = 60s;

// Reduces a listing to its sorted names, so checks ignore both the order the browse list returns
// and its comments.
std::vector<std::string> names(const smb::SmbListing& listing)
{
    std::vector<std::string> out;
    for (const auto& name : listing.names)
        out.push_back(name.name);
    std::sort(out.begin(), out.end());
    return out;
}

class Sources : public testing::Test
{
protected:
    // curl and libxml2 need their global setup done once before the suite's tests use them.
    static void SetUpTestSuite()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        xmlInitParser();
    }
    void SetUp() override
    {
        // Outside the lab the tests skip instead of failing, because every expectation depends on
        // the lab's hosts.
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
    }
};

} // namespace

// One test holds all of libsmbclient: one context, used on one thread.
TEST_F(Sources, BrowseListHasTheNetbiosHostsOnly)
{
    smb::SmbBrowser browser;
    // Nothing below can run without a ready browser, so this assertion ends the test early.
    ASSERT_TRUE(browser.ready());
    EXPECT_EQ(browser.ownWorkgroup(), "LABNET");

    // Polls every half second until both the workgroup list and OTHERNET's servers look complete,
    // or until the deadline. The checks after the loop then report what was last seen.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    std::vector<std::string> workgroups;
    std::vector<std::string> othernet;
    while (std::chrono::steady_clock::now() < deadline) {
        workgroups = names(browser.workgroups());
        othernet = names(browser.servers("OTHERNET"));
        if (workgroups == std::vector<std::string> {"LABNET", "OTHERNET"}
            && othernet == std::vector<std::string> {"HOST3", "HOST5"})
            break;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(workgroups, (std::vector<std::string> {"LABNET", "OTHERNET"}));
    EXPECT_EQ(othernet, (std::vector<std::string> {"HOST3", "HOST5"}));
    // LABNET is checked only once the masters have answered. Its lower-case spelling must give the
    // same servers, so the workgroup is looked up case-blind.
    EXPECT_EQ(names(browser.servers("LABNET")), (std::vector<std::string> {"HOST1", "HOST2"}))
        << "HOST4 answers WS-Discovery only";
    EXPECT_EQ(names(browser.servers("labnet")), (std::vector<std::string> {"HOST1", "HOST2"}));

    // The outcomes tell failures apart: an unknown workgroup and a DNS domain both give NoMaster,
    // while a server's name gives NotWorkgroup.
    const auto unknown = browser.servers("NOSUCHWG");
    EXPECT_EQ(unknown.outcome, smb::SmbOutcome::NoMaster);
    EXPECT_TRUE(unknown.names.empty());
    EXPECT_EQ(browser.servers("HOST1").outcome, smb::SmbOutcome::NotWorkgroup) << "a server's shares are no workgroup";
    EXPECT_EQ(browser.servers("example.test").outcome, smb::SmbOutcome::NoMaster);
}

namespace {

// The first flag turns on IPv4 discovery and the second IPv6, as the instances below set them.
struct FamilyCase {
    const char* what;
    wsd::DiscoveryFamilies families;
};

// Deriving from Sources reuses its suite setup and its skip outside the lab.
class Discovery : public Sources, public testing::WithParamInterface<FamilyCase>
{
};

} // namespace

TEST_P(Discovery, FindsTheWsdHostsOnly)
{
    // The same five hosts are expected on either family. HOST5, which the browse list finds, is
    // not among them.
    const std::vector<wsd::ComputerName> expected = {
        {"HOST1", wsd::GroupKind::Workgroup, "LABNET"},
        {"HOST2", wsd::GroupKind::Workgroup, "LABNET"},
        {"HOST3", wsd::GroupKind::Workgroup, "OTHERNET"},
        {"HOST4", wsd::GroupKind::Workgroup, "LABNET"},
        {"host6", wsd::GroupKind::Domain, "example.test"},
    };
    // Answers come in any order, so each pass is sorted by name before it is compared with the
    // name-ordered list.
    const auto byName = [](const wsd::ComputerName& a, const wsd::ComputerName& b) { return a.name < b.name; };
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    std::vector<wsd::ComputerName> found;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each pass runs a complete discovery. The loop repeats until one pass finds exactly the
        // expected set or the deadline passes.
        found = wsd::discoverComputers(GetParam().families);
        std::sort(found.begin(), found.end(), byName);
        if (found == expected)
            break;
    }
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Families,
                         Discovery,
                         testing::Values(FamilyCase {"Ipv4", {true, false}},
                                         FamilyCase {"Ipv6", {false, true}},
                                         FamilyCase {"Both", {true, true}}),
                         [](const testing::TestParamInfo<FamilyCase>& testInfo) {
                             return std::string(testInfo.param.what);
                         });
