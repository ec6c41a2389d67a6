// The program: the main window and its message loop.

#include "MainFormUnit.h"
#include "QtDispatcher.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    std::shared_ptr<QtDispatcher> dispatcher;
    int exitCode = 0;
    {
        TMainForm MainForm;
        dispatcher = MainForm.dispatcher();
        MainForm.show();
        exitCode = app.exec();
    } // the window closes its dispatcher: no worker waits for it any more

    // Running workers are not waited for. Each holds the dispatcher, so more than
    // our own reference means a worker is still out on the network (a silent
    // target keeps one there for its whole connect time-out). Returning would run
    // the exit handlers of Qt and of Samba's libraries under it, and a worker
    // that wakes up meanwhile would touch what they free. Measured with a job
    // against a host that drops every packet: either way the process is gone
    // within a second of Exit; ending here leaves no such window.
    if (dispatcher.use_count() > 1) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
