// tollmere-cli over many of the lab's computers at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CliRun.h"
#include "cli/Json.h"
#include "LabTools.h"
#include "engine/AccessHelpers.h"

using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;

namespace {

namespace json = tollmere::cli::json;
using tollmere::cli::test::Outcome;
using tollmere::cli::test::runCommand;

// The computer the tests find without the CD-ROM driver key: TearDown deletes the key there so
// that every run starts from that state.
const std::string kNoKeyHost = "HOST2";

// The password goes to the CLI on standard input, ended by a newline, as runCommand's second
// argument or through the pipe in the interrupt test.
std::string adminPassword()
{
    return labEnv("TOLLMERE_LAB_ADMIN_PASSWORD") + "\n";
}

// Appends --user with the lab's admin account; the password itself is never put on the command
// line.
std::vector<std::string> withAdmin(std::vector<std::string> args)
{
    args.insert(args.end(), {"--user", labEnv("TOLLMERE_LAB_ADMIN_USER")});
    return args;
}

// Splits on '\n' with getline, so a final newline adds no empty entry and each report or status
// line becomes one element.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// Each line of a --json run as an object, by computer; every line must be one.
std::map<std::string, json::Value> objects(const std::string& out)
{
    std::map<std::string, json::Value> byComputer;
    for (const auto& line : lines(out)) {
        std::string problem;
        auto value = json::parse(line, problem);
        // A line that does not parse fails the test but is skipped, so the map still holds the
        // lines that did parse.
        EXPECT_TRUE(value) << line << ": " << problem;
        if (!value)
            continue;
        for (const char* field : {"computer",
                                  "action",
                                  "result",
                                  "before",
                                  "after",
                                  "restart",
                                  "error",
                                  "restart_error",
                                  "service_error",
                                  "reason",
                                  "ms"})
            EXPECT_NE(value->member(field), nullptr) << field << " missing: " << line;
        // Exactly the eleven fields above and no others: a report line with an extra member fails
        // here.
        EXPECT_EQ(value->object()->size(), 11u) << line;
        EXPECT_NE(value->member("ms")->number(), nullptr) << line;
        const std::string computer = *value->member("computer")->string();
        // emplace keeps the first object and returns false for a second line naming the same
        // computer, which fails the test.
        EXPECT_TRUE(byComputer.emplace(computer, std::move(*value)).second) << computer << " reported twice";
    }
    return byComputer;
}

// Renders a member as text for comparison: absent gives "(missing)", JSON null gives "null", a
// number is cut to an integer (3.0 becomes "3"), and an object gives "(object)", so "before" and
// "after" compare as "3", "4", "null" or a quoted word such as "no key".
std::string field(const json::Value& object, const char* name)
{
    const json::Value* member = object.member(name);
    if (member == nullptr)
        return "(missing)";
    if (member->isNull())
        return "null";
    if (const auto* text = member->string())
        return *text;
    if (const auto* number = member->number())
        return std::to_string(static_cast<long long>(*number));
    return "(object)";
}

// "none" when the line has no error member or that member has no code; the tests expect "none" for
// computers whose error is null, and otherwise the number as text, such as "53".
std::string errorCode(const json::Value& object)
{
    const json::Value* error = object.member("error");
    return error == nullptr || error->member("code") == nullptr ? "none" : field(*error, "code");
}

// The lab's fleet names: each a real computer (HOST1 or HOST3) under a name of its own.
std::vector<std::string> fleet(std::size_t count)
{
    const std::string prefix = labEnv("TOLLMERE_LAB_FLEET_PREFIX");
    std::vector<std::string> names;
    // Names are numbered from 1 with four digits: count 200 gives prefix0001 to prefix0200. The
    // eight-byte buffer holds up to seven digits and the terminating zero.
    for (std::size_t i = 1; i <= count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04zu", i);
        names.push_back(prefix + number);
    }
    return names;
}

class TempFile
{
public:
    // The name joins the process id and a per-process counter, so two files made in one test, such
    // as the target list and the saved report, never share a path.
    explicit TempFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path()
                 / ("tollmere-batch-" + std::to_string(getpid()) + "-" + std::to_string(++s_count) + ".txt"))
    {
        std::ofstream(m_path) << text;
    }
    // The file is removed when the object goes out of scope, including after a failed ASSERT
    // returns from the test early.
    ~TempFile() { std::filesystem::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

class CliBatchLab : public testing::Test
{
protected:
    // Outside the lab every test is skipped. Otherwise both real computers get Start 3, which the
    // status lines report as enabled, so each test begins from the same value.
    void SetUp() override
    {
        if (!tollmere::labtest::inLab())
            GTEST_SKIP() << "not inside the lab (run through lab/lab exec)";
        for (const char* host : {"HOST1", "HOST3"})
            NetRegistry(host).setStart(3);
    }
    // Puts Start back to 3 on both servers and deletes the key on kNoKeyHost, undoing what a
    // disable run created there, so the next test again finds no key.
    void TearDown() override
    {
        if (!tollmere::labtest::inLab())
            return;
        for (const char* host : {"HOST1", "HOST3"})
            NetRegistry(host).setStart(3);
        NetRegistry(kNoKeyHost).deleteCdromKey();
    }
};

// Good targets, a computer without the key, a silent one, a refused one and one that
// does not know the password: every computer reported, each value as the servers say.
TEST_F(CliBatchLab, MixedListReportsEveryComputerAndRestoreUndoesIt)
{
    const std::string silent = labEnv("TOLLMERE_LAB_SILENT_HOST");
    const std::string closed = labEnv("TOLLMERE_LAB_CLOSED_HOST");
    const std::string wrongPassword = labEnv("TOLLMERE_LAB_DC_HOST");
    // The file mixes a comment, a blank line and "host1", which is HOST1 in lower case; HOST1 is
    // also given on the command line, so the run must treat the two as one computer.
    TempFile targets("# mixed\nHOST3\n" + kNoKeyHost + "\n\n" + silent + "\n" + closed + "\n" + wrongPassword
                     + "\nhost1\n");
    // A two-second time-out keeps the silent host from holding the run up; four computers are
    // worked on at once.
    const std::vector<std::string> list = {"--targets", targets.path(), "--timeout", "2", "--parallel", "4"};

    auto args = withAdmin({"status", "HOST1"});
    args.insert(args.end(), list.begin(), list.end());
    const auto before = runCommand(args, adminPassword());
    // Exit code 1 because at least one computer failed.
    EXPECT_EQ(before.code, 1);
    const auto statusLines = lines(before.out);
    // Seven names reduce to six computers because host1 and HOST1 merge, plus the summary line.
    ASSERT_EQ(statusLines.size(), 7u) << before.out; // "host1" is HOST1
    // Computers finish in any order under --parallel, so the lines are compared as a set, without
    // the summary, which is always last.
    const std::set<std::string> shown(statusLines.begin(), statusLines.end() - 1);
    EXPECT_TRUE(shown.count("HOST1: CDROM drives enabled on HOST1")) << before.out;
    EXPECT_TRUE(shown.count("HOST3: CDROM drives enabled on HOST3")) << before.out;
    EXPECT_TRUE(shown.count(kNoKeyHost + ": No CD-ROM driver key on " + kNoKeyHost)) << before.out;
    // Only the closed host's status line is checked; the silent and wrong-password hosts are
    // checked through their JSON error codes below.
    EXPECT_TRUE(shown.count(closed + ": Error: (" + tollmere::engine::SystemErrorText(53) + ")")) << before.out;
    // HOST1 and HOST3 are enabled, the host without a key counts as otherwise, and the silent,
    // closed and wrong-password hosts fail: 2, 0, 1 and 3.
    EXPECT_EQ(statusLines.back(), "2 enabled, 0 disabled, 1 otherwise, 3 failed");

    args = withAdmin({"disable", "HOST1", "--json"});
    args.insert(args.end(), list.begin(), list.end());
    const auto change = runCommand(args, adminPassword());
    EXPECT_EQ(change.code, 1);
    // With --json the report lines go to standard output and the summary to standard error. The
    // host without a key counts as changed: its before is "no key" and the run created the key
    // with 4.
    EXPECT_EQ(change.err, "3 changed, 0 already so, 3 failed\n");
    const auto report = objects(change.out);
    ASSERT_EQ(report.size(), 6u) << change.out;
    struct Expect {
        std::string computer, result, before, after, code;
    };
    // Each computer's expected result, before, after and error code; failed computers have null
    // before and after.
    for (const Expect& e : std::vector<Expect> {{"HOST1", "ok", "3", "4", "none"},
                                                {"HOST3", "ok", "3", "4", "none"},
                                                {kNoKeyHost, "ok", "no key", "4", "none"},
                                                {silent, "error", "null", "null", "53"},
                                                {closed, "error", "null", "null", "53"},
                                                {wrongPassword, "error", "null", "null", "1326"}}) {
        ASSERT_TRUE(report.count(e.computer)) << e.computer;
        const auto& object = report.at(e.computer);
        EXPECT_EQ(field(object, "action"), "disable");
        EXPECT_EQ(field(object, "result"), e.result) << e.computer;
        EXPECT_EQ(field(object, "before"), e.before) << e.computer;
        EXPECT_EQ(field(object, "after"), e.after) << e.computer;
        EXPECT_EQ(field(object, "restart"), "not asked");
        EXPECT_EQ(errorCode(object), e.code) << e.computer;
    }
    // The servers themselves are read back, not only the report: all three now hold 4.
    for (const auto& host : {std::string("HOST1"), std::string("HOST3"), kNoKeyHost})
        EXPECT_EQ(NetRegistry(host).startValue(), 4u) << host;
    const auto after = runCommand(withAdmin({"status", "HOST1", "HOST3", kNoKeyHost}), adminPassword());
    EXPECT_EQ(after.code, 0);
    const auto afterLines = lines(after.out);
    EXPECT_EQ(std::set<std::string>(afterLines.begin(), afterLines.end()),
              (std::set<std::string> {"HOST1: CDROM drives disabled on HOST1",
                                      "HOST3: CDROM drives disabled on HOST3",
                                      kNoKeyHost + ": CDROM drives disabled on " + kNoKeyHost,
                                      "0 enabled, 3 disabled, 0 otherwise, 0 failed"}));

    // The JSON report of the disable run is saved to a file and handed to restore as the record of
    // what that run did.
    TempFile saved(change.out);
    // Restore needs no target list: the computers and the values to put back come from the report.
    const auto restore = runCommand(withAdmin({"restore", saved.path(), "--parallel", "4"}), adminPassword());
    EXPECT_EQ(restore.code, 0) << restore.out;
    const auto restoreLines = lines(restore.out);
    const std::set<std::string> restored(restoreLines.begin(), restoreLines.end());
    EXPECT_TRUE(restored.count("HOST1: CDROM drives enabled on HOST1")) << restore.out;
    EXPECT_TRUE(restored.count("HOST3: CDROM drives enabled on HOST3")) << restore.out;
    EXPECT_TRUE(
        restored.count(kNoKeyHost + ": left as it is: the key did not exist before that run; it is not deleted"))
        << restore.out;
    EXPECT_TRUE(restored.count(silent + ": left as it is: that run did not change it")) << restore.out;
    // Only HOST1 and HOST3 go back to enabled. The key created on kNoKeyHost is not deleted, and
    // the three failed computers were never changed, so four are left alone.
    EXPECT_EQ(restoreLines.back(), "2 changed, 0 already so, 0 failed, 4 left alone");
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 3u);
    EXPECT_EQ(NetRegistry("HOST3").startValue(), 3u);
    // kNoKeyHost keeps the 4 written by the disable run, because restore does not undo a created
    // key.
    EXPECT_EQ(NetRegistry(kNoKeyHost).startValue(), 4u);
}

// One computer's status: its line without its name in front, and the summary.
TEST_F(CliBatchLab, StatusOfOneComputer)
{
    // With one computer the line has no "HOST3: " prefix, but the summary line still follows.
    const auto outcome = runCommand(withAdmin({"status", "HOST3"}), adminPassword());
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "CDROM drives enabled on HOST3\n1 enabled, 0 disabled, 0 otherwise, 0 failed\n");
}

