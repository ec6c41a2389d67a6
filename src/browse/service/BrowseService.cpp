/*
 * Turns one parsed request into an answer. answerRequest runs the discovery source on a thread of
 * its own while it asks the NetBIOS source for the workgroups or for one workgroup's servers, then
 * merges both lists. statusOf turns a listing that produced no entries into a Windows error code.
 */
#include "browse/service/BrowseService.h"

#include <cerrno>
#include <future>

#include "browse/merge/BrowseMerge.h"

namespace tollmere::browse {

std::uint32_t statusOf(const smb::SmbListing& listing)
{
    // Outcomes other than Failed decide the code on their own; only Failed falls through to look
    // at errno.
    switch (listing.outcome) {
    case smb::SmbOutcome::Listed:
        return status::kSuccess;
    case smb::SmbOutcome::NoMaster:
    case smb::SmbOutcome::NotWorkgroup:
        return status::kNoBrowserServersFound;
    case smb::SmbOutcome::Refused:
        return status::kNotSupported;
    case smb::SmbOutcome::Failed:
        break;
    }
    switch (listing.error) {
    case EACCES:
    case EPERM:
        return status::kAccessDenied;
    case ENOMEM:
        return status::kNotEnoughMemory;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return status::kNoBrowserServersFound;
    default:
        return status::kUnexpectedNetError;
    }
}

wire::Answer answerRequest(const wire::Request& request, NetbiosSource& netbios, DiscoverySource& discovery)
{
    // Both sources at once: a probe's window and a browse master's answer overlap.
    auto discovered = std::async(std::launch::async, [&discovery] { return discovery.computers(); });

    smb::SmbListing listing;
    std::string group;
    if (request.verb == wire::Request::Verb::Domains) {
        listing = netbios.workgroups();
    } else {
        group = request.domain.empty() ? netbios.ownWorkgroup() : request.domain;
        listing = netbios.servers(group);
    }
    // get() waits for the discovery thread and rethrows anything computers() threw.
    const auto computers = discovered.get();

    wire::Answer answer;
    const std::vector<smb::SmbName> none;
    // A listing that did not succeed contributes no names; none gives the reference a vector to
    // bind to.
    const auto& names = listing.outcome == smb::SmbOutcome::Listed ? listing.names : none;
    answer.entries = request.verb == wire::Request::Verb::Domains ? mergeGroups(names, computers)
                                                                  : mergeComputers(group, names, computers);
    // Any merged entry means success. For example, a master that timed out (ETIMEDOUT) with no
    // discovered computers gives 6118, but the same failure with one computer found gives 0.
    answer.status = answer.entries.empty() ? statusOf(listing) : status::kSuccess;
    return answer;
}

} // namespace tollmere::browse
