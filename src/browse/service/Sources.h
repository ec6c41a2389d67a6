#pragma once
// The real sources behind the helper's answers.
#include <memory>

#include "browse/service/BrowseService.h"
#include "browse/smb/SmbBrowser.h"
#include "browse/wsd/WsdDiscovery.h"

namespace tollmere::browse {

// libsmbclient, set up on first use; every call on the thread that serves requests.
class LibsmbclientSource : public NetbiosSource
{
public:
    smb::SmbListing workgroups() override;
    smb::SmbListing servers(const std::string& workgroup) override;
    std::string ownWorkgroup() override;

private:
    smb::SmbBrowser& browser();
    std::unique_ptr<smb::SmbBrowser> m_browser;
};

// WS-Discovery, its result kept for 30 seconds.
class ProbeSource : public DiscoverySource
{
public:
    std::vector<wsd::ComputerName> computers() override { return m_cache.computers(); }

private:
    wsd::ComputerCache m_cache;
};

} // namespace tollmere::browse
