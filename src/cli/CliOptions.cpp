/*
 * Turns the arguments of tollmere-cli into CliOptions and holds its usage text. parseOptions makes
 * one pass over the arguments. Options with values take the next argument, the first bare word is
 * the action, and later bare words are computers or, for restore, the one report. Rules that join
 * several options are checked after the pass, and the --user account is split last by
 * splitAccount. single() then picks the one-computer path or the batch path, and every failure
 * returns nothing with a message in problem.
 */
#include "cli/CliOptions.h"

#include "engine/Trim.h"
#include "platform/CallTimeout.h"

namespace tollmere::cli {

const char* const kUsage
    = "Usage: tollmere-cli enable|disable|status COMPUTER... [--targets FILE] [--workgroup NAME]\n"
      "                   [--user NAME] [--domain NAME] [--reboot] [--parallel N] [--json]\n"
      "                   [--timeout SECONDS] [--no-service-start]\n"
      "       tollmere-cli restore REPORT [--user NAME] [--domain NAME] [--reboot] [--parallel N]\n"
      "                   [--json] [--timeout SECONDS] [--no-service-start]\n"
      "\n"
      "Switches the CD-ROM drives of computers on (enable) or off (disable) through their\n"
      "remote registry, or shows whether they are on (status), and with --reboot asks each\n"
      "changed computer to restart at once so the change takes effect.\n"
      "\n"
      "  COMPUTER...     the computers, by name or address\n"
      "  --targets FILE  more computers, one name per line; blank lines and lines\n"
      "                  starting with # are left out\n"
      "  --workgroup NAME\n"
      "                  more computers: every one the network browser lists in the\n"
      "                  workgroup or domain NAME\n"
      "  --user NAME     act as this account towards every computer; the password is read\n"
      "                  once from standard input (one line of at most 1024 bytes; from a\n"
      "                  terminal without echo).\n"
      "                  DOMAIN\\name and name@domain name the account's domain, as on\n"
      "                  Windows; .\\name is an account local to each computer\n"
      "  --domain NAME   the account's domain (default: an account local to each computer)\n"
      "  --reboot        force a restart of each computer after a successful change\n"
      "  --parallel N    work on up to N computers at once, 1 to 256 (default 16)\n"
      "  --json          one JSON object per computer on standard output (JSON Lines)\n"
      "  --no-service-start\n"
      "                  leave the computers' services alone. By default, when a computer's\n"
      "                  Remote Registry service is stopped or disabled (as on Windows 10\n"
      "                  and 11), the command starts it through the computer's service\n"
      "                  manager, reads or changes the value, and puts the service back as\n"
      "                  it was found\n"
      "  --timeout SECONDS\n"
      "                  how long to wait for each answer from a computer, 1 to 600\n"
      "                  (default 20); one computer waits at most twice that\n"
      "  --help          show this text\n"
      "\n"
      "status reads the value and writes nothing. restore takes the --json report of an\n"
      "earlier enable or disable and puts back each changed computer's value from before\n"
      "it (a key that did not exist before is reported and left in place).\n"
      "\n"
      "One computer: prints one status line and exits 0 on success, 1 on an error (nothing\n"
      "written), 2 on bad usage, 3 when the change was made but the computer refused the\n"
      "restart or did not confirm it, and 4 when the write went out but no answer came back,\n"
      "so the change may or may not have been made (a read-back on a fresh connection could\n"
      "not show it). A restart's or a write's failure adds a second line with the reason.\n"
      "\n"
      "Several computers (or any of --targets, --workgroup, --parallel, --json, or status,\n"
      "or restore): one line per computer as it ends, prefixed with its name, and a summary\n"
      "line; exits 0 when every computer succeeded, 1 when any failed, ended unknown or had\n"
      "its restart refused, 2 on bad usage. Ctrl-C starts no further computer and reports\n"
      "the rest as cancelled; a second Ctrl-C stops waiting for those in flight.\n";

namespace {

constexpr int kMaxTimeoutSeconds = 600;

// At most three ASCII digits, so stoul cannot throw and the value is at most 999 before the range
// check. "007" is read as 7, while "+5", "-1" and "1000" are refused.
std::optional<unsigned> parseNumber(const std::string& text, unsigned low, unsigned high)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto number = static_cast<unsigned>(std::stoul(text));
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

// Exact, case-sensitive words; "Enable" is not an action.
std::optional<Action> actionNamed(const std::string& name)
{
    if (name == "enable")
        return Action::Enable;
    if (name == "disable")
        return Action::Disable;
    if (name == "status")
        return Action::Status;
    if (name == "restore")
        return Action::Restore;
    return std::nullopt;
}

} // namespace

// Status and restore always go the batch way. Even "--parallel 16", the default, sends one
// computer the batch way, because parallelGiven records that the option was written.
bool CliOptions::single() const
{
    return (action == Action::Enable || action == Action::Disable) && computers.size() == 1 && !targetsFile
           && !workgroup && !parallelGiven && !json;
}

std::optional<CliOptions> parseOptions(const std::vector<std::string>& args, std::string& problem)
{
    CliOptions options;
    // Set before the pass so that leaving out --timeout keeps the default.
    options.timeout = platform::kDefaultCallTimeout;
    bool haveAction = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value is the next argument whatever it is, because i is advanced past it; "--user
        // --json" takes "--json" as the account name.
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                problem = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // An option given twice keeps its last value.
        if (arg == "--user") {
            options.user = value("--user");
            if (!options.user)
                return std::nullopt;
        } else if (arg == "--domain") {
            auto domain = value("--domain");
            if (!domain)
                return std::nullopt;
            options.domain = *domain;
        } else if (arg == "--timeout") {
            auto seconds = value("--timeout");
            if (!seconds)
                return std::nullopt;
            const auto parsed = parseNumber(*seconds, 1, kMaxTimeoutSeconds);
            if (!parsed) {
                problem = "--timeout needs a whole number of seconds from 1 to " + std::to_string(kMaxTimeoutSeconds);
                return std::nullopt;
            }
            options.timeout = std::chrono::seconds(*parsed);
        } else if (arg == "--parallel") {
            auto count = value("--parallel");
            if (!count)
                return std::nullopt;
            const auto parsed = parseNumber(*count, 1, kMaxParallel);
            if (!parsed) {
                problem = "--parallel needs a whole number from 1 to " + std::to_string(kMaxParallel);
                return std::nullopt;
            }
            options.parallel = *parsed;
            options.parallelGiven = true;
        } else if (arg == "--targets") {
            options.targetsFile = value("--targets");
            if (!options.targetsFile)
                return std::nullopt;
        } else if (arg == "--workgroup") {
            options.workgroup = value("--workgroup");
            if (!options.workgroup)
                return std::nullopt;
            // A blank or white-space-only name is refused, but the name is kept as typed,
            // untrimmed.
            if (engine::Trim(*options.workgroup).empty()) {
                problem = "the workgroup name is empty";
                return std::nullopt;
            }
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--no-service-start") {
            options.serviceStart = false;
        } else if (arg == "--reboot") {
            options.reboot = true;
        } else if (arg.starts_with("--")) {
            problem = "unknown option " + arg;
            return std::nullopt;
        } else if (!haveAction) {
            const auto action = actionNamed(arg);
            if (!action) {
                problem = "the action must be enable, disable, status or restore";
                return std::nullopt;
            }
            options.action = *action;
            haveAction = true;
        } else if (options.action == Action::Restore) {
            if (!options.report.empty()) {
                problem = "restore takes one report";
                return std::nullopt;
            }
            options.report = arg;
        } else {
            // A white-space-only name is refused; names are kept untrimmed.
            if (engine::Trim(arg).empty()) {
                problem = "the computer name is empty";
                return std::nullopt;
            }
            options.computers.push_back(arg);
        }
    }
    // Checked after the pass because the action and options may come in any order.
    if (options.action == Action::Restore) {
        if (!haveAction || options.report.empty()) {
            problem = "restore needs the report of an earlier run";
            return std::nullopt;
        }
        if (options.targetsFile || options.workgroup) {
            problem = "restore takes its computers from the report";
            return std::nullopt;
        }
    } else if (!haveAction || (options.computers.empty() && !options.targetsFile && !options.workgroup)) {
        problem = "an action and a computer name are needed";
        return std::nullopt;
    }
    if (options.action == Action::Status && options.reboot) {
        problem = "status changes nothing: --reboot does not go with it";
        return std::nullopt;
    }
    // Split after the pass so that a --domain given next to a qualified --user is caught whichever
    // came first.
    if (options.user) {
        auto account = splitAccount(*options.user, options.domain, problem);
        if (!account)
            return std::nullopt;
        options.user = account->user;
        options.domain = account->domain;
    }
    return options;
}

std::optional<Account> splitAccount(const std::string& user, const std::string& domain, std::string& problem)
{
    // Windows reads DOMAIN\name and name@domain as an account and its domain; handed on
    // whole, the logon would fail as if the password were wrong.
    const auto slash = user.find('\\');
    const auto at = user.rfind('@');
    if (slash == std::string::npos && at == std::string::npos)
        return Account {user, domain};
    // Any domain from --domain that is not blank conflicts with one written into the account name.
    if (!engine::Trim(domain).empty()) {
        problem = "--user " + user + " already names a domain: leave out --domain";
        return std::nullopt;
    }
    Account account = slash != std::string::npos ? Account {user.substr(slash + 1), user.substr(0, slash)}
                                                 : Account {user.substr(0, at), user.substr(at + 1)};
    if (engine::Trim(account.user).empty() || engine::Trim(account.domain).empty()
        || account.user.find_first_of("\\@") != std::string::npos) {
        problem = "--user " + user + " is not an account: use NAME, DOMAIN\\NAME or NAME@DOMAIN";
        return std::nullopt;
    }
    // ".\name": an account local to the computer, which an empty domain already means.
    if (engine::Trim(account.domain) == ".")
        account.domain.clear();
    return account;
}

} // namespace tollmere::cli
