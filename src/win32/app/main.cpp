// The program on Windows: the main window, the computer browser and the message loop.

#include "win32/ComputerBrowserUnit.h"
#include "win32/MainFormUnit.h"
#include "win32/Win32Dispatcher.h"

#include "platform/Win32.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// COM on the GUI thread, for the Windows Imaging Component that decodes the
// banner.
class ComApartment
{
public:
    ComApartment()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    {
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }

private:
    HRESULT m_result;
};

// Until the window closes or Exit is pressed. The dialog manager gives every
// window of ours Tab and the arrow keys; Enter and Escape it leaves to the
// focused control, since no button is a default or cancel button.
int runMessageLoop()
{
    MSG message {};
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got == -1)
            return EXIT_FAILURE;
        const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root != nullptr && IsDialogMessageA(root, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    const INITCOMMONCONTROLSEX controls {sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const ComApartment com;

    std::shared_ptr<tollmere::win32::Win32Dispatcher> dispatcher;
    std::shared_ptr<tollmere::win32::Win32Dispatcher> browseDispatcher;
    int exitCode = EXIT_SUCCESS;
    try {
        tollmere::win32::TMainForm MainForm;
        tollmere::win32::TComputerBrowserForm ComputerBrowserForm; // hidden until "..."
        MainForm.SetComputerBrowserForm(&ComputerBrowserForm);
        dispatcher = MainForm.dispatcher();
        browseDispatcher = ComputerBrowserForm.NetworkBrowser().dispatcher();
        MainForm.Show(showCommand);
        exitCode = runMessageLoop();
        MainForm.SetComputerBrowserForm(nullptr); // the dialog goes first
    } catch (const std::exception& error) {
        // Only the windows' creation can fail here; there is no console to tell.
        MessageBoxA(nullptr, error.what(), "Quorvane Tollmere", MB_OK | MB_ICONERROR);
        return EXIT_FAILURE;
    } // the windows close their dispatchers: no worker waits for them any more

    // Running workers are not waited for. Each holds the dispatcher, so more
    // than our own reference means a worker is still out on the network (a
    // silent target keeps one there for its whole connect time-out). Returning
    // would run the exit handlers under it, and a worker that wakes up
    // meanwhile would touch what they free. A browse thread still listing the
    // network is the same case.
    if ((dispatcher != nullptr && dispatcher.use_count() > 1)
        || (browseDispatcher != nullptr && browseDispatcher.use_count() > 1)) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
