// Starts tollmere-browse with one end of a socket pair as its standard input and
// exchanges one request and its answer at a time with it.
#include "platform/linux/BrowseHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>

#include "browse/protocol/WireSocket.h"
#include "platform/linux/BrowseHelperPath.h"
#include "platform/linux/Win32Calls.h"

extern char** environ;

namespace tollmere::platform {
namespace {

using Clock = std::chrono::steady_clock;
using browse::wire::Answer;

// A listing waits at most seconds for browse masters and hosts; far longer means
// the helper hangs.
constexpr std::chrono::seconds kAnswerDeadline {60};

Answer failed(DWORD status)
{
    Answer answer;
    answer.status = status;
    return answer;
}

class HelperProcess
{
public:
    Answer ask(const browse::wire::Request& request)
    {
        const std::string line = browse::wire::requestLine(request);
        std::lock_guard lock(m_mutex);
        // A helper that died since the last request is started again, once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !start())
                return failed(ERROR_NO_NETWORK);
            if (!browse::wire::sendAll(m_fd, line)) {
                stop();
                continue;
            }
            bool timedOut = false;
            if (auto answer = readAnswer(timedOut))
                return std::move(*answer);
            stop();
            if (timedOut)
                return failed(ERROR_SEM_TIMEOUT);
        }
        return failed(ERROR_UNEXP_NET_ERR);
    }

private:
    bool start()
    {
        const std::string path = browseHelperPath();
        if (path.empty())
            return false;
        std::array<int, 2> pair {};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0)
            return false;

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The helper's end becomes its standard input (dup2 drops close-on-exec); its
        // output goes nowhere; its errors to ours.
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Default signal handling and no blocked signals, whatever this process set.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // A fixed argument list: nothing a user typed reaches the command line.
        std::string program = path;
        std::string serve = "--serve";
        std::array<char*, 3> argv {program.data(), serve.data(), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(pair[1]);
        if (spawned != 0) {
            close(pair[0]);
            return false;
        }
        m_fd = pair[0];
        m_pid = pid;
        m_received.clear();
        return true;
    }

    void stop()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        if (m_pid > 0) {
            // Only our own child, by its id.
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
        m_received.clear();
    }

    // The next line without its newline; nothing on end of file, error, an
    // over-long line or the deadline.
    std::optional<std::string> readLine(Clock::time_point deadline, bool& timedOut)
    {
        std::array<char, 4096> chunk {};
        for (;;) {
            if (auto line = browse::wire::takeLine(m_received))
                return line;
            if (m_received.size() > browse::wire::kMaxLine)
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                return std::nullopt;
            }
            pollfd fd {m_fd, POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                continue;
            const ssize_t n = read(m_fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            m_received.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }

    std::optional<Answer> readAnswer(bool& timedOut)
    {
        const auto deadline = Clock::now() + kAnswerDeadline;
        const auto headerLine = readLine(deadline, timedOut);
        if (!headerLine)
            return std::nullopt;
        const auto header = browse::wire::parseHeader(*headerLine);
        if (!header)
            return std::nullopt;
        Answer answer;
        answer.status = header->status;
        answer.entries.reserve(header->count);
        for (std::size_t i = 0; i < header->count; ++i) {
            const auto line = readLine(deadline, timedOut);
            if (!line)
                return std::nullopt;
            auto entry = browse::wire::parseEntry(*line);
            if (!entry)
                return std::nullopt;
            answer.entries.push_back(std::move(*entry));
        }
        return answer;
    }

    std::mutex m_mutex;
    int m_fd = -1;
    pid_t m_pid = -1;
    std::string m_received;
};

HelperProcess& helper()
{
    // Never destroyed: browse threads may still ask while the program exits. The
    // helper sees its socket close with the process and ends.
    static auto* process = new HelperProcess;
    return *process;
}

} // namespace

Answer askBrowseHelper(const browse::wire::Request& request)
{
    return helper().ask(request);
}

} // namespace tollmere::platform
