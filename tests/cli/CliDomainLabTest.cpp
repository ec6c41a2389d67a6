// tollmere-cli against the lab's Active Directory domain controller, with the domain
// allowing NTLM and refusing it: the user's own ticket, an account typed with its
// password (Kerberos first), a plain domain user, and no credentials at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <sstream>

#include "cli/CliCommand.h"
#include "CliRun.h"
#include "LabTools.h"
#include "engine/AccessHelpers.h"

using tollmere::labtest::labCommand;
using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;

namespace {

using tollmere::cli::test::Outcome;

class CliDomain : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!tollmere::labtest::inLab() || labEnv("TOLLMERE_LAB_DC_HOST").empty())
            GTEST_SKIP() << "not inside a lab with a domain controller (run through lab/lab exec)";
        m_host = labEnv("TOLLMERE_LAB_DC_HOST");
        m_realm = labEnv("TOLLMERE_LAB_REALM");
        labCommand(std::string("dc ntlm ") + (ntlmAllowed() ? "on" : "off"));
    }
    void TearDown() override
    {
        if (m_host.empty())
            return;
        destroyTickets();
        labCommand("dc ntlm on");
        admin().setStart(3);
    }

    bool ntlmAllowed() const { return GetParam(); }

    NetRegistry admin() const
    {
        return NetRegistry(m_host,
                           labEnv("TOLLMERE_LAB_DC_ADMIN_USER"),
                           labEnv("TOLLMERE_LAB_DC_ADMIN_PASSWORD"),
                           labEnv("TOLLMERE_LAB_DC_DOMAIN"));
    }
    // The value, read once the domain takes NTLM again (what the independent client uses);
    // the controller may need a moment after its restart.
    std::optional<std::uint32_t> valueAfter()
    {
        labCommand("dc ntlm on");
        std::optional<std::uint32_t> value;
        for (int attempt = 0; attempt < 20 && !(value = admin().startValue()); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return value;
    }

    // kinit into this process's own cache (lab exec gives each run one); the password on stdin.
    void takeTicket()
    {
        const std::string command
            = "printf '%s\\n' \"$TOLLMERE_LAB_DC_ADMIN_PASSWORD\" | kinit \"$TOLLMERE_LAB_DC_ADMIN_USER@" + m_realm
              + "\" >/dev/null 2>&1";
        int status = -1;
        for (int attempt = 0; attempt < 20 && (status = std::system(command.c_str())) != 0; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(status, 0) << "kinit failed";
    }
    static void destroyTickets() { std::system("kdestroy >/dev/null 2>&1"); }

    static Outcome run(const std::vector<std::string>& args, const std::string& password = {})
    {
        return tollmere::cli::test::runCommand(args, password + "\n");
    }

    std::string m_host;
    std::string m_realm;
};

TEST_P(CliDomain, TheUsersOwnTicketWrites)
{
    takeTicket();
    const auto outcome = run({"disable", m_host});
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_EQ(outcome.out, "CDROM drives disabled on " + m_host + "\n");
    EXPECT_EQ(valueAfter(), 4u);
}

TEST_P(CliDomain, AnAccountWithItsPasswordGoesByKerberosFirst)
{
    const auto outcome = run({"disable", m_host, "--user", labEnv("TOLLMERE_LAB_DC_ADMIN_USER") + "@" + m_realm},
                             labEnv("TOLLMERE_LAB_DC_ADMIN_PASSWORD"));
    EXPECT_EQ(outcome.code, 0) << outcome.out;
    EXPECT_EQ(valueAfter(), 4u);
}

TEST_P(CliDomain, APlainDomainUserIsRefused)
{
    const auto outcome = run({"disable", m_host, "--user", labEnv("TOLLMERE_LAB_DC_USER") + "@" + m_realm},
                             labEnv("TOLLMERE_LAB_DC_USER_PASSWORD"));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out,
              "Error: (Failed to set data for 'Start')\nreason: " + tollmere::engine::SystemErrorText(5) + "\n");
    EXPECT_EQ(valueAfter(), 3u);
}

// Once worded as a wrong password.
TEST_P(CliDomain, NoTicketAndNoAccountSaysSo)
{
    destroyTickets();
    const auto outcome = run({"disable", m_host, "--timeout", "5"});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(0x8009030E) + ")\n");
}

// A ticket names a computer, not an address: given the address, there is nothing to act
// as. Once worded as a wrong password.
TEST_P(CliDomain, ATicketIsNoCredentialForAnAddress)
{
    takeTicket();
    const auto outcome = run({"disable", labEnv("TOLLMERE_LAB_DC_IP"), "--timeout", "5"});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(0x8009030E) + ")\n");
    EXPECT_EQ(valueAfter(), 3u);
}

// The NetBIOS domain name gives Kerberos no realm: only NTLM is left. Once worded "The
// RPC server is unavailable."
TEST_P(CliDomain, NtlmRefusedByTheDomainIsNamed)
{
    if (ntlmAllowed())
        GTEST_SKIP() << "only where the domain refuses NTLM";
    const auto outcome = run(
        {"disable", m_host, "--user", labEnv("TOLLMERE_LAB_DC_DOMAIN") + "\\" + labEnv("TOLLMERE_LAB_DC_ADMIN_USER")},
        labEnv("TOLLMERE_LAB_DC_ADMIN_PASSWORD"));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "Error: (" + tollmere::engine::SystemErrorText(1937) + ")\n");
    EXPECT_EQ(valueAfter(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Ntlm, CliDomain, testing::Bool(), [](const auto& testCase) {
    return testCase.param ? "Allowed" : "Refused";
});

} // namespace
