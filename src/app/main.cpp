// The program: the main window, the computer browser and the message loop.

#include "qt/ComputerBrowserUnit.h"
#include "qt/MainFormUnit.h"
#include "qt/NetworkBrowser.h"
#include "qt/QtDispatcher.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef __linux__
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

int main(int argc, char* argv[])
{
#ifdef __linux__
    // A password typed into the window must not end up in a core file or in reach of
    // another process's ptrace.
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    QApplication app(argc, argv);
    // Wayland matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.tollmere"));

    std::shared_ptr<QtDispatcher> dispatcher;
    std::shared_ptr<QtDispatcher> browseDispatcher;
    int exitCode = 0;
    {
        TMainForm MainForm;
        TComputerBrowserForm ComputerBrowserForm; // hidden until "..."
        MainForm.SetComputerBrowserForm(&ComputerBrowserForm);
        dispatcher = MainForm.dispatcher();
        browseDispatcher = ComputerBrowserForm.NetworkBrowser()->dispatcher();
        MainForm.show();
        exitCode = app.exec();
    } // the windows close their dispatchers: no worker waits for them any more

    // Running workers are not waited for. Each holds the dispatcher, so more than
    // our own reference means a worker is still out on the network (a silent
    // target keeps one there for its whole connect time-out). Returning would run
    // the exit handlers of Qt and of Samba's libraries under it, and a worker
    // that wakes up meanwhile would touch what they free. Measured with a job
    // against a host that drops every packet: either way the process is gone
    // within a second of Exit; ending here leaves no such window. A browse
    // thread still listing the network is the same case.
    if (dispatcher.use_count() > 1 || browseDispatcher.use_count() > 1) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
