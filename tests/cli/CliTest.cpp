#include <gtest/gtest.h>

#include <sstream>

#include "CliCommand.h"
#include "engine/AccessHelpers.h"

using tollmere::cli::runCli;

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome run(std::vector<std::string> args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int code = runCli(args, in, out, err, false);
  return {code, out.str(), err.str()};
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* problem;
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, BadUsageExitsTwoWithReasonAndUsage) {
  const auto outcome = run(GetParam().args);
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find(GetParam().problem), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("Usage: tollmere-cli"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::Values(UsageCase{"Nothing", {}, "an action and a computer name are needed"},
                    UsageCase{"NoComputer", {"enable"}, "an action and a computer name are needed"},
                    UsageCase{"UnknownAction", {"toggle", "HOST1"}, "the action must be enable or disable"},
                    UsageCase{"BlankComputer", {"enable", "  "}, "the computer name is empty"},
                    UsageCase{"UnknownOption", {"enable", "HOST1", "--password", "x"}, "unknown option --password"},
                    UsageCase{"UserWithoutValue", {"enable", "HOST1", "--user"}, "--user needs a value"},
                    UsageCase{"ExtraArgument", {"enable", "HOST1", "HOST2"}, "too many arguments"},
                    UsageCase{"NoPasswordLine", {"enable", "HOST1", "--user", "Administrator"},
                              "no password on standard input"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Cli, HelpDescribesTheCommand) {
  const auto outcome = run({"--help"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.out.find("enable|disable COMPUTER [--user NAME] [--domain NAME] [--reboot]"), std::string::npos);
}

TEST(Cli, ConnectionFailurePrintsTheErrorLineAndExitsOne) {
  // Refused before anything is sent: a name no computer can have.
  const auto outcome = run({"disable", "bad/name"});
  EXPECT_EQ(outcome.code, 1);
  // The system's own text: Wine words it differently from Windows and from our table.
  EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(53) + ")\n");
}

}  // namespace
