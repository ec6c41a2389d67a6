#pragma once
// The NetBIOS browse list through libsmbclient: the workgroups of the network and
// the servers of one workgroup, as the browse masters serve them over SMB1.
//
// libsmbclient keeps process-wide state and crashes when two threads use it, even
// with a context each: an object of this class is made, used and destroyed on one
// thread, and the process holds no other.
#include <memory>
#include <string>
#include <vector>

typedef struct _SMBCCTX SMBCCTX;

namespace tollmere::browse::smb {

struct SmbName {
    std::string name;
    std::string comment;
    bool operator==(const SmbName&) const = default;
};

enum class SmbOutcome {
    Listed,       // the list (possibly empty: a master just elected has none yet)
    NoMaster,     // no browse master answered for the network or the workgroup
    NotWorkgroup, // the name is a server or cannot be a workgroup
    Refused,      // the master would not speak SMB1, which the list needs
    Failed,       // anything else; see error
};

struct SmbListing {
    SmbOutcome outcome = SmbOutcome::Failed;
    int error = 0; // errno of a failure
    std::vector<SmbName> names;
};

class SmbBrowser
{
public:
    SmbBrowser();
    ~SmbBrowser();
    SmbBrowser(const SmbBrowser&) = delete;
    SmbBrowser& operator=(const SmbBrowser&) = delete;

    bool ready() const { return m_ctx != nullptr; }
    SmbListing workgroups();
    SmbListing servers(const std::string& workgroup);
    // The workgroup of the client's smb.conf, which an empty domain means.
    std::string ownWorkgroup() const;

private:
    SmbListing list(const std::string& url, unsigned wanted);

    struct FreeContext {
        void operator()(SMBCCTX* ctx) const;
    };
    std::unique_ptr<SMBCCTX, FreeContext> m_ctx;
};

} // namespace tollmere::browse::smb
