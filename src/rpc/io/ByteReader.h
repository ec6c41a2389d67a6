#pragma once
// Bounds-checked little-endian input. A read past the end sets a sticky failure
// flag and yields zeros, so a decoder checks `ok()` once instead of after every
// field; it never reads outside the span.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tollmere::rpc::io {

class ByteReader
{
public:
    explicit ByteReader(std::span<const uint8_t> data)
        : m_data(data)
    {
    }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    // The next `count` bytes, or an empty span (and failure) if fewer remain.
    std::span<const uint8_t> bytes(std::size_t count);
    // Skips to the next multiple of `boundary` counted from the start.
    void align(std::size_t boundary);

    void fail() { m_failed = true; }
    bool ok() const { return !m_failed; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    bool take(std::size_t count);

    std::span<const uint8_t> m_data;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace tollmere::rpc::io
