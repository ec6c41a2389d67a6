// NetAPI's algorithms against a scripted network: the provider walk, the browse
// list fallback, the browse list itself and its buffer.
#include "netbrowse/NetAPI.h"

#include <gtest/gtest.h>

#include <functional>

#include "ScriptedNetwork.h"
#include "netbrowse/AnsiText.h"

using namespace tollmere::netbrowse;
using namespace tollmere::netbrowse::testing;

namespace {

using Log = std::vector<std::string>;

// Resets the shared scripted network before each test, and afterwards checks that every
// browse-list buffer the script handed out was released, so each case also proves the code under
// test frees what it receives.
class ScriptedTest : public ::testing::Test
{
protected:
    void SetUp() override { resetScript(); }
    void TearDown() override { EXPECT_EQ(script().buffersOut, 0) << "every browse-list buffer is released"; }
};

struct WalkCase {
    const char* what;
    // Configures the script before the walk runs.
    std::function<void(ScriptedNetwork&)> setup;
    bool result;
    NameList names;
    // Expected calls in order, as the script logs them.
    Log log;
};

class DomainWalk : public ScriptedTest, public ::testing::WithParamInterface<WalkCase>
{
};

// Container provider with the given batches of names; each inner vector is one enumeration reply,
// and nullopt is a record without a remote name.
ScriptedProvider provider(std::string name, std::vector<std::vector<std::optional<std::string>>> batches)
{
    return {std::move(name), RESOURCEUSAGE_CONTAINER, false, std::move(batches)};
}

} // namespace

TEST_P(DomainWalk, ListsTheSecondLevel)
{
    // setup writes into script(), which EnumDomains reaches through scriptedCalls().
    GetParam().setup(script());
    NameList List;
    EXPECT_EQ(EnumDomains(List, scriptedCalls()), GetParam().result);
    EXPECT_EQ(List, GetParam().names);
    EXPECT_EQ(script().log, GetParam().log);
}

