#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tollmere::cli {

// Why Name cannot be a computer name, or empty when it can. Names are taken as
// given; only what no computer name or address holds is refused.
std::string computerNameProblem(std::string_view Name);

// The names of a targets file: one per line, trimmed; blank lines and lines that
// start with # left out. False with `problem` ("FILE:LINE: …") when the file cannot be
// read or holds something that is no computer name.
bool readTargetsFile(const std::string& Path, std::vector<std::string>& Names, std::string& problem);

// Every computer the network browser lists in Workgroup, appended to Names.
bool workgroupComputers(const std::string& Workgroup, std::vector<std::string>& Names, std::string& problem);

// The name as compared: computer names do not tell case apart.
std::string foldedName(std::string_view Name);

} // namespace tollmere::cli
