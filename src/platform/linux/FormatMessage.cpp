/*
 * Gives FormatMessageA's system-text path on Linux: it looks up the message id's text and copies
 * it, null-terminated, into the caller's fixed buffer, returning its length.
 */
#include <cstring>

#include "platform/linux/SystemMessages.h"
#include "platform/linux/Win32Calls.h"

DWORD FormatMessageA(DWORD dwFlags,
                     LPCVOID /*lpSource*/,
                     DWORD dwMessageId,
                     DWORD /*dwLanguageId*/,
                     LPSTR lpBuffer,
                     DWORD nSize,
                     void* /*Arguments*/)
{
    // Only what callers here use: a system text copied into the caller's buffer.
    constexpr DWORD supported = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // The low byte holds the line-width setting and is ignored; any other flag, such as allocating
    // the buffer, is refused.
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (dwFlags & ~supported & 0xFFFFFF00u) != 0
        || lpBuffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto text = tollmere::platform::systemMessageText(dwMessageId);
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // nSize counts the terminator: a 10-character text needs nSize 11 and returns 10.
    if (text.size() + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, text.data(), text.size());
    lpBuffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}
