/*
 * Sends a metadata Get to each target through the given poster and turns the answers into a list
 * of distinct computers.
 */
#include "browse/wsd/ComputerMetadata.h"

#include <set>
#include <tuple>

#include "browse/wsd/WsdMessages.h"

namespace tollmere::browse::wsd {
namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::vector<ComputerHost> computersAt(const std::vector<Target>& targets, const MetadataPoster& post)
{
    // One sender id serves all the Gets. Each Get has its own message id, kept at the same index
    // as its post, so answer i is read against getIds[i].
    const std::string from = newMessageId();
    std::vector<std::string> getIds;
    std::vector<Post> posts;
    for (const auto& target : targets) {
        getIds.push_back(newMessageId());
        posts.push_back({target.url, getMessage(getIds.back(), target.endpoint, from)});
    }
    const auto bodies = posts.empty() ? std::vector<std::optional<std::string>>() : post(posts);

    std::vector<ComputerHost> computers;
    std::set<std::tuple<std::string, GroupKind, std::string>> seen;
    for (std::size_t i = 0; i < bodies.size() && i < getIds.size(); ++i) {
        if (!bodies[i])
            continue;
        const auto text = computerOfGetResponse(*bodies[i], getIds[i]);
        if (!text)
            continue;
        auto computer = parseComputerName(*text);
        if (!computer)
            continue;
        // Case is folded for ASCII letters only. "pc1/Workgroup:home" after "PC1/Workgroup:HOME"
        // is dropped, while a bare "PC1" is kept beside them because its kind differs; the first
        // in target order wins.
        if (!seen.emplace(upper(computer->name), computer->kind, upper(computer->group)).second)
            continue;
        computers.push_back(std::move(*computer));
    }
    return computers;
}

} // namespace tollmere::browse::wsd
