// tollmere-cli against the lab's targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/CliCommand.h"
#include "CliRun.h"
#include "LabTools.h"
#include "engine/AccessHelpers.h"

using tollmere::cli::runCli;
using tollmere::labtest::labEnv;

namespace {

using tollmere::cli::test::Outcome;
using tollmere::cli::test::runCommand;

// Forwards to runCommand unchanged; callers add the line ending to the password themselves, so
// each test picks "\n" or "\r\n".
Outcome run(const std::vector<std::string>& args, const std::string& input)
{
    return runCommand(args, input);
}

// Every test here expects HOST3's Start value to begin at 3, and its teardown puts it back to 3
// after each test.
class CliLab : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
    }
    void TearDown() override
    {
        // This repeats SetUp's check so that a skipped run never touches the lab's registry. Only
        // HOST3 is reset here, so tests that change HOST1 reset it themselves.
        if (tollmere::labtest::inLab())
            tollmere::labtest::NetRegistry("HOST3").setStart(3);
    }
};

TEST_F(CliLab, ChangesTheTargetWithThePasswordFromStandardInput)
{
    // "--domain HOST3" comes as a separate argument from the bare user name; the password arrives
    // on standard input with its newline.
    const auto outcome = run({"disable", "HOST3", "--user", labEnv("TOLLMERE_LAB_ADMIN_USER"), "--domain", "HOST3"},
                             labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "CDROM drives disabled on HOST3\n");
    EXPECT_EQ(tollmere::labtest::NetRegistry("HOST3").startValue(), 4u);
}

TEST_F(CliLab, PlainUserGetsTheErrorLine)
{
    // The failure comes at the write, not at sign-in, which shows the trailing "\r" was not taken
    // as part of the password.
    const auto outcome = run({"enable", "HOST3", "--user", labEnv("TOLLMERE_LAB_USER")},
                             labEnv("TOLLMERE_LAB_USER_PASSWORD") + "\r\n");
    EXPECT_EQ(outcome.code, 1);
    // The window's line, then the system's reason, which the window does not show.
    EXPECT_EQ(outcome.out,
              "Error: (Failed to set data for 'Start')\nreason: " + tollmere::engine::SystemErrorText(5) + "\n");
}

