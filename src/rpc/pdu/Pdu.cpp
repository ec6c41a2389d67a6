/*
 * Judges a connection-oriented DCE/RPC reply held in memory and gives a Win32 code for it.
 * readHeader checks the 16-byte common header for both parsers. parseReply then reads the 8-byte
 * fields that follow it and tells a RESPONSE from a FAULT. parseBindReply walks a BIND_ACK to its
 * first result or takes a BIND_NAK as a refusal. Reader failures are checked through ok() after
 * each group of reads.
 */
#include "rpc/pdu/Pdu.h"

#include "rpc/Win32Error.h"
#include "rpc/io/ByteReader.h"
#include "rpc/pdu/ErrorMap.h"

namespace tollmere::rpc::pdu {
namespace {

constexpr std::size_t headerSize = 16;

struct Header {
    uint8_t ptype = 0;
    uint16_t fragLength = 0;
    uint16_t authLength = 0;
};

// Reads and checks the common header; the body starts at offset 16.
bool readHeader(io::ByteReader& in, std::size_t totalSize, Header& header)
{
    const uint8_t version = in.u8();
    const uint8_t minor = in.u8();
    header.ptype = in.u8();
    in.u8(); // pfc_flags
    const uint8_t drep = in.u8();
    in.bytes(3);
    header.fragLength = in.u16();
    header.authLength = in.u16();
    in.u32(); // call_id
    // A drep high nibble of 1 means little-endian integers. frag_length must equal the buffer
    // size, so a truncated buffer or two fragments in one buffer fail.
    return in.ok() && version == 5 && minor == 0 && (drep & 0xF0) == 0x10 && header.fragLength == totalSize
           && header.authLength == 0;
}

} // namespace

uint32_t parseReply(std::span<const uint8_t> pdu, std::span<const uint8_t>& stub)
{
    // Cleared first so that every failure path leaves no stub.
    stub = {};
    io::ByteReader in(pdu);
    Header header;
    if (!readHeader(in, pdu.size(), header)) {
        return win32::RpcBadStubData;
    }
    const uint32_t allocHint = in.u32();
    in.u16(); // p_cont_id
    in.u8();  // cancel_count
    in.u8();  // reserved
    if (!in.ok()) {
        return win32::RpcBadStubData;
    }
    if (header.ptype == PtypeFault) {
        const uint32_t status = in.u32();
        if (!in.ok() || status == 0) {
            return win32::RpcBadStubData;
        }
        return win32FromFault(status);
    }
    if (header.ptype != PtypeResponse) {
        return win32::RpcBadStubData;
    }
    stub = pdu.subspan(in.position());
    // alloc_hint is advisory, but one smaller than the stub of a whole reply lies.
    if (allocHint != 0 && allocHint < stub.size()) {
        stub = {};
        return win32::RpcBadStubData;
    }
    return 0;
}

uint32_t parseBindReply(std::span<const uint8_t> pdu)
{
    io::ByteReader in(pdu);
    Header header;
    if (!readHeader(in, pdu.size(), header)) {
        return win32::RpcBadStubData;
    }
    if (header.ptype == PtypeBindNak) {
        in.u16(); // provider_reject_reason
        return in.ok() ? win32::RpcUnknownIf : win32::RpcBadStubData;
    }
    if (header.ptype != PtypeBindAck) {
        return win32::RpcBadStubData;
    }
    in.u16(); // max_xmit_frag
    in.u16(); // max_recv_frag
    in.u32(); // assoc_group_id
    const uint16_t secAddrLength = in.u16();
    in.bytes(secAddrLength);
    in.align(4);
    // n_results comes first, then two reserved bytes, then the first context's result.
    const uint8_t results = in.u8();
    in.u8();
    in.u16();
    const uint16_t result = in.u16();
    in.u16();         // reason
    in.bytes(16 + 4); // transfer syntax
    if (!in.ok() || results == 0) {
        return win32::RpcBadStubData;
    }
    // Only the first context's result decides; any non-zero result counts as a refused interface.
    return result == 0 ? 0 : win32::RpcUnknownIf;
}

} // namespace tollmere::rpc::pdu
