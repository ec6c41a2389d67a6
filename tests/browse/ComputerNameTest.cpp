/*
 * Checks parseComputerName on text of the form name/Workgroup:group or name/Domain:group. The
 * keyword matches in any case, and blanks around the parts are dropped. A bare name, an unknown
 * suffix or an empty group still gives the name with GroupKind::None. An empty or blank text, a
 * missing name, a name over 255 bytes, a backslash or control byte in the name, or a slash or
 * backslash in the group gives nothing.
 */
#include "browse/wsd/ComputerName.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tollmere::browse::wsd;

namespace tollmere::browse::wsd {
// Lets gtest print a ComputerName when a comparison of optionals fails. It sits in the type's
// namespace so argument-dependent lookup finds it.
void PrintTo(const ComputerName& computer, std::ostream* out)
{
    *out << computer.name << " kind " << static_cast<int>(computer.kind) << " group " << computer.group;
}
} // namespace tollmere::browse::wsd

struct ComputerCase {
    const char* what;
    std::string text;
    std::optional<ComputerName> expected;
};

class PubComputer : public testing::TestWithParam<ComputerCase>
{
};

TEST_P(PubComputer, Parses)
{
    // Comparing optionals checks both that refusals happen and, where a result is expected, every
    // one of its fields.
    EXPECT_EQ(parseComputerName(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values,
    PubComputer,
    testing::Values(
        ComputerCase {"Workgroup", "HOST1/Workgroup:LABNET", ComputerName {"HOST1", GroupKind::Workgroup, "LABNET"}},
        ComputerCase {"DnsDomain",
                      "host6/Domain:example.test",
                      ComputerName {"host6", GroupKind::Domain, "example.test"}},
        ComputerCase {"BlanksAround",
                      " HOST1 / Workgroup: LABNET \n",
                      ComputerName {"HOST1", GroupKind::Workgroup, "LABNET"}},
        ComputerCase {"KeywordInOtherCase",
                      "HOST1/WORKGROUP:LABNET",
                      ComputerName {"HOST1", GroupKind::Workgroup, "LABNET"}},
        ComputerCase {"NameOnly", "HOST7", ComputerName {"HOST7", GroupKind::None, ""}},
        ComputerCase {"UnknownSuffix", "HOST7/NotJoined", ComputerName {"HOST7", GroupKind::None, ""}},
        ComputerCase {"EmptyGroup", "HOST7/Workgroup:", ComputerName {"HOST7", GroupKind::None, ""}},
        ComputerCase {"NonAsciiName",
                      "R\xC3\x89SEAU/Workgroup:LABNET",
                      ComputerName {"R\xC3\x89SEAU", GroupKind::Workgroup, "LABNET"}},
        ComputerCase {"Empty", "", std::nullopt},
        ComputerCase {"Blank", "  ", std::nullopt},
        ComputerCase {"NoName", "/Workgroup:LABNET", std::nullopt},
        ComputerCase {"BackslashInName", "LAB\\HOST1/Workgroup:LABNET", std::nullopt},
        ComputerCase {"ControlInName", "HO\x01ST/Workgroup:LABNET", std::nullopt},
        ComputerCase {"SlashInGroup", "HOST1/Workgroup:LAB/NET", std::nullopt},
        ComputerCase {"BackslashInGroup", "HOST1/Domain:EXAMPLE\\x", std::nullopt},
        ComputerCase {"LongName", std::string(256, 'A') + "/Workgroup:LABNET", std::nullopt},
        ComputerCase {"LongestName", std::string(255, 'A'), ComputerName {std::string(255, 'A'), GroupKind::None, ""}}),
    [](const testing::TestParamInfo<ComputerCase>& testInfo) { return std::string(testInfo.param.what); });
