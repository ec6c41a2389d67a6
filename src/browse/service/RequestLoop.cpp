#include "service/RequestLoop.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>
#include <string>

namespace tollmere::browse {
namespace {

bool sendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

wire::Answer failure(std::uint32_t code) {
  wire::Answer answer;
  answer.status = code;
  return answer;
}

}  // namespace

void serveRequests(int fd, NetbiosSource& netbios, DiscoverySource& discovery) {
  std::string pending;
  bool overlong = false;  // the rest of a line too long to be a request is dropped
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the call layer has gone
    pending.append(chunk.data(), static_cast<std::size_t>(n));

    std::size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (overlong) {
        overlong = false;
        continue;
      }
      wire::Answer answer;
      if (const auto request = wire::parseRequest(line)) {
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
      if (!sendAll(fd, wire::answerText(answer))) return;
    }
    if (pending.size() > wire::kMaxLine) {
      pending.clear();
      if (!overlong && !sendAll(fd, wire::answerText(failure(status::kInvalidParameter)))) return;
      overlong = true;
    }
  }
}

}  // namespace tollmere::browse
