#pragma once
// The line protocol between the Linux call layer and tollmere-browse, the helper
// process that owns libsmbclient. One request at a time, each one line:
//   DOMAINS            the network's workgroups and domains
//   SERVERS            the computers of the configured workgroup
//   SERVERS <name>     the computers of workgroup or domain <name>
// The answer is "STATUS <Windows error code> <count>" followed by <count> lines
// "<kind> <name> <comment>". Names and comments travel percent-encoded, so no byte
// of a name from the network can end a line or a field early.
// Header only: both processes build it.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollmere::browse::wire {

enum class Kind : char { Workgroup = 'W', DnsDomain = 'D', Computer = 'C' };

struct Entry {
    Kind kind = Kind::Computer;
    std::string name;
    std::string comment;
    bool operator==(const Entry&) const = default;
};

struct Answer {
    std::uint32_t status = 0;
    std::vector<Entry> entries;
    bool operator==(const Answer&) const = default;
};

struct Request {
    enum class Verb { Domains, Servers };
    Verb verb = Verb::Domains;
    std::string domain; // Servers only; empty: the configured workgroup
    bool operator==(const Request&) const = default;
};

// Longest line either side accepts, and most entries in one answer.
inline constexpr std::size_t kMaxLine = 8192;
inline constexpr std::size_t kMaxEntries = 100000;

inline bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

inline std::string encode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

inline std::optional<std::string> decode(std::string_view text)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isUnreserved(c)) {
            out += text[i];
            continue;
        }
        if (c != '%' || i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

inline std::string requestLine(const Request& request)
{
    if (request.verb == Request::Verb::Domains)
        return "DOMAINS\n";
    if (request.domain.empty())
        return "SERVERS\n";
    return "SERVERS " + encode(request.domain) + "\n";
}

// A line without its terminating newline.
inline std::optional<Request> parseRequest(std::string_view line)
{
    if (line == "DOMAINS")
        return Request {Request::Verb::Domains, {}};
    if (line == "SERVERS")
        return Request {Request::Verb::Servers, {}};
    constexpr std::string_view kServers = "SERVERS ";
    if (!line.starts_with(kServers))
        return std::nullopt;
    auto domain = decode(line.substr(kServers.size()));
    if (!domain || domain->empty())
        return std::nullopt;
    return Request {Request::Verb::Servers, std::move(*domain)};
}

inline std::string answerText(const Answer& answer)
{
    std::string out = "STATUS " + std::to_string(answer.status) + " " + std::to_string(answer.entries.size()) + "\n";
    for (const auto& entry : answer.entries) {
        out += static_cast<char>(entry.kind);
        out += ' ';
        out += encode(entry.name);
        out += ' ';
        out += encode(entry.comment);
        out += '\n';
    }
    return out;
}

struct Header {
    std::uint32_t status = 0;
    std::size_t count = 0;
};

inline std::optional<Header> parseHeader(std::string_view line)
{
    constexpr std::string_view kStatus = "STATUS ";
    if (!line.starts_with(kStatus))
        return std::nullopt;
    line.remove_prefix(kStatus.size());
    Header header;
    const char* end = line.data() + line.size();
    auto [p, ec] = std::from_chars(line.data(), end, header.status);
    if (ec != std::errc {} || p == end || *p != ' ')
        return std::nullopt;
    auto [q, ec2] = std::from_chars(p + 1, end, header.count);
    if (ec2 != std::errc {} || q != end || header.count > kMaxEntries)
        return std::nullopt;
    return header;
}

inline std::optional<Entry> parseEntry(std::string_view line)
{
    if (line.size() < 3 || line[1] != ' ')
        return std::nullopt;
    Entry entry;
    switch (line[0]) {
    case 'W':
        entry.kind = Kind::Workgroup;
        break;
    case 'D':
        entry.kind = Kind::DnsDomain;
        break;
    case 'C':
        entry.kind = Kind::Computer;
        break;
    default:
        return std::nullopt;
    }
    line.remove_prefix(2);
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    auto name = decode(line.substr(0, space));
    auto comment = decode(line.substr(space + 1));
    if (!name || !comment)
        return std::nullopt;
    entry.name = std::move(*name);
    entry.comment = std::move(*comment);
    return entry;
}

} // namespace tollmere::browse::wire