TEST_F(CliBatchLab, WorkgroupTakesTheBrowsersComputers)
{
    // LABNET:HOST1,HOST2,HOST4 among the groups the lab's browsers list.
    std::string expected;
    // TOLLMERE_LAB_BROWSE_EXPECT holds whitespace-separated GROUP:NAME,NAME tokens; rfind at
    // position 0 tests the prefix, and substr(7) drops the seven characters of "LABNET:". If
    // several tokens match, the last one wins.
    std::istringstream groups(labEnv("TOLLMERE_LAB_BROWSE_EXPECT"));
    for (std::string group; groups >> group;)
        if (group.rfind("LABNET:", 0) == 0)
            expected = group.substr(7);
    ASSERT_FALSE(expected.empty());
    std::set<std::string> want;
    std::istringstream names(expected);
    for (std::string name; std::getline(names, name, ',');)
        want.insert(name);

    const auto outcome
        = runCommand(withAdmin({"status", "--workgroup", "LABNET", "--json", "--timeout", "3"}), adminPassword());
    std::set<std::string> got;
    for (const auto& [computer, object] : objects(outcome.out))
        got.insert(computer);
    EXPECT_EQ(got, want) << outcome.out;
    // HOST1 is among the browsed computers and SetUp left it at 3.
    EXPECT_EQ(field(objects(outcome.out).at("HOST1"), "before"), "3");
}

