#pragma once
// Helpers for tests that run inside the lab (through `lab/lab exec`).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tollmere::labtest {

std::string labEnv(const char* name);
// True inside the lab's client namespace.
bool inLab();
// The lab's targets, in order.
std::vector<std::string> labTargets();

// Samba's own `net rpc registry`, as an independent client acting as the lab's
// administrator. The password reaches it through a private authentication file.
class NetRegistry
{
public:
    explicit NetRegistry(std::string host);
    // As another account (a domain's, by NTLM).
    NetRegistry(std::string host, const std::string& user, const std::string& password, const std::string& domain);
    ~NetRegistry();
    NetRegistry(const NetRegistry&) = delete;
    NetRegistry& operator=(const NetRegistry&) = delete;

    // "Start" under the Cdrom key; nothing when it cannot be read.
    std::optional<std::uint32_t> startValue() const;
    void setStart(std::uint32_t value) const;
    void deleteCdromKey() const;
    std::string run(const std::string& arguments) const;

private:
    std::string m_host;
    std::filesystem::path m_dir;
};

// Runs the lab's own script (lab/lab) with fixed arguments; what it printed.
std::string labCommand(const std::string& arguments);

// The slow host's relay for one test: no delay, and on the next `connections` new
// connections (after `skip` relayed normally) the replies to every request after the
// first `requests` are lost while the requests still reach the server. Put back as found
// at the end.
class StalledRelay
{
public:
    StalledRelay(int requests, int connections = 1, int skip = 0);
    ~StalledRelay();
    StalledRelay(const StalledRelay&) = delete;
    StalledRelay& operator=(const StalledRelay&) = delete;

private:
    std::string m_previousDelay;
};

// The restart requests the lab recorded for `host`, one line each
// ("time=… host=… reboot=1 force=1 timeout=0 reason=0 message=").
std::vector<std::string> shutdownRecords(const std::string& host);

} // namespace tollmere::labtest
