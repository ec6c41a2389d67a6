/*
 * Gives the Windows types, handles, error codes, access masks and structures that the Linux
 * Win32Calls.h and Win32Enum.h declarations take and return, so callers and the Linux side agree
 * on every width and value. Handle kinds other than HANDLE are pointers to distinct incomplete
 * structs, so one kind cannot be passed where another is expected. The codes serve the thread's
 * last error, the LONG results of the registry calls and the DWORD results of the network calls
 * alike.
 */
#pragma once
// Types and constants of the Windows calls we provide on Linux, with the widths and
// values Windows documents. Written for this layer; strings are UTF-8 ("ANSI").

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using UINT = unsigned int;
using ULONG_PTR = std::uintptr_t;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPVOID = void*;
using LPCVOID = const void*;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using REGSAM = DWORD;
using NET_API_STATUS = DWORD;

using HANDLE = void*;
using PHANDLE = HANDLE*;
// Declared and never defined: an HKEY can only be stored, compared and passed, and the compiler
// rejects an SC_HANDLE or HWND in its place, unlike HANDLE, which is void* and takes any pointer.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

// Plain ints, as BOOL is int rather than bool.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Predefined keys: values, not objects; never closed.
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

// ERROR_SUCCESS is the LONG the registry calls return and NO_ERROR the DWORD of the network calls
// and the last error; both are zero, so either compares equal to a success of the other kind.
constexpr LONG ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_NETWORK_ACCESS_DENIED = 65;
constexpr DWORD ERROR_BAD_NET_NAME = 67;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_NO_TOKEN = 1008;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_NO_NETWORK = 1222;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;
constexpr DWORD ERROR_LOGON_FAILURE = 1326;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;
constexpr DWORD RPC_X_BAD_STUB_DATA = 1783;
constexpr DWORD ERROR_NO_BROWSER_SERVERS_FOUND = 6118;

// Registry
constexpr DWORD REG_NONE = 0;
// The value types carried in dwType of RegSetValueExA and read back through lpType of
// RegQueryValueExA.
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// What RegCreateKeyExA writes through lpdwDisposition: whether the key was made or already there.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
// Composite masks: KEY_READ has the KEY_QUERY_VALUE bit (0x20019 & 0x1 = 0x1) and KEY_WRITE the
// KEY_SET_VALUE bit (0x20006 & 0x2 = 0x2); KEY_ALL_ACCESS has both.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// A bit outside all of the masks above.
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

// RegCreateKeyExA takes it by pointer to const; by the Windows convention nLength holds the
// structure's size.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Logon
constexpr DWORD LOGON32_LOGON_NEW_CREDENTIALS = 9;
// The logon type and provider passed as dwLogonType and dwLogonProvider of LogonUserA.
constexpr DWORD LOGON32_PROVIDER_WINNT50 = 3;

// Privileges
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_QUERY = 0x0008;
// Set in LUID_AND_ATTRIBUTES::Attributes to switch a privilege on in AdjustTokenPrivileges.
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
// A 64-bit identifier split into an unsigned low half and a signed high half;
// LookupPrivilegeValueA fills it from a privilege name.
struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
using PLUID = LUID*;
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
// Privileges is declared with one entry and PrivilegeCount says how many follow; a
// single-privilege change fits the declared size, while more entries need a larger block whose
// size goes in BufferLength.
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;
// The names handed to LookupPrivilegeValueA; inline constexpr gives a single definition however
// many files include this header.
inline constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";
inline constexpr const char* SE_REMOTE_SHUTDOWN_NAME = "SeRemoteShutdownPrivilege";

// Network connections and enumeration
constexpr DWORD RESOURCETYPE_ANY = 0;
constexpr DWORD RESOURCETYPE_DISK = 1;
// The scope for the whole network, as opposed to the connected or remembered scopes.
constexpr DWORD RESOURCE_GLOBALNET = 2;
constexpr DWORD RESOURCEUSAGE_CONTAINER = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_NETWORK = 6;
// For WNetAddConnection2A, lpRemoteName holds "\\HOST\share"; in enumeration results the strings
// point into the buffer the caller passed to WNetEnumResourceA, so they live only as long as it.
struct NETRESOURCEA {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPSTR lpLocalName;
    LPSTR lpRemoteName;
    LPSTR lpComment;
    LPSTR lpProvider;
};
using LPNETRESOURCEA = NETRESOURCEA*;

// Messages
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
// Only FORMAT_MESSAGE_FROM_SYSTEM is served by FormatMessageA; the other flags are given so
// callers that pass them compile.
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
// The error for a message number the system has no text for, the case in which systemMessageText
// returns an empty view.
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// Shell
constexpr int SW_SHOWNORMAL = 1;

// Service control
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
// All bits set; every DWORD argument of ChangeServiceConfigA other than dwStartType must carry it.
constexpr DWORD SERVICE_NO_CHANGE = 0xFFFFFFFF;
// Written through dwStartType and read back in QUERY_SERVICE_CONFIGA::dwStartType.
constexpr DWORD SERVICE_AUTO_START = 2;
constexpr DWORD SERVICE_DEMAND_START = 3;
constexpr DWORD SERVICE_DISABLED = 4;
// States in SERVICE_STATUS::dwCurrentState; they share numbers with the start types
// (SERVICE_START_PENDING and SERVICE_AUTO_START are both 2), so compare each only with the field
// it belongs to.
constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;
// The control passed to ControlService to stop a service.
constexpr DWORD SERVICE_CONTROL_STOP = 1;
constexpr DWORD ERROR_PIPE_BUSY = 231;
constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr DWORD ERROR_SERVICE_DISABLED = 1058;
constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
// Filled by QueryServiceStatus and by ControlService through its lpServiceStatus argument.
struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
using LPSERVICE_STATUS = SERVICE_STATUS*;
// The configuration read carries no strings, so only the numeric fields carry information here.
struct QUERY_SERVICE_CONFIGA {
    DWORD dwServiceType;
    DWORD dwStartType;
    DWORD dwErrorControl;
    LPSTR lpBinaryPathName;
    LPSTR lpLoadOrderGroup;
    DWORD dwTagId;
    LPSTR lpDependencies;
    LPSTR lpServiceStartName;
    LPSTR lpDisplayName;
};
using LPQUERY_SERVICE_CONFIGA = QUERY_SERVICE_CONFIGA*;
