/*
 * Translates transport failures into Win32 codes. NTSTATUS values go through a table whose rows
 * give one code for the connect phase and another for the call phase, and DCE/RPC fault statuses
 * go through a second table. Both lookups are linear searches of constexpr arrays. On a miss they
 * fall back to unwrapping a FACILITY_WIN32 status or passing through a small fault value, and
 * finally to a generic RPC code. mappedWin32Codes gathers the codes these paths can yield.
 */
#include "rpc/pdu/ErrorMap.h"

#include "rpc/Win32Error.h"

#include <algorithm>
#include <array>

namespace tollmere::rpc::pdu {
namespace {

// One row per NTSTATUS, because the same status can mean different things while connecting and
// binding or when a call on a bound pipe fails; 0xC0000017, for example, is win32::BadNetpath on
// connect but win32::NotEnoughMemory on a call.
struct NtEntry {
    uint32_t status;
    // Returned for Phase::Connect, which PipeSession::open passes for a failed connect or bind.
    uint32_t onConnect;
    // Returned for any phase other than Phase::Connect, such as Phase::Call for a failed request
    // on an open pipe.
    uint32_t onCall;
};

// Windows shows 53 for every way a host cannot be reached, 1326 for refused
// credentials; RPC runtime statuses keep their RPC_S_* meaning.
constexpr std::array ntTable {
    NtEntry {0xC0000001, win32::RpcServerUnavailable, win32::RpcCallFailed},    // UNSUCCESSFUL
    NtEntry {0xC0000002, win32::CallNotImplemented, win32::CallNotImplemented}, // NOT_IMPLEMENTED
    NtEntry {0xC0000008, win32::InvalidHandle, win32::InvalidHandle},
    NtEntry {0xC000000D, win32::InvalidParameter, win32::InvalidParameter},
    // Samba 4.17's SMB2 connect reports a refused TCP connection as NO_MEMORY.
    NtEntry {0xC0000017, win32::BadNetpath, win32::NotEnoughMemory},
    NtEntry {0xC0000022, win32::AccessDenied, win32::AccessDenied},
    NtEntry {0xC0000034, win32::BadNetpath, win32::FileNotFound},           // OBJECT_NAME_NOT_FOUND: no such pipe
    NtEntry {0xC000003A, win32::BadNetpath, win32::FileNotFound},           // OBJECT_PATH_NOT_FOUND
    NtEntry {0xC0000059, win32::RpcProtocolError, win32::RpcProtocolError}, // REVISION_MISMATCH (BIND_NAK)
    NtEntry {0xC000005E, 1311, 1311},                                       // NO_LOGON_SERVERS
    // NO_SUCH_LOGON_SESSION: no account given and no ticket to act on: SEC_E_NO_CREDENTIALS
    NtEntry {0xC000005F, 0x8009030E, 0x8009030E},
    NtEntry {0xC0000064, win32::LogonFailure, win32::LogonFailure}, // NO_SUCH_USER
    NtEntry {0xC000006A, win32::LogonFailure, win32::LogonFailure}, // WRONG_PASSWORD
    NtEntry {0xC000006D, win32::LogonFailure, win32::LogonFailure}, // LOGON_FAILURE
    NtEntry {0xC000006E, win32::AccountRestriction, win32::AccountRestriction},
    NtEntry {0xC000006F, win32::InvalidLogonHours, win32::InvalidLogonHours},
    NtEntry {0xC0000070, win32::InvalidWorkstation, win32::InvalidWorkstation},
    NtEntry {0xC0000071, win32::PasswordExpired, win32::PasswordExpired},
    NtEntry {0xC0000072, win32::AccountDisabled, win32::AccountDisabled},
    NtEntry {0xC00000AB, 231, 231},                             // INSTANCE_NOT_AVAILABLE: pipe busy
    NtEntry {0xC00000AC, 231, 231},                             // PIPE_NOT_AVAILABLE
    NtEntry {0xC00000B5, win32::BadNetpath, win32::SemTimeout}, // IO_TIMEOUT: silent host
    NtEntry {0xC00000BB, win32::NotSupported, win32::NotSupported},
    NtEntry {0xC00000BE, win32::BadNetpath, win32::BadNetpath},
    NtEntry {0xC00000C3, win32::BadNetResp, win32::BadNetResp}, // INVALID_NETWORK_RESPONSE
    NtEntry {0xC00000C9, win32::NetnameDeleted, win32::NetnameDeleted},
    NtEntry {0xC00000CA, win32::NetworkAccessDenied, win32::NetworkAccessDenied},
    NtEntry {0xC00000CC, win32::BadNetName, win32::BadNetName}, // no IPC$ share
    NtEntry {0xC00000DF, win32::NoSuchDomain, win32::NoSuchDomain},
    NtEntry {0xC0000120, win32::OperationAborted, win32::OperationAborted}, // CANCELLED
    NtEntry {0xC0000122, win32::InvalidName, win32::InvalidName},           // INVALID_COMPUTER_NAME
    NtEntry {0xC000013B, win32::NetnameDeleted, win32::NetnameDeleted},     // LOCAL_DISCONNECT
    NtEntry {0xC000013C, win32::NetnameDeleted, win32::NetnameDeleted},     // REMOTE_DISCONNECT
    NtEntry {0xC0000140, win32::BadNetpath, win32::NetnameDeleted},         // INVALID_CONNECTION
    NtEntry {0xC0000141, win32::BadNetpath, win32::BadNetpath},             // INVALID_ADDRESS
    NtEntry {0xC000014B, win32::BrokenPipe, win32::BrokenPipe},
    NtEntry {0xC0000193, win32::AccountExpired, win32::AccountExpired},
    NtEntry {0xC000020C, win32::BadNetpath, win32::NetnameDeleted}, // CONNECTION_DISCONNECTED
    NtEntry {0xC000020D, win32::BadNetpath, win32::NetnameDeleted}, // CONNECTION_RESET
    NtEntry {0xC0000224, win32::PasswordMustChange, win32::PasswordMustChange},
    NtEntry {0xC0000225, win32::BadNetpath, win32::FileNotFound}, // NOT_FOUND (name lookup)
    NtEntry {0xC0000234, win32::AccountLockedOut, win32::AccountLockedOut},
    NtEntry {0xC0000236, win32::BadNetpath, win32::BadNetpath},         // CONNECTION_REFUSED
    NtEntry {0xC0000239, win32::BadNetpath, win32::BadNetpath},         // ADDRESS_NOT_ASSOCIATED
    NtEntry {0xC000023C, win32::BadNetpath, win32::BadNetpath},         // NETWORK_UNREACHABLE
    NtEntry {0xC000023D, win32::BadNetpath, win32::BadNetpath},         // HOST_UNREACHABLE
    NtEntry {0xC000023F, win32::BadNetpath, win32::BadNetpath},         // PORT_UNREACHABLE
    NtEntry {0xC0000241, win32::BadNetpath, win32::NetnameDeleted},     // CONNECTION_ABORTED
    NtEntry {0xC0000350, win32::BadNetpath, win32::BadNetpath},         // HOST_DOWN
    NtEntry {0xC000035C, win32::NetnameDeleted, win32::NetnameDeleted}, // NETWORK_SESSION_EXPIRED
    NtEntry {0xC0000418, 1937, 1937},                                   // NTLM_BLOCKED
    NtEntry {0xC000A000, 1359, 1359},                                   // INVALID_SIGNATURE: ERROR_INTERNAL_ERROR
    NtEntry {0xC0020012, win32::RpcUnknownIf, win32::RpcUnknownIf},
    NtEntry {0xC0020017, win32::RpcServerUnavailable, win32::RpcServerUnavailable},
    NtEntry {0xC002001B, win32::RpcCallFailed, win32::RpcCallFailed},
    NtEntry {0xC002001D, win32::RpcProtocolError, win32::RpcProtocolError},
    NtEntry {0xC0020022, 1733, 1733},                               // RPC_INVALID_TAG
    NtEntry {0xC0020023, 1734, 1734},                               // RPC_INVALID_BOUND
    NtEntry {0xC0020026, win32::RpcUnknownIf, win32::RpcUnknownIf}, // bind refused: abstract syntax
    NtEntry {0xC002002E, win32::RpcProcnumOutOfRange, win32::RpcProcnumOutOfRange},
    NtEntry {0xC0020050, win32::RpcCallCancelled, win32::RpcCallCancelled},
    NtEntry {0xC0020052, win32::RpcCommFailure, win32::RpcCommFailure},
    NtEntry {0xC0020053, win32::RpcUnsupportedAuthnLevel, win32::RpcUnsupportedAuthnLevel},
    NtEntry {0xC0020055, win32::RpcCallFailed, win32::RpcCallFailed}, // fault without an NT meaning
    NtEntry {0xC0020057, win32::RpcSecPkgError, win32::RpcSecPkgError},
    NtEntry {0xC0030005, win32::InvalidHandle, win32::InvalidHandle}, // context mismatch: unknown handle
    NtEntry {0xC003000A, win32::RpcEnumValueOutOfRange, win32::RpcEnumValueOutOfRange},
    NtEntry {0xC003000C, win32::RpcBadStubData, win32::RpcBadStubData},
    NtEntry {0xC003005F, win32::BrokenPipe, win32::BrokenPipe}, // RPC_PIPE_CLOSED
};

// One code per fault, since win32FromFault takes no phase.
struct FaultEntry {
    uint32_t fault;
    uint32_t win32;
};

// Lists fault statuses that carry their own meaning; plain Win32 codes sent as faults need no row
// because win32FromFault passes them through.
constexpr std::array faultTable {
    FaultEntry {0x1C010001, win32::RpcCommFailure},       // nca_s_comm_failure
    FaultEntry {0x1C010002, win32::RpcProcnumOutOfRange}, // nca_s_op_rng_error
    FaultEntry {0x1C010003, win32::RpcUnknownIf},         // nca_s_unk_if
    FaultEntry {0x1C01000B, win32::RpcProtocolError},     // nca_s_proto_error
    FaultEntry {0x1C010014, 1723},                        // nca_s_server_too_busy
    FaultEntry {0x1C000006, 1733},                        // nca_s_fault_invalid_tag
    FaultEntry {0x1C000007, 1734},                        // nca_s_fault_invalid_bound
    FaultEntry {0x1C00000D, win32::RpcCallCancelled},     // nca_s_fault_cancel
    FaultEntry {0x1C00001A, win32::InvalidHandle},        // nca_s_fault_context_mismatch
    FaultEntry {0x1C00001B, win32::NotEnoughMemory},      // nca_s_fault_remote_no_memory
    FaultEntry {0x1C00001D, win32::RpcUnsupportedAuthnLevel},
};

} // namespace

uint32_t win32FromNtStatus(uint32_t ntStatus, Phase phase)
{
    // Zero maps to win32::Success before any lookup, so neither table needs a row for it.
    if (ntStatus == 0) {
        return win32::Success;
    }
    // find_if returns the first matching row, so only the earliest row would count if a status
    // appeared twice.
    const auto it
        = std::find_if(ntTable.begin(), ntTable.end(), [ntStatus](const NtEntry& e) { return e.status == ntStatus; });
    if (it != ntTable.end()) {
        // For example, 0xC00000B5 gives win32::BadNetpath while connecting and win32::SemTimeout
        // on a call.
        return phase == Phase::Connect ? it->onConnect : it->onCall;
    }
    // An NTSTATUS in FACILITY_WIN32 (0xC007xxxx) carries a Win32 code.
    if ((ntStatus & 0xFFFF0000) == 0xC0070000) {
        // 0xC0070005, for example, gives 5.
        return ntStatus & 0xFFFF;
    }
    // Any other status falls back to the same pair as the 0xC0000001 row, chosen by phase.
    return phase == Phase::Connect ? win32::RpcServerUnavailable : win32::RpcCallFailed;
}

// Returns the codes the two tables and the fixed fallbacks can produce, sorted and without
// duplicates; codes unwrapped from 0xC007xxxx statuses or passed through from plain faults are not
// listed, since they depend on the input.
std::vector<uint32_t> mappedWin32Codes()
{
    // Seeded with the codes returned outside the table lookups: success for status 0 and the two
    // phase fallbacks.
    std::vector<uint32_t> codes {win32::Success, win32::RpcServerUnavailable, win32::RpcCallFailed};
    for (const auto& e : ntTable) {
        codes.push_back(e.onConnect);
        codes.push_back(e.onCall);
    }
    for (const auto& e : faultTable) {
        codes.push_back(e.win32);
    }
    // Many rows share codes such as win32::BadNetpath; std::unique only removes adjacent
    // duplicates, hence the sort first.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// Table first, then pass-through, then a generic failure: 0x1C010002 gives
// win32::RpcProcnumOutOfRange, 5 stays 5, and 0 or any unlisted value of 0x10000 or more gives
// win32::RpcCallFailed.
uint32_t win32FromFault(uint32_t faultStatus)
{
    const auto it = std::find_if(
        faultTable.begin(), faultTable.end(), [faultStatus](const FaultEntry& e) { return e.fault == faultStatus; });
    if (it != faultTable.end()) {
        return it->win32;
    }
    // Windows servers fault with plain Win32 codes too (5, RPC_X_BAD_STUB_DATA).
    if (faultStatus != 0 && faultStatus <= 0xFFFF) {
        return faultStatus;
    }
    return win32::RpcCallFailed;
}

} // namespace tollmere::rpc::pdu
