#include <cstdio>
#include <iostream>

#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#endif

#include "CliCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifndef _WIN32
  const bool terminal = isatty(STDIN_FILENO) != 0;
#else
  const bool terminal = _isatty(_fileno(stdin)) != 0;
#endif
  const int code = tollmere::cli::runCli(args, std::cin, std::cout, std::cerr, terminal);
  std::cout.flush();
  std::cerr.flush();
  // A restart request or connection may still be winding down on another thread; the
  // outcome has been printed, so end without waiting for it.
  std::_Exit(code);
}
