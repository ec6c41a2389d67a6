// One repaint of the main window's progress bar (405 x 11) on screen: each
// position setter repaints at once, and the 20 ms timer must never be held up.

#include "win32/ProgressBarXPUnit.h"

#include "platform/Win32.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    const HWND host = CreateWindowExA(
        0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (host == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::vector<double> frames;
    {
        tollmere::win32::TProgressBarXP bar(host, 1, RECT {0, 0, 405, 11}, true);
        for (int i = 0; i < 1000; ++i) {
            const auto start = std::chrono::steady_clock::now();
            bar.SetPosition(i % 101);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    DestroyWindow(host);
    std::sort(frames.begin(), frames.end());
    std::printf("%.3f %.3f %.3f\n", frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back());
    return 0;
}
