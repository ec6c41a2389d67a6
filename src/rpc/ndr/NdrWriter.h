#pragma once
// NDR (DCE/RPC transfer syntax 2.0, little-endian) writer for request stubs.
// Referent ids follow Samba's numbering (0x00020000 + 4n) so stubs compare
// byte for byte with captured ones. A field that cannot be encoded (a string
// too long for its u16 length, text that is not UTF-8) makes the writer fail;
// `error()` then returns the Win32 code and nothing is sent.

#include "rpc/io/ByteWriter.h"
#include "rpc/ndr/ContextHandle.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tollmere::rpc::ndr {

class NdrWriter
{
public:
    void u8(uint8_t value) { m_out.u8(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void contextHandle(const ContextHandle& handle);
    // A [unique] pointer that is NULL.
    void nullPointer() { u32(0); }
    // A [unique] pointer that is present: writes the next referent id.
    void referent();
    // RRP_UNICODE_STRING with its buffer deferred right behind it, as for a
    // top-level parameter: byte lengths include the terminating NUL.
    void rrpUnicodeString(std::string_view utf8);
    // RRP_UNICODE_STRING {0, 0, NULL}: the empty, absent string.
    void emptyRrpUnicodeString();
    // [size_is(n)] byte array: u32 MaxCount, then the bytes.
    void conformantBytes(std::span<const uint8_t> data);
    // [size_is(max), length_is(n)] byte array: MaxCount, Offset 0, ActualCount.
    void conformantVaryingBytes(uint32_t maxCount, std::span<const uint8_t> data);

    bool ok() const { return m_error == 0; }
    uint32_t error() const { return m_error; }
    // Nothing after an error: a partial request must never reach the wire.
    std::vector<uint8_t> take()
    {
        auto out = m_out.take();
        if (m_error != 0) {
            out.clear();
        }
        return out;
    }

private:
    void failWith(uint32_t code);

    io::ByteWriter m_out;
    uint32_t m_nextReferent = 0x00020000;
    uint32_t m_error = 0;
};

} // namespace tollmere::rpc::ndr
