/*
 * Parses network XML messages with libxml2 and finds elements in them by namespace URI and local
 * name. XmlDocument::parse checks the size, parses from memory, and owns the resulting xmlDoc
 * through a unique_ptr whose deleter calls xmlFreeDoc. It also rejects a document that has an
 * internal subset or no root element. XmlElement holds a raw pointer into that tree, so no element
 * may outlive the XmlDocument it came from. Prefixes matter only in namesQName, which resolves one
 * against the namespaces in scope.
 */
#include "browse/wsd/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tollmere::browse::wsd {
namespace {

// libxml2 hands back null for absent names and content; an empty view lets callers compare without
// checking.
std::string_view view(const xmlChar* text)
{
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Only space, tab, CR and LF are stripped, from both ends; inner white space stays, and an
// all-blank text becomes empty.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The match is on the namespace href, so any prefix bound to the same URI matches; an element in
// no namespace never matches, even when ns is empty.
bool elementIs(const xmlNode* node, std::string_view ns, std::string_view local)
{
    return node->type == XML_ELEMENT_NODE && view(node->name) == local && node->ns != nullptr
           && view(node->ns->href) == ns;
}

// Depth starts at 0 for the start node's children, so elements up to 65 levels below the start are
// searched and deeper ones are not.
const xmlNode* findBelow(const xmlNode* node, std::string_view ns, std::string_view local, int depth)
{
    // Messages nest a dozen levels; deeper documents are not ours to search.
    if (depth > 64)
        return nullptr;
    // The start node itself is never tested, only what lies below it; text and comment nodes are
    // passed over.
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // A match returns before its own subtree is searched, so the result is the first match in
        // document order.
        if (elementIs(c, ns, local))
            return c;
        if (const xmlNode* found = findBelow(c, ns, local, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

bool XmlElement::is(std::string_view ns, std::string_view local) const
{
    return elementIs(m_node, ns, local);
}

// Only direct children are looked at, in sibling order; grandchildren never match here.
std::optional<XmlElement> XmlElement::child(std::string_view ns, std::string_view local) const
{
    for (const xmlNode* c = m_node->children; c != nullptr; c = c->next)
        if (elementIs(c, ns, local))
            return XmlElement(c);
    return std::nullopt;
}

// All matching direct children in document order; an empty vector when there are none.
std::vector<XmlElement> XmlElement::children(std::string_view ns, std::string_view local) const
{
    std::vector<XmlElement> found;
    for (const xmlNode* c = m_node->children; c != nullptr; c = c->next)
        if (elementIs(c, ns, local))
            found.emplace_back(c);
    return found;
}

std::optional<XmlElement> XmlElement::descendant(std::string_view ns, std::string_view local) const
{
    if (const xmlNode* found = findBelow(m_node, ns, local, 0))
        return XmlElement(found);
    return std::nullopt;
}

// xmlNodeGetContent joins the text of every descendant, so an element with child elements yields
// their text run together; the buffer is copied into the string before it is freed.
std::string XmlElement::text() const
{
    xmlChar* content = xmlNodeGetContent(m_node);
    std::string result(trimmed(view(content)));
    xmlFree(content);
    return result;
}

// For "wsd:Types" the prefix is "wsd" and the name "Types"; the name is compared first, then
// xmlSearchNs looks the prefix up from this node outward. A QName with no colon looks up the
// default namespace (null prefix).
bool XmlElement::namesQName(std::string_view qname, std::string_view ns, std::string_view local) const
{
    const auto colon = qname.find(':');
    const std::string prefix(colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon));
    const std::string_view name = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (name != local)
        return false;
    // The node is only read; libxml2's lookup takes a non-const document and node.
    auto* node = const_cast<xmlNode*>(m_node);
    const xmlNs* found
        = xmlSearchNs(node->doc, node, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    return found != nullptr && view(found->href) == ns;
}

void XmlDocument::Free::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

std::optional<XmlDocument> XmlDocument::parse(std::string_view bytes)
{
    // The 1 MiB cap also keeps the size within the int that xmlReadMemory takes.
    if (bytes.empty() || bytes.size() > kMaxBytes)
        return std::nullopt;
    // No network, no entity substitution, no DTD loading, and no messages on stderr.
    constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kOptions);
    if (doc == nullptr)
        return std::nullopt;
    // The wrapper is built before the checks below so that returning early frees the document.
    XmlDocument document(doc);
    // SOAP messages carry no document type; one that does is not a message of ours.
    if (doc->intSubset != nullptr || xmlDocGetRootElement(doc) == nullptr)
        return std::nullopt;
    return document;
}

XmlElement XmlDocument::root() const
{
    return XmlElement(xmlDocGetRootElement(m_doc.get()));
}

// Escapes the five markup characters one byte at a time and copies all other bytes unchanged, so
// UTF-8 passes through: "a<b" becomes "a&lt;b".
std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tollmere::browse::wsd
