/*
 * Parses the pub:Computer text into a name and an optional group. The text is split at its first
 * slash: the part before it is the name, and a Workgroup: or Domain: prefix after it, matched
 * without regard to case, gives the group.
 */
#include "browse/wsd/ComputerName.h"

#include <algorithm>
#include <strings.h>

namespace tollmere::browse::wsd {
namespace {

// DNS names stop at 255 bytes; nothing longer is a computer or a group.
constexpr std::size_t kMaxPart = 255;

std::string_view trimmed(std::string_view text)
{
    // Every byte up to and including the space counts as blank, so tabs and newlines are trimmed
    // too.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool usablePart(std::string_view part)
{
    if (part.empty() || part.size() > kMaxPart)
        return false;
    return std::none_of(part.begin(), part.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127 || c == '\\' || c == '/';
    });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

} // namespace

std::optional<ComputerName> parseComputerName(std::string_view text)
{
    text = trimmed(text);
    const auto slash = text.find('/');
    ComputerName result;
    // substr with npos takes the whole text when there is no slash, so a name never holds a slash;
    // the backslash test in usablePart still applies.
    const std::string_view name = trimmed(text.substr(0, slash));
    if (!usablePart(name))
        return std::nullopt;
    result.name = std::string(name);
    if (slash == std::string_view::npos)
        return result;

    const std::string_view suffix = trimmed(text.substr(slash + 1));
    GroupKind kind = GroupKind::None;
    std::string_view group;
    for (const auto& [prefix, prefixKind] : {std::pair {std::string_view("Workgroup:"), GroupKind::Workgroup},
                                             std::pair {std::string_view("Domain:"), GroupKind::Domain}}) {
        if (startsWithNoCase(suffix, prefix)) {
            kind = prefixKind;
            group = trimmed(suffix.substr(prefix.size()));
        }
    }
    if (kind == GroupKind::None || group.empty())
        return result;
    // A group with a bad byte rejects the whole entry. For example, "PC1/Domain:a/b" gives
    // nothing, while "PC1/Other:x" or "PC1/" gives PC1 alone.
    if (!usablePart(group))
        return std::nullopt;
    result.kind = kind;
    result.group = std::string(group);
    return result;
}

} // namespace tollmere::browse::wsd
