/*
 * Reads the lab's settings from environment variables and drives outside tools for tests that run
 * inside the lab. NetRegistry writes its credentials into a temporary directory on construction,
 * and removes that directory on destruction. Each run() call shells out with that file and the
 * stored host. StalledRelay records the relay's current delay, sets it to zero and turns stalling
 * on in its constructor, then turns stalling off and restores the recorded delay in its
 * destructor, so its lifetime brackets one test. Every command goes through one helper that
 * captures standard output and error together.
 */
#include "LabTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tollmere::labtest {

std::string labEnv(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty value both come back as an empty string; inLab and
    // labTargets rely on that.
    return value == nullptr ? std::string() : std::string(value);
}

bool inLab()
{
    return !labEnv("TOLLMERE_LAB_TARGETS").empty();
}

std::vector<std::string> labTargets()
{
    std::istringstream in(labEnv("TOLLMERE_LAB_TARGETS"));
    std::vector<std::string> targets;
    // Names are split on any whitespace and kept in order, so "a  b\nc" gives three targets; an
    // unset variable gives none.
    for (std::string name; in >> name;)
        targets.push_back(name);
    return targets;
}

// Delegates with the host as the domain, so the administrator account is used against the target
// itself.
NetRegistry::NetRegistry(std::string host)
    : NetRegistry(host, labEnv("TOLLMERE_LAB_ADMIN_USER"), labEnv("TOLLMERE_LAB_ADMIN_PASSWORD"), host)
{
}

NetRegistry::NetRegistry(std::string host,
                         const std::string& user,
                         const std::string& password,
                         const std::string& domain)
    : m_host(std::move(host))
{
    // mkdtemp replaces the trailing XXXXXX in place, which is why this is a writable array rather
    // than a string literal.
    char pattern[] = "/tmp/tollmere-net-XXXXXX";
    m_dir = mkdtemp(pattern);
    // Restricted to the owner before the auth file is created inside it.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
    std::ofstream file(m_dir / "auth");
    file << "username = " << user << "\n"
         << "password = " << password << "\n"
         << "domain = " << domain << "\n";
}

NetRegistry::~NetRegistry()
{
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

namespace {

// What a shell command made of the tests' own fixed strings printed.
std::string output(const std::string& command)
{
    std::string text;
    // Standard error is folded into the pipe, so error text becomes part of what callers search;
    // if popen fails the result is an empty string.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        // fgets reads at most 511 characters at a time, so a longer line arrives in pieces that
        // are simply appended.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        pclose(pipe);
    }
    return text;
}

} // namespace

std::string labCommand(const std::string& arguments)
{
    // The script path is single-quoted so a path with spaces stays one word for the shell.
    return output("'" + labEnv("TOLLMERE_LAB_SCRIPT") + "' " + arguments);
}

std::string NetRegistry::run(const std::string& arguments) const
{
    // Host names come from the lab's own list, never from a test's input.
    return output("net rpc registry " + arguments + " -S '" + m_host + "' -A '" + (m_dir / "auth").string() + "'");
}

StalledRelay::StalledRelay(int requests, int connections, int skip)
{
    // One or two numbers of milliseconds, as the relay was given them.
    std::istringstream fields(labCommand("slow"));
    int delay = 0;
    // The printed delays are re-joined with single spaces, e.g. output "40 10\n" is stored as "40
    // 10".
    while (fields >> delay)
        m_previousDelay += (m_previousDelay.empty() ? "" : " ") + std::to_string(delay);
    // The delay is cleared before stalling starts, so the replies that are let through arrive at
    // once.
    labCommand("slow 0");
    labCommand("stall " + std::to_string(requests) + " " + std::to_string(connections) + " " + std::to_string(skip));
}

StalledRelay::~StalledRelay()
{
    // Stalling is turned off in every case; the delay is put back only if one was read, otherwise
    // the relay is left at zero.
    labCommand("stall off");
    if (!m_previousDelay.empty())
        labCommand("slow " + m_previousDelay);
}

std::optional<std::uint32_t> NetRegistry::startValue() const
{
    const std::string output = run("getvalue 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom' Start");
    // The value starts 13 characters after the match, the length of the label being searched for.
    const auto at = output.find("Value      = ");
    if (at == std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(output.substr(at + 13)));
}

void NetRegistry::setStart(std::uint32_t value) const
{
    // The key is created first, so setvalue also works after deleteCdromKey has removed it.
    run("createkey 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom'");
    run("setvalue 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom' Start dword " + std::to_string(value));
}

void NetRegistry::deleteCdromKey() const
{
    run("deletekey 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom'");
}

std::vector<std::string> shutdownRecords(const std::string& host)
{
    std::vector<std::string> lines;
    std::ifstream in(std::filesystem::path(labEnv("TOLLMERE_LAB_RUN")) / host / "shutdowns.log");
    // Blank lines are dropped, so a trailing newline adds no record; a missing file makes the
    // stream fail at once and yields an empty list.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace tollmere::labtest
