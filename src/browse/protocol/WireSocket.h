#pragma once
// Both ends of the line protocol on a stream socket: whole writes, whole lines.
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tollmere::browse::wire {

// False once the other side has gone; a closed peer must not raise SIGPIPE in
// either process.
inline bool sendAll(int fd, std::string_view text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The first complete line of what has arrived, without its newline; a partial
// line stays for the next read.
inline std::optional<std::string> takeLine(std::string& received)
{
    const auto newline = received.find('\n');
    if (newline == std::string::npos)
        return std::nullopt;
    std::string line = received.substr(0, newline);
    received.erase(0, newline + 1);
    return line;
}

} // namespace tollmere::browse::wire
