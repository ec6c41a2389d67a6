#pragma once
#include <istream>
#include <ostream>
#include <string>

namespace tollmere::cli {

// Reads one line as the password; from a terminal, prompts on `prompt` and turns echo off.
bool readPassword(std::istream& in, std::ostream& prompt, bool inputIsTerminal, std::string& password);

}  // namespace tollmere::cli
