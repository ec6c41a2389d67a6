/*
 * Writes JSON strings and parses a whole JSON text into Value trees. quoted escapes quotes,
 * backslashes and control bytes, and replaces each byte that does not start valid UTF-8 with
 * U+FFFD. Parser is a recursive descent over a string_view with a single forward cursor, m_at, and
 * it keeps only the first problem it meets. parse runs one Parser, and document adds the column
 * where the cursor stopped. utf8Length serves both writing and parsing, so both sides accept the
 * same UTF-8.
 */
#include "cli/Json.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace tollmere::cli::json {
namespace {

// Bounds recursion: document starts at depth 0 and each array or object adds one, so a value
// inside 17 enclosing containers fails.
constexpr int kMaxDepth = 16;

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80)
        return 1;
    // The lead byte's high bits pick the length and payload. For example 0xC3 gives length 2 with
    // point 3. A stray continuation byte (10xxxxxx) or a byte from 0xF8 up returns 0.
    if ((lead & 0xE0) == 0xC0)
        length = 2, point = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, point = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, point = lead & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is invalid, and no byte past the end is read.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9, at least 0x80,
        // so length 2 stands.
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

// Encodes one code point as UTF-8, for example 0xE9 as C3 A9. Callers here pass at most 0x10FFFF,
// the largest value a surrogate pair can combine to.
void appendUtf8(std::string& out, std::uint32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Meant for one text: the cursor only moves forward, and m_problem keeps the first failure.
class Parser
{
public:
    explicit Parser(std::string_view text)
        : m_text(text)
    {
    }

    std::optional<Value> document(std::string& problem)
    {
        auto value = parseValue(0);
        skipSpace();
        // Anything but whitespace after a complete value fails. When the value itself failed, its
        // earlier problem is the one kept.
        if (value && m_at != m_text.size())
            fail("text after the value");
        if (!m_problem.empty()) {
            // The column counts bytes from 1 at the point where the cursor stopped, not
            // characters.
            problem = m_problem + " at column " + std::to_string(m_at + 1);
            return std::nullopt;
        }
        return value;
    }

private:
    // Only the first message is kept, so callers unwinding after a failure cannot overwrite the
    // real cause.
    std::optional<Value> fail(const char* what)
    {
        if (m_problem.empty())
            m_problem = what;
        return std::nullopt;
    }
    void skipSpace()
    {
        while (m_at < m_text.size()
               && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Matches a literal at the cursor without skipping space. Trailing letters, as in "nullx", are
    // left for the caller to reject.
    bool word(std::string_view w)
    {
        if (m_text.substr(m_at, w.size()) != w)
            return false;
        m_at += w.size();
        return true;
    }

    std::optional<Value> parseValue(int depth)
    {
        if (depth > kMaxDepth)
            return fail("nesting too deep");
        skipSpace();
        if (m_at >= m_text.size())
            return fail("a value is missing");
        const char c = m_text[m_at];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            auto text = parseString();
            if (!text)
                return std::nullopt;
            return Value {std::move(*text)};
        }
        if (word("null"))
            return Value {nullptr};
        if (word("true"))
            return Value {true};
        if (word("false"))
            return Value {false};
        // Anything else is tried as a number. A text starting with neither '-' nor a digit fails
        // there as "not a JSON value".
        return parseNumber();
    }

    std::optional<Value> parseNumber()
    {
        const std::size_t start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        if (m_at >= m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            return fail("not a JSON value");
        // A lone "0" and "0.5" pass, but "01" fails.
        if (m_text[m_at] == '0' && m_at + 1 < m_text.size()
            && std::isdigit(static_cast<unsigned char>(m_text[m_at + 1])))
            return fail("a number with a leading zero");
        while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        const auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            return m_at > from;
        };
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (!digits())
                return fail("a number without digits after the point");
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!digits())
                return fail("a number without exponent digits");
        }
        double number = 0;
        // The span is already checked for JSON number shape; from_chars fails here only on range,
        // as with "1e999".
        const auto [end, error] = std::from_chars(m_text.data() + start, m_text.data() + m_at, number);
        if (error != std::errc() || end != m_text.data() + m_at)
            return fail("a number out of range");
        return Value {number};
    }

    std::optional<std::uint32_t> hex4()
    {
        // Needs exactly four hex digits of either case; from_chars on an unsigned type takes no
        // sign, so "-123" fails.
        if (m_at + 4 > m_text.size())
            return std::nullopt;
        std::uint32_t unit = 0;
        const auto [end, error] = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, unit, 16);
        if (error != std::errc() || end != m_text.data() + m_at + 4)
            return std::nullopt;
        m_at += 4;
        return unit;
    }

    std::optional<std::string> parseString()
    {
        // Callers call this only with the cursor on a '"'.
        ++m_at; // the opening quote
        std::string out;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("a control character in a string");
                return std::nullopt;
            }
            // Unescaped bytes are copied one whole UTF-8 sequence at a time, so invalid UTF-8
            // fails at its first byte.
            if (c != '\\') {
                const std::size_t length = utf8Length(m_text, m_at);
                if (length == 0) {
                    fail("a string that is not UTF-8");
                    return std::nullopt;
                }
                out.append(m_text.substr(m_at, length));
                m_at += length;
                continue;
            }
            // A backslash at the very end leaves the loop and fails as a string without its
            // closing quote.
            if (++m_at >= m_text.size())
                break;
            const char escape = m_text[m_at++];
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto unit = hex4();
                if (unit && *unit >= 0xD800 && *unit <= 0xDBFF && word("\\u")) {
                    const auto low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        unit.reset();
                    else
                        unit = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                } else if (unit && *unit >= 0xD800 && *unit <= 0xDFFF) {
                    unit.reset();
                }
                if (!unit) {
                    fail("a bad \\u escape");
                    return std::nullopt;
                }
                appendUtf8(out, *unit);
                break;
            }
            default:
                fail("a bad escape in a string");
                return std::nullopt;
            }
        }
        fail("a string without its closing quote");
        return std::nullopt;
    }

    // The '[' is already consumed. "[]" returns at once, and a trailing comma as in "[1,]" fails
    // because ']' is not a value.
    std::optional<Value> parseArray(int depth)
    {
        ++m_at;
        auto array = std::make_shared<Value::Array>();
        if (take(']'))
            return Value {array};
        do {
            auto item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            array->push_back(std::move(*item));
        } while (take(','));
        if (!take(']'))
            return fail("an array without its closing bracket");
        return Value {array};
    }

    std::optional<Value> parseObject(int depth)
    {
        ++m_at;
        auto object = std::make_shared<Value::Object>();
        if (take('}'))
            return Value {object};
        do {
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                return fail("an object member without a quoted name");
            auto name = parseString();
            if (!name)
                return std::nullopt;
            if (!take(':'))
                return fail("a member name without a colon");
            auto item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            if (!object->emplace(std::move(*name), std::move(*item)).second)
                return fail("a member named twice");
        } while (take(','));
        if (!take('}'))
            return fail("an object without its closing brace");
        return Value {object};
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::string m_problem;
};

} // namespace

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else if (byte >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    out += '"';
    return out;
}

// Returns null both for a non-object and for a missing name. The std::less<> map finds a
// string_view key without building a string.
const Value* Value::member(std::string_view Name) const
{
    const Object* members = object();
    if (members == nullptr)
        return nullptr;
    const auto found = members->find(Name);
    return found == members->end() ? nullptr : &found->second;
}

// The Parser lives only for this call; on failure problem holds the message and column.
std::optional<Value> parse(std::string_view text, std::string& problem)
{
    return Parser(text).document(problem);
}

} // namespace tollmere::cli::json
