/*
 * Tests answerRequest and serveRequests with scripted sources in place of the network.
 * answerRequest is checked for the status and entry names each listing outcome gives, with or
 * without discovered computers. serveRequests runs on one end of a socket pair, and the tests send
 * raw request lines and read the answers line by line.
 */
#include "browse/service/BrowseService.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "browse/service/RequestLoop.h"

using namespace tollmere::browse;
using smb::SmbListing;
using smb::SmbOutcome;
using wsd::ComputerName;
using wsd::GroupKind;

namespace {

// Returns the same scripted listing for both queries. It records each query in asked, with "*" for
// the workgroup list, so a test can see which workgroup was asked for.
class ScriptedNetbios : public NetbiosSource
{
public:
    SmbListing listing;
    std::string own = "LABNET";
    std::vector<std::string> asked;

    SmbListing workgroups() override
    {
        asked.push_back("*");
        return listing;
    }
    SmbListing servers(const std::string& workgroup) override
    {
        asked.push_back(workgroup);
        return listing;
    }
    std::string ownWorkgroup() override { return own; }
};

class ScriptedDiscovery : public DiscoverySource
{
public:
    std::vector<ComputerName> found;
    std::vector<ComputerName> computers() override { return found; }
};

// A successful listing carries status 0 and the given names.
SmbListing listed(std::vector<smb::SmbName> names)
{
    return {SmbOutcome::Listed, 0, std::move(names)};
}
// A failed listing carries the outcome and an errno value, with no names.
SmbListing failed(SmbOutcome outcome, int error = 0)
{
    return {outcome, error, {}};
}

const ComputerName kHost4 {"HOST4", GroupKind::Workgroup, "LABNET"};

// One case holds the request, what NetBIOS returns, the computers discovery finds, the expected
// status, and the entry names expected in order.
struct StatusCase {
    const char* what;
    wire::Request request;
    SmbListing listing;
    std::vector<ComputerName> discovered;
    std::uint32_t status;
    std::vector<std::string> names;
};

class AnswerStatus : public testing::TestWithParam<StatusCase>
{
};

} // namespace

TEST_P(AnswerStatus, TellsEmptyFromUnanswered)
{
    ScriptedNetbios netbios;
    netbios.listing = GetParam().listing;
    ScriptedDiscovery discovery;
    discovery.found = GetParam().discovered;
    const auto answer = answerRequest(GetParam().request, netbios, discovery);
    EXPECT_EQ(answer.status, GetParam().status);
    std::vector<std::string> names;
    for (const auto& entry : answer.entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, GetParam().names);
}

const wire::Request kDomains {wire::Request::Verb::Domains, ""};
const wire::Request kLabnet {wire::Request::Verb::Servers, "LABNET"};

// The cases show that discovered computers turn a NoMaster or Refused failure into status 0. For
// Domains the names come from the discovered computers' group, LABNET. For Servers LABNET they
// come from the computers themselves, HOST4. A failed listing contributes none of its names.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    AnswerStatus,
    testing::Values(
        StatusCase {"Listed", kDomains, listed({{"LABNET", "HOST1"}}), {}, 0, {"LABNET"}},
        StatusCase {"ListedEmpty", kDomains, listed({}), {}, 0, {}},
        StatusCase {"NoMasterNothingDiscovered", kDomains, failed(SmbOutcome::NoMaster, ENOENT), {}, 6118, {}},
        StatusCase {"NoMasterButDiscovered", kDomains, failed(SmbOutcome::NoMaster, ENOENT), {kHost4}, 0, {"LABNET"}},
        StatusCase {"UnknownWorkgroup", kLabnet, failed(SmbOutcome::NoMaster, ECONNREFUSED), {}, 6118, {}},
        StatusCase {"ServerNameGivenAsWorkgroup", kLabnet, failed(SmbOutcome::NotWorkgroup), {}, 6118, {}},
        StatusCase {"Smb1Refused", kLabnet, failed(SmbOutcome::Refused, EINVAL), {}, 50, {}},
        StatusCase {"Smb1RefusedButDiscovered", kLabnet, failed(SmbOutcome::Refused, EINVAL), {kHost4}, 0, {"HOST4"}},
        StatusCase {"AccessDenied", kLabnet, failed(SmbOutcome::Failed, EACCES), {}, 5, {}},
        StatusCase {"TimedOut", kLabnet, failed(SmbOutcome::Failed, ETIMEDOUT), {}, 6118, {}},
        StatusCase {"OtherFailure", kLabnet, failed(SmbOutcome::Failed, EIO), {}, 59, {}},
        StatusCase {"FailureListsNothingOfTheBrowseList",
                    kLabnet,
                    SmbListing {SmbOutcome::Failed, EIO, {{"STALE", ""}}},
                    {},
                    59,
                    {}}),
    [](const testing::TestParamInfo<StatusCase>& testInfo) { return std::string(testInfo.param.what); });

