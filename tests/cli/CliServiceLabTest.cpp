// tollmere-cli against the lab's WIN10, whose service manager keeps the Remote Registry
// service the way Windows does (disabled on a workstation, stopped, or started by its
// pipe). The command starts it when it may, makes the change and leaves the service as
// it found it; the lab's record of the service calls and Samba's own client check that.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cli/CliCommand.h"
#include "CliRun.h"
#include "LabTools.h"
#include "engine/ChangeSteps.h"

using namespace std::chrono_literals;
using tollmere::labtest::labCommand;
using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;

namespace {

using tollmere::cli::test::Outcome;

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

struct ServiceCase {
    const char* name;
    const char* state; // as `lab win10 STATE` sets it
    bool plainUser;
    std::vector<std::string> extra;
    int code;
    const char* error;                // the line's text on an error, else nullptr
    const char* stateAfter;           // as `lab win10` prints it
    std::vector<const char*> calls;   // in the record
    std::vector<const char*> noCalls; // not in the record
    unsigned valueAfter;
};

class CliWin10 : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        m_host = labEnv("TOLLMERE_LAB_WIN10_HOST");
    }
    void TearDown() override
    {
        if (!tollmere::labtest::inLab())
            return;
        labCommand("win10 running");
        NetRegistry(m_host).setStart(3);
        labCommand("win10 disabled");
    }

    Outcome run(bool plainUser, const std::vector<std::string>& extra)
    {
        const std::string user = labEnv(plainUser ? "TOLLMERE_LAB_USER" : "TOLLMERE_LAB_ADMIN_USER");
        const std::string password = labEnv(plainUser ? "TOLLMERE_LAB_USER_PASSWORD" : "TOLLMERE_LAB_ADMIN_PASSWORD");
        std::vector<std::string> args {"disable", m_host, "--user", user};
        args.insert(args.end(), extra.begin(), extra.end());
        return tollmere::cli::test::runCommand(args, password + "\n");
    }

    // Read with the service running, which the record then shows too: read last.
    std::optional<std::uint32_t> valueNow()
    {
        labCommand("win10 running");
        return NetRegistry(m_host).startValue();
    }

    std::string m_host;
};

class CliService : public CliWin10, public testing::WithParamInterface<ServiceCase>
{
};

TEST_P(CliService, LeavesTheServiceAsFound)
{
    const auto& c = GetParam();
    labCommand(std::string("win10 ") + c.state);
    const auto outcome = run(c.plainUser, c.extra);
    EXPECT_EQ(outcome.code, c.code) << outcome.out;
    if (c.error != nullptr) // the line, and the reason a failed write adds
        EXPECT_EQ(outcome.out.rfind("Error: (" + std::string(c.error) + ")\n", 0), 0u) << outcome.out;
    else
        EXPECT_EQ(outcome.out, "CDROM drives disabled on " + m_host + "\n");
    EXPECT_EQ(trimmed(labCommand("win10")), c.stateAfter);
    const std::string calls = labCommand("win10 calls");
    for (const char* call : c.calls)
        EXPECT_NE(calls.find(call), std::string::npos) << call << " not in\n" << calls;
    for (const char* call : c.noCalls)
        EXPECT_EQ(calls.find(call), std::string::npos) << call << " in\n" << calls;
    EXPECT_EQ(valueNow(), c.valueAfter);
}

INSTANTIATE_TEST_SUITE_P(
    States,
    CliService,
    testing::Values(ServiceCase {"DisabledIsEnabledStartedAndDisabledAgain",
                                 "disabled",
                                 false,
                                 {},
                                 0,
                                 nullptr,
                                 "start=4 state=1 trigger=0",
                                 {"call=RChangeServiceConfigW start=3 result=0",
                                  "call=RStartServiceW argc=0 result=0",
                                  "call=RControlService control=1 result=0",
                                  "call=RChangeServiceConfigW start=4 result=0"},
                                 {},
                                 4},
                    ServiceCase {"StoppedIsStartedAndStoppedAgain",
                                 "stopped",
                                 false,
                                 {},
                                 0,
                                 nullptr,
                                 "start=3 state=1 trigger=0",
                                 {"call=RStartServiceW argc=0 result=0", "call=RControlService control=1 result=0"},
                                 {"call=RChangeServiceConfigW"},
                                 4},
                    // Started by the open of its pipe: Windows stops it itself when idle.
                    ServiceCase {"TriggerStartedIsUsedAndLeftToItself",
                                 "trigger",
                                 false,
                                 {},
                                 0,
                                 nullptr,
                                 "start=2 state=4 trigger=1",
                                 {"call=PipeTrigger"},
                                 {"call=RChangeServiceConfigW", "call=RControlService"},
                                 4},
                    ServiceCase {
                        "PlainUserLearnsWhyAndNothingChanges",
                        "disabled",
                        true,
                        {},
                        1,
                        "The network path was not found. The Remote Registry service is not running and could not be "
                        "started: Access is denied.",
                        "start=4 state=1 trigger=0",
                        {},
                        {"call=RChangeServiceConfigW", "call=RStartServiceW"},
                        3},
                    // The service manager lets the plain user start it; the registry refuses the write.
                    ServiceCase {"FailedWriteStillPutsTheServiceBack",
                                 "disabled-operators",
                                 true,
                                 {},
                                 1,
                                 "Failed to set data for 'Start'",
                                 "start=4 state=1 trigger=0",
                                 {"call=RChangeServiceConfigW start=3 result=0",
                                  "call=RStartServiceW argc=0 result=0",
                                  "call=RControlService control=1 result=0",
                                  "call=RChangeServiceConfigW start=4 result=0"},
                                 {},
                                 3},
                    ServiceCase {"NoServiceStartLeavesServicesAlone",
                                 "disabled",
                                 false,
                                 {"--no-service-start"},
                                 1,
                                 "The network path was not found.",
                                 "start=4 state=1 trigger=0",
                                 {},
                                 {"call=ROpenSCManagerW"},
                                 3}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The restart goes out after the service is put back: on its own pipe, which needs no
// Remote Registry service.
TEST_F(CliWin10, RestartFollowsTheServicePutBack)
{
    labCommand("win10 disabled");
    const auto before = tollmere::labtest::shutdownRecords(m_host).size();
    const auto outcome = run(false, {"--reboot"});
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_EQ(outcome.out, "CDROM drives disabled on " + m_host + "\n");
    EXPECT_EQ(trimmed(labCommand("win10")), "start=4 state=1 trigger=0");
    EXPECT_EQ(tollmere::labtest::shutdownRecords(m_host).size(), before + 1);
}

} // namespace
