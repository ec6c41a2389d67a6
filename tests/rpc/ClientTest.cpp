// The client's checks that need no network: bad host names are refused before
// anything is sent, an abandoned call returns at once, secrets do not linger.

#include "rpc/Win32Error.h"
#include "rpc/client/HostName.h"
#include "rpc/client/WinregConnection.h"
#include "rpc/net/NetworkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tollmere::rpc::test {
namespace {

struct HostCase {
    const char* name;
    std::string host;
    bool accepted;
};

const HostCase hostCases[] = {
    {"NetBiosName", "HOST1", true},
    {"DnsName", "host1.lab.example", true},
    {"RootedDnsName", "host1.lab.example.", true},
    {"Underscore", "build_box", true},
    {"Ipv4", "10.77.0.11", true},
    {"Ipv6", "fe80::1", true},
    {"Ipv6Loopback", "::1", true},
    {"InternationalName", "m\xC3\xBCller-pc", true},
    {"Longest", std::string(255, 'a'), true},
    {"Empty", "", false},
    {"TooLong", std::string(256, 'a'), false},
    {"LeadingBackslashes", "\\\\HOST1", false},
    {"PipePath", "HOST1\\pipe\\lsarpc", false},
    {"Slash", "HOST1/share", false},
    {"BindingOptions", "HOST1[\\pipe\\winreg,sign]", false},
    {"BindingTransport", "ncacn_ip_tcp:HOST1", false},
    {"UrlUserInfo", "user@HOST1", false},
    {"UrlScheme", "smb://HOST1", false},
    {"Port", "HOST1:445", false},
    {"Ipv6WithBrackets", "[fe80::1]", false},
    {"LeadingBlank", " HOST1", false},
    {"TrailingBlank", "HOST1 ", false},
    {"Newline", "HOST1\nHOST2", false},
    {"Nul", std::string("HOST1\0x", 7), false},
    {"Delete", "HOST\x7f", false},
    {"ShellMeta", "HOST1;reboot", false},
    {"Percent", "HOST%41", false},
    {"LeadingDot", ".HOST1", false},
    {"EmptyLabel", "host..lab", false},
    {"InvalidUtf8", "HOST\xC3", false},
};

class HostNameCheck : public testing::TestWithParam<HostCase>
{
};

TEST_P(HostNameCheck, AcceptsOnlyPlainNames)
{
    EXPECT_EQ(checkHostName(GetParam().host), GetParam().accepted ? 0u : win32::BadNetpath);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostNameCheck, testing::ValuesIn(hostCases), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

// A zone names an interface of this computer, which the transport cannot take: said so,
// rather than "not found" for a computer that is there.
TEST(HostNameCheck, RefusesAnAddressWithAZoneAsAnInvalidName)
{
    EXPECT_EQ(checkHostName("fe80::1%eth0"), win32::InvalidNetname);
    EXPECT_EQ(checkHostName("fe80::1%2"), win32::InvalidNetname);
    EXPECT_EQ(checkHostName("HOST%eth0"), win32::BadNetpath);
}

// Refused before anything is sent: no resolver, no socket, an answer at once.
TEST(WinregConnection, RefusedHostNameFailsWithoutConnecting)
{
    std::unique_ptr<WinregConnection> connection;
    EXPECT_EQ(WinregConnection::connect("HOST1\\pipe\\lsarpc", Credentials {}, ConnectOptions {}, connection),
              win32::BadNetpath);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(connectIpc("user@HOST1", Credentials {}, ConnectOptions {}), win32::BadNetpath);
}

TEST(WinregConnection, StopRequestedBeforehandReturnsCancelled)
{
    std::stop_source stop;
    stop.request_stop();
    std::unique_ptr<WinregConnection> connection;
    EXPECT_EQ(WinregConnection::connect("HOST1", Credentials {}, ConnectOptions {}, connection, stop.get_token()),
              win32::Cancelled);
    EXPECT_EQ(connection, nullptr);
}

// Other modules (the network browser) post their own jobs from any thread;
// each runs exactly once, on the one network thread.
TEST(NetworkThread, RunsJobsFromManyThreadsOnItself)
{
    auto& network = net::NetworkThread::instance();
    std::atomic<int> ran {0};
    std::atomic<int> elsewhere {0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                network.run([&] {
                    ran.fetch_add(1);
                    if (!net::NetworkThread::instance().isCurrent()) {
                        elsewhere.fetch_add(1);
                    }
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(ran.load(), 200);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_FALSE(network.isCurrent());
}

TEST(SecretString, CopiesAndMovesKeepOneValueEach)
{
    SecretString original("Pa55word");
    SecretString copy = original;
    SecretString moved = std::move(original);
    EXPECT_EQ(copy.view(), "Pa55word");
    EXPECT_EQ(moved.view(), "Pa55word");
    EXPECT_TRUE(original.empty()); // NOLINT(bugprone-use-after-move): moved-from is defined empty
    EXPECT_STREQ(original.c_str(), "");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(copy.view(), "Pa55word");
}

} // namespace
} // namespace tollmere::rpc::test
