/*
 * Merges the NetBIOS browse list and WS-Discovery results into one list. Each merge function feeds
 * its sources into a Union in a fixed order. The Union keeps the first entry per case-blind key,
 * and the map behind it hands the entries back already sorted by that key. So the order of the add
 * calls decides which spelling, comment and kind survive a clash.
 */
#include "browse/merge/BrowseMerge.h"

#include <algorithm>
#include <map>
#include <string>

namespace tollmere::browse {
namespace {

// NetBIOS and DNS names compare without case in ASCII; other bytes as they are.
std::string key(std::string_view name)
{
    // Only a to z change, so "Office" and "OFFICE" share the key "OFFICE"; every other byte,
    // including each byte of a multi-byte UTF-8 character, stays as it is.
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

class Union
{
public:
    // The first spelling of a name stays.
    void add(wire::Kind kind, std::string_view name, std::string_view comment)
    {
        if (name.empty())
            return;
        // try_emplace leaves an existing entry untouched, so adding "office" after "Office"
        // changes neither the spelling, the comment nor the kind.
        m_entries.try_emplace(key(name), wire::Entry {kind, std::string(name), std::string(comment)});
    }

    std::vector<wire::Entry> sorted() const
    {
        std::vector<wire::Entry> out;
        out.reserve(m_entries.size());
        for (const auto& [k, entry] : m_entries)
            out.push_back(entry);
        return out; // in the map's order: by the case-blind key
    }

private:
    std::map<std::string, wire::Entry> m_entries;
};

} // namespace

std::vector<wire::Entry> mergeGroups(const std::vector<smb::SmbName>& workgroups,
                                     const std::vector<wsd::ComputerName>& computers)
{
    Union names;
    for (const auto& workgroup : workgroups)
        names.add(wire::Kind::Workgroup, workgroup.name, workgroup.comment);
    for (const auto& computer : computers)
        if (computer.kind == wsd::GroupKind::Workgroup)
            names.add(wire::Kind::Workgroup, computer.group, "");
    // Domains come last, so a DNS domain whose name matches a workgroup in any case is dropped,
    // and the workgroup entry stays.
    for (const auto& computer : computers)
        if (computer.kind == wsd::GroupKind::Domain)
            names.add(wire::Kind::DnsDomain, computer.group, "");
    return names.sorted();
}

std::vector<wire::Entry> mergeComputers(std::string_view group,
                                        const std::vector<smb::SmbName>& servers,
                                        const std::vector<wsd::ComputerName>& computers)
{
    Union names;
    for (const auto& server : servers)
        names.add(wire::Kind::Computer, server.name, server.comment);
    const std::string wanted = key(group);
    // Computers of kind None never match. Otherwise a case-blind match is enough: group "office"
    // takes a computer whose group is "OFFICE".
    for (const auto& computer : computers)
        if (computer.kind != wsd::GroupKind::None && key(computer.group) == wanted)
            names.add(wire::Kind::Computer, computer.name, "");
    return names.sorted();
}

} // namespace tollmere::browse
