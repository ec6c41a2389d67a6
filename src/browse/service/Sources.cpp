/*
 * Forwards each NetBIOS call to one SmbBrowser, created on the first call so that it is built on
 * the thread that goes on to use it.
 */
#include "browse/service/Sources.h"

namespace tollmere::browse {

smb::SmbBrowser& LibsmbclientSource::browser()
{
    if (!m_browser)
        m_browser = std::make_unique<smb::SmbBrowser>();
    return *m_browser;
}

smb::SmbListing LibsmbclientSource::workgroups()
{
    return browser().workgroups();
}

smb::SmbListing LibsmbclientSource::servers(const std::string& workgroup)
{
    return browser().servers(workgroup);
}

std::string LibsmbclientSource::ownWorkgroup()
{
    return browser().ownWorkgroup();
}

} // namespace tollmere::browse
