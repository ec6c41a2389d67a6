#pragma once
#include <string>

#include "platform/Win32.h"
#include "secret/SecretString.h"

namespace tollmere::engine {

// Gives the calling thread access to Computer as another account: a new-credentials
// logon with impersonation, or else an authenticated connection to the target's IPC$.
// Reports nothing; Token receives the logon token when a logon is attempted.
void LogonToComputer(const std::string& UserName,
                     const SecretString& Password,
                     const std::string& Domain,
                     const std::string& Computer,
                     HANDLE& Token);

// WNetAddConnection2A with a resource of any type; returns its result.
DWORD AddNetConnection(const std::string& LocalName,
                       const std::string& RemoteName,
                       const std::string& UserName,
                       const SecretString& Password);

// The system's text for the thread's last error, trimmed; empty when there is none.
std::string LastErrorText();
// The same for a given code.
std::string SystemErrorText(DWORD code);

// Opens a document or web address with the shell, owned by the program's main
// window; blank targets do nothing.
void ShellOpen(const std::string& Target);
// Main thread: the window that owns what ShellOpen opens (none: the desktop).
void SetShellOwner(HWND Owner);
// The working directory ShellOpen passes for Target.
std::string ShellDirectoryOf(const std::string& Target);

} // namespace tollmere::engine
