/*
 * Checks how mergeGroups and mergeComputers join the NetBIOS browse list with the names
 * WS-Discovery found, giving protocol entries. Each case supplies both sources plus either no
 * group, asking for the list of groups, or a group name, asking for its computers. The expected
 * lists show names compared without regard to case, each listed once and sorted case-blind, and
 * empty names dropped. Where both sources name the same thing, the browse list's spelling and
 * comment are kept. A DNS domain spelled like a browse-list workgroup is listed once, as that
 * workgroup.
 */
#include "browse/merge/BrowseMerge.h"

#include <gtest/gtest.h>

using namespace tollmere::browse;
using wire::Entry;
using wire::Kind;
using wsd::ComputerName;
using wsd::GroupKind;

namespace {

// netbios holds the browse list's names; the second field of each becomes the entry's comment.
// expected is the exact entry list, order included.
struct MergeCase {
    const char* what;
    const char* group; // nullptr: the list of groups; else the computers of this group
    std::vector<smb::SmbName> netbios;
    std::vector<ComputerName> discovered;
    std::vector<Entry> expected;
};

class Merge : public testing::TestWithParam<MergeCase>
{
};

// Two discovered computers reused across cases, one in a workgroup and one in a DNS domain.
const ComputerName kHost4 {"HOST4", GroupKind::Workgroup, "LABNET"};
const ComputerName kHost6 {"host6", GroupKind::Domain, "example.test"};

} // namespace

TEST_P(Merge, ListsEachNameOnceInOrder)
{
    const auto& param = GetParam();
    // A null group selects mergeGroups. Otherwise mergeComputers keeps the names of the asked
    // group from both sources, matched case-blind and across workgroup and DNS domain kinds.
    const auto merged = param.group == nullptr ? mergeGroups(param.netbios, param.discovered)
                                               : mergeComputers(param.group, param.netbios, param.discovered);
    EXPECT_EQ(merged, param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    Merge,
    testing::Values(
        MergeCase {"GroupsOfBothSources",
                   nullptr,
                   {{"OTHERNET", "HOST3"}, {"LABNET", "HOST1"}},
                   {kHost4, kHost6, {"HOST3", GroupKind::Workgroup, "OTHERNET"}},
                   {{Kind::DnsDomain, "example.test", ""},
                    {Kind::Workgroup, "LABNET", "HOST1"},
                    {Kind::Workgroup, "OTHERNET", "HOST3"}}},
        MergeCase {"WorkgroupOnlyDiscovered", nullptr, {}, {kHost4}, {{Kind::Workgroup, "LABNET", ""}}},
        MergeCase {"GroupCaseBlindBrowseListSpellingWins",
                   nullptr,
                   {{"LabNet", "HOST1"}},
                   {{"HOST4", GroupKind::Workgroup, "LABNET"}, {"HOST9", GroupKind::Workgroup, "labnet"}},
                   {{Kind::Workgroup, "LabNet", "HOST1"}}},
        MergeCase {"DnsDomainNamedLikeAWorkgroupListedOnce",
                   nullptr,
                   {{"CORP", ""}},
                   {{"HOST8", GroupKind::Domain, "corp"}},
                   {{Kind::Workgroup, "CORP", ""}}},
        MergeCase {"DnsDomainsCaseBlind",
                   nullptr,
                   {},
                   {kHost6, {"host7", GroupKind::Domain, "EXAMPLE.TEST"}},
                   {{Kind::DnsDomain, "example.test", ""}}},
        MergeCase {"ComputerWithoutGroupNamesNoGroup", nullptr, {}, {{"HOST7", GroupKind::None, ""}}, {}},
        MergeCase {"GroupsSortedCaseBlind",
                   nullptr,
                   {{"beta", ""}, {"Alpha", ""}, {"GAMMA", ""}},
                   {},
                   {{Kind::Workgroup, "Alpha", ""}, {Kind::Workgroup, "beta", ""}, {Kind::Workgroup, "GAMMA", ""}}},
        MergeCase {
            "ComputersOfBothSources",
            "LABNET",
            {{"HOST2", "lab HOST2"}, {"HOST1", "lab HOST1"}},
            {{"host1", GroupKind::Workgroup, "LABNET"}, kHost4, kHost6, {"HOST3", GroupKind::Workgroup, "OTHERNET"}},
            {{Kind::Computer, "HOST1", "lab HOST1"},
             {Kind::Computer, "HOST2", "lab HOST2"},
             {Kind::Computer, "HOST4", ""}}},
        MergeCase {"ComputersOfAGroupAskedInOtherCase", "labnet", {}, {kHost4}, {{Kind::Computer, "HOST4", ""}}},
        MergeCase {"ComputersOfADnsDomain", "EXAMPLE.TEST", {}, {kHost4, kHost6}, {{Kind::Computer, "host6", ""}}},
        MergeCase {"ComputerInBothSourcesListedOnce",
                   "OTHERNET",
                   {{"HOST3", "lab HOST3"}, {"HOST5", "lab HOST5"}},
                   {{"HOST3", GroupKind::Workgroup, "OTHERNET"}, {"Host3", GroupKind::Domain, "othernet"}},
                   {{Kind::Computer, "HOST3", "lab HOST3"}, {Kind::Computer, "HOST5", "lab HOST5"}}},
        MergeCase {"EmptyNamesDropped", "LABNET", {{"", "x"}}, {}, {}}),
    [](const testing::TestParamInfo<MergeCase>& testInfo) { return std::string(testInfo.param.what); });
