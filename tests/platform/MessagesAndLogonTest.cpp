// Our Linux layer keeps the contracts of the Windows calls it stands in for.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "platform/Handles.h"
#include "platform/Win32.h"
#include "platform/linux/Identity.h"
#include "platform/linux/Shell.h"
#include "rpc/pdu/ErrorMap.h"

using tollmere::platform::impersonatedAccount;
using tollmere::platform::UniqueHandle;

TEST(SystemMessages, CopiesTextWithLineBreakAndReportsItsLength)
{
    // Zero-filled, so the text is always terminated and std::string(buffer.data()) stops where the
    // copied message ends.
    std::array<char, 1024> buffer {};
    // The returned length counts the characters copied without the terminator, so the trailing
    // "\r\n" is part of it; the second check compares it with the string's own size.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 53, 0, buffer.data(), 1024, nullptr);
    EXPECT_EQ(std::string(buffer.data()), "The network path was not found.\r\n");
    EXPECT_EQ(length, std::string(buffer.data()).size());
}

TEST(SystemMessages, FailsForUnknownCodeAndTooSmallBuffer)
{
    std::array<char, 1024> buffer {};
    // Cleared first, so the error checked below can only have been set by FormatMessageA itself.
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x7777, 0, buffer.data(), 1024, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // The test expects the text for code 5 not to fit in five characters: the call then returns 0
    // and sets ERROR_INSUFFICIENT_BUFFER instead of copying part of it.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer.data(), 5, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(SystemMessages, EveryCodeTheClientProducesHasText)
{
    // Each code is checked on its own and streamed into the failure message, so one missing text
    // does not hide another.
    for (DWORD code : {2u, 5u, 53u, 67u, 87u, 123u, 234u, 995u, 1223u, 1326u, 1722u, 1783u, 6118u}) {
        std::array<char, 1024> buffer {};
        EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, buffer.data(), 1024, nullptr), 0u)
            << code;
    }
}

namespace {

// The codes our layers name (`ERROR_…`, `RPC_…` in the platform layer's headers, the
// registry client's constants), read from the headers so that a code added there is
// checked here without anyone remembering to.
std::set<DWORD> namedErrorCodes()
{
    // The header paths below are appended to TOLLMERE_SOURCE_DIR, so the headers are read from the
    // source tree when the test runs.
    const std::string root = TOLLMERE_SOURCE_DIR;
    // Captures the decimal value of constexpr DWORD or LONG constants whose names start with
    // ERROR_, RPC_, NERR_ or WN_; a hex literal or an expression does not match and adds no code.
    const std::regex platformCode(R"(constexpr\s+(?:DWORD|LONG)\s+(?:ERROR|RPC|NERR|WN)_\w+\s*=\s*(\d+)\s*;)");
    // In the client header any inline constexpr uint32_t counts, whatever its name, as long as its
    // value is a plain decimal.
    const std::regex clientCode(R"(inline\s+constexpr\s+uint32_t\s+\w+\s*=\s*(\d+)\s*;)");
    const std::pair<const char*, const std::regex*> headers[] = {
        {"/src/platform/linux/Win32Types.h", &platformCode},
        {"/src/platform/linux/Win32Enum.h", &platformCode},
        {"/src/rpc/Win32Error.h", &clientCode},
    };
    std::set<DWORD> codes;
    for (const auto& [path, pattern] : headers) {
        std::ifstream in(root + path);
        // A header that cannot be opened is reported by path but the loop goes on; its text is
        // then empty and adds nothing, which the count check in the test catches.
        EXPECT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Group 1 holds only digits, so std::stoul reads it whole; a code named in more than one
        // header is kept once by the set.
        for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
            codes.insert(static_cast<DWORD>(std::stoul((*it)[1].str())));
    }
    return codes;
}

std::string systemText(DWORD code)
{
    std::array<char, 1024> buffer {};
    // IGNORE_INSERTS leaves any insert markers in the text as they stand, since no arguments are
    // passed.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr,
                                        code,
                                        0,
                                        buffer.data(),
                                        static_cast<DWORD>(buffer.size()),
                                        nullptr);
    // A failing call returns 0, so an unknown code gives an empty string, which the checks below
    // count as having no text.
    return std::string(buffer.data(), length);
}

} // namespace

TEST(SystemMessages, EveryCodeTheErrorMapGivesHasText)
{
    const auto codes = tollmere::rpc::pdu::mappedWin32Codes();
    // The floor keeps an empty map from letting the loop pass without checking anything.
    ASSERT_GT(codes.size(), 30u);
    for (const auto code : codes)
        EXPECT_NE(systemText(code).find_first_not_of(" \r\n"), std::string::npos) << code;
}

TEST(SystemMessages, EveryCodeOurLayersNameHasText)
{
    const auto codes = namedErrorCodes();
    ASSERT_GT(codes.size(), 40u); // the headers were found and read
    for (const auto code : codes)
        EXPECT_NE(systemText(code).find_first_not_of(" \r\n"), std::string::npos) << code;
}

TEST(SystemMessages, AccountRefusalsUseWindowsWording)
{
    // Compared exactly, with the "\r\n" every system text here ends with.
    EXPECT_EQ(systemText(1793), "The user's account has expired.\r\n");
    EXPECT_EQ(systemText(1907), "The user's password must be changed before signing in.\r\n");
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(5);
    DWORD seenByOther = 1;
    // A new thread must start with a last error of 0, not the 5 this thread set.
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, 0u);
    // The other thread's read leaves this thread's value as it was.
    EXPECT_EQ(GetLastError(), 5u);
}

