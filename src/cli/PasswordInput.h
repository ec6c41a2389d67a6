#pragma once
#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>

#include "secret/SecretString.h"

namespace tollmere::cli {

// The longest password accepted; a longer line is refused, not cut.
constexpr std::size_t kMaxPasswordBytes = 1024;

enum class PasswordRead { Ok, Missing, TooLong };

// Reads one line as the password; from a terminal, turns echo off and prompts on `prompt`.
// Ctrl-C or a termination signal at the prompt puts the echo back before the process ends.
PasswordRead readPassword(std::istream& in, std::ostream& prompt, bool inputIsTerminal, SecretString& password);

// Standard input through read(2), one byte at a time: no stdio buffer keeps a copy.
class UnbufferedInput final : public std::streambuf
{
public:
    explicit UnbufferedInput(int fd)
        : m_fd(fd)
    {
    }
    ~UnbufferedInput() override { wipeMemory(&m_byte, 1); }
    UnbufferedInput(const UnbufferedInput&) = delete;
    UnbufferedInput& operator=(const UnbufferedInput&) = delete;

protected:
    int_type underflow() override;

private:
    int m_fd;
    char m_byte = 0;
};

} // namespace tollmere::cli
