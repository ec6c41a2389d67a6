/*
 * Checks the WS-Discovery side against messages captured in the lab. ProbeExchange takes
 * ProbeMatches and ResolveMatches as they arrive on a link. It follows only Computer devices that
 * answer its own Probe, sends a Resolve on the same link when a match lacks an address, and
 * collects targets with their family and URL. computerOfGetResponse reads the computer text from a
 * metadata Get answer. computersAt posts a Get to each target through a given poster and keeps the
 * computers that answer. The message builders are checked for their content, their escaping and
 * fresh ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "Fixtures.h"
#include "browse/wsd/ProbeExchange.h"
#include "browse/wsd/ComputerMetadata.h"
#include "browse/wsd/WsdMessages.h"
#include "browse/wsd/XmlDocument.h"

using namespace tollmere::browse::wsd;
using tollmere::browse::testing::capturedMessage;

namespace {

// The ids the captured answers relate to: the lab run's Probe and Resolve ids.
const std::string kProbeV4 = "urn:uuid:f6b9d075-5013-4325-bbe9-f954c57adfe1";
const std::string kResolveHost1 = "urn:uuid:40256947-9d69-4b47-965c-f388cbc623fa";
const std::string kProbeV6 = "urn:uuid:415a33ef-9820-47b7-890c-549732b23728";
const std::string kResolveHost2 = "urn:uuid:2820531b-2c67-4004-a41d-65cacf2b236a";
// Endpoint addresses of the lab hosts as the captured answers give them. kHost1Url is the address
// HOST1's ResolveMatches carries.
const std::string kHost1 = "urn:uuid:4c61624e-0000-4000-8000-000000000011";
const std::string kHost2 = "urn:uuid:4c61624e-0000-4000-8000-000000000012";
const std::string kHost6 = "urn:uuid:4c61624e-0000-4000-8000-000000000016";
const std::string kHost1Url = "http://10.77.0.11:5357/4c61624e-0000-4000-8000-000000000011";

// The two links differ only in family. On IPv6 the link name is what gets added as the zone of a
// link-local URL.
const Link kV4 {Family::V4, 2, "eth0"};
const Link kV6 {Family::V6, 2, "eth0"};

// Replaces the first occurrence and throws if there is none. An edit that no longer fits its
// fixture then fails the case, instead of quietly testing the unedited message.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("fixture lacks " + from);
    return text.replace(at, from.size(), to);
}

// One message fed to the exchange: a fixture file, the link it arrives on, and an optional edit
// applied to its bytes first.
struct Step {
    const char* file;
    Link link;
    std::function<std::string(std::string)> edit;
};

// resolvesSent counts the Resolve messages the exchange must emit over all steps. targets is the
// exact list it must end with.
struct ExchangeCase {
    const char* what;
    std::string probeId;
    std::vector<std::string> resolveIds; // handed out in this order
    std::vector<Step> steps;
    std::size_t resolvesSent;
    std::vector<Target> targets;
};

class WsdExchange : public testing::TestWithParam<ExchangeCase>
{
};

} // namespace

TEST_P(WsdExchange, OnCapturedAnswers)
{
    const auto& param = GetParam();
    std::size_t handedOut = 0;
    // Ids are handed out in order and then a fixed surplus id. A case whose handed-out id differs
    // from the one the captured ResolveMatches relates to shows that answers are tied to their
    // Resolve.
    ProbeExchange exchange(param.probeId, [&] {
        return handedOut < param.resolveIds.size() ? param.resolveIds[handedOut++] : "urn:uuid:unexpected";
    });
    std::size_t sent = 0;
    for (const auto& step : param.steps) {
        std::string bytes = capturedMessage(step.file);
        if (step.edit)
            bytes = step.edit(bytes);
        // receive returns the messages to send in reply. Each must leave by the link its match
        // came in on, and all are counted across steps.
        for (const auto& out : exchange.receive({bytes, step.link})) {
            EXPECT_EQ(out.link, step.link) << "a Resolve goes out where its match came in";
            ++sent;
        }
    }
    EXPECT_EQ(sent, param.resolvesSent);
    EXPECT_EQ(exchange.targets(), param.targets);
}

// From the cases: a copy of a match or a repeated ResolveMatches adds nothing, and a match for
// another Probe is ignored. An edited copy of a match arriving on IPv6 draws a Resolve of its own.
// A device not typed Computer is not followed, and a half message is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    WsdExchange,
    testing::Values(
        ExchangeCase {"NoAddressAsksForIt",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml", kV4, {}}, {"resolve-matches-host1.xml", kV4, {}}},
                      1,
                      {{kHost1, Family::V4, kHost1Url}}},
        ExchangeCase {"DuplicateCopiesDropped",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml", kV4, {}},
                       {"probe-matches-host1-copy.xml", kV4, {}},
                       {"resolve-matches-host1.xml", kV4, {}},
                       {"resolve-matches-host1.xml", kV4, {}}},
                      1,
                      {{kHost1, Family::V4, kHost1Url}}},
        ExchangeCase {"OtherProbesAnswerIgnored",
                      "urn:uuid:0000-not-ours",
                      {kResolveHost1},
                      {{"probe-matches-host1.xml", kV4, {}}, {"resolve-matches-host1.xml", kV4, {}}},
                      0,
                      {}},
        ExchangeCase {"OtherResolvesAnswerIgnored",
                      kProbeV4,
                      {"urn:uuid:0000-not-this-one"},
                      {{"probe-matches-host1.xml", kV4, {}}, {"resolve-matches-host1.xml", kV4, {}}},
                      1,
                      {}},
        ExchangeCase {
            "Ipv6ZoneAdded",
            kProbeV6,
            {kResolveHost2},
            {{"probe-matches-host2-ipv6.xml", kV6, {}}, {"resolve-matches-host2-ipv6.xml", kV6, {}}},
            1,
            {{kHost2, Family::V6, "http://[fe80::77:ff:fe00:12%25eth0]:5357/4c61624e-0000-4000-8000-000000000012"}}},
        ExchangeCase {
            "EachFamilyIsAHostOfItsOwn",
            kProbeV4,
            {kResolveHost1, "urn:uuid:second"},
            {{"probe-matches-host1.xml", kV4, {}},
             {"probe-matches-host1.xml", kV6, [](std::string s) { return replaced(s, "ea72dd4a", "ea72dd4b"); }},
             {"resolve-matches-host1.xml", kV4, {}}},
            2,
            {{kHost1, Family::V4, kHost1Url}}},
        ExchangeCase {"PrinterNotFollowed",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml",
                        kV4,
                        [](std::string s) { return replaced(s, "wsdp:Device pub:Computer", "wsdp:Device"); }}},
                      0,
                      {}},
        ExchangeCase {"TypesCountByNamespaceNotPrefix",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml",
                        kV4,
                        [](std::string s) {
                            // Names Computer through a new prefix bound in place to a namespace. A
                            // Resolve still goes out, so the type is judged by namespace, not by
                            // prefix.
                            return replaced(s,
                                            "<wsd:Types>wsdp:Device pub:Computer</wsd:Types>",
                                            "<wsd:Types xmlns:c=\"http://schemas.microsoft.com/windows/pub/2005/07\">"
                                            "wsdp:Device c:Computer</wsd:Types>");
                        }}},
                      1,
                      {}},
        ExchangeCase {"ComputerOfAnotherNamespaceNotFollowed",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml",
                        kV4,
                        [](std::string s) {
                            // The same local name under an unrelated namespace is not a Computer,
                            // so nothing is sent.
                            return replaced(s,
                                            "<wsd:Types>wsdp:Device pub:Computer</wsd:Types>",
                                            "<wsd:Types xmlns:o=\"urn:other\">wsdp:Device o:Computer</wsd:Types>");
                        }}},
                      0,
                      {}},
        ExchangeCase {"AddressInTheMatchNeedsNoResolve",
                      kProbeV4,
                      {},
                      {{"probe-matches-host6.xml",
                        kV4,
                        [](std::string s) {
                            // An XAddrs element added before MetadataVersion gives the match its
                            // own address. The target is taken straight from it, and no Resolve is
                            // sent.
                            return replaced(s,
                                            "<wsd:MetadataVersion>",
                                            "<wsd:XAddrs>http://10.77.0.16:5357/x</wsd:XAddrs><wsd:MetadataVersion>");
                        }}},
                      0,
                      {{kHost6, Family::V4, "http://10.77.0.16:5357/x"}}},
        ExchangeCase {"ClonedEndpointsBothKept",
                      kProbeV4,
                      {kResolveHost1},
                      {{"probe-matches-host1.xml", kV4, {}},
                       {"resolve-matches-host1.xml", kV4, {}},
                       {"resolve-matches-host1.xml",
                        kV4,
                        [](std::string s) {
                            // With one more string and the address changed, this ResolveMatches is
                            // kept as a second target for the same endpoint, not dropped like the
                            // repeat in DuplicateCopiesDropped.
                            return replaced(replaced(s, "eb0be5b2", "eb0be5b3"), "10.77.0.11:5357", "10.77.0.99:5357");
                        }}},
                      1,
                      {{kHost1, Family::V4, kHost1Url},
                       {kHost1, Family::V4, "http://10.77.0.99:5357/4c61624e-0000-4000-8000-000000000011"}}},
        ExchangeCase {"NotXml",
                      kProbeV4,
                      {},
                      {{"probe-matches-host1.xml", kV4, [](std::string s) { return s.substr(0, s.size() / 2); }}},
                      0,
                      {}}),
    [](const testing::TestParamInfo<ExchangeCase>& testInfo) { return std::string(testInfo.param.what); });

TEST(WsdExchange, ResolveNamesTheEndpointAndIsAwaited)
{
    ProbeExchange exchange(kProbeV4, [] { return kResolveHost1; });
    const auto out = exchange.receive({capturedMessage("probe-matches-host1.xml"), kV4});
    ASSERT_EQ(out.size(), 1u);
    // resolving() stays true while a Resolve is outstanding, and turns false once the matching
    // ResolveMatches is received.
    EXPECT_TRUE(exchange.resolving());
    const auto resolve = parseDiscoveryMessage(out[0].bytes);
    ASSERT_TRUE(resolve);
    EXPECT_EQ(resolve->messageId, kResolveHost1);
    EXPECT_NE(out[0].bytes.find("<wsa:Address>" + kHost1 + "</wsa:Address>"), std::string::npos);
    exchange.receive({capturedMessage("resolve-matches-host1.xml"), kV4});
    EXPECT_FALSE(exchange.resolving());
}

namespace {

// getId is the Get the answer must relate to. computer is the raw name text expected back, or
// nothing.
struct GetCase {
    const char* what;
    const char* file;
    std::string getId;
    std::function<std::string(std::string)> edit;
    std::optional<std::string> computer;
};

class GetResponse : public testing::TestWithParam<GetCase>
{
};

} // namespace

TEST_P(GetResponse, NamesTheComputer)
{
    std::string bytes = capturedMessage(GetParam().file);
    if (GetParam().edit)
        bytes = GetParam().edit(bytes);
    // The result is the unparsed name/group text. It is returned only when the answer relates to
    // getId, or when it carries no RelatesTo at all.
    EXPECT_EQ(computerOfGetResponse(bytes, GetParam().getId), GetParam().computer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    GetResponse,
    testing::Values(GetCase {"Workgroup",
                             "get-response-host1.xml",
                             "urn:uuid:e012fe6e-b5dc-4313-955d-dbb8587470d8",
                             {},
                             "HOST1/Workgroup:LABNET"},
                    GetCase {"Domain",
                             "get-response-host6.xml",
                             "urn:uuid:2719d613-2858-43c4-8978-bf9eda03d848",
                             {},
                             "host6/Domain:example.test"},
                    GetCase {"AnswersAnotherGet", "get-response-host1.xml", "urn:uuid:0000-ours", {}, std::nullopt},
                    GetCase {"WithoutRelatesTo",
                             "get-response-host1.xml",
                             "urn:uuid:0000-ours",
                             [](std::string s) {
                                 // Without RelatesTo the answer is still accepted, even though
                                 // getId matches nothing in it.
                                 return replaced(
                                     s,
                                     "<wsa:RelatesTo>urn:uuid:e012fe6e-b5dc-4313-955d-dbb8587470d8</wsa:RelatesTo>",
                                     "");
                             },
                             "HOST1/Workgroup:LABNET"},
                    GetCase {"NotAGetResponse",
                             "probe-matches-host1.xml",
                             "urn:uuid:f6b9d075-5013-4325-bbe9-f954c57adfe1",
                             {},
                             std::nullopt},
                    GetCase {"Truncated",
                             "get-response-host1.xml",
                             "urn:uuid:e012fe6e-b5dc-4313-955d-dbb8587470d8",
                             [](std::string s) { return s.substr(0, s.size() - 40); },
                             std::nullopt},
                    GetCase {"DocumentTypeRefused",
                             "get-response-host1.xml",
                             "urn:uuid:e012fe6e-b5dc-4313-955d-dbb8587470d8",
                             [](std::string s) {
                                 // Adds an internal DOCTYPE with an entity and uses the entity in
                                 // the name. The whole document must be refused rather than
                                 // expanded into the result.
                                 return replaced(replaced(s,
                                                          "?><soap:Envelope",
                                                          "?><!DOCTYPE x [<!ENTITY n \"EVIL\">]><soap:Envelope"),
                                                 "HOST1/Workgroup:LABNET",
                                                 "&n;/Workgroup:LABNET");
                             },
                             std::nullopt}),
    [](const testing::TestParamInfo<GetCase>& testInfo) { return std::string(testInfo.param.what); });

TEST(MetadataGets, AFailedGetLeavesTheHostOut)
{
    const std::vector<Target> targets = {
        {kHost1, Family::V4, "http://10.77.0.11:5357/a"},
        {kHost2, Family::V4, "http://10.77.0.12:5357/b"}, // refuses the connection
        {kHost6, Family::V4, "http://10.77.0.16:5357/c"},
        {kHost1, Family::V6, "http://[fe80::11%25eth0]:5357/a"}, // the same computer again
        {"urn:uuid:printer", Family::V4, "http://10.77.0.30/d"}, // answers with something else
    };
    std::vector<std::string> posted;
    // computersAt hands the poster all posts at once and expects one optional body per post, in
    // the same order. nullopt marks a request that failed.
    const auto poster = [&](const std::vector<Post>& posts) {
        std::vector<std::optional<std::string>> bodies;
        for (const auto& post : posts) {
            posted.push_back(post.url);
            // Each answer relates to the Get that asked for it.
            const std::regex id("<wsa:MessageID>([^<]*)</wsa:MessageID>");
            std::smatch match;
            EXPECT_TRUE(std::regex_search(post.body, match, id));
            const auto answer = [&](const char* file, const char* capturedId) {
                return replaced(capturedMessage(file), capturedId, match[1].str());
            };
            // The reply is chosen by the host in the URL: one refuses, one gives the domain host's
            // answer, and one sends a discovery message instead of a Get answer. Both HOST1
            // targets get HOST1's answer.
            if (post.url.find("10.77.0.12") != std::string::npos) {
                bodies.emplace_back(std::nullopt);
            } else if (post.url.find("10.77.0.16") != std::string::npos) {
                bodies.emplace_back(answer("get-response-host6.xml", "urn:uuid:2719d613-2858-43c4-8978-bf9eda03d848"));
            } else if (post.url.find("10.77.0.30") != std::string::npos) {
                bodies.emplace_back(capturedMessage("probe-matches-host1.xml"));
            } else {
                bodies.emplace_back(answer("get-response-host1.xml", "urn:uuid:e012fe6e-b5dc-4313-955d-dbb8587470d8"));
            }
        }
        return bodies;
    };
    // Every target is posted. Yet HOST1 appears once despite two targets, and the failed and
    // non-Get answers add nothing.
    const auto computers = computersAt(targets, poster);
    EXPECT_EQ(posted.size(), targets.size());
    EXPECT_EQ(computers,
              (std::vector<ComputerHost> {{"HOST1", GroupKind::Workgroup, "LABNET"},
                                          {"host6", GroupKind::Domain, "example.test"}}));
}

TEST(WsdMessages, ProbeCarriesTheLiteralDeviceType)
{
    const std::string id = newMessageId();
    const std::string probe = probeMessage(id);
    // wsdd compares the text itself, not the qualified name.
    EXPECT_NE(probe.find("<wsd:Types>wsdp:Device</wsd:Types>"), std::string::npos);
    // With no Scopes element, the Probe places no scope limit on which devices match.
    EXPECT_EQ(probe.find("Scopes"), std::string::npos);
    // Parsing the Probe back checks that the header carries the given MessageID and the Probe
    // action.
    const auto document = XmlDocument::parse(probe);
    ASSERT_TRUE(document);
    const auto header = document->root().child(ns::kSoap, "Header");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->child(ns::kAddressing, "MessageID")->text(), id);
    EXPECT_EQ(header->child(ns::kAddressing, "Action")->text(),
              "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
}

TEST(WsdMessages, EndpointsFromTheNetworkStayText)
{
    // The endpoint closes the Address element, opens a new element and ends in a bare ampersand.
    // Both builders must escape it, so the message still parses and no element named evil appears.
    const std::string endpoint = "urn:uuid:x</wsa:Address><evil/>&";
    for (const std::string& message :
         {resolveMessage(newMessageId(), endpoint), getMessage(newMessageId(), endpoint, newMessageId())}) {
        const auto document = XmlDocument::parse(message);
        ASSERT_TRUE(document) << message;
        EXPECT_FALSE(document->root().descendant("", "evil"));
        EXPECT_EQ(message.find("<evil/>"), std::string::npos);
    }
}

TEST(WsdMessages, MessageIdsAreFreshVersion4Uuids)
{
    // Requires lower-case hex, version digit 4 and variant digit 8, 9, a or b, the layout of a
    // random UUID. A second call must give a different id.
    const std::regex form("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string first = newMessageId();
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(newMessageId(), first);
}
