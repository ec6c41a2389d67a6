/*
 * Builds request stubs on ByteWriter, aligning each u16 and u32 to its size. Only the first
 * encoding error is kept, so error() reports the earliest cause. A refused field writes nothing,
 * later fields are still written, and take() then discards the whole buffer.
 */
#include "rpc/ndr/NdrWriter.h"

#include "rpc/Win32Error.h"
#include "rpc/io/Utf16.h"

#include <limits>

namespace tollmere::rpc::ndr {

void NdrWriter::failWith(uint32_t code)
{
    if (m_error == 0) {
        m_error = code;
    }
}

void NdrWriter::u16(uint16_t value)
{
    m_out.align(2);
    m_out.u16(value);
}

void NdrWriter::u32(uint32_t value)
{
    m_out.align(4);
    m_out.u32(value);
}

void NdrWriter::contextHandle(const ContextHandle& handle)
{
    m_out.align(4);
    m_out.bytes(handle.bytes);
}

void NdrWriter::referent()
{
    // Ids go 0x00020000, 0x00020004 and so on in write order, so the same sequence of calls yields
    // identical stubs.
    u32(m_nextReferent);
    m_nextReferent += 4;
}

void NdrWriter::rrpUnicodeString(std::string_view utf8)
{
    // An embedded NUL would end the name early on the server: another key.
    if (utf8.find('\0') != std::string_view::npos) {
        failWith(win32::InvalidParameter);
        return;
    }
    auto text = io::utf8ToUtf16(utf8);
    if (!text) {
        failWith(win32::NoUnicodeTranslation);
        return;
    }
    // The count includes the terminating NUL: "abc" gives chars 4 and byteLength 8. The check
    // refuses 32768 or more units, so at most 32766 text characters fit.
    const std::size_t chars = text->size() + 1;
    if (chars * 2 > std::numeric_limits<uint16_t>::max()) {
        failWith(win32::InvalidParameter);
        return;
    }
    const auto byteLength = static_cast<uint16_t>(chars * 2);
    u16(byteLength);                   // Length, NUL included
    u16(byteLength);                   // MaximumLength
    referent();                        // Buffer
    u32(static_cast<uint32_t>(chars)); // MaxCount
    u32(0);                            // Offset
    u32(static_cast<uint32_t>(chars)); // ActualCount
    // Units go straight to m_out without per-unit alignment: after the 4-aligned ActualCount every
    // u16 lands on an even offset, and the final align pads to the next u32.
    for (char16_t c : *text) {
        m_out.u16(static_cast<uint16_t>(c));
    }
    m_out.u16(0);
    m_out.align(4);
}

void NdrWriter::emptyRrpUnicodeString()
{
    u16(0);
    u16(0);
    nullPointer();
}

void NdrWriter::conformantBytes(std::span<const uint8_t> data)
{
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        failWith(win32::InvalidParameter);
        return;
    }
    u32(static_cast<uint32_t>(data.size()));
    m_out.bytes(data);
    m_out.align(4);
}

void NdrWriter::conformantVaryingBytes(uint32_t maxCount, std::span<const uint8_t> data)
{
    if (data.size() > maxCount) {
        failWith(win32::InvalidParameter);
        return;
    }
    u32(maxCount);
    u32(0);
    u32(static_cast<uint32_t>(data.size()));
    m_out.bytes(data);
    m_out.align(4);
}

} // namespace tollmere::rpc::ndr