TEST_F(CliLab, RefusedRestartIsNamedWithItsOwnExitCode)
{
    // The flag file under the lab's run directory makes HOST3 refuse restarts; it is removed
    // straight after the run, before any check.
    const auto flag = std::filesystem::path(labEnv("TOLLMERE_LAB_RUN")) / "HOST3" / "refuse-restarts";
    std::ofstream(flag).put('\n');
    const auto outcome = run({"disable", "HOST3", "--user", labEnv("TOLLMERE_LAB_ADMIN_USER"), "--reboot"},
                             labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
    std::filesystem::remove(flag);
    // The write itself went through (Start becomes 4), so a refused restart gets its own exit code
    // rather than 1, and the output carries both lines.
    EXPECT_EQ(outcome.code, tollmere::cli::kRestartRefused) << outcome.err;
    EXPECT_EQ(outcome.out,
              "CDROM drives disabled on HOST3\nrestart refused: " + tollmere::engine::SystemErrorText(5) + "\n");
    EXPECT_EQ(tollmere::labtest::NetRegistry("HOST3").startValue(), 4u);
}

// An IPv6 literal and a name that resolves only to IPv6, both of HOST1.
TEST_F(CliLab, ChangesTargetsReachedOverIpv6)
{
    // The variable holds whitespace-separated targets, all reaching HOST1. Each pass checks and
    // then resets HOST1's value, so the second target also starts from 3.
    std::istringstream targets(labEnv("TOLLMERE_LAB_V6_TARGETS"));
    std::string target;
    int count = 0;
    while (targets >> target) {
        ++count;
        const auto outcome = run({"disable", target, "--user", labEnv("TOLLMERE_LAB_ADMIN_USER"), "--domain", "HOST1"},
                                 labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
        EXPECT_EQ(outcome.code, 0) << target << ": " << outcome.out;
        EXPECT_EQ(outcome.out, "CDROM drives disabled on " + target + "\n");
        tollmere::labtest::NetRegistry net("HOST1");
        EXPECT_EQ(net.startValue(), 4u) << target;
        net.setStart(3);
    }
    // This keeps an empty or short variable from letting the loop pass without checking anything.
    EXPECT_EQ(count, 2) << "TOLLMERE_LAB_V6_TARGETS names a literal and a name";
}

// The transport cannot take an address with a zone: refused at once as an invalid name.
TEST_F(CliLab, LinkLocalAddressWithAZoneIsAnInvalidName)
{
    const std::string target = labEnv("TOLLMERE_LAB_V6_LINK_LOCAL");
    // ASSERT stops the test if the configured address carries no zone, since the case would then
    // test nothing.
    ASSERT_NE(target.find('%'), std::string::npos) << target;
    const auto outcome = run({"disable", target, "--user", labEnv("TOLLMERE_LAB_ADMIN_USER"), "--domain", "HOST1"},
                             labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(1214) + ")\n");
    // The value is still 3, so nothing was written before the refusal.
    EXPECT_EQ(tollmere::labtest::NetRegistry("HOST1").startValue(), 3u);
}

// This fixture inherits CliLab's skip and teardown. Its parameter is an account form with "ADMIN"
// standing where the lab's admin name goes.
class CliAccountForm : public CliLab, public testing::WithParamInterface<const char*>
{
};

// Handed on whole, these failed as a wrong password.
TEST_P(CliAccountForm, NamesTheDomainAsWindowsReadsIt)
{
    std::string user = GetParam();
    // This replaces the first five-letter "ADMIN" with the admin user, e.g. "ADMIN@LABNET" becomes
    // "<user>@LABNET". No --domain is passed, so the domain comes only from the form.
    user.replace(user.find("ADMIN"), 5, labEnv("TOLLMERE_LAB_ADMIN_USER"));
    const auto outcome = run({"disable", "HOST1", "--user", user}, labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_EQ(outcome.out, "CDROM drives disabled on HOST1\n");
    EXPECT_EQ(tollmere::labtest::NetRegistry("HOST1").startValue(), 4u);
    // HOST1 is reset here because TearDown resets only HOST3.
    tollmere::labtest::NetRegistry("HOST1").setStart(3);
}

INSTANTIATE_TEST_SUITE_P(Forms,
                         CliAccountForm,
                         testing::Values("LABNET\\ADMIN", "ADMIN@LABNET", ".\\ADMIN"),
                         [](const auto& testCase) {
                             // Names follow the position in Values, so reordering the forms means
                             // reordering these names too.
                             return std::string(testCase.index == 0   ? "DomainBackslash"
                                                : testCase.index == 1 ? "AtRealm"
                                                                      : "DotBackslash");
                         });

// name gives the test's suffix, userVar and passwordVar name environment variables read through
// labEnv, and line is the exact expected output.
struct RefusedAccount {
    const char* name;
    const char* userVar;
    const char* passwordVar;
    const char* line;
};

class CliRefusedAccount : public CliLab, public testing::WithParamInterface<RefusedAccount>
{
};

// Once printed as `Error: ()`: the refusal's code had no system text.
TEST_P(CliRefusedAccount, PrintsTheSystemText)
{
    const auto& c = GetParam();
    const auto outcome = run({"disable", "HOST3", "--user", labEnv(c.userVar)}, labEnv(c.passwordVar) + "\n");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, c.line);
    EXPECT_EQ(tollmere::labtest::NetRegistry("HOST3").startValue(), 3u);
}

// Each refused account must leave HOST3 at 3 and print its system text in full.
INSTANTIATE_TEST_SUITE_P(Accounts,
                         CliRefusedAccount,
                         testing::Values(RefusedAccount {"Expired",
                                                         "TOLLMERE_LAB_EXPIRED_USER",
                                                         "TOLLMERE_LAB_EXPIRED_PASSWORD",
                                                         "Error: (The user's account has expired.)\n"},
                                         RefusedAccount {
                                             "PasswordMustChange",
                                             "TOLLMERE_LAB_MUSTCHANGE_USER",
                                             "TOLLMERE_LAB_MUSTCHANGE_PASSWORD",
                                             "Error: (The user's password must be changed before signing in.)\n"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
