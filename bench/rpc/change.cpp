// One whole change with our client, as the engine will make it: connect, bind,
// open HKLM, create the key, set the value. For bench/rpc/compare.
//
//   change HOST USER DOMAIN VALUE   (the password is read from standard input)
//
// Prints the Win32 code of each step and exits with the first failure's code.

#include "rpc/client/WinregConnection.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

using namespace tollmere::rpc;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s HOST USER DOMAIN VALUE  (password on stdin)\n", argv[0]);
        return 2;
    }
    Credentials credentials;
    credentials.user = argv[2];
    credentials.domain = argv[3];
    {
        std::string line;
        std::getline(std::cin, line);
        credentials.password.assign(line);
        std::fill(line.begin(), line.end(), '\0');
    }
    const uint32_t value = static_cast<uint32_t>(std::stoul(argv[4]));
    const auto start = std::chrono::steady_clock::now();

    std::unique_ptr<WinregConnection> connection;
    uint32_t code = WinregConnection::connect(argv[1], credentials, ConnectOptions {}, connection);
    std::printf("connect %u\n", code);
    if (code != 0) {
        return static_cast<int>(code);
    }
    RegKey hklm;
    code = connection->openLocalMachine(hklm);
    std::printf("open HKLM %u\n", code);
    if (code != 0) {
        return static_cast<int>(code);
    }
    RegKey key;
    code = connection->createKey(hklm, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", KeyAllAccess, key);
    std::printf("create key %u\n", code);
    if (code != 0) {
        return static_cast<int>(code);
    }
    const uint8_t data[4] = {static_cast<uint8_t>(value),
                             static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16),
                             static_cast<uint8_t>(value >> 24)};
    code = connection->setValue(key, "Start", 4, data);
    std::printf("set value %u\n", code);
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("elapsed %.1f ms encrypted %d\n", elapsed.count(), connection->encrypted() ? 1 : 0);
    // Exit without the closing round trips: the server drops the handles with
    // the connection, as it does for any client that ends.
    std::fflush(stdout);
    std::_Exit(static_cast<int>(code));
}
