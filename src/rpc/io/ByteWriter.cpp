/*
 * Appends values little-endian to a growing vector; align pads with zeros counted from the buffer
 * start, matching how ByteReader counts alignment.
 */
#include "rpc/io/ByteWriter.h"

namespace tollmere::rpc::io {

void ByteWriter::u8(uint8_t value)
{
    m_bytes.push_back(value);
}

void ByteWriter::u16(uint16_t value)
{
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value)
{
    // Lowest byte first: 0x11223344 is written as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) {
        m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void ByteWriter::bytes(std::span<const uint8_t> data)
{
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void ByteWriter::align(std::size_t boundary)
{
    while (m_bytes.size() % boundary != 0) {
        m_bytes.push_back(0);
    }
}

} // namespace tollmere::rpc::io
