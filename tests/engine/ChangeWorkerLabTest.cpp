// The change worker against the lab's targets, with a plain dispatcher standing in for
// the window's event loop. Every test puts the lab back as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LabTools.h"
#include "engine/BeaconryThread.h"
#include "engine/QueueDispatcher.h"
#include "platform/CallTimeout.h"

using namespace std::chrono_literals;
using namespace tollmere::engine;
using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;
using tollmere::labtest::shutdownRecords;

namespace {

// Counts the main-thread calls a worker makes, whether or not they show anything.
class CountingDispatcher final : public Dispatcher
{
public:
    void runOnMainThread(const std::function<void()>& fn) override
    {
        queue.runOnMainThread(fn);
        ++calls;
    }
    QueueDispatcher queue;
    std::atomic<int> calls {0};
};

// What the window was told, in order.
class RecordingWindow final : public ChangeWindow
{
public:
    void ShowStatus(const std::string& Text) override { events.push_back("status:" + Text); }
    void ShowError(const std::string& Text) override { events.push_back("error:" + Text); }
    void ShowIdle() override { events.push_back("idle"); }
    std::vector<std::string> events;
};

struct Account {
    std::string user;
    std::string password;
    std::string domain;
};

Account admin()
{
    return {labEnv("TOLLMERE_LAB_ADMIN_USER"), labEnv("TOLLMERE_LAB_ADMIN_PASSWORD"), ""};
}
Account plainUser()
{
    return {labEnv("TOLLMERE_LAB_USER"), labEnv("TOLLMERE_LAB_USER_PASSWORD"), ""};
}
Account expiredUser()
{
    return {labEnv("TOLLMERE_LAB_EXPIRED_USER"), labEnv("TOLLMERE_LAB_EXPIRED_PASSWORD"), ""};
}
Account mustChangeUser()
{
    return {labEnv("TOLLMERE_LAB_MUSTCHANGE_USER"), labEnv("TOLLMERE_LAB_MUSTCHANGE_PASSWORD"), ""};
}

class ChangeWorkerLab : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        dispatcher = std::make_shared<CountingDispatcher>();
    }
    void TearDown() override
    {
        if (dispatcher)
            dispatcher->queue.close();
        // The lab's initial state: Start=3 where the key exists, no key on the bare target.
        for (const auto& host : tollmere::labtest::labTargets()) {
            NetRegistry net(host);
            if (host == labEnv("TOLLMERE_LAB_NOKEY_HOST"))
                net.deleteCdromKey();
            else if (net.startValue() != 3u)
                net.setStart(3);
        }
        for (const auto& flag : refusalFlags)
            std::filesystem::remove(flag);
    }

    TBeaconryThread* start(bool enable, bool reboot, const std::string& computer, const Account& account = {})
    {
        auto* worker = WorkerThread::create<TBeaconryThread>(dispatcher,
                                                             window,
                                                             enable,
                                                             reboot,
                                                             computer,
                                                             account.user,
                                                             tollmere::SecretString(account.password),
                                                             account.domain);
        window.FWorker = worker;
        worker->Resume();
        return worker;
    }

    // Pumps the main thread until the window has been told to go idle `count` times.
    bool waitIdle(int count = 1)
    {
        return dispatcher->queue.pumpUntil(
            [&] { return std::count(window.events.begin(), window.events.end(), "idle") >= count; }, 90s);
    }

    std::vector<std::string> run(bool enable, bool reboot, const std::string& computer, const Account& account = {})
    {
        start(enable, reboot, computer, account);
        EXPECT_TRUE(waitIdle());
        EXPECT_EQ(window.FWorker, nullptr);
        return window.events;
    }

    // Makes `host` refuse restart requests until the test ends.
    void refuseRestarts(const std::string& host)
    {
        const auto flag = std::filesystem::path(labEnv("TOLLMERE_LAB_RUN")) / host / "refuse-restarts";
        std::ofstream(flag).put('\n');
        refusalFlags.push_back(flag);
    }

    std::shared_ptr<CountingDispatcher> dispatcher;
    RecordingWindow window;
    std::vector<std::filesystem::path> refusalFlags;
};

using Events = std::vector<std::string>;

