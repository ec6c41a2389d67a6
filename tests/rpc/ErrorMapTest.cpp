// What the user finally reads comes from these codes: each row is a case a
// Windows client meets, with the code Windows itself would give.

#include "rpc/Win32Error.h"
#include "rpc/pdu/ErrorMap.h"

#include <gtest/gtest.h>

namespace tollmere::rpc::test {
namespace {

using pdu::Phase;

// One row of the NT status table: the status as received, the phase it arrived in, and the Win32
// code a Windows client would get. The name becomes the test's suffix through the generator below,
// so each name must be unique and made only of letters, digits or underscores.
struct NtCase {
    const char* name;
    uint32_t status;
    Phase phase;
    uint32_t expected;
};

// The same status can map differently by phase. 0xC00000B5 is BadNetpath while connecting but
// SemTimeout during a call, and the unrecognized 0xC0FFEE00 falls back to RpcServerUnavailable in
// one phase and RpcCallFailed in the other. 0xC0000022 gives AccessDenied in both phases, and 0
// stays 0.
const NtCase ntCases[] = {
    {"Ok", 0, Phase::Connect, 0},
    {"WrongPassword", 0xC000006D, Phase::Connect, win32::LogonFailure},
    {"UnknownUser", 0xC0000064, Phase::Connect, win32::LogonFailure},
    {"AccountDisabled", 0xC0000072, Phase::Connect, win32::AccountDisabled},
    {"NothingListening", 0xC0000236, Phase::Connect, win32::BadNetpath},
    {"NothingListeningAsSambaSaysIt", 0xC0000017, Phase::Connect, win32::BadNetpath},
    {"HostUnreachable", 0xC000023D, Phase::Connect, win32::BadNetpath},
    {"NetworkUnreachable", 0xC000023C, Phase::Connect, win32::BadNetpath},
    {"SilentHost", 0xC00000B5, Phase::Connect, win32::BadNetpath},
    {"PipeNotServed", 0xC0000034, Phase::Connect, win32::BadNetpath},
    {"NoIpcShare", 0xC00000CC, Phase::Connect, win32::BadNetName},
    {"AccessDeniedAtTreeConnect", 0xC0000022, Phase::Connect, win32::AccessDenied},
    {"BindRefused", 0xC0020026, Phase::Connect, win32::RpcUnknownIf},
    {"UnknownStatusWhileConnecting", 0xC0FFEE00, Phase::Connect, win32::RpcServerUnavailable},
    {"FaultAccessDenied", 0xC0000022, Phase::Call, win32::AccessDenied},
    {"FaultUnknownOpnum", 0xC002002E, Phase::Call, win32::RpcProcnumOutOfRange},
    {"FaultUnknownHandle", 0xC0030005, Phase::Call, win32::InvalidHandle},
    {"FaultBadStub", 0xC003000C, Phase::Call, win32::RpcBadStubData},
    {"CallTimedOut", 0xC00000B5, Phase::Call, win32::SemTimeout},
    {"ConnectionLostDuringCall", 0xC000020C, Phase::Call, win32::NetnameDeleted},
    {"Win32Facility", 0xC0070078, Phase::Call, win32::CallNotImplemented},
    {"UnknownStatusDuringCall", 0xC0FFEE00, Phase::Call, win32::RpcCallFailed},
};

class NtStatusMapping : public testing::TestWithParam<NtCase>
{
};

TEST_P(NtStatusMapping, GivesWindowsCode)
{
    // Each instantiated row runs this one check, with the row's status and phase passed straight
    // to the mapping.
    EXPECT_EQ(pdu::win32FromNtStatus(GetParam().status, GetParam().phase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Statuses, NtStatusMapping, testing::ValuesIn(ntCases), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

// Fault rows carry no phase, since win32FromFault takes only the fault value.
struct FaultCase {
    const char* name;
    uint32_t fault;
    uint32_t expected;
};

// Both small values (5, 0x6F7) and 0x1C-prefixed ones are mapped. The unrecognized 0x1C0100FF
// falls back to RpcCallFailed, the same fallback an unknown status gets during a call.
const FaultCase faultCases[] = {
    {"AccessDenied", 5, win32::AccessDenied},
    {"OpRangeError", 0x1C010002, win32::RpcProcnumOutOfRange},
    {"UnknownInterface", 0x1C010003, win32::RpcUnknownIf},
    {"ContextMismatch", 0x1C00001A, win32::InvalidHandle},
    {"BadStubData", 0x6F7, win32::RpcBadStubData},
    {"UnknownNcaStatus", 0x1C0100FF, win32::RpcCallFailed},
};

class FaultMapping : public testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultMapping, GivesWindowsCode)
{
    EXPECT_EQ(pdu::win32FromFault(GetParam().fault), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMapping, testing::ValuesIn(faultCases), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

} // namespace
} // namespace tollmere::rpc::test
