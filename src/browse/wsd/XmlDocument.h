#pragma once
// A parsed XML message from the network, read with libxml2: no network access, no
// entity expansion, no DTD, bounded size. Elements are found by namespace and
// local name, never by prefix.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tollmere::browse::wsd {

class XmlElement
{
public:
    explicit XmlElement(const _xmlNode* node)
        : m_node(node)
    {
    }

    bool is(std::string_view ns, std::string_view local) const;
    // The first child element with that name, or nothing.
    std::optional<XmlElement> child(std::string_view ns, std::string_view local) const;
    std::vector<XmlElement> children(std::string_view ns, std::string_view local) const;
    // The first element with that name below this one, depth first.
    std::optional<XmlElement> descendant(std::string_view ns, std::string_view local) const;
    // The text content, without surrounding white space.
    std::string text() const;
    // Whether a QName written in this element's text (as in wsd:Types) resolves,
    // through the namespaces in scope here, to that namespace and local name.
    bool namesQName(std::string_view qname, std::string_view ns, std::string_view local) const;

private:
    const _xmlNode* m_node;
};

class XmlDocument
{
public:
    static constexpr std::size_t kMaxBytes = 1 << 20;

    // Nothing when the bytes are not a well-formed document of acceptable size.
    static std::optional<XmlDocument> parse(std::string_view bytes);

    XmlElement root() const;

private:
    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    explicit XmlDocument(_xmlDoc* doc)
        : m_doc(doc)
    {
    }
    std::unique_ptr<_xmlDoc, Free> m_doc;
};

// Text made safe to place inside an element or attribute.
std::string xmlEscaped(std::string_view text);

} // namespace tollmere::browse::wsd
