#pragma once
// The Windows calls we provide on Linux. Each keeps the documented contract of its
// namesake: result values, the thread's last error, and the meaning of each argument.

#include "platform/linux/Win32Types.h"
#include "platform/linux/Win32Enum.h"

// Last error: one per thread.
DWORD GetLastError();
void SetLastError(DWORD code);

// System message texts (FORMAT_MESSAGE_FROM_SYSTEM only; inserts are not supported).
DWORD FormatMessageA(DWORD dwFlags,
                     LPCVOID lpSource,
                     DWORD dwMessageId,
                     DWORD dwLanguageId,
                     LPSTR lpBuffer,
                     DWORD nSize,
                     void* Arguments);

// Handles (logon tokens and the process token).
BOOL CloseHandle(HANDLE hObject);
HANDLE GetCurrentProcess();

// Logon with new credentials: the token holds an account for outgoing connections.
// The password is not checked here (as on Windows for this logon type).
BOOL LogonUserA(LPCSTR lpszUsername,
                LPCSTR lpszDomain,
                LPCSTR lpszPassword,
                DWORD dwLogonType,
                DWORD dwLogonProvider,
                PHANDLE phToken);
// Makes the token's account the calling thread's outgoing identity until the thread ends.
BOOL ImpersonateLoggedOnUser(HANDLE hToken);
BOOL RevertToSelf();

// An authenticated connection to \\HOST\share, recorded so later connections to HOST use it.
DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName, DWORD dwFlags);
DWORD WNetCancelConnection2A(LPCSTR lpName, DWORD dwFlags, BOOL fForce);

// Remote registry.
LONG RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey,
                     LPCSTR lpSubKey,
                     DWORD Reserved,
                     LPSTR lpClass,
                     DWORD dwOptions,
                     REGSAM samDesired,
                     const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                     PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegQueryValueExA(HKEY hKey,
                      LPCSTR lpValueName,
                      LPDWORD lpReserved,
                      LPDWORD lpType,
                      LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);

// Privileges: local steps succeed; the target checks the remote-shutdown right.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
BOOL LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid);
BOOL AdjustTokenPrivileges(HANDLE TokenHandle,
                           BOOL DisableAllPrivileges,
                           PTOKEN_PRIVILEGES NewState,
                           DWORD BufferLength,
                           PTOKEN_PRIVILEGES PreviousState,
                           PDWORD ReturnLength);
BOOL InitiateSystemShutdownExA(LPSTR lpMachineName,
                               LPSTR lpMessage,
                               DWORD dwTimeout,
                               BOOL bForceAppsClosed,
                               BOOL bRebootAfterShutdown,
                               DWORD dwReason);

// A remote computer's service control manager. Only what a caller needs to start,
// stop and reconfigure one service: the start type is the only configuration changed
// (every other argument of ChangeServiceConfigA must say "no change"), and the
// configuration read carries no strings.
SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess);
SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess);
BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
BOOL QueryServiceConfigA(SC_HANDLE hService,
                         LPQUERY_SERVICE_CONFIGA lpServiceConfig,
                         DWORD cbBufSize,
                         LPDWORD pcbBytesNeeded);
BOOL ChangeServiceConfigA(SC_HANDLE hService,
                          DWORD dwServiceType,
                          DWORD dwStartType,
                          DWORD dwErrorControl,
                          LPCSTR lpBinaryPathName,
                          LPCSTR lpLoadOrderGroup,
                          LPDWORD lpdwTagId,
                          LPCSTR lpDependencies,
                          LPCSTR lpServiceStartName,
                          LPCSTR lpPassword,
                          LPCSTR lpDisplayName);
BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* lpServiceArgVectors);
BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus);
BOOL CloseServiceHandle(SC_HANDLE hSCObject);

// Opens a document or web address with the desktop's handler.
HINSTANCE
ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, int nShowCmd);
