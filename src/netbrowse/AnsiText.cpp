/*
 * Converts between the program's 8-bit strings and UTF-16. On Windows this goes through the ANSI
 * code page, calling each system conversion twice: first to size the result, then to fill it.
 * Elsewhere a hand-written UTF-8 decoder and encoder do the work. Empty input gives empty output
 * on both paths.
 */
#include "netbrowse/AnsiText.h"

#include <cstdint>

namespace tollmere::netbrowse {

#ifdef _WIN32

std::optional<WideString> ansiToWide(std::string_view text)
{
    if (text.empty())
        return WideString();
    // With no output buffer, the call returns the length needed in UTF-16 units. The explicit size
    // means no terminating zero is counted.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    WideString wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string wideToAnsi(const WCHAR* text)
{
    if (text == nullptr || *text == L'\0')
        return {};
    // A size of -1 makes the count include the terminating zero, so a length of 1 means nothing to
    // convert.
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(static_cast<std::size_t>(length) - 1); // without the terminating zero
    return ansi;
}

#else

std::optional<WideString> ansiToWide(std::string_view text)
{
    WideString wide;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t extra = 0;
        // The lead byte fixes the length: 0xxxxxxx takes one byte, 110xxxxx two, 1110xxxx three
        // and 11110xxx four. A continuation byte or 0xF8 and above as a lead is rejected.
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // For example, a two-byte lead as the very last byte has i + 1 equal to the size.
        if (i + extra >= text.size())
            return std::nullopt; // cut short
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // The bound is indexed by the count of continuation bytes. C0 80 decodes to 0, below 0x80,
        // and is rejected.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        // U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
        // 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += static_cast<WCHAR>(0xD800 + (code >> 10));
            wide += static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<WCHAR>(code);
        }
        i += extra + 1;
    }
    return wide;
}

std::string wideToAnsi(const WCHAR* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    // Writes one code point as 1 to 4 UTF-8 bytes, chosen by its size.
    const auto put = [&out](std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    for (const WCHAR* p = text; *p != 0; ++p) {
        const std::uint32_t unit = *p;
        // p[1] is only read after a high surrogate, which is not the terminator. At the string's
        // end p[1] is that zero, which fails the low-surrogate test.
        if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            put(0x10000 + ((unit - 0xD800) << 10) + (static_cast<std::uint32_t>(p[1]) - 0xDC00));
            // Skips the low half just combined.
            ++p;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Encoded as the three bytes EF BF BD.
            put(kReplacement); // a lone surrogate
        } else {
            put(unit);
        }
    }
    return out;
}

#endif

} // namespace tollmere::netbrowse