TEST(Logon, ImpersonationHoldsTheAccountForTheCallingThreadOnly)
{
    std::optional<tollmere::platform::Account> seenByOther;
    // Everything runs on a thread of its own, so the impersonation ends with it and cannot reach
    // the main thread or later tests.
    std::thread([&] {
        UniqueHandle token;
        ASSERT_TRUE(LogonUserA(
            "labuser", "HOST1", "", LOGON32_LOGON_NEW_CREDENTIALS, LOGON32_PROVIDER_WINNT50, token.receive()));
        ASSERT_TRUE(ImpersonateLoggedOnUser(token.get()));
        token.reset(); // closing the token does not end the impersonation
        // impersonatedAccount reads the account bound to the calling thread; the password is the
        // empty one given to LogonUserA.
        const auto account = impersonatedAccount();
        ASSERT_TRUE(account);
        EXPECT_EQ(account->user, "labuser");
        EXPECT_EQ(account->domain, "HOST1");
        EXPECT_EQ(account->password.view(), "");
        // A thread started by the impersonating thread does not inherit its account.
        std::thread([&] { seenByOther = impersonatedAccount(); }).join();
    }).join();
    // Checked after both threads ended: neither the nested thread nor the main thread ever held
    // the account.
    EXPECT_FALSE(seenByOther);
    EXPECT_FALSE(impersonatedAccount());
}

// A user principal name carries its own domain; anything else keeps the one given.
TEST(Logon, PrincipalNameNamesItsDomain)
{
    struct Case {
        const char* user;
        const char* domain;
        const char* account;
        const char* accountDomain;
    };
    // "user@domain" splits at the @ and overrides the given domain, even an empty one; a bare name
    // keeps the given domain; an @ at the very start or end does not split, so the name stays
    // whole with the given domain.
    for (const Case& c : {Case {"Administrator@EXAMPLE.TEST", "dc1", "Administrator", "EXAMPLE.TEST"},
                          Case {"admin@example.test", "", "admin", "example.test"},
                          Case {"admin", "HOST1", "admin", "HOST1"},
                          Case {"@EXAMPLE.TEST", "HOST1", "@EXAMPLE.TEST", "HOST1"},
                          Case {"admin@", "HOST1", "admin@", "HOST1"}}) {
        // One thread per case, so one case's impersonation cannot carry into the next.
        std::thread([&] {
            UniqueHandle token;
            ASSERT_TRUE(LogonUserA(
                c.user, c.domain, "", LOGON32_LOGON_NEW_CREDENTIALS, LOGON32_PROVIDER_WINNT50, token.receive()));
            ASSERT_TRUE(ImpersonateLoggedOnUser(token.get()));
            const auto account = impersonatedAccount();
            ASSERT_TRUE(account);
            EXPECT_EQ(account->user, c.account) << c.user;
            EXPECT_EQ(account->domain, c.accountDomain) << c.user;
        }).join();
    }
}

TEST(Logon, RefusesOtherLogonTypesAndBadHandles)
{
    HANDLE token = nullptr;
    // The plain logon type 2 is refused and the out-handle is left null.
    EXPECT_FALSE(LogonUserA("u", "d", "p", 2, LOGON32_PROVIDER_WINNT50, &token));
    EXPECT_EQ(token, nullptr);
    // A handle value no call here returned; the call must fail and set ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ImpersonateLoggedOnUser(reinterpret_cast<HANDLE>(0x4242)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ShellExecute, PassesTheTargetAsOneArgumentWithItsBlanks)
{
    // mkdtemp fills in the XXXXXX in place, so dir holds the created directory's path afterwards.
    char dir[] = "/tmp/tollmere-shellXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string recorder = std::string(dir) + "/recorder";
    const std::string record = std::string(dir) + "/record";
    {
        // The recorder writes its argument count and then each argument, each followed by '|',
        // into a .tmp file and renames it, so the reader below never sees a half-written record.
        std::ofstream script(recorder);
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record << ".tmp' && mv '" << record << ".tmp' '"
               << record << "'\n";
    }
    ASSERT_EQ(chmod(recorder.c_str(), 0700), 0);
    // Shell requests now start the recorder; restored to "xdg-open" at the end.
    tollmere::platform::setShellOpener(recorder);

    // Leading and trailing blanks, an inner space, a semicolon and $(id): all must reach the
    // opener as one unchanged argument, with nothing expanded by a shell.
    const auto result = ShellExecuteA(nullptr, "open", " https://example.com/a b;$(id) ", nullptr, "https:", 1);
    // As with the Windows call, a value above 32 means success.
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(result), 32u);
    std::string seen;
    // The opener runs on its own, so the record is polled every 10 ms for about two seconds.
    for (int i = 0; i < 200 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::getline(in, seen);
    }
    // "1|" shows exactly one argument arrived.
    EXPECT_EQ(seen, "1| https://example.com/a b;$(id) |");
    tollmere::platform::setShellOpener("xdg-open");
    // Removes the temporary directory with the recorder and its record.
    std::system((std::string("rm -rf ") + dir).c_str());
}