TEST_F(ChangeWorkerLab, DisableWritesFourAndEnableWritesThree)
{
    EXPECT_EQ(run(false, false, "HOST1", admin()), (Events {"status:CDROM drives disabled on HOST1", "idle"}));
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
    window.events.clear();
    EXPECT_EQ(run(true, false, "host1", admin()), (Events {"status:CDROM drives enabled on host1", "idle"}));
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 3u);
}

TEST_F(ChangeWorkerLab, CreatesTheMissingKey)
{
    const std::string host = labEnv("TOLLMERE_LAB_NOKEY_HOST");
    ASSERT_FALSE(NetRegistry(host).startValue());
    EXPECT_EQ(run(false, false, host, admin()), (Events {"status:CDROM drives disabled on " + host, "idle"}));
    EXPECT_EQ(NetRegistry(host).startValue(), 4u);
}

enum class Who { Nobody, Admin, PlainUser, ExpiredUser, MustChangeUser };

struct FailureCase {
    const char* name;
    const char* computer;
    Who who;
    const char* password; // overrides the account's when set
    const char* error;
};

Account accountOf(Who who)
{
    switch (who) {
    case Who::Admin:
        return admin();
    case Who::PlainUser:
        return plainUser();
    case Who::ExpiredUser:
        return expiredUser();
    case Who::MustChangeUser:
        return mustChangeUser();
    case Who::Nobody:
        break;
    }
    return {};
}

class ChangeWorkerFailures : public ChangeWorkerLab, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ChangeWorkerFailures, ShowTheErrorAndWriteNothing)
{
    const auto& c = GetParam();
    Account account = accountOf(c.who);
    if (c.password != nullptr)
        account.password = c.password;
    const auto before = NetRegistry("HOST3").startValue();
    const auto restarts = shutdownRecords("HOST3").size();
    EXPECT_EQ(run(false, true, c.computer, account), (Events {std::string("error:") + c.error, "idle"}));
    EXPECT_EQ(NetRegistry("HOST3").startValue(), before);
    EXPECT_EQ(shutdownRecords("HOST3").size(), restarts); // no restart without a write
}

