#include "browse/smb/SmbBrowser.h"

#include <libsmbclient.h>

#include <cerrno>
#include <cstring>

#include "browse/smb/SmbUrl.h"

namespace tollmere::browse::smb {
namespace {

// Anonymous: the browse list needs no account.
void anonymous(SMBCCTX* /*ctx*/,
               const char* /*server*/,
               const char* /*share*/,
               char* workgroup,
               int workgroupLength,
               char* user,
               int userLength,
               char* password,
               int passwordLength)
{
    (void)workgroup;
    (void)workgroupLength;
    if (userLength > 0)
        user[0] = '\0';
    if (passwordLength > 0)
        password[0] = '\0';
}

// The library's debug lines would otherwise land on the terminal.
void silence(void* /*privatePtr*/, int /*level*/, const char* /*message*/) { }

} // namespace

void SmbBrowser::FreeContext::operator()(SMBCCTX* ctx) const
{
    smbc_free_context(ctx, 1);
}

SmbBrowser::SmbBrowser()
{
    SMBCCTX* ctx = smbc_new_context();
    if (ctx == nullptr)
        return;
    smbc_setDebug(ctx, 0);
    smbc_setLogCallback(ctx, nullptr, &silence);
    smbc_setTimeout(ctx, 5000);
    smbc_setFunctionAuthDataWithContext(ctx, &anonymous);
    smbc_setOptionUseKerberos(ctx, 0);
    smbc_setOptionNoAutoAnonymousLogin(ctx, 0);
    if (smbc_init_context(ctx) == nullptr) {
        smbc_free_context(ctx, 1);
        return;
    }
    // Browse lists are served by NetServerEnum2, a RAP call that exists only in SMB1.
    // Above NT1 the library skips a master silently and the list comes back empty.
    smbc_setOptionProtocols(ctx, "NT1", "NT1");
    smbc_setPort(ctx, 445);
    m_ctx.reset(ctx);
}

SmbBrowser::~SmbBrowser() = default;

std::string SmbBrowser::ownWorkgroup() const
{
    if (!m_ctx)
        return {};
    const char* workgroup = smbc_getWorkgroup(m_ctx.get());
    return workgroup != nullptr ? workgroup : "";
}

SmbListing SmbBrowser::list(const std::string& url, unsigned wanted)
{
    SmbListing result;
    if (!m_ctx) {
        result.error = ENOMEM;
        return result;
    }
    SMBCCTX* ctx = m_ctx.get();
    errno = 0;
    SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, url.c_str());
    if (dir == nullptr) {
        result.error = errno;
        switch (result.error) {
        case ENOENT:       // no master browser on the segment
        case ECONNREFUSED: // no master for the workgroup, or no such workgroup
            result.outcome = SmbOutcome::NoMaster;
            break;
        case 0:      // the protocol was negotiated above NT1
        case EINVAL: // the master refused SMB1
            result.outcome = SmbOutcome::Refused;
            break;
        default:
            result.outcome = SmbOutcome::Failed;
        }
        return result;
    }
    bool others = false;
    while (const smbc_dirent* entry = smbc_getFunctionReaddir(ctx)(ctx, dir)) {
        if (entry->smbc_type != wanted) {
            others = true;
            continue;
        }
        result.names.push_back({entry->name, entry->comment != nullptr ? entry->comment : ""});
    }
    smbc_getFunctionClosedir(ctx)(ctx, dir);
    // smb://NAME lists shares when NAME is a server rather than a workgroup.
    result.outcome = others && result.names.empty() ? SmbOutcome::NotWorkgroup : SmbOutcome::Listed;
    return result;
}

SmbListing SmbBrowser::workgroups()
{
    return list(std::string(kNetworkUrl), SMBC_WORKGROUP);
}

SmbListing SmbBrowser::servers(const std::string& workgroup)
{
    const auto url = workgroupUrl(workgroup);
    if (!url) {
        SmbListing result;
        result.outcome = SmbOutcome::NotWorkgroup;
        return result;
    }
    return list(*url, SMBC_SERVER);
}

} // namespace tollmere::browse::smb
