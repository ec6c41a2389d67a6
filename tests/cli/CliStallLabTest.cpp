// tollmere-cli against a target whose replies stop coming at some step of the change:
// the lab's slow host relays to HOST1 and can lose the replies to every request after
// the Nth while the requests still reach the server. Whatever the step, the command ends within
// the job's bound and its line tells the truth, checked with Samba's own client.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/CliCommand.h"
#include "CliRun.h"
#include "LabTools.h"
#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/ChangeSteps.h"

using namespace std::chrono_literals;
using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;
using tollmere::labtest::StalledRelay;

namespace {

// Requests of one connection, in order: the connect (negotiate, two session setups, tree
// connect, create, bind) and then one per call.
constexpr int kConnectRequests = 6;
constexpr int kOpenHklmRequest = kConnectRequests + 1;
constexpr int kWriteRequest = kConnectRequests + 3; // after OpenLocalMachine and CreateKey
constexpr int kLastRequest = kWriteRequest + 2;     // the two key closes
constexpr int kTimeoutSeconds = 2;
// The job's bound is twice the call time-out; the rest is room for a loaded machine.
constexpr auto kBound = std::chrono::seconds(2 * kTimeoutSeconds) + 3s;

struct Outcome {
    int code;
    std::string out;
    std::chrono::steady_clock::duration elapsed;
};

class CliStall : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        m_host = labEnv("TOLLMERE_LAB_SLOW_HOST");
    }
    void TearDown() override
    {
        if (!tollmere::labtest::inLab())
            return;
        // Steps left running after a bound must not write behind the next test's back.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (tollmere::engine::ChangeSteps::Running() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        NetRegistry("HOST1").setStart(3);
    }

    Outcome disable(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args {"disable",
                                       m_host,
                                       "--user",
                                       labEnv("TOLLMERE_LAB_ADMIN_USER"),
                                       "--domain",
                                       "HOST1",
                                       "--timeout",
                                       std::to_string(kTimeoutSeconds)};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = tollmere::cli::test::runCommand(args, labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n");
        return {outcome.code, outcome.out, std::chrono::steady_clock::now() - start};
    }

    std::string m_host;
};

std::string success(const std::string& host)
{
    return "CDROM drives disabled on " + host + "\n";
}
std::string timeoutText()
{
    return tollmere::engine::SystemErrorText(1460);
}

class CliStallAtEachStep : public CliStall, public testing::WithParamInterface<int>
{
};

TEST_P(CliStallAtEachStep, EndsWithinTheBoundAndTellsTheTruth)
{
    std::optional<std::uint32_t> value;
    Outcome outcome;
    {
        StalledRelay relay(GetParam());
        outcome = disable();
        value = NetRegistry("HOST1").startValue();
    }
    EXPECT_LT(outcome.elapsed, kBound) << outcome.out;
    switch (outcome.code) {
    case 0:
        EXPECT_EQ(outcome.out, success(m_host));
        EXPECT_EQ(value, 4u) << "success claimed for a value not written";
        break;
    case 1:
        EXPECT_EQ(value, 3u) << "failure claimed for a value written: " << outcome.out;
        break;
    case tollmere::cli::kOutcomeUnknown:
        EXPECT_EQ(outcome.out,
                  "Error: (" + std::string(tollmere::engine::TBeaconryThread::kNoAnswerText)
                      + ")\nreason: " + timeoutText() + "\n");
        break;
    default:
        ADD_FAILURE() << "exit code " << outcome.code << ": " << outcome.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, CliStallAtEachStep, testing::Range(0, kLastRequest + 1), [](const auto& testCase) {
    return "After" + std::to_string(testCase.param);
});

TEST_F(CliStall, LostConnectIsTheNetworkPathsFailure)
{
    StalledRelay relay(kConnectRequests - 1);
    const auto outcome = disable();
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(53) + ")\n");
}

TEST_F(CliStall, LostCallBeforeTheWriteIsATimeoutAndWritesNothing)
{
    StalledRelay relay(kOpenHklmRequest - 1);
    const auto outcome = disable();
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + timeoutText() + ")\n");
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 3u);
}

// Reported as not written before; the server had applied it.
TEST_F(CliStall, LostWriteReplyIsReadBackOnAFreshConnection)
{
    StalledRelay relay(kWriteRequest - 1);
    const auto outcome = disable();
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_EQ(outcome.out, success(m_host));
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
}

TEST_F(CliStall, LostWriteReplyThatCannotBeReadBackIsUnknown)
{
    // The read-back's connection loses its replies at the same place.
    StalledRelay relay(kWriteRequest - 1, 2);
    const auto outcome = disable();
    EXPECT_EQ(outcome.code, tollmere::cli::kOutcomeUnknown) << outcome.out;
    EXPECT_LT(outcome.elapsed, kBound);
    // The truth the command could not see: the server did write it.
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
}

// The closes once held the success back until Samba's own 60 s.
TEST_F(CliStall, LostClosesDoNotHoldTheSuccessBack)
{
    StalledRelay relay(kWriteRequest);
    const auto outcome = disable();
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_LT(outcome.elapsed, std::chrono::seconds(kTimeoutSeconds));
}

// The restart goes out on a connection of its own, the second one.
TEST_F(CliStall, LostRestartReplyIsNotConfirmedButArrives)
{
    const auto before = tollmere::labtest::shutdownRecords("HOST1").size();
    Outcome outcome;
    {
        StalledRelay relay(kConnectRequests, 1, 1);
        outcome = disable({"--reboot"});
    }
    EXPECT_EQ(outcome.code, tollmere::cli::kRestartRefused) << outcome.out;
    EXPECT_EQ(outcome.out, success(m_host) + "restart not confirmed: " + timeoutText() + "\n");
    EXPECT_LT(outcome.elapsed, kBound);
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
    EXPECT_EQ(tollmere::labtest::shutdownRecords("HOST1").size(), before + 1);
}

} // namespace
