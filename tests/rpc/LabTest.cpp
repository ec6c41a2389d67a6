// Against the lab's Samba targets, from its client namespace (lab/lab exec).
// Every test leaves the lab as it found it.

#include "rpc/Win32Error.h"
#include "rpc/client/ServiceConnection.h"
#include "rpc/client/WinregConnection.h"
#include "LabTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace tollmere::rpc::test {
namespace {

using namespace std::chrono_literals;

// Every test that writes works under this key and its Start value, and then either restores the
// original value or deletes the key again.
const char* const cdromKey = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";

using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;

std::string env(const char* name)
{
    // Lab settings such as hosts, users and passwords all come through labEnv.
    return labEnv(name);
}

Credentials admin(const std::string& host)
{
    Credentials credentials;
    credentials.user = env("TOLLMERE_LAB_ADMIN_USER");
    // The domain is set to the target host's own name, for the administrator and the plain user
    // alike.
    credentials.domain = host;
    credentials.password.assign(env("TOLLMERE_LAB_ADMIN_PASSWORD"));
    return credentials;
}

Credentials plainUser(const std::string& host)
{
    Credentials credentials;
    credentials.user = env("TOLLMERE_LAB_USER");
    credentials.domain = host;
    credentials.password.assign(env("TOLLMERE_LAB_USER_PASSWORD"));
    return credentials;
}

std::string firstTarget()
{
    const auto targets = tollmere::labtest::labTargets();
    // An empty target list gives an empty host name instead of throwing. Tests that need a real
    // host rely on SetUp having found lab targets configured.
    return targets.empty() ? std::string() : targets.front();
}

class Lab : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without lab targets, every test of this fixture and of the parameterized fixtures built
        // on it is skipped rather than failed, so the suite still runs outside the lab.
        if (env("TOLLMERE_LAB_TARGETS").empty()) {
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        }
    }

    // Connects, opens HKLM; fails the test on error.
    void open(const std::string& host, const Credentials& credentials)
    {
        // ASSERT_* needs a function returning void, so open returns nothing. The HKLM handle it
        // stores in m_hklm is where the later key calls start.
        ASSERT_EQ(WinregConnection::connect(host, credentials, ConnectOptions {}, m_connection), 0u);
        ASSERT_EQ(m_connection->openLocalMachine(m_hklm), 0u);
    }

    uint32_t readStart(const RegKey& key, uint32_t& value)
    {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // On failure, value is left untouched and the code is returned for the caller to check.
        const uint32_t code = m_connection->queryValue(key, "Start", type, data);
        if (code == 0) {
            EXPECT_EQ(type, 4u);
            EXPECT_EQ(data.size(), 4u);
            // Type 4 is REG_DWORD. Its four bytes are little-endian, so 03 00 00 00 reads as 3,
            // and any other size yields 0 after the failed size check.
            value
                = data.size() == 4 ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24 : 0;
        }
        return code;
    }

    uint32_t writeStart(const RegKey& key, uint32_t value)
    {
        // The value is written as four little-endian bytes under type 4, so 4 becomes 04 00 00 00,
        // matching what readStart expects.
        const uint8_t data[4] = {static_cast<uint8_t>(value),
                                 static_cast<uint8_t>(value >> 8),
                                 static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 24)};
        return m_connection->setValue(key, "Start", 4, data);
    }

    // Owned by the fixture so that it lives across the helpers and the test body; m_hklm is the
    // root key that open fills in.
    std::unique_ptr<WinregConnection> m_connection;
    RegKey m_hklm;
};

class LabWrite : public Lab, public testing::WithParamInterface<uint32_t>
{
};

TEST_P(LabWrite, ValueReadsBackWithOurClientAndWithNet)
{
    const std::string host = firstTarget();
    open(host, admin(host));
    RegKey key;
    uint32_t disposition = 0;
    ASSERT_EQ(m_connection->createKey(m_hklm, cdromKey, KeyAllAccess, key, &disposition), 0u);
    EXPECT_EQ(disposition, 2u); // the key was there
    uint32_t original = 0;
    // The original value is saved first so that it can be written back at the end.
    ASSERT_EQ(readStart(key, original), 0u);

    ASSERT_EQ(writeStart(key, GetParam()), 0u);
    // The checks after the write use EXPECT, so a mismatch still reaches the restore below. The
    // third reading comes from the separate NetRegistry client, not from our connection.
    uint32_t ours = 0;
    EXPECT_EQ(readStart(key, ours), 0u);
    EXPECT_EQ(ours, GetParam());
    EXPECT_EQ(NetRegistry(host).startValue(), GetParam());

    EXPECT_EQ(writeStart(key, original), 0u);
    EXPECT_EQ(key.close(), 0u);
}