// The logs show the walk: open the network and enumerate it for a batch of provider indices. Each
// container provider in that batch is opened, enumerated until an empty reply (one enum more than
// it has batches) and closed, and then the network is asked for its next batch and closed once
// that reply is empty. Names containing two consecutive backslashes are dropped, duplicates are
// kept, and a missing name is kept as empty. A provider that fails to open ends its batch but not
// the walk. Only failing to open the network runs the fallback, whose result alone decides true or
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DomainWalk,
    ::testing::Values(
        WalkCase {"EachProviderInOrder",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {{"LABNET", "OTHERNET"}}), provider("P2", {{"WG3"}})};
                      s.outerBatches = {{0, 1}};
                  },
                  true,
                  {"LABNET", "OTHERNET", "WG3"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:P1",
                   "enum:P1",
                   "close:P1",
                   "open:P2",
                   "enum:P2",
                   "enum:P2",
                   "close:P2",
                   "enum:network",
                   "close:network"}},
        WalkCase {"NamesWithTwoBackslashesLeftOut",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {{"LABNET", "\\\\HOST1", "A\\\\B", "ONE\\SLASH", "END\\\\"}})};
                      s.outerBatches = {{0}};
                  },
                  true,
                  {"LABNET", "ONE\\SLASH"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:P1",
                   "enum:P1",
                   "close:P1",
                   "enum:network",
                   "close:network"}},
        WalkCase {"InnerOpenFailureEndsItsBatch",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {}), provider("P2", {{"X"}}), provider("P3", {{"Y"}})};
                      s.providers[0].openFails = true;
                      // P1 fails to open, so P2, later in the same batch, is never opened, while
                      // the second batch {2} still walks P3.
                      s.outerBatches = {{0, 1}, {2}};
                  },
                  true,
                  {"Y"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:network",
                   "open:P3",
                   "enum:P3",
                   "enum:P3",
                   "close:P3",
                   "enum:network",
                   "close:network"}},
        WalkCase {"FallbackWhenTheWalkCannotStart",
                  [](ScriptedNetwork& s) {
                      s.outerOpenFails = true;
                      s.serverNames = {"LABNET", "OTHERNET"};
                  },
                  true,
                  {"LABNET", "OTHERNET"},
                  {"open:network", "servers", "free"}},
        WalkCase {"FailedFallbackIsFalse",
                  [](ScriptedNetwork& s) {
                      s.outerOpenFails = true;
                      // With the fallback failing, the result is false, and since no buffer came
                      // back the log holds no free.
                      s.serverStatus = ERROR_NO_BROWSER_SERVERS_FOUND;
                  },
                  false,
                  {},
                  {"open:network", "servers"}},
        WalkCase {"NothingFoundIsTrueWithoutFallback",
                  [](ScriptedNetwork&) {},
                  true,
                  {},
                  {"open:network", "enum:network", "close:network"}},
        WalkCase {"FailingProviderIsNoReasonToFallBack",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {})};
                      s.providers[0].openFails = true;
                      s.outerBatches = {{0}};
                  },
                  true,
                  {},
                  {"open:network", "enum:network", "open:P1", "enum:network", "close:network"}},
        WalkCase {"NonContainersNotWalked",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {{"SHARE"}}), provider("P2", {{"WG"}})};
                      // P1 is connectable only, so it is neither opened nor enumerated, and its
                      // name is not listed.
                      s.providers[0].usage = RESOURCEUSAGE_CONNECTABLE;
                      s.outerBatches = {{0, 1}};
                  },
                  true,
                  {"WG"},
                  {"open:network",
                   "enum:network",
                   "open:P2",
                   "enum:P2",
                   "enum:P2",
                   "close:P2",
                   "enum:network",
                   "close:network"}},
        WalkCase {"NameFromTwoProvidersListedTwice",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {{"LABNET"}}), provider("P2", {{"LABNET"}})};
                      s.outerBatches = {{0, 1}};
                  },
                  true,
                  {"LABNET", "LABNET"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:P1",
                   "enum:P1",
                   "close:P1",
                   "open:P2",
                   "enum:P2",
                   "enum:P2",
                   "close:P2",
                   "enum:network",
                   "close:network"}},
        WalkCase {"RecordWithoutNameIsAnEmptyName",
                  [](ScriptedNetwork& s) {
                      // The record without a name adds an empty string in its place, ahead of WG.
                      s.providers = {provider("P1", {{std::nullopt, "WG"}})};
                      s.outerBatches = {{0}};
                  },
                  true,
                  {"", "WG"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:P1",
                   "enum:P1",
                   "close:P1",
                   "enum:network",
                   "close:network"}},
        WalkCase {"BatchesFollowEachOther",
                  [](ScriptedNetwork& s) {
                      s.providers = {provider("P1", {{"A", "B"}, {"C"}}), provider("P2", {{"D"}})};
                      s.outerBatches = {{0}, {1}};
                  },
                  true,
                  {"A", "B", "C", "D"},
                  {"open:network",
                   "enum:network",
                   "open:P1",
                   "enum:P1",
                   "enum:P1",
                   "enum:P1",
                   "close:P1",
                   "enum:network",
                   "open:P2",
                   "enum:P2",
                   "enum:P2",
                   "close:P2",
                   "enum:network",
                   "close:network"}}),
    [](const ::testing::TestParamInfo<WalkCase>& testInfo) { return std::string(testInfo.param.what); });

// Three network enumerations (batches {0} and {1}, then the empty end), three for P1 (two batches,
// then the end) and two for P2 make eight requests, each for 64 entries in 2,048 bytes.
TEST_F(ScriptedTest, EveryBatchAsksFor64EntriesIn2048Bytes)
{
    script().providers = {provider("P1", {{"A"}, {"B"}}), provider("P2", {{"C"}})};
    script().outerBatches = {{0}, {1}};
    NameList List;
    EnumDomains(List, scriptedCalls());
    ASSERT_EQ(script().batchRequests.size(), 8u);
    for (const auto& request : script().batchRequests) {
        EXPECT_EQ(request.count, 64u);
        EXPECT_EQ(request.size, 2048u);
    }
}

// The walk appends to whatever List already holds, while the fallback replaces it.
TEST_F(ScriptedTest, WalkAppendsWhileTheFallbackStartsAfresh)
{
    script().providers = {provider("P1", {{"LABNET"}})};
    script().outerBatches = {{0}};
    NameList List {"kept"};
    EnumDomains(List, scriptedCalls());
    EXPECT_EQ(List, (NameList {"kept", "LABNET"}));

    // A fresh script for the second half, since the first half left providers and batches set.
    resetScript();
    script().outerOpenFails = true;
    script().serverNames = {"LABNET"};
    List = {"stale"};
    EnumDomains(List, scriptedCalls());
    EXPECT_EQ(List, NameList {"LABNET"});
    ASSERT_EQ(script().serverCalls.size(), 1u);
    EXPECT_EQ(script().serverCalls[0].type, 0x80000000u);
    EXPECT_FALSE(script().serverCalls[0].domain) << "the domains of the workstation's own view";
}

