/*
 * Checks computer names and gathers them from a targets file or from the network browser's list
 * for a workgroup. computerNameProblem is the one check that both sources and the report reader
 * apply. foldedName gives the lower-cased form used to compare names.
 */
#include "cli/TargetList.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/Trim.h"
#include "netbrowse/NetAPI.h"

namespace tollmere::cli {
namespace {

// The limit is the one named in computerNameProblem's message.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxLineLength = 4096;
// Space, both slashes, wildcards, quote, angle brackets, pipe, comma and semicolon.
constexpr const char* kForbidden = " \\/*?\"<>|,;";

} // namespace

std::string foldedName(std::string_view Name)
{
    std::string key(Name);
    // Passing unsigned char keeps std::tolower away from negative values, which it does not
    // accept.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

std::string computerNameProblem(std::string_view Name)
{
    if (Name.empty())
        return "the computer name is empty";
    if (Name.size() > kMaxNameLength)
        return "a computer name is at most 255 characters";
    for (const char c : Name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes below 0x20 and DEL are refused. Bytes of 0x80 and above pass.
        if (byte < 0x20 || byte == 0x7f)
            return "a computer name holds no control characters";
        if (std::string_view(kForbidden).find(c) != std::string_view::npos)
            return std::string("a computer name holds no '") + c + "'";
    }
    return {};
}

bool readTargetsFile(const std::string& Path, std::vector<std::string>& Names, std::string& problem)
{
    std::ifstream file(Path, std::ios::binary);
    if (!file) {
        problem = "cannot read the targets file " + Path;
        return false;
    }
    std::string line;
    // Numbering starts at 1, so messages match an editor's line count.
    for (std::size_t number = 1; std::getline(file, line); ++number) {
        const auto where = [&] { return Path + ":" + std::to_string(number) + ": "; };
        if (line.size() > kMaxLineLength) {
            problem = where() + "the line is too long for a computer name";
            return false;
        }
        const std::string name = engine::Trim(line);
        // A line is a comment only when # comes first after trimming.
        if (name.empty() || name.front() == '#')
            continue;
        if (auto wrong = computerNameProblem(name); !wrong.empty()) {
            problem = where() + wrong;
            return false;
        }
        // Names is appended to, never cleared.
        Names.push_back(name);
    }
    if (file.bad()) {
        problem = "cannot read the targets file " + Path;
        return false;
    }
    return true;
}

bool workgroupComputers(const std::string& Workgroup, std::vector<std::string>& Names, std::string& problem)
{
    netbrowse::NameList computers;
    if (!netbrowse::EnumComputers(Workgroup, computers)) {
        problem = "the network browser could not list the computers of " + Workgroup;
        return false;
    }
    // Listed names that fail the check are dropped silently instead of failing the call.
    for (auto& name : computers)
        if (computerNameProblem(name).empty())
            Names.push_back(std::move(name));
    return true;
}

} // namespace tollmere::cli
