// Asks the Windows API itself what the end-to-end test compares tollmere-cli's output with.
//   win32-probe computer-name   this computer's name
//   win32-probe connect PATH    "<result> <last error>" of RegConnectRegistryA(PATH, HKEY_LOCAL_MACHINE)
//   win32-probe text CODE       the system's message text for CODE, untrimmed
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Handles.h"
#include "platform/Win32.h"

namespace {

int usage()
{
    std::fputs("usage: win32-probe computer-name | connect PATH | text CODE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "computer-name" && argc == 2) {
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof name;
        if (!GetComputerNameA(name, &size))
            return 1;
        std::printf("%s\n", name);
        return 0;
    }
    if (command == "connect" && argc == 3) {
        SetLastError(0);
        tollmere::platform::UniqueHkey remote;
        const LONG result = RegConnectRegistryA(argv[2], HKEY_LOCAL_MACHINE, remote.receive());
        std::printf("%ld %lu\n", static_cast<long>(result), static_cast<unsigned long>(GetLastError()));
        return 0;
    }
    if (command == "text" && argc == 3) {
        char* end = nullptr;
        const unsigned long code = std::strtoul(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0')
            return usage();
        char text[1024] = {};
        if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(code), 0, text, sizeof text, nullptr)
            == 0)
            return 1;
        std::fputs(text, stdout);
        return 0;
    }
    return usage();
}
