/*
 * Tests of the remote-access helpers. LogonToComputer must write its token only when the user name
 * has text other than blanks. RemoteReboot of a computer that does not exist must return a code
 * instead of throwing, and that code is zero only under Wine's stub.
 */
#include <gtest/gtest.h>

#include <thread>

#include "WineDetection.h"
#include "engine/AccessHelpers.h"
#include "engine/RemoteRebootUnit.h"
#include "platform/Handles.h"

using namespace tollmere::engine;
using tollmere::tests::runsUnderWine;
using tollmere::tests::wineVersion;

// attempted says whether this user name should lead to a logon and so a written token.
struct LogonCase {
    const char* name;
    const char* user;
    bool attempted;
};

class LogonToken : public testing::TestWithParam<LogonCase>
{
};

TEST_P(LogonToken, IsWrittenOnlyWhenALogonIsAttempted)
{
    // A non-null sentinel, so the test can tell an untouched token apart from one that was
    // written, including one written as null.
    const auto untouched = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x5A5A));
    HANDLE token = untouched;
    // Impersonation lasts as long as its thread: keep it off the test's own.
    std::thread([&] {
        LogonToComputer(GetParam().user, tollmere::SecretString {}, "", "NO-SUCH-HOST-QT", token);
    }).join();
    if (!GetParam().attempted) {
        EXPECT_EQ(token, untouched);
        return;
    }
    ASSERT_NE(token, untouched);
    EXPECT_NE(token, nullptr) << "a new-credentials logon is not checked locally, so any account gets a token"
                              << (runsUnderWine() ? " (Wine's LogonUserA is a stub with a fake token)" : "");
    // Takes ownership so that the token is closed when the test ends.
    tollmere::platform::UniqueHandle owned(token);
}

INSTANTIATE_TEST_SUITE_P(Users,
                         LogonToken,
                         testing::Values(LogonCase {"Empty", "", false},
                                         LogonCase {"Blanks", " \t ", false},
                                         LogonCase {"Named", "qtuser", true},
                                         LogonCase {"NamedWithBlanks", "  qtuser ", true}),
                         [](const testing::TestParamInfo<LogonCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST(RemoteRestart, OfAnUnknownComputerReturnsWithoutRaising)
{
    std::int32_t result = 0;
    // EXPECT_NO_THROW fails the test if RemoteReboot raises, so an unreachable computer has to be
    // reported through the return value.
    EXPECT_NO_THROW(result = RemoteReboot("NO-SUCH-HOST-QT", false, true, 0));
    if (runsUnderWine()) {
        EXPECT_EQ(result, 0) << "Wine " << wineVersion()
                             << ": InitiateSystemShutdownExA is a stub that accepts any computer; Windows refuses";
    } else {
        // Any nonzero result passes, because the exact refusal code depends on the network.
        EXPECT_NE(result, 0) << "Windows refuses to restart a computer it cannot reach";
    }
}
