/*
 * Each read first asks take() whether enough bytes remain. Once one read fails, every later read
 * fails too, returns zero or an empty span, and leaves the position where it was. Multi-byte
 * values are assembled little-endian.
 */
#include "rpc/io/ByteReader.h"

namespace tollmere::rpc::io {

// Only checks and records failure; each caller advances m_pos itself after reading.
bool ByteReader::take(std::size_t count)
{
    if (m_failed || count > remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8()
{
    if (!take(1)) {
        return 0;
    }
    return m_data[m_pos++];
}

uint16_t ByteReader::u16()
{
    if (!take(2)) {
        return 0;
    }
    const auto value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return value;
}

uint32_t ByteReader::u32()
{
    if (!take(4)) {
        return 0;
    }
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | m_data[m_pos + static_cast<std::size_t>(i)];
    }
    m_pos += 4;
    return value;
}

std::span<const uint8_t> ByteReader::bytes(std::size_t count)
{
    if (!take(count)) {
        return {};
    }
    auto result = m_data.subspan(m_pos, count);
    m_pos += count;
    return result;
}

void ByteReader::align(std::size_t boundary)
{
    // pad is 0 when already aligned: at position 6 with boundary 4, (4 - 2) % 4 gives 2; at
    // position 8, (4 - 0) % 4 gives 0.
    const std::size_t pad = (boundary - m_pos % boundary) % boundary;
    if (take(pad)) {
        m_pos += pad;
    }
}

} // namespace tollmere::rpc::io
