#pragma once
// The WS-Discovery and WS-Transfer messages a client exchanges with a host: the
// Probe and Resolve it multicasts, the metadata Get it posts over HTTP, and what
// it reads from the answers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollmere::browse::wsd {

namespace ns {
inline constexpr std::string_view kSoap = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr std::string_view kDiscovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr std::string_view kDevProf = "http://schemas.xmlsoap.org/ws/2006/02/devprof";
inline constexpr std::string_view kMex = "http://schemas.xmlsoap.org/ws/2004/09/mex";
inline constexpr std::string_view kPub = "http://schemas.microsoft.com/windows/pub/2005/07";
} // namespace ns

// Endpoint references and message ids are URIs; anything longer or with blanks or
// control characters is not used.
bool usableUri(std::string_view uri);

std::string probeMessage(const std::string& messageId);
std::string resolveMessage(const std::string& messageId, const std::string& endpoint);
std::string getMessage(const std::string& messageId, const std::string& endpoint, const std::string& from);

enum class Action { ProbeMatches, ResolveMatches, Other };

struct Match {
    std::string endpoint;
    std::vector<std::string> xaddrs;
    // False only when the match lists its types and pub:Computer is not among them
    // (printers and other devices answer a probe too).
    bool computer = true;
};

struct DiscoveryMessage {
    Action action = Action::Other;
    std::string messageId;
    std::string relatesTo;
    std::vector<Match> matches; // those with a usable endpoint
};

// Nothing when the bytes are not a SOAP envelope.
std::optional<DiscoveryMessage> parseDiscoveryMessage(std::string_view bytes);

// The pub:Computer text of a GetResponse, or nothing when the response is not one,
// answers another request, or names no computer.
std::optional<std::string> computerOfGetResponse(std::string_view bytes, const std::string& getMessageId);

// A fresh "urn:uuid:" message id (random, version 4).
std::string newMessageId();

} // namespace tollmere::browse::wsd
