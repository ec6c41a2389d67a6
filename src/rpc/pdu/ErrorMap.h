#pragma once
// Every failure the transport reports becomes, here and only here, the Win32
// code a Windows client would get for it. WERROR return values of the
// operations need no mapping: they are Win32 codes already.

#include <cstdint>
#include <vector>

namespace tollmere::rpc::pdu {

// Where a status arose: the same NTSTATUS means "host not reachable" while
// connecting and something else once the pipe is bound.
enum class Phase { Connect, Call };

uint32_t win32FromNtStatus(uint32_t ntStatus, Phase phase);
// The status field of a FAULT PDU.
uint32_t win32FromFault(uint32_t faultStatus);
// Every code the two maps give for the statuses they know and by default, once each,
// so that each can be checked for a system text. A Win32 code carried in a status
// or fault is the server's own and not among them.
std::vector<uint32_t> mappedWin32Codes();

} // namespace tollmere::rpc::pdu
