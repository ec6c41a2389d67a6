// The pieces of a run over many computers that need no network: the lists of names,
// the JSON written and read, and what a restore makes of a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/BatchCommand.h"
#include "cli/ComputerResult.h"
#include "cli/Json.h"
#include "cli/ProgressLine.h"
#include "cli/RestorePlan.h"
#include "engine/AccessHelpers.h"

namespace {

using tollmere::cli::ComputerResult;
using tollmere::engine::BatchTarget;
using tollmere::engine::StartMode;
namespace json = tollmere::cli::json;

// A file of the test's own, removed at the end.
class TempFile
{
public:
    // The object's address makes the name unique among the TempFile objects alive at once; binary
    // mode writes the text byte for byte, so a test's "\r\n" reaches the reader unchanged.
    explicit TempFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path()
                 / ("tollmere-cli-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt"))
    {
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Parses the arguments as the CLI would, then plans the batch. On a parse failure the test fails
// and the list is empty; if planning refuses, problem holds planBatch's message and the list is
// empty too.
std::vector<std::string> plannedNames(const std::vector<std::string>& args, std::string& problem)
{
    std::string parseProblem;
    auto options = tollmere::cli::parseOptions(args, parseProblem);
    EXPECT_TRUE(options) << parseProblem;
    tollmere::cli::BatchPlan plan;
    std::vector<std::string> names;
    if (options && tollmere::cli::planBatch(*options, plan, problem))
        for (const auto& target : plan.targets)
            names.push_back(target.computer);
    return names;
}

TEST(CliTargets, FileNamesFollowTheCommandLineWithoutBlanksAndComments)
{
    // The file holds a comment, a CRLF ending, a blank line, a whitespace-only line, a padded
    // name, a commented-out name and a tab before an IPv6 address.
    TempFile file("# the lab\nHOST2\r\n\n   \n  HOST3  \n#HOST4\n\tfd77::11\n");
    std::string problem;
    // The command-line name comes first, then the file's names in file order, trimmed, with the
    // "\r" dropped and comments and blank lines ignored.
    EXPECT_EQ(plannedNames({"disable", "HOST1", "--targets", file.path()}, problem),
              (std::vector<std::string> {"HOST1", "HOST2", "HOST3", "fd77::11"}));
    EXPECT_EQ(problem, "");
}

struct BadFileCase {
    const char* name;
    std::string text;
    // The message that must follow "path:", beginning with the line number.
    const char* problem;
};

class CliBadTargets : public testing::TestWithParam<BadFileCase>
{
};

TEST_P(CliBadTargets, NamesTheLineAndPlansNothing)
{
    TempFile file(GetParam().text);
    std::string problem;
    // One bad line rejects the whole file: no computer is planned, not even the valid ones before
    // it.
    EXPECT_EQ(plannedNames({"disable", "--targets", file.path()}, problem), std::vector<std::string> {});
    EXPECT_EQ(problem, file.path() + ":" + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CliBadTargets,
    testing::Values(BadFileCase {"BlankInside", "HOST1\nHOST 2\n", "2: a computer name holds no ' '"},
                    BadFileCase {"Backslashes", "\\\\HOST1\n", "1: a computer name holds no '\\'"},
                    BadFileCase {"ListOnOneLine", "HOST1,HOST2\n", "1: a computer name holds no ','"},
                    BadFileCase {"ControlCharacter", "HO\x01ST\n", "1: a computer name holds no control characters"},
                    BadFileCase {"TooLong",
                                 "#\n\n\n" + std::string(256, 'a') + "\n",
                                 "4: a computer name is at most 255 characters"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CliJson, QuotesWhatANetworkNameMayHold)
{
    EXPECT_EQ(json::quoted("HOST1"), "\"HOST1\"");
    EXPECT_EQ(json::quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(json::quoted("tab\there\n\x1f\x7f"), "\"tab\\u0009here\\u000a\\u001f\\u007f\"");
    // Well-formed UTF-8 passes through byte for byte.
    EXPECT_EQ(json::quoted("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // Not UTF-8 (a lone continuation byte, a Latin-1 byte, a cut sequence, an overlong '/').
    EXPECT_EQ(json::quoted("\x80x\xe9y\xe2\x82"), "\"\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // Each byte that is not part of valid UTF-8 becomes one replacement character (EF BF BD): the
    // cut three-byte sequence yields two, and so does the overlong two-byte form.
    EXPECT_EQ(json::quoted("\xc0\xaf"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

struct ParseCase {
    const char* text;
    bool valid;
};

class CliJsonParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(CliJsonParse, AcceptsJsonAndNothingElse)
{
    std::string problem;
    EXPECT_EQ(json::parse(GetParam().text, problem).has_value(), GetParam().valid)
        << GetParam().text << ": " << problem;
    // A message is written exactly when parsing fails, and left empty when it succeeds.
    EXPECT_EQ(problem.empty(), GetParam().valid);
}

// Refused inputs include a trailing comma, text after the value, a leading zero, a repeated key, a
// lone surrogate escape, an unclosed string, a raw control byte, a byte that is not UTF-8, an
// unquoted key, deeply nested arrays, a number too large for a double, and empty input.
INSTANTIATE_TEST_SUITE_P(Cases,
                         CliJsonParse,
                         testing::Values(ParseCase {R"({"a":1,"b":[true,false,null],"c":{"d":"\u00e9\ud83d\ude00"}})",
                                                    true},
                                         ParseCase {R"(  {"e":-0.5e+3}  )", true},
                                         ParseCase {R"({})", true},
                                         ParseCase {R"({"a":1,})", false},
                                         ParseCase {R"({"a":1}{)", false},
                                         ParseCase {R"({"a":01})", false},
                                         ParseCase {R"({"a":1,"a":2})", false},
                                         ParseCase {R"({"a":"\ud800"})", false},
                                         ParseCase {R"({"a":"x)", false},
                                         ParseCase {"{\"a\":\"\x01\"}", false},
                                         ParseCase {"{\"a\":\"\xff\"}", false},
                                         ParseCase {R"({a:1})", false},
                                         ParseCase {R"([[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]])", false},
                                         ParseCase {R"({"a":1e999})", false},
                                         ParseCase {"", false}));

TEST(CliJson, ReadsBackWhatItWrites)
{
    std::string problem;
    // Round trip: the text quoted writes, with a quote, backslash, newline and a two-byte UTF-8
    // letter, parses back to the same bytes.
    const auto value = json::parse("{\"name\":" + json::quoted("a\"\\\n\xc3\xa9") + "}", problem);
    ASSERT_TRUE(value) << problem;
    ASSERT_NE(value->member("name"), nullptr);
    EXPECT_EQ(*value->member("name")->string(), "a\"\\\n\xc3\xa9");
}

// A report line as a run writes it.
std::string
reportLine(const std::string& computer, const char* action, const char* result, const char* before, const char* after)
{
    // "before" and "after" are pasted in as raw JSON, so a caller passes a number, null or an
    // already quoted word such as "\"no key\"". The line has the same eleven members as a real
    // report.
    return "{\"computer\":" + json::quoted(computer) + ",\"action\":\"" + action + "\",\"result\":\"" + result
           + "\",\"before\":" + before + ",\"after\":" + after
           + ",\"restart\":\"not asked\",\"error\":null,\"restart_error\":null,\"service_error\":null,\"reason\":null,"
             "\"ms\":12}\n";
}

struct RestoreCase {
    const char* name;
    const char* action;
    const char* result;
    const char* before;
    const char* after;
    const char* putBack; // "enable", "disable", or nullptr when left alone
    const char* reason;
};

class CliRestorePlan : public testing::TestWithParam<RestoreCase>
{
};

// From a one-line report, restore must either plan the single opposite action for HOST1 or skip it
// with the given reason, never both.
TEST_P(CliRestorePlan, PutsBackOnlyWhatTheRunChanged)
{
    const auto& c = GetParam();
    TempFile file(reportLine("HOST1", c.action, c.result, c.before, c.after));
    tollmere::cli::RestorePlan plan;
    std::string problem;
    ASSERT_TRUE(tollmere::cli::readRestorePlan(file.path(), plan, problem)) << problem;
    if (c.putBack != nullptr) {
        ASSERT_EQ(plan.targets.size(), 1u);
        EXPECT_TRUE(plan.skipped.empty());
        EXPECT_EQ(plan.targets[0].computer, "HOST1");
        EXPECT_STREQ(tollmere::cli::actionName(plan.targets[0].action), c.putBack);
    } else {
        EXPECT_TRUE(plan.targets.empty());
        ASSERT_EQ(plan.skipped.size(), 1u);
        EXPECT_EQ(plan.skipped[0].reason, c.reason);
        // A skipped computer's human line is its name, "left as it is: " and the reason.
        EXPECT_EQ(tollmere::cli::humanLine(plan.skipped[0]), std::string("HOST1: left as it is: ") + c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CliRestorePlan,
    testing::Values(
        RestoreCase {"Disabled", "disable", "ok", "3", "4", "enable", nullptr},
        RestoreCase {"Enabled", "enable", "ok", "4", "3", "disable", nullptr},
        // The write may have been made: putting the old value back is safe either way.
        RestoreCase {"Unknown", "disable", "unknown", "3", "null", "enable", nullptr},
        RestoreCase {"AlreadySo", "disable", "ok", "4", "4", nullptr, "it was already so before that run"},
        RestoreCase {"Failed", "disable", "error", "3", "null", nullptr, "that run did not change it"},
        RestoreCase {"StatusOnly", "status", "ok", "3", "null", nullptr, "that run only read the value"},
        RestoreCase {"KeyCreated",
                     "disable",
                     "ok",
                     "\"no key\"",
                     "4",
                     nullptr,
                     "the key did not exist before that run; it is not deleted"},
        RestoreCase {"ValueCreated",
                     "disable",
                     "ok",
                     "\"no value\"",
                     "4",
                     nullptr,
                     "there was no value before that run; it is not deleted"},
        RestoreCase {"NotANumber",
                     "enable",
                     "ok",
                     "\"not a number\"",
                     "3",
                     nullptr,
                     "the value before that run was not a number"},
        RestoreCase {"BeforeUnknown", "enable", "ok", "null", "3", nullptr, "the value before that run is not known"},
        RestoreCase {"OtherStartMode",
                     "disable",
                     "ok",
                     "2",
                     "4",
                     nullptr,
                     "the value before that run was 2, neither 3 nor 4"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct BadReportCase {
    const char* name;
    std::string text;
    const char* problem;
};

class CliBadReport : public testing::TestWithParam<BadReportCase>
{
};

TEST_P(CliBadReport, NamesTheLineAndRestoresNothing)
{
    TempFile file(GetParam().text);
    tollmere::cli::RestorePlan plan;
    std::string problem;
    EXPECT_FALSE(tollmere::cli::readRestorePlan(file.path(), plan, problem));
    // rfind at 0 checks that the problem starts with path, line number and message; further text
    // may follow.
    EXPECT_EQ(problem.rfind(file.path() + ":" + GetParam().problem, 0), 0u) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CliBadReport,
    testing::Values(
        BadReportCase {"NotJson",
                       reportLine("HOST1", "disable", "ok", "3", "4") + "{\"computer\":\n",
                       "2: a value is missing"},
        BadReportCase {"NoComputer", "{\"action\":\"disable\",\"result\":\"ok\",\"before\":3}\n", "1: no \"computer\""},
        BadReportCase {"BadComputer",
                       reportLine("HOST 1", "disable", "ok", "3", "4"),
                       "1: a computer name holds no ' '"},
        BadReportCase {"BadAction",
                       reportLine("HOST1", "toggle", "ok", "3", "4"),
                       "1: \"action\" is not enable, disable or status"},
        BadReportCase {"BadResult",
                       reportLine("HOST1", "disable", "fine", "3", "4"),
                       "1: \"result\" is not ok, error, unknown or skipped"},
        BadReportCase {"NegativeBefore",
                       reportLine("HOST1", "disable", "ok", "-3", "4"),
                       "1: \"before\" is not a start mode"},
        BadReportCase {"FractionBefore",
                       reportLine("HOST1", "disable", "ok", "3.5", "4"),
                       "1: \"before\" is not a start mode"},
        BadReportCase {"WordBefore",
                       reportLine("HOST1", "disable", "ok", "\"three\"", "4"),
                       "1: \"before\" is not a start mode"},
        BadReportCase {"SameComputerTwice",
                       reportLine("HOST1", "disable", "ok", "3", "4") + reportLine("host1", "disable", "ok", "4", "4"),
                       "2: host1 is already on line 1"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A HOST1 disable result with before 3, 42 ms elapsed and the given result kind; fields left unset
// keep their defaults, which the tests below read as a null after and a restart of "not asked".
ComputerResult written(ComputerResult::Result kind)
{
    ComputerResult result;
    result.computer = "HOST1";
    result.action = BatchTarget::Action::Disable;
    result.result = kind;
    result.before = StartMode::Of(3);
    result.elapsed = std::chrono::milliseconds(42);
    return result;
}

TEST(CliResult, JsonLineHoldsEveryFieldAndReadsBack)
{
    auto result = written(ComputerResult::Result::Unknown);
    // An unknown result carries an error code and text, which jsonLine nests as an error object
    // with code and text members.
    result.errorCode = 1460;
    result.errorText = "No answer in time: the change may have been made";
    std::string problem;
    const auto value = json::parse(tollmere::cli::jsonLine(result), problem);
    ASSERT_TRUE(value) << problem;
    // All eleven fields are always written, those without a value included.
    EXPECT_EQ(value->object()->size(), 11u);
    EXPECT_EQ(*value->member("computer")->string(), "HOST1");
    EXPECT_EQ(*value->member("action")->string(), "disable");
    EXPECT_EQ(*value->member("result")->string(), "unknown");
    EXPECT_EQ(*value->member("before")->number(), 3);
    // No after value was set, so it is written as null, not left out.
    EXPECT_TRUE(value->member("after")->isNull());
    EXPECT_EQ(*value->member("restart")->string(), "not asked");
    EXPECT_EQ(*value->member("error")->member("code")->number(), 1460);
    EXPECT_EQ(*value->member("error")->member("text")->string(), result.errorText);
    EXPECT_EQ(*value->member("ms")->number(), 42);
}

TEST(CliResult, HumanLineAddsWhatTheWindowLeavesOut)
{
    auto result = written(ComputerResult::Result::Ok);
    result.after = StartMode::Of(4);
    result.restart = ComputerResult::Restart::Refused;
    result.restartError = 5;
    // A refused restart adds its own error text after the change.
    EXPECT_EQ(tollmere::cli::humanLine(result),
              "HOST1: CDROM drives disabled on HOST1; restart refused: " + tollmere::engine::SystemErrorText(5));
    // The change succeeded, but the refused restart makes the result not clean.
    EXPECT_FALSE(result.clean());

    auto already = written(ComputerResult::Result::Ok);
    already.before = StartMode::Of(4);
    // Before already 4 for a disable: the line says "(already so)" and the result stays clean.
    EXPECT_EQ(tollmere::cli::humanLine(already), "HOST1: CDROM drives disabled on HOST1 (already so)");
    EXPECT_TRUE(already.clean());

    auto refused = written(ComputerResult::Result::Error);
    refused.errorText = "Failed to set data for 'Start'";
    refused.writeError = 5;
    EXPECT_EQ(tollmere::cli::humanLine(refused),
              "HOST1: Error: (Failed to set data for 'Start'); reason: " + tollmere::engine::SystemErrorText(5));
}

} // namespace

namespace {

TEST(CliProgress, DrawsInPlaceOnlyOnATerminalAndClearsBeforeOtherOutput)
{
    std::ostringstream silent;
    // The second argument false means not a terminal: Update and Clear then write nothing.
    tollmere::cli::ProgressLine off(silent, false, 10);
    off.Update(3, 1, 2, true);
    off.Clear();
    EXPECT_EQ(silent.str(), "");

    std::ostringstream terminal;
    tollmere::cli::ProgressLine on(terminal, true, 10);
    on.Update(3, 1, 2, true);
    const std::string drawn = terminal.str();
    // The line starts with a carriage return so each drawing overwrites the last one; only the
    // text's beginning is checked.
    EXPECT_EQ(drawn.rfind("\r3/10 done, 1 failed, 2 in progress, ", 0), 0u) << drawn;
    // At most ten times a second: an update at once after draws nothing.
    on.Update(4, 1, 2);
    // The immediate second Update is dropped, so the drawn text is unchanged.
    EXPECT_EQ(terminal.str(), drawn);
    on.Clear();
    // Clear returns to the start of the line and sends the ANSI erase-to-end-of-line sequence.
    EXPECT_EQ(terminal.str(), drawn + "\r\x1b[K");
    on.Clear(); // nothing shown: nothing to clear
    EXPECT_EQ(terminal.str(), drawn + "\r\x1b[K");
}

} // namespace
