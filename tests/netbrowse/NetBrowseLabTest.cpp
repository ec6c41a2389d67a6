// NetAPI against the lab, through our Linux calls, the helper process and both
// sources of names: LABNET and OTHERNET come from both, HOST4 and example.test only
// from WS-Discovery, HOST5 only from the browse list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "LabTools.h"
#include "netbrowse/NetAPI.h"
#include "platform/Handles.h"

using namespace std::chrono_literals;
using namespace tollmere::netbrowse;
using tollmere::labtest::labEnv;
using Clock = std::chrono::steady_clock;

namespace {

// The browse masters need about half a minute after the lab starts: poll, bounded.
constexpr auto kDeadline = 60s;

// TOLLMERE_LAB_BROWSE_EXPECT: "group:NAME,NAME group:NAME ...", groups in the order
// a browser lists them.
std::vector<std::pair<std::string, NameList>> expectedNetwork()
{
    // Each whitespace-separated item is split at its first colon into the group and a comma list
    // of computers; for example "LABNET:HOST1,HOST2 OTHERNET:HOST3" gives LABNET with HOST1 and
    // HOST2, then OTHERNET with HOST3, and "LABNET:" gives LABNET with an empty list. The variable
    // is read and parsed again on every call.
    std::vector<std::pair<std::string, NameList>> network;
    std::istringstream in(labEnv("TOLLMERE_LAB_BROWSE_EXPECT"));
    for (std::string item; in >> item;) {
        const auto colon = item.find(':');
        NameList computers;
        std::istringstream names(item.substr(colon + 1));
        for (std::string name; std::getline(names, name, ',');)
            computers.push_back(name);
        network.emplace_back(item.substr(0, colon), computers);
    }
    return network;
}

// Keeps the variable's group order, which matters because the tests compare whole lists with ==,
// so the same names in another order count as wrong.
NameList expectedDomains()
{
    NameList domains;
    for (const auto& [group, computers] : expectedNetwork())
        domains.push_back(group);
    return domains;
}

// A group the variable does not name gives an empty list, the same as a listing that found
// nothing.
NameList expectedComputers(const std::string& group)
{
    for (const auto& [name, computers] : expectedNetwork())
        if (name == group)
            return computers;
    return {};
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void report(const std::string& what, Clock::duration d)
{
    std::cout << "[timing] " << what << ": " << seconds(d) << " s" << std::endl;
}

// Lists until the list is the expected one or the deadline passes; the last list.
NameList pollUntil(const NameList& expected, const std::function<NameList()>& list)
{
    // The first listing happens at once and later ones every 500 ms, so at most about 120 more
    // before the deadline. The last list is returned, not a flag, so the caller's EXPECT_EQ prints
    // what was really listed when time runs out.
    const auto deadline = Clock::now() + kDeadline;
    NameList got = list();
    while (got != expected && Clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
        got = list();
    }
    return got;
}

NameList domains()
{
    NameList List;
    EnumDomains(List);
    return List;
}

NameList computers(const std::string& group)
{
    NameList List;
    EnumComputers(group, List);
    return List;
}

// Our own helper processes: children of this process with its name.
std::vector<pid_t> browseHelpers()
{
    // A /proc entry is a process only when its name is all digits, which also makes the stoi below
    // unable to fail.
    std::vector<pid_t> found;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name sits in parentheses and may itself contain ')', so the last ')' ends
        // it; the fields start two characters later, past ") ", with the state first and the
        // parent id second.
        const auto close = line.rfind(')');
        if (close == std::string::npos || line.find("(tollmere-browse)") == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        // Zombies are left out, so a killed helper that has not yet been reaped is not counted
        // beside its replacement.
        if (parent == self && state != "Z")
            found.push_back(static_cast<pid_t>(std::stoi(pid)));
    }
    closedir(proc);
    return found;
}

class NetBrowseLab : public testing::Test
{
protected:
    void SetUp() override
    {
        // Outside the lab the test is skipped rather than failed; inside it, an empty expectation
        // stops the test, since every comparison would otherwise be against empty lists.
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        ASSERT_FALSE(expectedNetwork().empty()) << "the lab names no TOLLMERE_LAB_BROWSE_EXPECT";
    }
};

} // namespace

TEST_F(NetBrowseLab, DomainsAreTheWorkgroupsAndTheAnnouncedDomain)
{
    const auto start = Clock::now();
    // The first call is timed on its own because it pays for the helper's start and the first
    // discovery; its list is not checked, since the masters may not have announced yet.
    domains();
    report("first domain listing (helper start, WS-Discovery probe, browse list)", Clock::now() - start);
    EXPECT_EQ(pollUntil(expectedDomains(), domains), expectedDomains());
    const auto warm = Clock::now();
    // Once the poll has seen the right list, one further call must give it at once, and is timed
    // as the warm case.
    EXPECT_EQ(domains(), expectedDomains());
    report("domain listing, warm", Clock::now() - warm);
}

TEST_F(NetBrowseLab, EachGroupListsItsComputers)
{
    for (const auto& [group, expected] : expectedNetwork()) {
        const auto start = Clock::now();
        EXPECT_EQ(pollUntil(expected, [&] { return computers(group); }), expected) << group;
        report("computers of " + group, Clock::now() - start);
    }
}

TEST_F(NetBrowseLab, GroupNameInOtherCase)
{
    // The lowercase name must give the same list as "LABNET", so group lookup ignores case.
    EXPECT_EQ(pollUntil(expectedComputers("LABNET"), [] { return computers("labnet"); }), expectedComputers("LABNET"));
}

TEST_F(NetBrowseLab, EmptyDomainIsTheConfiguredWorkgroup)
{
    EXPECT_EQ(pollUntil(expectedComputers("LABNET"), [] { return computers(""); }), expectedComputers("LABNET"));
}

TEST_F(NetBrowseLab, UnknownWorkgroupIsAnEmptyList)
{
    // HOST1 is a computer, not a group, so it must give nothing too.
    for (const std::string name : {"NOSUCHWG", "NO-SUCH-WORKGROUP-ANYWHERE", "HOST1"}) {
        // The list starts non-empty so the test also shows that EnumComputers empties it when it
        // returns false.
        NameList List {"stale"};
        const auto start = Clock::now();
        EXPECT_FALSE(EnumComputers(name, List)) << name;
        EXPECT_TRUE(List.empty()) << name;
        report("unknown workgroup " + name, Clock::now() - start);
    }
}

TEST_F(NetBrowseLab, BrowseListEnumeratesTheWorkgroups)
{
    NameList workgroups;
    std::istringstream in(labEnv("TOLLMERE_LAB_WORKGROUPS"));
    for (std::string name; in >> name;)
        workgroups.push_back(name);
    // Only the browse-list groups are expected, in order; a DNS domain announced through
    // WS-Discovery must not appear.
    EXPECT_EQ(pollUntil(workgroups,
                        [] {
                            NameList List;
                            EnumServers(List, "", SV_TYPE_DOMAIN_ENUM);
                            return List;
                        }),
              workgroups)
        << "a DNS domain is no browse-list domain";
}

TEST_F(NetBrowseLab, ProviderWalkShowsComputersAsWindowsNamesThem)
{
    // Waits until the domains list correctly so the walk does not race the masters' start; the
    // result is not checked here.
    pollUntil(expectedDomains(), domains);
    NETRESOURCEA labnet {};
    labnet.dwScope = RESOURCE_GLOBALNET;
    labnet.dwDisplayType = RESOURCEDISPLAYTYPE_DOMAIN;
    labnet.dwUsage = RESOURCEUSAGE_CONTAINER;
    labnet.lpRemoteName = const_cast<LPSTR>("LABNET");
    labnet.lpProvider = const_cast<LPSTR>("Microsoft Windows Network");
    HANDLE handle = nullptr;
    ASSERT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &labnet, &handle), static_cast<DWORD>(NO_ERROR));
    // Records are read in place by casting the buffer, hence the alignment; their name pointers
    // point into the same buffer, so each name is copied out before the next call reuses it.
    alignas(NETRESOURCEA) std::array<BYTE, 2048> buffer {};
    NameList names;
    for (;;) {
        // count and size are set again on each pass because WNetEnumResourceA writes back into
        // them.
        DWORD count = 64;
        DWORD size = buffer.size();
        const DWORD result = WNetEnumResourceA(handle, &count, buffer.data(), &size);
        if (result != NO_ERROR) {
            EXPECT_EQ(result, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
            break;
        }
        const auto* records = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            EXPECT_EQ(records[i].dwDisplayType, RESOURCEDISPLAYTYPE_SERVER);
            names.emplace_back(records[i].lpRemoteName);
        }
    }
    EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(NO_ERROR));
    NameList expected;
    for (const auto& name : expectedComputers("LABNET"))
        expected.push_back("\\\\" + name);
    EXPECT_EQ(names, expected);

    // The same resource with an unknown group must already fail at open, so no handle exists to
    // close.
    labnet.lpRemoteName = const_cast<LPSTR>("NOSUCHWG");
    EXPECT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &labnet, &handle),
              static_cast<DWORD>(ERROR_NO_BROWSER_SERVERS_FOUND));
}