namespace {

struct ServersCase {
    const char* what;
    std::string domain;
    NET_API_STATUS status;
    NameList returned;
    // How many of the returned names the script reports as read; with 2 of three, only two are
    // listed.
    std::size_t entriesRead;
    // Whether NetServerEnum is expected to be called at all.
    bool called;
    bool result;
    NameList names;
};

class BrowseList : public ScriptedTest, public ::testing::WithParamInterface<ServersCase>
{
};

} // namespace

TEST_P(BrowseList, ListsTheEntriesRead)
{
    const auto& param = GetParam();
    script().serverStatus = param.status;
    // With ERROR_MORE_DATA the script still hands out a buffer, so the fixture's teardown check
    // also proves that EnumComputers frees it on that failure.
    script().bufferWithFailure = param.status == ERROR_MORE_DATA;
    script().serverNames = param.returned;
    script().entriesRead = param.entriesRead;
    // Starts non-empty; every case expects "stale" gone, including those that return false or
    // never call out.
    NameList List {"stale"};
    EXPECT_EQ(EnumComputers(param.domain, List, scriptedCalls()), param.result);
    EXPECT_EQ(List, param.names);
    EXPECT_EQ(script().count("servers"), param.called ? 1u : 0u);
}

// Only NERR_Success fills the list, with entriesRead names in the order returned. ERROR_MORE_DATA
// gives false and an empty list although one entry was read. A domain of 100 characters is asked;
// one of 101 is turned away before any call and gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    BrowseList,
    ::testing::Values(
        ServersCase {"InTheOrderReturned",
                     "LABNET",
                     NERR_Success,
                     {"HOST2", "HOST1"},
                     SIZE_MAX,
                     true,
                     true,
                     {"HOST2", "HOST1"}},
        ServersCase {"EntriesReadNotTotal", "LABNET", NERR_Success, {"A", "B", "C"}, 2, true, true, {"A", "B"}},
        ServersCase {"EmptyIsTrue", "LABNET", NERR_Success, {}, SIZE_MAX, true, true, {}},
        ServersCase {"MoreDataYieldsNoComputers", "LABNET", ERROR_MORE_DATA, {"A", "B"}, 1, true, false, {}},
        ServersCase {"NoBrowserServers", "NOSUCHWG", ERROR_NO_BROWSER_SERVERS_FOUND, {}, SIZE_MAX, true, false, {}},
        ServersCase {"DomainOf100Units", std::string(100, 'D'), NERR_Success, {"A"}, SIZE_MAX, true, true, {"A"}},
        ServersCase {"DomainOf101UnitsNotAsked",
                     std::string(101, 'D'),
                     NERR_Success,
                     {"A"},
                     SIZE_MAX,
                     false,
                     false,
                     {}}),
    [](const ::testing::TestParamInfo<ServersCase>& testInfo) { return std::string(testInfo.param.what); });

// One call and one release: the single buffer returned is freed exactly once, and no server name
// is sent.
TEST_F(ScriptedTest, ComputersAreAskedOfTheBrowseListAsWorkstations)
{
    NameList List;
    EnumComputers("LABNET", List, scriptedCalls());
    ASSERT_EQ(script().serverCalls.size(), 1u);
    const ServerCall& call = script().serverCalls[0];
    EXPECT_EQ(call.level, 101u);
    EXPECT_EQ(call.prefmaxlen, MAX_PREFERRED_LENGTH);
    EXPECT_EQ(call.type, 1u);
    EXPECT_EQ(call.domain, ansiToWide("LABNET"));
    EXPECT_TRUE(call.resumeStartsAtZero);
    EXPECT_EQ(script().count("server-named"), 0u) << "the local computer answers";
    EXPECT_EQ(script().count("free"), 1u);
}

