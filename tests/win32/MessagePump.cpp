#include "MessagePump.h"

#include <algorithm>
#include <utility>

namespace tollmere::tests {

namespace {

bool g_quit = false;

void runMessage(MSG& message)
{
    if (message.message == WM_QUIT) {
        g_quit = true;
        return;
    }
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && IsDialogMessageA(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

// Only the key messages (and the characters they make): a worker's callback
// waiting in the queue stays there.
void runKeys()
{
    MSG message {};
    while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        runMessage(message);
}

} // namespace

void pumpPending()
{
    MSG message {};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        runMessage(message);
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pumpPending();
        if (done())
            return true;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return done();
        // Wakes for any message; the short cap covers a worker that finishes
        // without posting anything.
        MsgWaitForMultipleObjects(
            0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 20)), QS_ALLINPUT);
    }
}

bool takeQuit()
{
    return std::exchange(g_quit, false);
}

void pressKey(WORD virtualKey, bool shift)
{
    BYTE keys[256] {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(GetFocus(), WM_KEYDOWN, virtualKey, 1 | scanCode);
    runKeys();
    // The release goes where the press left the focus, as a real key's does.
    PostMessageA(GetFocus(), WM_KEYUP, virtualKey, 1 | scanCode | (LPARAM {3} << 30));
    runKeys();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

} // namespace tollmere::tests
