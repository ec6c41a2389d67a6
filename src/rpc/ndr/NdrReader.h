#pragma once
// NDR reader for response stubs. Every count is checked against the bytes that
// are really there; any inconsistency makes `finish()` fail, which the
// operations report as RPC_X_BAD_STUB_DATA.

#include "rpc/io/ByteReader.h"
#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>

namespace tollmere::rpc::ndr {

class NdrReader
{
public:
    explicit NdrReader(std::span<const uint8_t> stub)
        : m_in(stub)
    {
    }

    uint8_t u8() { return m_in.u8(); }
    uint16_t u16();
    uint32_t u32();
    ContextHandle contextHandle();
    // A [unique] pointer's referent id: true when the pointee follows.
    bool uniquePointer() { return u32() != 0; }
    // [size_is(max), length_is(actual)] byte array. Offset must be 0 and
    // ActualCount may exceed neither MaxCount nor `limit`.
    std::span<const uint8_t> conformantVaryingBytes(uint32_t& maxCount, uint32_t limit);

    void fail() { m_in.fail(); }
    bool ok() const { return m_in.ok(); }
    // True when everything was well formed and no byte is left over.
    bool finish();

private:
    io::ByteReader m_in;
};

} // namespace tollmere::rpc::ndr
