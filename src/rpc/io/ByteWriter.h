#pragma once
// Little-endian byte output with alignment counted from the start of the buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tollmere::rpc::io {

class ByteWriter
{
public:
    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
    void bytes(std::span<const uint8_t> data);
    // Pads with zero bytes until the size is a multiple of `boundary`.
    void align(std::size_t boundary);

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace tollmere::rpc::io