TEST_F(CliBatchLab, TwoHundredNamesAllChange)
{
    // Two hundred names that resolve to only two servers, worked on 64 at a time, so many changes
    // hit the same registry at once.
    const auto names = fleet(200);
    std::string list;
    for (const auto& name : names)
        list += name + "\n";
    TempFile targets(list);
    const auto outcome = runCommand(withAdmin({"disable", "--targets", targets.path(), "--parallel", "64", "--json"}),
                                    adminPassword());
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    const auto report = objects(outcome.out);
    EXPECT_EQ(report.size(), names.size());
    std::size_t changed = 0, already = 0;
    for (const auto& name : names) {
        ASSERT_TRUE(report.count(name)) << name;
        const auto& object = report.at(name);
        EXPECT_EQ(field(object, "result"), "ok") << name << ": " << errorCode(object);
        // For each computer the conditional picks the counter to add one to: before 3 counts as
        // changed and anything else as already so.
        EXPECT_EQ(field(object, "after"), "4") << name;
        (field(object, "before") == "3" ? changed : already) += 1;
    }
    // Two servers behind the names: the first change of each finds 3, any later one 4
    // (or 3, when it read before the first wrote).
    EXPECT_GE(changed, 2u);
    // Every one of the 200 computers lands in one of the two counts, and the summary on standard
    // error must agree with them.
    EXPECT_EQ(changed + already, names.size());
    EXPECT_EQ(outcome.err,
              std::to_string(changed) + " changed, " + std::to_string(already) + " already so, 0 failed\n");
    // Both servers end at 4 however the 200 changes interleaved.
    EXPECT_EQ(NetRegistry("HOST1").startValue(), 4u);
    EXPECT_EQ(NetRegistry("HOST3").startValue(), 4u);
}

