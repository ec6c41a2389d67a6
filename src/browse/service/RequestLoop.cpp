/*
 * Serves the helper's requests on one socket. Bytes are gathered into pending, each complete line
 * is parsed and answered before the next one is looked at, and every answer is written back whole.
 * A line that grows past wire::kMaxLine without a newline gets one invalid-parameter answer, and
 * the rest of it up to its newline is dropped.
 */
#include "browse/service/RequestLoop.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <string>

#include "browse/protocol/WireSocket.h"

namespace tollmere::browse {
namespace {

wire::Answer failure(std::uint32_t code)
{
    wire::Answer answer;
    answer.status = code;
    return answer;
}

} // namespace

void serveRequests(int fd, NetbiosSource& netbios, DiscoverySource& discovery)
{
    std::string pending;
    bool overlong = false; // the rest of a line too long to be a request is dropped
    std::array<char, 4096> chunk {};
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the call layer has gone
        pending.append(chunk.data(), static_cast<std::size_t>(n));

        while (const auto line = wire::takeLine(pending)) {
            if (overlong) {
                overlong = false;
                continue;
            }
            wire::Answer answer;
            if (const auto request = wire::parseRequest(*line)) {
                try {
                    answer = answerRequest(*request, netbios, discovery);
                } catch (const std::bad_alloc&) {
                    answer = failure(status::kNotEnoughMemory);
                } catch (const std::exception&) {
                    answer = failure(status::kUnexpectedNetError);
                }
            } else {
                answer = failure(status::kInvalidParameter);
            }
            if (!wire::sendAll(fd, wire::answerText(answer)))
                return;
        }
        // Only text without a newline is left here, because takeLine has already taken every
        // complete line.
        if (pending.size() > wire::kMaxLine) {
            pending.clear();
            if (!overlong && !wire::sendAll(fd, wire::answerText(failure(status::kInvalidParameter))))
                return;
            overlong = true;
        }
    }
}

} // namespace tollmere::browse
