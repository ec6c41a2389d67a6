/*
 * Builds the SOAP envelopes for Probe, Resolve and the metadata Get, and reads answers back
 * through XmlDocument. Both readers first require an Envelope with a Header and a Body
 * (soapParts). parseDiscoveryMessage extracts the ids, the action and the valid matches.
 * computerOfGetResponse extracts the host's computer name. newMessageId supplies the random ids
 * that tie answers to requests.
 */
#include "browse/wsd/WsdMessages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

#include "browse/wsd/XmlDocument.h"

namespace tollmere::browse::wsd {
namespace {

constexpr std::string_view kDiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
// Suffixed with Probe, Resolve, ProbeMatches or ResolveMatches to form the action URIs.
constexpr std::string_view kActionBase = "http://schemas.xmlsoap.org/ws/2005/04/discovery/";
constexpr std::string_view kGetAction = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";
constexpr std::string_view kAnonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
// Length limit applied by usableUri.
constexpr std::size_t kMaxUri = 1024;

// Only `to` and messageId are escaped here. action, extraHeaders and body are inserted as they
// stand, so callers must pass well-formed XML with any outside text already escaped.
std::string envelope(std::string_view to,
                     std::string_view action,
                     const std::string& messageId,
                     std::string_view extraHeaders,
                     std::string_view body)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
                       " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
                       " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
                       " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
                       "<soap:Header><wsa:To>";
    text += xmlEscaped(to);
    text += "</wsa:To><wsa:Action>";
    text += action;
    text += "</wsa:Action><wsa:MessageID>";
    text += xmlEscaped(messageId);
    text += "</wsa:MessageID>";
    text += extraHeaders;
    text += "</soap:Header><soap:Body>";
    text += body;
    text += "</soap:Body></soap:Envelope>";
    return text;
}

// Splits on any byte up to 32 (space, tab, newline and other controls), and runs of them collapse.
// For example, "  a\tb " gives {"a", "b"}; empty or all-blank text gives an empty vector.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32)
            ++i;
        std::size_t j = i;
        while (j < text.size() && static_cast<unsigned char>(text[j]) > 32)
            ++j;
        if (j > i)
            out.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// A missing header and an empty one both give an empty string.
std::string headerText(const XmlElement& header, std::string_view local)
{
    const auto element = header.child(ns::kAddressing, local);
    return element ? element->text() : std::string();
}

// A match without a usable EndpointReference Address is rejected. Missing XAddrs give an empty
// list, and missing Types leave computer true.
std::optional<Match> readMatch(const XmlElement& match)
{
    const auto reference = match.child(ns::kAddressing, "EndpointReference");
    const auto address = reference ? reference->child(ns::kAddressing, "Address") : std::nullopt;
    if (!address)
        return std::nullopt;
    Match result;
    result.endpoint = address->text();
    if (!usableUri(result.endpoint))
        return std::nullopt;
    if (const auto xaddrs = match.child(ns::kDiscovery, "XAddrs"))
        result.xaddrs = words(xaddrs->text());
    if (const auto types = match.child(ns::kDiscovery, "Types")) {
        const auto names = words(types->text());
        // Each type is a QName whose prefix namesQName resolves in the Types element's scope, so
        // any prefix bound to the pub namespace matches.
        result.computer = std::any_of(names.begin(), names.end(), [&](const std::string& qname) {
            return types->namesQName(qname, ns::kPub, "Computer");
        });
    }
    return result;
}

// The header and body of a SOAP envelope; nothing when the document is not one.
struct SoapParts {
    XmlElement header;
    XmlElement body;
};

// Both Header and Body must be present; a document lacking either is treated as not SOAP.
std::optional<SoapParts> soapParts(const XmlDocument& document)
{
    const XmlElement root = document.root();
    if (!root.is(ns::kSoap, "Envelope"))
        return std::nullopt;
    auto header = root.child(ns::kSoap, "Header");
    auto body = root.child(ns::kSoap, "Body");
    if (!header || !body)
        return std::nullopt;
    return SoapParts {std::move(*header), std::move(*body)};
}

} // namespace

bool usableUri(std::string_view uri)
{
    // For example, "" and anything over 1024 characters are rejected, and so is "urn:uuid:a b"
    // because space is byte 32.
    if (uri.empty() || uri.size() > kMaxUri)
        return false;
    return std::none_of(uri.begin(), uri.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 32 || u == 127;
    });
}

std::string probeMessage(const std::string& messageId)
{
    // wsdd compares the Types text literally with "wsdp:Device", and ignores probes with Scopes.
    return envelope(kDiscoveryTo,
                    std::string(kActionBase) + "Probe",
                    messageId,
                    "",
                    "<wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe>");
}