// Ctrl-C: nothing new starts, what runs ends, and every computer is still reported.
TEST_F(CliBatchLab, InterruptReportsEveryComputer)
{
    auto names = fleet(30);
    // The silent host goes first, so with --parallel 2 it is in flight when the first fleet line
    // appears and is still running when SIGINT arrives.
    names.insert(names.begin(), labEnv("TOLLMERE_LAB_SILENT_HOST"));
    std::string list;
    for (const auto& name : names)
        list += name + "\n";
    TempFile targets(list);

    TempFile errors("");
    // input feeds the child's standard input with the password, and output carries its standard
    // output back; the child's standard error goes to the errors file.
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string user = labEnv("TOLLMERE_LAB_ADMIN_USER");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child: redirect the three standard streams and close the pipe ends it does not use,
    // so the parent alone holds the write end of output and later reads to end of file.
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // The errors file already exists empty, so opening it write-only with truncation needs no
        // O_CREAT.
        const int log = open(errors.path().c_str(), O_WRONLY | O_TRUNC);
        dup2(log, STDERR_FILENO);
        close(input[1]);
        close(output[0]);
        execl(TOLLMERE_CLI_PROGRAM,
              TOLLMERE_CLI_PROGRAM,
              "disable",
              "--targets",
              targets.path().c_str(),
              "--parallel",
              "2",
              "--timeout",
              "3",
              "--json",
              "--user",
              user.c_str(),
              nullptr);
        // Reached only when execl fails; _exit leaves the forked copy of the test without running
        // its destructors or gtest's exit handling.
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    const std::string password = adminPassword();
    ASSERT_EQ(write(input[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
    // Closing the write end after the password means the CLI sees end of input right after that
    // one line.
    close(input[1]);

    // The first line is a fleet computer's; the silent one is still in flight.
    std::string out;
    char c = 0;
    // Reads one byte at a time until the first complete line, so SIGINT is sent as soon as one
    // computer has reported and most of the fleet has not yet started.
    while (out.find('\n') == std::string::npos && read(output[0], &c, 1) == 1)
        out += c;
    kill(child, SIGINT);
    // After the signal, everything else is read until the child closes standard output, which
    // holds the lines of both the finished and the cancelled computers.
    while (read(output[0], &c, 1) == 1)
        out += c;
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Exit code 1: an interrupted run counts as failed.
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const auto report = objects(out);
    // All 31 computers are still reported, including those never started after the interrupt.
    EXPECT_EQ(report.size(), names.size()) << out;
    std::size_t cancelled = 0;
    for (const auto& name : names) {
        ASSERT_TRUE(report.count(name)) << name;
        // 1223 marks a computer the interrupt cancelled.
        if (errorCode(report.at(name)) == "1223")
            ++cancelled;
    }
    EXPECT_GT(cancelled, 0u) << out;
    // The silent computer was in flight: it ended with its own time-out.
    EXPECT_EQ(errorCode(report.at(names.front())), "53");
    std::ifstream log(errors.path());
    const std::string err((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("interrupted: waiting for the "), std::string::npos) << err;
    // The failed count is every cancelled computer plus the silent host's time-out, so no other
    // computer may fail.
    EXPECT_NE(err.find(" already so, " + std::to_string(cancelled + 1) + " failed\n"), std::string::npos) << err;
}

} // namespace
