// The browse list: the workgroups of the network, or the computers of one, from
// tollmere-browse, in the records NetServerEnum returns.
#include <cstdlib>
#include <string>

#include "platform/linux/BrowseHelper.h"
#include "platform/linux/EnumPacking.h"
#include "platform/linux/NetworkPresence.h"
#include "platform/linux/Win32Calls.h"
#include "rpc/io/Utf16.h"

namespace {

using namespace tollmere::platform;
namespace wire = tollmere::browse::wire;

NET_API_STATUS fail(NET_API_STATUS code)
{
    SetLastError(code);
    return code;
}

std::u16string_view terminated(LPCWSTR text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

NET_API_STATUS NetServerEnum(LPCWSTR servername,
                             DWORD level,
                             LPBYTE* bufptr,
                             DWORD prefmaxlen,
                             LPDWORD entriesread,
                             LPDWORD totalentries,
                             DWORD servertype,
                             LPCWSTR domain,
                             LPDWORD resume_handle)
{
    if (bufptr == nullptr || entriesread == nullptr || totalentries == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    *bufptr = nullptr;
    *entriesread = 0;
    *totalentries = 0;
    if (level != 100 && level != 101)
        return fail(ERROR_INVALID_LEVEL);
    // Resuming is reserved: the whole list comes in one call.
    if (resume_handle != nullptr && *resume_handle != 0)
        return fail(ERROR_INVALID_PARAMETER);
    // Only the local computer's view of the browse list.
    if (!terminated(servername).empty())
        return fail(ERROR_NOT_SUPPORTED);

    wire::Request request;
    if (servertype == SV_TYPE_DOMAIN_ENUM) {
        request.verb = wire::Request::Verb::Domains;
    } else {
        request.verb = wire::Request::Verb::Servers;
        const auto name = tollmere::rpc::io::utf16ToUtf8(terminated(domain));
        if (!name)
            return fail(ERROR_INVALID_PARAMETER);
        request.domain = *name;
    }
    if (!networkPresent())
        return fail(ERROR_NO_NETWORK);

    const wire::Answer answer = askBrowseHelper(request);
    if (answer.status != NERR_Success)
        return fail(answer.status);

    // Neither source tells a computer's roles; every host that takes part in browsing
    // announces itself as workstation and server.
    const DWORD type
        = request.verb == wire::Request::Verb::Domains ? SV_TYPE_DOMAIN_ENUM : SV_TYPE_WORKSTATION | SV_TYPE_SERVER;
    std::vector<ServerEntry> servers;
    if (request.verb == wire::Request::Verb::Domains || servertype == 0 || (servertype & type) != 0) {
        for (const auto& entry : answer.entries) {
            // Only workgroups answer the domain enumeration: a DNS domain is no browse-list domain.
            if (request.verb == wire::Request::Verb::Domains && entry.kind != wire::Kind::Workgroup)
                continue;
            auto name = tollmere::rpc::io::utf8ToUtf16(entry.name);
            auto comment = tollmere::rpc::io::utf8ToUtf16(entry.comment);
            if (!name)
                continue; // not text: no name a caller could use
            servers.push_back({std::move(*name), comment ? std::move(*comment) : std::u16string(), type});
        }
    }
    const NET_API_STATUS status = packServers(servers, level, prefmaxlen, bufptr, *entriesread, *totalentries);
    return status == NERR_Success ? status : fail(status);
}

NET_API_STATUS NetApiBufferFree(LPVOID Buffer)
{
    std::free(Buffer);
    return NERR_Success;
}
