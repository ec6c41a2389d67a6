/*
 * Names the Win32 error codes used by the RPC client as 32-bit unsigned constants, matching the
 * width of a Win32 error value. Being inline constexpr, each constant has one definition shared by
 * every file that includes this header.
 */
#pragma once
// Win32 error codes this client returns. Named in our own namespace so that
// <windows.h> macros of the same meaning cannot collide with them.

#include <cstdint>

namespace tollmere::rpc::win32 {

// Zero is the only success value, so code tests against Success rather than treating every nonzero
// as one kind of failure.
inline constexpr uint32_t Success = 0;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t WriteProtect = 19;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t BadNetpath = 53;
inline constexpr uint32_t BadNetResp = 58;
inline constexpr uint32_t NetnameDeleted = 64;
inline constexpr uint32_t NetworkAccessDenied = 65;
inline constexpr uint32_t BadNetName = 67;
inline constexpr uint32_t InvalidPassword = 86;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t BrokenPipe = 109;
inline constexpr uint32_t CallNotImplemented = 120;
inline constexpr uint32_t SemTimeout = 121;
inline constexpr uint32_t InvalidName = 123;
// MoreData reports a result that did not fit its buffer, not a failed call, so callers may retry
// with more room.
inline constexpr uint32_t MoreData = 234;
// OperationAborted, Cancelled and RpcCallCancelled are three distinct codes, and a check for
// cancellation must name each one it accepts.
inline constexpr uint32_t OperationAborted = 995;
inline constexpr uint32_t KeyDeleted = 1018;
inline constexpr uint32_t NoUnicodeTranslation = 1113;
inline constexpr uint32_t ShutdownInProgress = 1115;
inline constexpr uint32_t InvalidNetname = 1214;
inline constexpr uint32_t Cancelled = 1223;
// The list is not sorted by value; here and among the RPC codes lower numbers follow higher ones,
// so look a code up by name.
inline constexpr uint32_t Timeout = 1460;
inline constexpr uint32_t NoSuchUser = 1317;
inline constexpr uint32_t LogonFailure = 1326;
inline constexpr uint32_t AccountRestriction = 1327;
inline constexpr uint32_t InvalidLogonHours = 1328;
inline constexpr uint32_t InvalidWorkstation = 1329;
inline constexpr uint32_t PasswordExpired = 1330;
inline constexpr uint32_t AccountDisabled = 1331;
inline constexpr uint32_t NoSuchDomain = 1355;
inline constexpr uint32_t AccountExpired = 1793;
inline constexpr uint32_t PasswordMustChange = 1907;
inline constexpr uint32_t AccountLockedOut = 1909;
inline constexpr uint32_t RpcUnknownIf = 1717;
inline constexpr uint32_t RpcServerUnavailable = 1722;
inline constexpr uint32_t RpcCallFailed = 1726;
inline constexpr uint32_t RpcProtocolError = 1728;
inline constexpr uint32_t RpcProcnumOutOfRange = 1745;
inline constexpr uint32_t RpcCallCancelled = 1818;
inline constexpr uint32_t RpcCommFailure = 1820;
inline constexpr uint32_t RpcUnsupportedAuthnLevel = 1821;
inline constexpr uint32_t RpcSecPkgError = 1825;
inline constexpr uint32_t RpcBadStubData = 1783;
inline constexpr uint32_t RpcEnumValueOutOfRange = 1781;

} // namespace tollmere::rpc::win32
