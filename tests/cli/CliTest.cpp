/*
 * Tests the command-line front end through a helper that runs it with an argument list and a
 * standard input text, then hands back the exit code, standard output and standard error.
 * Parameterized tables check three things: bad usage exits with 2 and names both the reason and
 * the usage banner, account names are split into user and domain, and the password line is capped
 * at 1024 bytes. A stream buffer that hands out zero bytes without end checks that reading stops
 * at that cap. On Linux, a pseudo-terminal and a forked child check that echo comes back after a
 * signal at the prompt.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>
#include <streambuf>

#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "cli/CliCommand.h"
#include "CliRun.h"
#include "cli/PasswordInput.h"
#include "engine/AccessHelpers.h"

using tollmere::cli::runCli;

namespace {

using tollmere::cli::test::Outcome;

// Forwards to runCommand. The input defaults to empty, so a command that wants a password sees end
// of input at once, which is what the NoPasswordLine case relies on.
Outcome run(const std::vector<std::string>& args, const std::string& input = "")
{
    return tollmere::cli::test::runCommand(args, input);
}

// The name becomes the test's suffix, and problem is a fragment searched for in standard error,
// not the whole message.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* problem;
};

class CliUsage : public testing::TestWithParam<UsageCase>
{
};

// Bad usage writes nothing to standard output; the reason and the usage banner must both appear in
// standard error.
TEST_P(CliUsage, BadUsageExitsTwoWithReasonAndUsage)
{
    const auto outcome = run(GetParam().args);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(GetParam().problem), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Usage: tollmere-cli"), std::string::npos);
}

// The three parallel cases "0", "257" and "many" expect the same range message, so a value that
// does not parse is reported as out of range too. The same holds for the timeout, including a
// 20-digit value that cannot fit a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CliUsage,
    testing::Values(
        UsageCase {"Nothing", {}, "an action and a computer name are needed"},
        UsageCase {"NoComputer", {"enable"}, "an action and a computer name are needed"},
        UsageCase {"UnknownAction", {"toggle", "HOST1"}, "the action must be enable, disable, status or restore"},
        UsageCase {"BlankComputer", {"enable", "  "}, "the computer name is empty"},
        UsageCase {"UnknownOption", {"enable", "HOST1", "--password", "x"}, "unknown option --password"},
        UsageCase {"UserWithoutValue", {"enable", "HOST1", "--user"}, "--user needs a value"},
        UsageCase {"BlankSecondComputer", {"enable", "HOST1", ""}, "the computer name is empty"},
        UsageCase {"ComputerWithABlank", {"enable", "HOST1", "HOST 2"}, "holds no ' '"},
        UsageCase {"ComputerWithASlash", {"status", "HOST1", "a/b"}, "holds no '/'"},
        UsageCase {"ParallelZero", {"enable", "HOST1", "--parallel", "0"}, "from 1 to 256"},
        UsageCase {"ParallelTooMany", {"enable", "HOST1", "--parallel", "257"}, "from 1 to 256"},
        UsageCase {"ParallelNotANumber", {"enable", "HOST1", "--parallel", "many"}, "from 1 to 256"},
        UsageCase {"ParallelWithoutValue", {"enable", "HOST1", "--parallel"}, "--parallel needs a value"},
        UsageCase {"StatusWithRestart", {"status", "HOST1", "--reboot"}, "--reboot does not go with it"},
        UsageCase {"EmptyWorkgroup", {"status", "--workgroup", " "}, "the workgroup name is empty"},
        UsageCase {"RestoreWithoutReport", {"restore"}, "restore needs the report"},
        UsageCase {"RestoreTwoReports", {"restore", "a.json", "b.json"}, "restore takes one report"},
        UsageCase {"RestoreWithTargets",
                   {"restore", "a.json", "--targets", "t.txt"},
                   "restore takes its computers from the report"},
        UsageCase {"MissingTargetsFile",
                   {"status", "--targets", "/nonexistent/targets.txt"},
                   "cannot read the targets file /nonexistent/targets.txt"},
        UsageCase {"MissingReport",
                   {"restore", "/nonexistent/report.json"},
                   "cannot read the report /nonexistent/report.json"},
        UsageCase {"NoPasswordLine", {"enable", "HOST1", "--user", "Administrator"}, "no password on standard input"},
        UsageCase {"DomainTwice",
                   {"enable", "HOST1", "--user", "LABNET\\admin", "--domain", "LABNET"},
                   "already names a domain"},
        UsageCase {"NoAccountAfterDomain", {"enable", "HOST1", "--user", "LABNET\\"}, "is not an account"},
        UsageCase {"TimeoutWithoutValue", {"enable", "HOST1", "--timeout"}, "--timeout needs a value"},
        UsageCase {"TimeoutZero", {"enable", "HOST1", "--timeout", "0"}, "from 1 to 600"},
        UsageCase {"TimeoutBeyondTenMinutes", {"enable", "HOST1", "--timeout", "601"}, "from 1 to 600"},
        UsageCase {"TimeoutNegative", {"enable", "HOST1", "--timeout", "-5"}, "from 1 to 600"},
        UsageCase {"TimeoutNotANumber", {"enable", "HOST1", "--timeout", "20s"}, "from 1 to 600"},
        UsageCase {"TimeoutHuge", {"enable", "HOST1", "--timeout", "99999999999999999999"}, "from 1 to 600"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// valid says whether splitAccount must return an account; account and accountDomain are compared
// only when it does.
struct AccountCase {
    const char* name;
    const char* user;
    const char* domain;
    bool valid;
    const char* account;
    const char* accountDomain;
};

class CliAccount : public testing::TestWithParam<AccountCase>
{
};

// A mismatch in validity stops the test and prints the problem text; a refusal must always leave
// that text non-empty.
TEST_P(CliAccount, SplitsTheUserAsWindowsDoes)
{
    const auto& c = GetParam();
    std::string problem;
    const auto account = tollmere::cli::splitAccount(c.user, c.domain, problem);
    ASSERT_EQ(account.has_value(), c.valid) << problem;
    if (!account) {
        EXPECT_FALSE(problem.empty());
        return;
    }
    EXPECT_EQ(account->user, c.account);
    EXPECT_EQ(account->domain, c.accountDomain);
}

// For example, "LABNET\\admin" with the domain option "  " is accepted because a blank option
// counts as none, while "OTHER" clashes with the domain already in the name. ".\\admin" yields an
// empty domain.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    CliAccount,
    testing::Values(AccountCase {"PlainNameKeepsDomain", "admin", "LABNET", true, "admin", "LABNET"},
                    AccountCase {"PlainNameNoDomain", "admin", "", true, "admin", ""},
                    AccountCase {"DomainBackslashName", "LABNET\\admin", "", true, "admin", "LABNET"},
                    AccountCase {"NameAtRealm", "admin@labnet.example", "", true, "admin", "labnet.example"},
                    AccountCase {"TwoAts", "a@b@LABNET", "", false, "", ""},
                    AccountCase {"DotIsTheComputer", ".\\admin", "", true, "admin", ""},
                    AccountCase {"BlankDomainOptionIgnored", "LABNET\\admin", "  ", true, "admin", "LABNET"},
                    AccountCase {"DomainGivenTwice", "LABNET\\admin", "OTHER", false, "", ""},
                    AccountCase {"RealmGivenTwice", "admin@LABNET", "LABNET", false, "", ""},
                    AccountCase {"NoDomainBeforeBackslash", "\\admin", "", false, "", ""},
                    AccountCase {"NoNameAfterBackslash", "LABNET\\", "", false, "", ""},
                    AccountCase {"NoRealm", "admin@", "", false, "", ""},
                    AccountCase {"NoNameBeforeAt", "@LABNET", "", false, "", ""},
                    AccountCase {"TwoBackslashes", "A\\B\\admin", "", false, "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The help goes to standard output, and the second fragment includes the line break where the help
// wraps its text.
TEST(Cli, UsageTellsHowAccountsAreRead)
{
    const auto outcome = run({"--help"});
    EXPECT_NE(outcome.out.find("DOMAIN\\name and name@domain"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("3 when the change was made but the computer refused the\nrestart"), std::string::npos);
}

// `size` bytes of '\0' with no line end, made as they are read, like /dev/zero.
class Zeros final : public std::streambuf
{
public:
    explicit Zeros(std::size_t size)
        : m_left(size)
    {
    }

protected:
    // Each refill exposes up to 4096 bytes of the same zeroed block and returns 0, the value of
    // the first byte now readable. For 64 << 20 bytes that is 67108864 / 4096 = 16384 refills
    // before end of file.
    int_type underflow() override
    {
        if (m_left == 0)
            return traits_type::eof();
        const std::size_t chunk = std::min(m_left, m_block.size());
        m_left -= chunk;
        setg(m_block.data(), m_block.data(), m_block.data() + chunk);
        return 0;
    }

private:
    // Bytes still to be handed out; once zero, underflow reports end of file.
    std::size_t m_left;
    // Zero-initialised and never written, so every refill reads as '\0'.
    std::array<char, 4096> m_block {};
};

// The input is length bytes of 'p' followed by lineEnd, and code is the exit code expected.
struct LengthCase {
    const char* name;
    std::size_t length;
    const char* lineEnd;
    int code;
};

class CliPasswordLength : public testing::TestWithParam<LengthCase>
{
};

// The line is read into a fixed buffer: longer is bad usage, not a regrowing copy.
TEST_P(CliPasswordLength, RefusesLinesBeyondTheCap)
{
    const auto& c = GetParam();
    // "bad/name" is refused before anything is sent, so a password that passes the length check
    // ends with exit code 1 rather than 2.
    const auto outcome = run({"disable", "bad/name", "--user", "admin"}, std::string(c.length, 'p') + c.lineEnd);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    // The length message must appear exactly when the exit code is 2.
    EXPECT_EQ(outcome.err.find("longer than 1024 bytes") != std::string::npos, c.code == 2) << outcome.err;
}

// 1024 bytes pass with "\n", with "\r\n" or with no line end, so the line end does not count
// toward the cap; 1025 bytes fail either way.
INSTANTIATE_TEST_SUITE_P(Cases,
                         CliPasswordLength,
                         testing::Values(LengthCase {"AtTheCap", 1024, "\n", 1},
                                         LengthCase {"AtTheCapWithCarriageReturn", 1024, "\r\n", 1},
                                         LengthCase {"AtTheCapWithoutLineEnd", 1024, "", 1},
                                         LengthCase {"OneBeyond", 1025, "\n", 2},
                                         LengthCase {"OneBeyondWithoutLineEnd", 1025, "", 2}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Cli, EndlessInputStopsAtTheCap)
{
    // 64 << 20 is 67108864 bytes with no newline, far more than the cap.
    Zeros zeros(std::size_t {64} << 20);
    std::istream in(&zeros);
    tollmere::SecretString password;
    // The overlong read must leave the password empty rather than holding a truncated line.
    EXPECT_EQ(tollmere::cli::readPassword(in, std::cerr, false, password), tollmere::cli::PasswordRead::TooLong);
    EXPECT_TRUE(password.empty());
    // Stopped at the cap, not after draining the input.
    EXPECT_GT(in.rdbuf()->in_avail(), 0);
}

#ifdef __linux__
// The parameter is the signal sent to the child at the prompt.
class CliPromptSignal : public testing::TestWithParam<int>
{
};

// Killed at the prompt, the command once left the terminal without echo.
TEST_P(CliPromptSignal, PutsTheEchoBack)
{
    // The child's standard input is the terminal side of a pseudo-terminal, so the command sees a
    // terminal and turns its echo off before prompting.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios before {};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
    // Echo must start on; otherwise the check after the signal would prove nothing.
    ASSERT_NE(before.c_lflag & ECHO, 0u);
    // The pipe carries the child's standard error, where the prompt is written.
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, the terminal becomes standard input and the pipe becomes standard error; 127
    // is the exit code if exec fails.
    if (child == 0) {
        dup2(terminal, STDIN_FILENO);
        dup2(errors[1], STDERR_FILENO);
        execl(TOLLMERE_CLI_PROGRAM, TOLLMERE_CLI_PROGRAM, "disable", "bad/name", "--user", "admin", nullptr);
        _exit(127);
    }
    // The parent closes its write end so that read reports end of file if the child dies without
    // prompting, which ends the loop below.
    close(errors[1]);
    // The prompt shows once the echo is off.
    std::string prompt;
    char c = 0;
    // Reads one byte at a time so that nothing after the prompt is consumed before the signal is
    // sent.
    while (prompt.find("Password: ") == std::string::npos && read(errors[0], &c, 1) == 1)
        prompt += c;
    ASSERT_NE(prompt.find("Password: "), std::string::npos) << prompt;
    // The signal is sent only after the prompt has appeared, while echo is off.
    kill(child, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die from the signal itself rather than exit normally.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    termios after {};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    // The terminal's settings are shared with the dead child, so echo being on here shows that the
    // child put it back.
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    close(errors[0]);
    close(terminal);
    close(master);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliPromptSignal, testing::Values(SIGINT, SIGTERM), [](const auto& testCase) {
    return std::string(testCase.param == SIGINT ? "Interrupt" : "Terminate");
});
#endif

// Each fragment must appear in standard output, and the exit code must be 0.
TEST(Cli, HelpDescribesTheCommand)
{
    const auto outcome = run({"--help"});
    EXPECT_EQ(outcome.code, 0);
    for (const char* part : {"enable|disable|status COMPUTER...",
                             "restore REPORT",
                             "--targets FILE",
                             "--workgroup NAME",
                             "--parallel N",
                             "--json",
                             "--reboot",
                             "--timeout SECONDS"})
        EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
}

TEST(Cli, ConnectionFailurePrintsTheErrorLineAndExitsOne)
{
    // Refused before anything is sent: a name no computer can have.
    const auto outcome = run({"disable", "bad/name"});
    // A connection failure exits with 1 and prints its error line on standard output, with the
    // system text in parentheses.
    EXPECT_EQ(outcome.code, 1);
    // The system's own text: Wine words it differently from Windows and from our table.
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(53) + ")\n");
}

} // namespace
