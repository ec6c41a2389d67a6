/*
 * Adds NDR alignment to ByteReader: each u16 and u32 is aligned to its own size first, and a
 * failure anywhere leaves finish() false.
 */
#include "rpc/ndr/NdrReader.h"

#include <algorithm>

namespace tollmere::rpc::ndr {

uint16_t NdrReader::u16()
{
    m_in.align(2);
    return m_in.u16();
}

uint32_t NdrReader::u32()
{
    m_in.align(4);
    return m_in.u32();
}

ContextHandle NdrReader::contextHandle()
{
    ContextHandle handle;
    m_in.align(4);
    const auto raw = m_in.bytes(handle.bytes.size());
    // On a short read the handle stays all zeros, the null handle, and the reader's failure flag
    // is already set.
    if (raw.size() == handle.bytes.size()) {
        std::copy(raw.begin(), raw.end(), handle.bytes.begin());
    }
    return handle;
}

std::span<const uint8_t> NdrReader::conformantVaryingBytes(uint32_t& maxCount, uint32_t limit)
{
    maxCount = u32();
    const uint32_t offset = u32();
    const uint32_t actual = u32();
    if (!ok() || offset != 0 || actual > maxCount || actual > limit) {
        fail();
        return {};
    }
    return m_in.bytes(actual);
}

bool NdrReader::finish()
{
    return m_in.ok() && m_in.atEnd();
}

} // namespace tollmere::rpc::ndr