INSTANTIATE_TEST_SUITE_P(
    Rows,
    ChangeWorkerFailures,
    testing::Values(
        // The plain account may connect but not create the key, so the write fails.
        FailureCase {"PlainUser", "HOST3", Who::PlainUser, nullptr, "Failed to set data for 'Start'"},
        FailureCase {"WrongPassword",
                     "HOST3",
                     Who::Admin,
                     "not-the-password",
                     "The user name or password is incorrect."},
        FailureCase {"UnknownHost", "NOSUCHHOST", Who::Admin, nullptr, "The network path was not found."},
        FailureCase {"NothingListening", "NOSMBHOST", Who::Admin, nullptr, "The network path was not found."},
        // No account: the program's own identity, which the targets do not know.
        // Nobody to act as (no account, no ticket): once worded as a wrong password.
        FailureCase {"NoAccount",
                     "HOST3",
                     Who::Nobody,
                     nullptr,
                     "No credentials are available in the security package"},
        // Blanks and backslashes reach the registry connection unchanged.
        FailureCase {"BlankAroundName", " HOST3 ", Who::Admin, nullptr, "The network path was not found."},
        FailureCase {"LeadingBackslashes", "\\\\HOST3", Who::Admin, nullptr, "The network path was not found."},
        // The target names why it refuses the account; the window shows the system's words for it.
        FailureCase {"ExpiredAccount", "HOST3", Who::ExpiredUser, nullptr, "The user's account has expired."},
        FailureCase {"PasswordMustChange",
                     "HOST3",
                     Who::MustChangeUser,
                     nullptr,
                     "The user's password must be changed before signing in."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ChangeWorkerLab, BlankUserNameUsesNoOtherAccount)
{
    // Blanks only count as no user name: the outcome is that of no account at all.
    EXPECT_EQ(run(false, false, "HOST3", {"   ", labEnv("TOLLMERE_LAB_ADMIN_PASSWORD"), ""}),
              (Events {"error:No credentials are available in the security package", "idle"}));
    EXPECT_EQ(NetRegistry("HOST3").startValue(), 3u);
}

TEST_F(ChangeWorkerLab, RestartFollowsASuccessfulWriteWithTimeoutZeroAndForce)
{
    const auto before = shutdownRecords("HOST1").size();
    EXPECT_EQ(run(false, true, "HOST1", admin()), (Events {"status:CDROM drives disabled on HOST1", "idle"}));
    const auto records = shutdownRecords("HOST1");
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_NE(records.back().find("reboot=1 force=1 timeout=0 reason=0 message="), std::string::npos) << records.back();
}

TEST_F(ChangeWorkerLab, NoRestartAfterAFailedWrite)
{
    const auto before = shutdownRecords("HOST1").size();
    EXPECT_EQ(run(false, true, "HOST1", plainUser()), (Events {"error:Failed to set data for 'Start'", "idle"}));
    EXPECT_EQ(shutdownRecords("HOST1").size(), before);
}

TEST_F(ChangeWorkerLab, RefusedRestartStillReportsSuccess)
{
    refuseRestarts("HOST1");
    const auto before = shutdownRecords("HOST1").size();
    EXPECT_EQ(run(false, true, "HOST1", admin()), (Events {"status:CDROM drives disabled on HOST1", "idle"}));
    EXPECT_EQ(shutdownRecords("HOST1").size(), before);
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
}

TEST_F(ChangeWorkerLab, CancelledJobStillWritesAndRestartsButShowsNothing)
{
    // SLOWHOST relays to HOST1 with a delay on every message, so the job takes seconds.
    const std::string slow = labEnv("TOLLMERE_LAB_SLOW_HOST");
    const auto before = shutdownRecords("HOST1").size();
    auto* worker = start(false, true, slow, admin());
    // The window's cancel: detach, forget, go idle.
    worker->Cancel();
    window.FWorker = nullptr;
    // The worker still makes its two last calls (success, finished); they change nothing.
    ASSERT_TRUE(dispatcher->queue.pumpUntil([&] { return dispatcher->calls >= 2; }, 90s));
    EXPECT_TRUE(window.events.empty());
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
    EXPECT_EQ(shutdownRecords("HOST1").size(), before + 1);
}

// The write's reply and the read-back's are lost on their way back from the target: the
// window hears within the job's bound that the change may have been made (the target
// did make it), instead of a failure after Samba's own minute.
TEST_F(ChangeWorkerLab, UnansweredWriteShowsThatTheChangeMayHaveBeenMade)
{
    struct ShortCalls {
        ShortCalls() { tollmere::platform::SetRemoteCallTimeout(2s); }
        ~ShortCalls() { tollmere::platform::SetRemoteCallTimeout(tollmere::platform::kDefaultCallTimeout); }
    } shortCalls;
    tollmere::labtest::StalledRelay relay(8, 2);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(run(false, false, labEnv("TOLLMERE_LAB_SLOW_HOST"), admin()),
              (Events {std::string("error:") + TBeaconryThread::kNoAnswerText, "idle"}));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, TBeaconryThread::JobBound() + 3s);
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
}

// A workstation's disabled Remote Registry service is started for the change and
// disabled again; the window sees nothing but the usual texts.
TEST_F(ChangeWorkerLab, DisabledRemoteRegistryIsNothingTheWindowSees)
{
    const std::string win10 = labEnv("TOLLMERE_LAB_WIN10_HOST");
    tollmere::labtest::labCommand("win10 disabled");
    EXPECT_EQ(run(false, false, win10, admin()), (Events {"status:CDROM drives disabled on " + win10, "idle"}));
    EXPECT_EQ(tollmere::labtest::labCommand("win10"), "start=4 state=1 trigger=0\n");
    tollmere::labtest::labCommand("win10 running");
    EXPECT_EQ(NetRegistry(win10).startValue(), 4u);
    NetRegistry(win10).setStart(3);
    tollmere::labtest::labCommand("win10 disabled");
}

TEST_F(ChangeWorkerLab, TwoWorkersAtOnceBothReport)
{
    start(false, false, "HOST1", admin());
    start(false, false, "HOST3", admin());
    ASSERT_TRUE(waitIdle(2));
    EXPECT_EQ(window.FWorker, nullptr);
    std::sort(window.events.begin(), window.events.end());
    EXPECT_EQ(
        window.events,
        (Events {"idle", "idle", "status:CDROM drives disabled on HOST1", "status:CDROM drives disabled on HOST3"}));
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
    EXPECT_EQ(NetRegistry("HOST3").startValue(), 4u);
}

} // namespace