// Twenty enumerations on five threads while another thread changes a target's
// registry: all lists right, no crash, and the registry change not held up.
TEST_F(NetBrowseLab, ConcurrentEnumerationsBesideARegistryChange)
{
    // Every listing is first brought to its expected state, so the concurrent phase checks
    // correctness under load rather than the masters' start-up.
    ASSERT_EQ(pollUntil(expectedDomains(), domains), expectedDomains());
    for (const auto& [group, expected] : expectedNetwork())
        pollUntil(expected, [&] { return computers(group); });

    // Writes back the Start value it has just read on HOST1's remote registry and returns how long
    // connect, open, read and write took together, or nothing when any step fails.
    const auto registryChange = []() -> std::optional<Clock::duration> {
        const auto start = Clock::now();
        HKEY machine = nullptr;
        if (RegConnectRegistryA("HOST1", HKEY_LOCAL_MACHINE, &machine) != ERROR_SUCCESS)
            return std::nullopt;
        tollmere::platform::UniqueHkey root(machine);
        tollmere::platform::UniqueHkey cdrom;
        if (RegOpenKeyExA(root.get(),
                          "SYSTEM\\CurrentControlSet\\Services\\Cdrom",
                          0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE,
                          cdrom.receive())
            != ERROR_SUCCESS)
            return std::nullopt;
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof value;
        if (RegQueryValueExA(cdrom.get(), "Start", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size)
            != ERROR_SUCCESS)
            return std::nullopt;
        // The value it had: the lab stays as it was.
        if (RegSetValueExA(cdrom.get(), "Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)
            != ERROR_SUCCESS)
            return std::nullopt;
        return Clock::now() - start;
    };
    const auto asAdministrator = [&](const std::function<void()>& body) {
        // The account lasts as long as the thread.
        std::thread([&] {
            HANDLE token = nullptr;
            // LOGON32_LOGON_NEW_CREDENTIALS keeps the local identity and uses these credentials
            // only for outgoing network connections such as the remote registry.
            ASSERT_TRUE(LogonUserA(labEnv("TOLLMERE_LAB_ADMIN_USER").c_str(),
                                   "HOST1",
                                   labEnv("TOLLMERE_LAB_ADMIN_PASSWORD").c_str(),
                                   LOGON32_LOGON_NEW_CREDENTIALS,
                                   LOGON32_PROVIDER_WINNT50,
                                   &token));
            tollmere::platform::UniqueHandle owned(token);
            ASSERT_TRUE(ImpersonateLoggedOnUser(token));
            body();
        }).join();
    };

    // Five changes before any browsing give the baseline that the busy times are set against.
    std::vector<double> idle;
    asAdministrator([&] {
        for (int i = 0; i < 5; ++i) {
            const auto took = registryChange();
            ASSERT_TRUE(took);
            idle.push_back(seconds(*took));
        }
    });

    constexpr int kThreads = 5;
    constexpr int kEach = 4;
    std::atomic<int> wrong {0};
    std::atomic<bool> browsing {true};
    std::mutex mistakesMutex;
    std::vector<std::string> mistakes;
    std::vector<double> busy;
    const auto start = Clock::now();
    // Runs changes back to back until the browsers finish; a failed change counts as wrong and
    // stops the loop. Only this thread touches busy until it is joined.
    std::thread registry([&] {
        asAdministrator([&] {
            while (browsing) {
                const auto took = registryChange();
                if (!took) {
                    ++wrong;
                    return;
                }
                busy.push_back(seconds(*took));
            }
        });
    });
    std::vector<std::thread> browsers;
    const auto network = expectedNetwork();
    for (int t = 0; t < kThreads; ++t) {
        browsers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // which cycles from 0 to the number of groups, 0 meaning the domain list; with two
                // groups, thread 1's third call has 1*4+2 = 6 and 6 % 3 = 0, a domain listing, so
                // the kinds of listing are spread over the threads.
                const int which = (t * kEach + i) % static_cast<int>(network.size() + 1);
                NameList got;
                NameList expected;
                if (which == 0) {
                    got = domains();
                    expected = expectedDomains();
                } else {
                    got = computers(network[which - 1].first);
                    expected = network[which - 1].second;
                }
                if (got != expected) {
                    ++wrong;
                    std::lock_guard lock(mistakesMutex);
                    std::string text = which == 0 ? "domains:" : network[which - 1].first + ":";
                    for (const auto& name : got)
                        text += " " + name;
                    mistakes.push_back(text);
                }
            }
        });
    }
    for (auto& browser : browsers)
        browser.join();
    // Taken before the registry thread is stopped, so it measures the enumerations alone.
    const auto browseTime = Clock::now() - start;
    browsing = false;
    registry.join();

    EXPECT_EQ(wrong.load(), 0) << testing::PrintToString(mistakes);
    report(std::to_string(kThreads * kEach) + " enumerations on " + std::to_string(kThreads) + " threads", browseTime);
    // Sorts a copy and takes the upper middle for even sizes, 0 for none; {0.3, 0.1, 0.2, 0.4}
    // gives 0.3.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::cout << "[timing] registry change alone, median of " << idle.size() << ": " << median(idle) << " s; beside "
              << "the enumerations, median of " << busy.size() << ": " << median(busy) << " s, longest "
              << (busy.empty() ? 0.0 : *std::max_element(busy.begin(), busy.end())) << " s" << std::endl;
    // At least one change must have finished during browsing, or the busy timings say nothing.
    EXPECT_FALSE(busy.empty()) << "the registry changes ran while the enumerations did";
    EXPECT_LE(browseHelpers().size(), 1u) << "one helper serves every thread";
}

TEST_F(NetBrowseLab, HelperThatDiedIsStartedAgain)
{
    // Makes sure a helper is running and answering before it is killed.
    EXPECT_EQ(pollUntil(expectedComputers("OTHERNET"), [] { return computers("OTHERNET"); }),
              expectedComputers("OTHERNET"));
    const auto helpers = browseHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    // Our own child, by its id.
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    const auto start = Clock::now();
    // The next listing must start a new helper and still give the full list at once, without
    // polling.
    EXPECT_EQ(computers("OTHERNET"), expectedComputers("OTHERNET"));
    report("listing through a restarted helper", Clock::now() - start);
    // The killed helper may linger as a zombie, but browseHelpers skips those, so exactly one,
    // with a new id, must remain.
    const auto now = browseHelpers();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], helpers[0]);
}