std::string resolveMessage(const std::string& messageId, const std::string& endpoint)
{
    // The endpoint came from another host's answer, so it is escaped before going into the body.
    return envelope(kDiscoveryTo,
                    std::string(kActionBase) + "Resolve",
                    messageId,
                    "",
                    "<wsd:Resolve><wsa:EndpointReference><wsa:Address>" + xmlEscaped(endpoint)
                        + "</wsa:Address></wsa:EndpointReference></wsd:Resolve>");
}

std::string getMessage(const std::string& messageId, const std::string& endpoint, const std::string& from)
{
    // The anonymous ReplyTo asks for the response on the same HTTP exchange, and From carries the
    // caller's own id, escaped.
    const std::string headers = "<wsa:ReplyTo><wsa:Address>" + std::string(kAnonymous)
                                + "</wsa:Address></wsa:ReplyTo><wsa:From><wsa:Address>" + xmlEscaped(from)
                                + "</wsa:Address></wsa:From>";
    // The Get is addressed to the host's endpoint and has an empty body.
    return envelope(endpoint, kGetAction, messageId, headers, "");
}

std::optional<DiscoveryMessage> parseDiscoveryMessage(std::string_view bytes)
{
    const auto document = XmlDocument::parse(bytes);
    if (!document)
        return std::nullopt;
    const auto parts = soapParts(*document);
    if (!parts)
        return std::nullopt;
    const XmlElement& header = parts->header;
    const XmlElement& body = parts->body;

    DiscoveryMessage message;
    message.messageId = headerText(header, "MessageID");
    message.relatesTo = headerText(header, "RelatesTo");
    // The action is compared exactly, case-sensitively, against the two discovery actions.
    const std::string action = headerText(header, "Action");
    std::string_view container;
    std::string_view item;
    if (action == std::string(kActionBase) + "ProbeMatches") {
        message.action = Action::ProbeMatches;
        container = "ProbeMatches";
        item = "ProbeMatch";
    } else if (action == std::string(kActionBase) + "ResolveMatches") {
        message.action = Action::ResolveMatches;
        container = "ResolveMatches";
        item = "ResolveMatch";
    } else {
        // Other actions still return their message and relatesTo ids, with no matches.
        return message;
    }
    // A missing container leaves matches empty, but the message is still returned.
    if (const auto matches = body.child(ns::kDiscovery, container)) {
        // Matches that readMatch rejects are dropped silently; the rest keep their document order.
        for (const auto& element : matches->children(ns::kDiscovery, item))
            if (auto match = readMatch(element))
                message.matches.push_back(std::move(*match));
    }
    return message;
}

std::optional<std::string> computerOfGetResponse(std::string_view bytes, const std::string& getMessageId)
{
    const auto document = XmlDocument::parse(bytes);
    if (!document)
        return std::nullopt;
    const auto parts = soapParts(*document);
    if (!parts)
        return std::nullopt;
    const XmlElement& header = parts->header;
    const XmlElement& body = parts->body;
    // A response with no RelatesTo is accepted; only one relating to a different request is
    // refused.
    if (const auto relatesTo = header.child(ns::kAddressing, "RelatesTo");
        relatesTo && relatesTo->text() != getMessageId)
        return std::nullopt;
    // The host relationship names the computer: Metadata/MetadataSection/Relationship/Host/Computer.
    const auto metadata = body.child(ns::kMex, "Metadata");
    if (!metadata)
        return std::nullopt;
    // The first Host with a Computer child wins, searching sections in document order.
    for (const auto& section : metadata->children(ns::kMex, "MetadataSection")) {
        const auto relationship = section.child(ns::kDevProf, "Relationship");
        if (!relationship)
            continue;
        for (const auto& host : relationship->children(ns::kDevProf, "Host"))
            if (const auto computer = host.child(ns::kPub, "Computer"))
                return computer->text();
    }
    return std::nullopt;
}

std::string newMessageId()
{
    // Seeded once per thread from random_device, so threads share no generator state.
    thread_local std::mt19937_64 generator {std::random_device {}()};
    std::array<std::uint8_t, 16> bytes {};
    // Two 64-bit draws fill the 16 bytes, each draw written low byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = generator();
        for (std::size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
    }
    // Sets the version-4 nibble and the two variant bits of the standard random UUID layout.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits + 4 hyphens + terminator = 37.
    std::array<char, 37> text {};
    std::snprintf(text.data(),
                  text.size(),
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0],
                  bytes[1],
                  bytes[2],
                  bytes[3],
                  bytes[4],
                  bytes[5],
                  bytes[6],
                  bytes[7],
                  bytes[8],
                  bytes[9],
                  bytes[10],
                  bytes[11],
                  bytes[12],
                  bytes[13],
                  bytes[14],
                  bytes[15]);
    return "urn:uuid:" + std::string(text.data());
}

} // namespace tollmere::browse::wsd
