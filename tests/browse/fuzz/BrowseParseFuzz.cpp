// libFuzzer target for what any host on the LAN can send the browse helper, and for
// the helper's line protocol: the first byte picks a reader, the rest is the input.
// A crash, an over-read (ASan), undefined behaviour (UBSan) or a broken round trip
// is a finding; a refusal is the expected outcome.

#include "FuzzReaders.h"
#include "browse/protocol/BrowseWire.h"
#include "browse/wsd/ComputerName.h"
#include "browse/wsd/Link.h"
#include "browse/wsd/WsdMessages.h"
#include "browse/wsd/XAddr.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace tollmere::browse;

namespace {

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string_view withoutNewline(std::string_view line)
{
    require(!line.empty() && line.back() == '\n');
    line.remove_suffix(1);
    return line;
}

// Every line as a header, an entry and a request; what parses must survive being
// written and read again, and any text must survive the percent-encoding.
void wireLines(std::string_view input)
{
    wire::Answer answer;
    for (const auto line : lines(input)) {
        require(wire::decode(wire::encode(line)) == std::string(line));
        if (const auto header = wire::parseHeader(line)) {
            // The helper writes a header as answerText does; leading zeros are all it drops.
            const auto again
                = wire::parseHeader("STATUS " + std::to_string(header->status) + " " + std::to_string(header->count));
            require(again && again->status == header->status && again->count == header->count);
        }
        if (const auto entry = wire::parseEntry(line)) {
            answer.entries.push_back(*entry);
        }
        if (const auto request = wire::parseRequest(line)) {
            require(wire::parseRequest(withoutNewline(wire::requestLine(*request))) == request);
        }
    }
    // The whole answer, written and read back line by line.
    const std::string text = wire::answerText(answer);
    const auto written = lines(text);
    const auto header = wire::parseHeader(written.at(0));
    require(header && header->count == answer.entries.size());
    for (std::size_t i = 0; i < answer.entries.size(); ++i) {
        require(wire::parseEntry(written.at(i + 1)) == answer.entries[i]);
    }
}

std::string_view text(std::span<const uint8_t> input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

void discoveryMessage(std::span<const uint8_t> input)
{
    wsd::parseDiscoveryMessage(text(input));
}

void getResponse(std::span<const uint8_t> bytes)
{
    // First line: the id of the Get the response should answer.
    const std::string_view input = text(bytes);
    const auto end = input.find('\n');
    const std::string id(input.substr(0, end));
    wsd::computerOfGetResponse(end == std::string_view::npos ? std::string_view {} : input.substr(end + 1), id);
}

void computerName(std::span<const uint8_t> input)
{
    if (const auto name = wsd::parseComputerName(text(input))) {
        require(!name->name.empty());
        require((name->kind == wsd::GroupKind::None) == name->group.empty());
    }
}

void xaddrs(std::span<const uint8_t> input)
{
    // One XAddr a line; the first byte picks the link's family.
    const wsd::Link link {(!input.empty() && (input[0] & 1)) ? wsd::Family::V6 : wsd::Family::V4, 2, "eth0"};
    std::vector<std::string> xaddrs;
    for (const auto line : lines(input.empty() ? text(input) : text(input.subspan(1)))) {
        xaddrs.emplace_back(line);
    }
    if (const auto url = wsd::metadataUrl(xaddrs, link)) {
        require(wsd::metadataUrl({*url}, link) == url);
    }
}

void wireText(std::span<const uint8_t> input)
{
    wireLines(text(input));
}

constexpr std::array<tollmere::fuzz::Reader, 5> kReaders {{
    {"discovery-message", discoveryMessage},
    {"get-response", getResponse},
    {"computer-name", computerName},
    {"xaddrs", xaddrs},
    {"wire-lines", wireText},
}};

} // namespace

std::span<const tollmere::fuzz::Reader> tollmere::fuzz::readers()
{
    return kReaders;
}