// Each value, 3 and then 4, is written, checked and restored in its own test.
INSTANTIATE_TEST_SUITE_P(StartValues, LabWrite, testing::Values(3u, 4u));

TEST_F(Lab, MissingKeyIsCreated)
{
    const std::string host = env("TOLLMERE_LAB_NOKEY_HOST");
    const NetRegistry net(host);
    net.deleteCdromKey(); // a failed earlier run may have left it
    open(host, admin(host));

    RegKey key;
    uint32_t disposition = 0;
    ASSERT_EQ(m_connection->createKey(m_hklm, cdromKey, KeyAllAccess, key, &disposition), 0u);
    // Disposition 1 means this call created the key, unlike the 2 seen on a host where the key
    // already exists.
    EXPECT_EQ(disposition, 1u);
    EXPECT_EQ(writeStart(key, 4), 0u);
    EXPECT_EQ(net.startValue(), 4u);
    EXPECT_EQ(key.close(), 0u);

    // The other client deletes the key while our connection stays open. Opening the key again
    // through our connection must then give FileNotFound.
    net.deleteCdromKey();
    RegKey gone;
    EXPECT_EQ(m_connection->openKey(m_hklm, cdromKey, 0x00020019, gone), win32::FileNotFound);
}

// The engine may drop the connection first: its keys keep the pipe open
// until they are closed.
TEST_F(Lab, KeysOutliveTheirConnection)
{
    const std::string host = firstTarget();
    open(host, admin(host));
    RegKey key;
    ASSERT_EQ(m_connection->openKey(m_hklm, cdromKey, 0x00020019, key), 0u);
    // Dropping the connection first must not close the keys. Both keys still close with 0, and a
    // second close of the same key gives InvalidHandle.
    m_connection.reset();
    EXPECT_EQ(m_hklm.close(), 0u);
    EXPECT_EQ(key.close(), 0u);
    EXPECT_EQ(key.close(), win32::InvalidHandle);
}

TEST_F(Lab, QueryOfMissingValueIsFileNotFound)
{
    const std::string host = firstTarget();
    open(host, admin(host));
    RegKey key;
    ASSERT_EQ(m_connection->openKey(m_hklm, cdromKey, 0x00020019, key), 0u);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A value that does not exist gives FileNotFound, not an empty success.
    EXPECT_EQ(m_connection->queryValue(key, "NoSuchValue", type, data), win32::FileNotFound);
}

TEST_F(Lab, PlainUserIsRefusedAtCreateKey)
{
    const std::string host = firstTarget();
    // For the plain user, the connection and the HKLM open both succeed. The refusal only comes at
    // createKey, which must leave key closed.
    open(host, plainUser(host));
    RegKey key;
    EXPECT_EQ(m_connection->createKey(m_hklm, cdromKey, KeyQueryValue | KeySetValue, key), win32::AccessDenied);
    EXPECT_FALSE(key.isOpen());
}

TEST_F(Lab, ConnectionIsSignedAndSealed)
{
    const std::string host = firstTarget();
    open(host, admin(host));
    EXPECT_TRUE(m_connection->encrypted());
}

struct RefusedConnect {
    const char* name;
    const char* hostVariable; // empty: a name nobody has
    bool wrongPassword;
    uint32_t expected;
};

const RefusedConnect refusedConnects[] = {
    {"WrongPassword", "", true, win32::LogonFailure},
    {"UnknownHost", nullptr, false, win32::BadNetpath},
    {"NothingListening", "TOLLMERE_LAB_CLOSED_HOST", false, win32::BadNetpath},
};

class LabRefusedConnect : public Lab, public testing::WithParamInterface<RefusedConnect>
{
};

