/*
 * Tests the engine's small helpers: trimming, the shell directory of a target, the system text for
 * the last error code, and the mapping of restart errors to -1 or -2. It also tests the request
 * RemoteReboot makes. RemoteReboot takes the shutdown call as a function pointer, so these tests
 * pass recordShutdown, which stores its arguments in a file-scope record and fails with the code
 * in refuseWith. The fixture resets both before each test.
 */
#include "engine/AccessHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/RemoteRebootUnit.h"
#include "engine/Trim.h"

using namespace tollmere::engine;

// Control characters such as '\x01' are removed along with blanks at both ends; blanks inside the
// text are kept.
TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds)
{
    EXPECT_EQ(Trim(" \t\r\nHOST1 \x01"), "HOST1");
    EXPECT_EQ(Trim("  "), "");
    EXPECT_EQ(Trim("a b"), "a b");
}

struct DirectoryCase {
    const char* target;
    const char* directory;
};

class ShellDirectory : public testing::TestWithParam<DirectoryCase>
{
};

// Root targets keep their separator: "C:\\file.txt" gives "C:\\", "\\file.txt" gives "\\" and
// "\\\\file" gives "\\\\", while a name with no separator gives an empty string.
TEST_P(ShellDirectory, IsTheTargetUpToItsLastSeparator)
{
    EXPECT_EQ(ShellDirectoryOf(GetParam().target), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(Targets,
                         ShellDirectory,
                         testing::Values(DirectoryCase {"https://example.com/x?y=1", "https:"},
                                         DirectoryCase {"C:\\dir\\file.txt", "C:\\dir"},
                                         DirectoryCase {"C:\\file.txt", "C:\\"},
                                         DirectoryCase {"\\file.txt", "\\"},
                                         DirectoryCase {"\\\\server\\share", "\\\\server"},
                                         DirectoryCase {"\\\\file", "\\\\"},
                                         DirectoryCase {"file.txt", ""},
                                         DirectoryCase {"", ""}));

// LastErrorText reads the code set by SetLastError and drops the trailing line break. The exact
// wording is compared only where _WIN32 is not defined.
TEST(LastErrorText, IsTheSystemTextWithoutItsLineBreak)
{
    SetLastError(5);
    const auto text = LastErrorText();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
#ifndef _WIN32
    EXPECT_EQ(text, "Access is denied.");
#endif
}

// A code with no system text yields an empty string, not a placeholder.
TEST(LastErrorText, IsEmptyForACodeWithoutText)
{
    SetLastError(0x2A2A2A);
    EXPECT_EQ(LastErrorText(), "");
}

struct ShutdownCodeCase {
    DWORD lastError;
    int expected;
};

class ShutdownErrorCodeMapping : public testing::TestWithParam<ShutdownCodeCase>
{
};

// ShutdownErrorCode reads the last error: 5, 1265, 1300, 1326, 1327 and 1399 become -1, and 50, 53
// and 59 become -2. The neighbours 49, 60, 1299 and 1400 come back unchanged, as do 0 and 1115.
TEST_P(ShutdownErrorCodeMapping, MapsAccountAndNetworkProblems)
{
    SetLastError(GetParam().lastError);
    EXPECT_EQ(ShutdownErrorCode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes,
                         ShutdownErrorCodeMapping,
                         testing::Values(ShutdownCodeCase {5, -1},
                                         ShutdownCodeCase {1265, -1},
                                         ShutdownCodeCase {1327, -1},
                                         ShutdownCodeCase {1300, -1},
                                         ShutdownCodeCase {1326, -1},
                                         ShutdownCodeCase {1399, -1},
                                         ShutdownCodeCase {1400, 1400},
                                         ShutdownCodeCase {1299, 1299},
                                         ShutdownCodeCase {49, 49},
                                         ShutdownCodeCase {50, -2},
                                         ShutdownCodeCase {53, -2},
                                         ShutdownCodeCase {59, -2},
                                         ShutdownCodeCase {60, 60},
                                         ShutdownCodeCase {0, 0},
                                         ShutdownCodeCase {1115, 1115}));

namespace {

// What reached the system call, recorded in place of a real restart.
struct ShutdownRequest {
    // The defaults are values the tested calls never pass, so a field the call did not set fails
    // the comparison.
    int calls = 0;
    std::string machine;
    std::string message;
    DWORD timeout = 0xDEAD;
    BOOL force = -1;
    BOOL reboot = -1;
    DWORD reason = 0xDEAD;
};
// Shared by recordShutdown and the tests, and reset in SetUp. A refuseWith of 0 means the call
// succeeds.
ShutdownRequest recorded;
DWORD refuseWith = 0;

// A null pointer is stored as "(null)" so that a missing string differs from an empty one. The
// last error is set before returning, so a refusal leaves RemoteReboot the code to map.
BOOL recordShutdown(LPSTR machine, LPSTR message, DWORD timeout, BOOL force, BOOL reboot, DWORD reason)
{
    ++recorded.calls;
    recorded.machine = machine != nullptr ? machine : "(null)";
    recorded.message = message != nullptr ? message : "(null)";
    recorded.timeout = timeout;
    recorded.force = force;
    recorded.reboot = reboot;
    recorded.reason = reason;
    SetLastError(refuseWith);
    return refuseWith == 0 ? TRUE : FALSE;
}

} // namespace

// expectedReboot and expectedReason are what the shutdown call must receive for the given
// shutdownOnly, force and reason.
struct RebootCase {
    const char* name;
    bool shutdownOnly;
    bool force;
    std::uint32_t reason;
    BOOL expectedReboot;
    DWORD expectedReason;
};

class RecordedShutdown : public testing::Test
{
protected:
    // The record and the refusal code are globals, so each test starts from a cleared record and a
    // call that succeeds.
    void SetUp() override
    {
        recorded = {};
        refuseWith = 0;
    }
};

class RemoteRebootRequest : public RecordedShutdown, public testing::WithParamInterface<RebootCase>
{
};

// Every request goes to the named machine at once: timeout 0, an empty message, and force passed
// through as TRUE or FALSE.
TEST_P(RemoteRebootRequest, SendsAtOnceWithoutMessage)
{
    const auto& c = GetParam();
    EXPECT_EQ(RemoteReboot("HOST1", c.shutdownOnly, c.force, c.reason, &recordShutdown), 0);
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.machine, "HOST1");
    EXPECT_EQ(recorded.message, "");
    EXPECT_EQ(recorded.timeout, 0u);
    EXPECT_EQ(recorded.force, c.force ? TRUE : FALSE);
    EXPECT_EQ(recorded.reboot, c.expectedReboot);
    EXPECT_EQ(recorded.reason, c.expectedReason);
}

// A reason of 0xFFFFFFFF is sent as 0x80040001, and any other reason is passed unchanged.
// shutdownOnly makes the reboot argument FALSE.
INSTANTIATE_TEST_SUITE_P(
    Requests,
    RemoteRebootRequest,
    testing::Values(RebootCase {"WorkersForcedRestartWithReasonZero", false, true, 0, TRUE, 0},
                    RebootCase {"AllBitsReasonBecomesPlannedMaintenance", false, true, 0xFFFFFFFFu, TRUE, 0x80040001u},
                    RebootCase {"OtherReasonPassedThrough", false, false, 0x80020003u, TRUE, 0x80020003u},
                    RebootCase {"ShutdownOnlyAsksNoRestart", true, false, 0, FALSE, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Refused with 5, RemoteReboot returns -1; refused with 53, it returns -2. That matches
// ShutdownErrorCode's mapping, and each attempt makes exactly one call.
TEST_F(RecordedShutdown, RefusedRequestReturnsTheMappedLastError)
{
    refuseWith = 5;
    EXPECT_EQ(RemoteReboot("HOST1", false, true, 0, &recordShutdown), -1);
    refuseWith = 53;
    EXPECT_EQ(RemoteReboot("HOST1", false, true, 0, &recordShutdown), -2);
    EXPECT_EQ(recorded.calls, 2);
}
