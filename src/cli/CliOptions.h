#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tollmere::cli {

enum class Action { Enable, Disable, Status, Restore };

struct Account {
    std::string user;
    std::string domain;
};

// The command line, checked.
struct CliOptions {
    Action action = Action::Enable;
    std::vector<std::string> computers; // as given on the command line
    std::optional<std::string> targetsFile;
    std::optional<std::string> workgroup;
    std::string report;              // restore's report file
    std::optional<std::string> user; // the account alone once parsed
    std::string domain;
    bool reboot = false;
    std::size_t parallel = 16;
    bool parallelGiven = false;
    bool json = false;
    std::chrono::milliseconds timeout;
    bool serviceStart = true;

    // One computer changed the way the command always has: its one line and exit codes.
    bool single() const;
};

constexpr std::size_t kMaxParallel = 256;

// Empty with `problem` set on bad usage.
std::optional<CliOptions> parseOptions(const std::vector<std::string>& args, std::string& problem);

// --user as Windows reads it: DOMAIN\name and name@domain split into account and domain.
// Empty with `problem` set when it cannot be an account or the domain is given twice.
std::optional<Account> splitAccount(const std::string& user, const std::string& domain, std::string& problem);

extern const char* const kUsage;

} // namespace tollmere::cli
