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
  // A worker stuck on the network past the wait is not waited for longer: the outcome
  // has been printed, so end without running exit handlers under it.
  if (tollmere::cli::workerStillRunning()) std::_Exit(code);
  return code;
}