TEST_F(ScriptedTest, EmptyDomainMeansTheWorkstationsOwn)
{
    NameList List;
    // An empty string is sent as no domain at all rather than as an empty wide string.
    EnumServers(List, "", 1, scriptedCalls());
    ASSERT_EQ(script().serverCalls.size(), 1u);
    EXPECT_FALSE(script().serverCalls[0].domain);
}

TEST_F(ScriptedTest, ServerTypeIsPassedThrough)
{
    NameList List;
    // The type goes through unchanged, whereas EnumComputers asked with 1 and EnumDomains'
    // fallback with 0x80000000 in the tests above.
    EnumServers(List, "LABNET", 0x00000004, scriptedCalls());
    ASSERT_EQ(script().serverCalls.size(), 1u);
    EXPECT_EQ(script().serverCalls[0].type, 4u);
}

#ifndef _WIN32
// The ANSI code page on Linux is UTF-8; Windows' depends on the system.
TEST_F(ScriptedTest, NamesTravelAsUtf16)
{
    // A name containing two-byte and four-byte sequences; it must come back byte for byte, so the
    // four-byte sequence has to survive as a surrogate pair in UTF-16.
    script().serverNames = {"R\xC3\xA9SEAU-\xF0\x9F\x96\xA5"};
    NameList List;
    EXPECT_TRUE(EnumComputers("\xC3\x9C"
                              "BERLAB",
                              List,
                              scriptedCalls()));
    ASSERT_EQ(script().serverCalls.size(), 1u);
    // The two bytes before BERLAB decode to the single unit 0xDC, not to two units.
    EXPECT_EQ(script().serverCalls[0].domain, (WideString {0xDC, 'B', 'E', 'R', 'L', 'A', 'B'}));
    EXPECT_EQ(List, NameList {"R\xC3\xA9SEAU-\xF0\x9F\x96\xA5"});
}

TEST_F(ScriptedTest, DomainThatIsNotUtf8IsNotAsked)
{
    NameList List;
    // 0xFF never occurs in UTF-8, so conversion fails and EnumComputers returns false without
    // calling NetServerEnum.
    EXPECT_FALSE(EnumComputers("LAB\xFFNET", List, scriptedCalls()));
    EXPECT_EQ(script().count("servers"), 0u);
}

struct Utf8Case {
    const char* what;
    std::string text;
    bool valid;
};

class AnsiConversion : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(AnsiConversion, RefusesWhatIsNotUtf8)
{
    // ansiToWide returns an empty optional for invalid input; valid text must survive the round
    // trip back through wideToAnsi unchanged.
    const auto wide = ansiToWide(GetParam().text);
    EXPECT_EQ(wide.has_value(), GetParam().valid);
    if (wide) {
        EXPECT_EQ(wideToAnsi(wide->c_str()), GetParam().text);
    }
}

// Valid sequences of one to four bytes, then malformed UTF-8 of each kind: an overlong form, an
// encoded surrogate, a value beyond the last code point, a sequence cut short at the end, and a
// continuation byte with no lead byte.
INSTANTIATE_TEST_SUITE_P(Texts,
                         AnsiConversion,
                         ::testing::Values(Utf8Case {"Ascii", "LABNET", true},
                                           Utf8Case {"TwoBytes", "\xC3\xA9", true},
                                           Utf8Case {"ThreeBytes", "\xE2\x82\xAC", true},
                                           Utf8Case {"FourBytes", "\xF0\x9F\x96\xA5", true},
                                           Utf8Case {"Overlong", "\xC0\x80", false},
                                           Utf8Case {"Surrogate", "\xED\xA0\x80", false},
                                           Utf8Case {"BeyondUnicode", "\xF4\x90\x80\x80", false},
                                           Utf8Case {"CutShort", "AB\xE2\x82", false},
                                           Utf8Case {"StrayContinuation", "\x80", false}),
                         [](const ::testing::TestParamInfo<Utf8Case>& testInfo) {
                             return std::string(testInfo.param.what);
                         });

TEST(AnsiConversion, LoneSurrogateBecomesAReplacementCharacter)
{
    // A lone high surrogate before B and a lone low surrogate at the end; neither can be encoded
    // in UTF-8, so each becomes the three-byte replacement character instead of failing the
    // conversion.
    const WideString text {'A', 0xD800, 'B', 0xDC00};
    EXPECT_EQ(wideToAnsi(text.c_str()),
              "A\xEF\xBF\xBD"
              "B\xEF\xBF\xBD");
}
#endif