// An empty domain makes NetBIOS be asked for its own workgroup, LABNET. HOST1 comes from the
// listing and HOST4 from discovery. HOST3 is left out because it is in OTHERNET.
TEST(AnswerRequest, EmptyDomainMeansTheConfiguredWorkgroup)
{
    ScriptedNetbios netbios;
    netbios.listing = listed({{"HOST1", ""}});
    ScriptedDiscovery discovery;
    discovery.found = {kHost4, {"HOST3", GroupKind::Workgroup, "OTHERNET"}};
    const auto answer = answerRequest({wire::Request::Verb::Servers, ""}, netbios, discovery);
    EXPECT_EQ(netbios.asked, std::vector<std::string> {"LABNET"});
    ASSERT_EQ(answer.entries.size(), 2u);
    EXPECT_EQ(answer.entries[1].name, "HOST4");
}

namespace {

// The helper's loop on one end of a socket pair, the test on the other.
class RequestLoop : public testing::Test
{
protected:
    // The loop serves m_pair[1] on its own thread, and the test talks through m_pair[0].
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_pair), 0);
        m_netbios.listing = listed({{"LABNET", "HOST1"}});
        m_server = std::thread([this] { serveRequests(m_pair[1], m_netbios, m_discovery); });
    }
    // Closing the test's end gives the loop end of stream, so it returns. Its own end is closed
    // only after the join.
    void TearDown() override
    {
        close(m_pair[0]);
        m_server.join(); // the loop ends when its peer goes
        close(m_pair[1]);
    }

    void send(const std::string& text)
    {
        ASSERT_EQ(write(m_pair[0], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Reads one byte at a time and stops at a newline, at end of stream or on error. The newline
    // is not kept.
    std::string line()
    {
        std::string text;
        char c = 0;
        while (read(m_pair[0], &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }

    int m_pair[2] = {-1, -1};
    ScriptedNetbios m_netbios;
    ScriptedDiscovery m_discovery;
    std::thread m_server;
};

} // namespace

// Each answer is "STATUS code count" followed by count entry lines. W marks a workgroup from
// DOMAINS and C a computer from SERVERS. Both requests arrive in one write and are answered in
// order.
TEST_F(RequestLoop, AnswersEachRequestInTurn)
{
    send("DOMAINS\nSERVERS LABNET\n");
    EXPECT_EQ(line(), "STATUS 0 1");
    EXPECT_EQ(line(), "W LABNET HOST1");
    EXPECT_EQ(line(), "STATUS 0 1");
    EXPECT_EQ(line(), "C LABNET HOST1");
}

TEST_F(RequestLoop, RefusesWhatIsNoRequestAndGoesOn)
{
    // The extra word in "SERVERS LAB NET" and the 20000-byte line each get one refusal. The loop
    // then still answers DOMAINS.
    send("SERVERS LAB NET\n" + std::string(20000, 'A') + "\nDOMAINS\n");
    EXPECT_EQ(line(), "STATUS 87 0");
    EXPECT_EQ(line(), "STATUS 87 0") << "an over-long line gets one answer";
    EXPECT_EQ(line(), "STATUS 0 1");
    EXPECT_EQ(line(), "W LABNET HOST1");
}

// A request split across two writes still gets exactly one answer, so the loop keeps a partial
// line until its newline arrives.
TEST_F(RequestLoop, RequestSplitAcrossWrites)
{
    send("DOMA");
    send("INS\n");
    EXPECT_EQ(line(), "STATUS 0 1");
}