// Each fails on its own merits, well before the silent-host time-out.
TEST_P(LabRefusedConnect, GivesWindowsCodeQuickly)
{
    // A null hostVariable keeps this unresolvable name. An empty one picks the first target, so
    // WrongPassword meets a real server. Any other value names the variable that holds the host.
    std::string host = "NOSUCHHOST";
    if (GetParam().hostVariable != nullptr) {
        host = *GetParam().hostVariable != '\0' ? env(GetParam().hostVariable) : firstTarget();
    }
    // The admin credentials are used even for the unresolvable name, so only the host or the
    // password makes each case fail.
    Credentials credentials = admin(host);
    if (GetParam().wrongPassword) {
        credentials.password.assign("not-the-password");
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<WinregConnection> connection;
    EXPECT_EQ(WinregConnection::connect(host, credentials, ConnectOptions {}, connection), GetParam().expected);
    EXPECT_EQ(connection, nullptr);
    // 10 s is half the 20 s after which a silent host is given up on, so a case that fell through
    // to that time-out fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The plain IPC connection must give the same code as the full registry connect.
    EXPECT_EQ(connectIpc(host, credentials, ConnectOptions {}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabRefusedConnect, testing::ValuesIn(refusedConnects), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

TEST_F(Lab, IpcAcceptsGoodCredentials)
{
    const std::string host = firstTarget();
    EXPECT_EQ(connectIpc(host, admin(host), ConnectOptions {}), 0u);
    // Both accounts get through IPC; the plain user is refused only later, at createKey or at
    // shutdown.
    EXPECT_EQ(connectIpc(host, plainUser(host), ConnectOptions {}), 0u);
}

std::string lastShutdownRecord(const std::string& host)
{
    const auto records = tollmere::labtest::shutdownRecords(host);
    // Empty when the host has no shutdown records yet.
    return records.empty() ? std::string() : records.back();
}

std::size_t shutdownRecordCount(const std::string& host)
{
    return tollmere::labtest::shutdownRecords(host).size();
}

class LabRestart : public Lab, public testing::WithParamInterface<ShutdownRequest::Route>
{
};

TEST_P(LabRestart, ArrivesWithTimeoutZeroForceAndReboot)
{
    const std::string host = firstTarget();
    open(host, admin(host));
    // The count before and after must differ by exactly one, so the last record read is the one
    // this request made.
    const std::size_t before = shutdownRecordCount(host);
    ShutdownRequest request;
    request.timeoutSeconds = 0;
    request.forceAppsClosed = true;
    request.reboot = true;
    request.route = GetParam();
    EXPECT_EQ(m_connection->initiateShutdown(request), 0u);
    ASSERT_EQ(shutdownRecordCount(host), before + 1);
    const std::string record = lastShutdownRecord(host);
    EXPECT_NE(record.find("reboot=1"), std::string::npos) << record;
    EXPECT_NE(record.find("force=1"), std::string::npos) << record;
    // The trailing space makes the match end after the single 0, so the record must have a space
    // after that field.
    EXPECT_NE(record.find("timeout=0 "), std::string::npos) << record;
}

INSTANTIATE_TEST_SUITE_P(Routes,
                         LabRestart,
                         testing::Values(ShutdownRequest::Route::Automatic, ShutdownRequest::Route::InitShutdown),
                         [](const auto& testCase) {
                             // Any parameter other than Automatic is named InitShutdown; the two
                             // suffixes must differ for gtest to accept them.
                             return testCase.param == ShutdownRequest::Route::Automatic ? "Winreg" : "InitShutdown";
                         });

// No account and no Kerberos ticket: an anonymous session, which a target
// that requires a signed session refuses.
// Nobody to act as: neither an account nor a ticket. Once worded as a wrong password.
TEST_F(Lab, WithoutAccountOrTicketTheTargetRefuses)
{
    std::unique_ptr<WinregConnection> connection;
    // Default Credentials carry no user and no password. The expected code is a security status,
    // not one of the win32 constants.
    EXPECT_EQ(WinregConnection::connect(firstTarget(), Credentials {}, ConnectOptions {}, connection),
              0x8009030Eu); // SEC_E_NO_CREDENTIALS
}

TEST_F(Lab, PlainUsersRestartIsRefused)
{
    const std::string host = firstTarget();
    open(host, plainUser(host));
    const std::size_t before = shutdownRecordCount(host);
    ShutdownRequest request;
    // Only force is set, and the other fields keep their defaults. The unchanged record count
    // below shows the refused request left no record.
    request.forceAppsClosed = true;
    EXPECT_EQ(m_connection->initiateShutdown(request), win32::AccessDenied);
    EXPECT_EQ(shutdownRecordCount(host), before);
}

// Samba prints nothing of its own, even on failures.
TEST_F(Lab, SambaStaysQuiet)
{
    // Capture starts before any connection, and the block below ends before the captures are read,
    // so any output from destroying the connection is caught too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        const std::string host = firstTarget();
        std::unique_ptr<WinregConnection> connection;
        // The return codes are ignored. One failing connect and one good connect give the engine a
        // chance to print on both paths; the second connect reuses the same pointer.
        WinregConnection::connect("NOSUCHHOST", admin(host), ConnectOptions {}, connection);
        WinregConnection::connect(host, admin(host), ConnectOptions {}, connection);
        RegKey hklm;
        if (connection) {
            connection->openLocalMachine(hklm);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Lab, AbandonedConnectToSilentHostReturnsAtOnce)
{
    const std::string host = env("TOLLMERE_LAB_SILENT_HOST");
    std::stop_source stop;
    // The stop request comes 300 ms into a connect that would otherwise wait for the silent-host
    // time-out.
    std::thread canceller([&stop] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<WinregConnection> connection;
    const uint32_t code = WinregConnection::connect(host, admin(host), ConnectOptions {}, connection, stop.get_token());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The thread is joined before the checks. A joinable std::thread destroyed without a join
    // calls std::terminate, and the thread holds stop by reference.
    canceller.join();
    EXPECT_EQ(code, win32::Cancelled);
    EXPECT_LT(elapsed, 5s);
}

// Abandoning a call in flight returns at once; the late reply is dropped on
// the network thread and the connection stays usable.
TEST_F(Lab, AbandonedCallLeavesConnectionUsable)
{
    const std::string host = env("TOLLMERE_LAB_SLOW_HOST");
    // The credentials are built with the first target's name as the domain, while the connection
    // goes to the slow host.
    ASSERT_EQ(WinregConnection::connect(host, admin(firstTarget()), ConnectOptions {}, m_connection), 0u);
    std::stop_source stop;
    std::thread canceller([&stop] {
        std::this_thread::sleep_for(5ms);
        stop.request_stop();
    });
    RegKey abandoned;
    // The stop request comes 5 ms into this call.
    const uint32_t code = m_connection->openLocalMachine(abandoned, MaximumAllowed, stop.get_token());
    canceller.join();
    // Only a relay without delay can answer within 5 ms.
    EXPECT_TRUE(code == win32::Cancelled || code == 0) << code;
    // Both later calls on the same connection must succeed, so the reply to the abandoned call
    // must not be taken as theirs.
    EXPECT_EQ(m_connection->openLocalMachine(m_hklm), 0u);
    RegKey key;
    EXPECT_EQ(m_connection->openKey(m_hklm, cdromKey, 0x00020019, key), 0u);
}

// Samba's service manager through Samba's own marshalling: its Remote Registry always
// runs, on demand, and a start or a change of its start type is refused or not offered.
TEST_F(Lab, ServiceManagerReportsTheRemoteRegistryService)
{
    const std::string host = firstTarget();
    std::unique_ptr<ServiceConnection> services;
    ASSERT_EQ(ServiceConnection::connect(host, admin(host), ConnectOptions {}, services), 0u);
    ndr::ContextHandle manager;
    ASSERT_EQ(services->openManager(0x0001, manager), 0u); // SC_MANAGER_CONNECT
    EXPECT_FALSE(manager.isNull());
    ndr::ContextHandle missing;
    // An unknown service name gives 1060 and leaves the manager handle usable for the next open.
    EXPECT_EQ(services->openService(manager, "NoSuchService", 0x0004, missing), 1060u);
    ndr::ContextHandle service;
    ASSERT_EQ(services->openService(manager, "RemoteRegistry", 0x0005, service), 0u);
    uint32_t state = 0;
    EXPECT_EQ(services->queryStatus(service, state), 0u);
    EXPECT_EQ(state, 4u); // running
    uint32_t startType = 0;
    EXPECT_EQ(services->queryStartType(service, startType), 0u);
    EXPECT_EQ(startType, 3u); // on demand
    // The service handle is closed before the manager it was opened from.
    EXPECT_EQ(services->close(service), 0u);
    EXPECT_EQ(services->close(manager), 0u);
}

// A call whose reply never comes ends after the call time-out, not Samba's 60 s; the
// calls after it on that connection fail at once instead of queueing behind it.
TEST_F(Lab, UnansweredCallEndsAtItsDeadline)
{
    const std::string host = env("TOLLMERE_LAB_SLOW_HOST");
    labtest::StalledRelay relay(6); // the connect's six requests are answered, nothing after
    ConnectOptions options;
    options.callTimeout = 1s;
    // With callTimeout at 1 s, the unanswered call must end at least 900 ms and under 10 s after
    // it started, which allows for timer slack.
    ASSERT_EQ(WinregConnection::connect(host, admin(firstTarget()), options, m_connection), 0u);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_connection->openLocalMachine(m_hklm), win32::Timeout);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LT(elapsed, 10s);

    start = std::chrono::steady_clock::now();
    RegKey again;
    EXPECT_EQ(m_connection->openLocalMachine(again), win32::Timeout);
    // The second call gets Timeout within 500 ms, well under the 1 s time-out, so it does not wait
    // for a reply of its own.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

// The real behaviour of a host that never answers: Windows gives up after
// about 21 s with 53, and so do we, after our 20 s.
TEST_F(Lab, SilentHostTimesOutWithBadNetpath)
{
    const std::string host = env("TOLLMERE_LAB_SILENT_HOST");
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<WinregConnection> connection;
    EXPECT_EQ(WinregConnection::connect(host, admin(host), ConnectOptions {}, connection), win32::BadNetpath);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The window of 19 to 30 s brackets the 20 s connect time-out.
    EXPECT_GE(elapsed, 19s);
    EXPECT_LT(elapsed, 30s);
}

} // namespace
} // namespace tollmere::rpc::test
