#pragma once
// Connection-oriented DCE/RPC replies (v5.0, little-endian, unauthenticated).
// Samba's library builds and reads the PDUs on the wire; this is where a reply
// is judged when we hold one ourselves (captured bytes, the fuzzer), and the
// one place that says what a FAULT or a refused BIND means to the caller.

#include <cstdint>
#include <span>

namespace tollmere::rpc::pdu {

inline constexpr uint8_t PtypeResponse = 2;
inline constexpr uint8_t PtypeFault = 3;
inline constexpr uint8_t PtypeBindAck = 12;
inline constexpr uint8_t PtypeBindNak = 13;

// A RESPONSE yields 0 and its stub; a FAULT yields the Win32 code for its
// status; anything else, or a malformed PDU, yields RPC_X_BAD_STUB_DATA.
uint32_t parseReply(std::span<const uint8_t> pdu, std::span<const uint8_t>& stub);

// 0 when the first presentation context was accepted. A rejection comes as a
// BIND_ACK with a non-zero result (Samba) or as a BIND_NAK.
uint32_t parseBindReply(std::span<const uint8_t> pdu);

} // namespace tollmere::rpc::pdu
