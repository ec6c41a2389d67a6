#pragma once
// Network enumeration on Linux: the provider walk (WNetOpenEnumA and its friends)
// and the browse list (NetServerEnum), with the types, values and contracts Windows
// documents. Names come from tollmere-browse, which merges the NetBIOS browse list
// with WS-Discovery into one provider, "Microsoft Windows Network".
//
// Included by Win32Calls.h after Win32Types.h.

#include "platform/linux/Win32Types.h"

using LPHANDLE = HANDLE*;

constexpr DWORD RESOURCE_CONNECTED = 1;
constexpr DWORD RESOURCE_REMEMBERED = 3;
constexpr DWORD RESOURCE_CONTEXT = 5;
constexpr DWORD RESOURCETYPE_PRINT = 2;
constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;
constexpr DWORD RESOURCEUSAGE_ATTACHED = 0x10;
constexpr DWORD RESOURCEUSAGE_ALL = RESOURCEUSAGE_CONNECTABLE | RESOURCEUSAGE_CONTAINER | RESOURCEUSAGE_ATTACHED;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;

constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_UNEXP_NET_ERR = 59;
constexpr DWORD ERROR_BAD_PROVIDER = 1204;
constexpr DWORD ERROR_NOT_CONTAINER = 1207;

// The browse list.
constexpr NET_API_STATUS NERR_Success = 0;
constexpr DWORD MAX_PREFERRED_LENGTH = 0xFFFFFFFFu;
constexpr DWORD PLATFORM_ID_NT = 500;
constexpr DWORD SV_TYPE_WORKSTATION = 0x00000001;
constexpr DWORD SV_TYPE_SERVER = 0x00000002;
constexpr DWORD SV_TYPE_NT = 0x00001000;
constexpr DWORD SV_TYPE_DOMAIN_ENUM = 0x80000000u;
constexpr DWORD SV_TYPE_ALL = 0xFFFFFFFFu;

struct SERVER_INFO_100 {
    DWORD sv100_platform_id;
    LPWSTR sv100_name;
};
using PSERVER_INFO_100 = SERVER_INFO_100*;
using LPSERVER_INFO_100 = SERVER_INFO_100*;

struct SERVER_INFO_101 {
    DWORD sv101_platform_id;
    LPWSTR sv101_name;
    DWORD sv101_version_major;
    DWORD sv101_version_minor;
    DWORD sv101_type;
    LPWSTR sv101_comment;
};
using PSERVER_INFO_101 = SERVER_INFO_101*;
using LPSERVER_INFO_101 = SERVER_INFO_101*;

// The provider walk. Below the provider (lpNetResource NULL) come its workgroups
// and domains, below a domain its computers ("\\NAME"). The names are listed when
// the enumeration is opened; WNetEnumResourceA packs records and their strings
// into the caller's buffer.
DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEA lpNetResource, LPHANDLE lphEnum);
DWORD WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize);
DWORD WNetCloseEnum(HANDLE hEnum);

// The browse list of the local computer (servername NULL or empty), levels 100 and
// 101. SV_TYPE_DOMAIN_ENUM lists the workgroups; otherwise the computers of
// `domain`, or of the configured workgroup when it is NULL or empty. The buffer
// belongs to the caller until NetApiBufferFree.
NET_API_STATUS NetServerEnum(LPCWSTR servername,
                             DWORD level,
                             LPBYTE* bufptr,
                             DWORD prefmaxlen,
                             LPDWORD entriesread,
                             LPDWORD totalentries,
                             DWORD servertype,
                             LPCWSTR domain,
                             LPDWORD resume_handle);
NET_API_STATUS NetApiBufferFree(LPVOID Buffer);
