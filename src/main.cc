// SPDX-License-Identifier: MIT
// velto: finds an empirical formula for one column of a table of numbers.
#include <cstdio>
#include <cstring>

#include "console/cmdline.h"
#include "console/face.h"
#include "driver/driver.h"

namespace {

// Settles the command line, then runs the program between console start and stop. A first argument
// beginning with '-' ends the run before the console is started: help and version return 0,
// anything else 2. Otherwise the arguments are handed on and the result of DRIVER becomes the exit
// status.
const char kUsage[] =
    "usage: velto [SPOOLFILE]\n"
    "\n"
    "Fits one column of a table of numbers as a sum of catalogue functions of\n"
    "other columns, by least squares, and writes the formula as FORTRAN 77.\n"
    "\n"
    "  SPOOLFILE  a new file that receives the printed copy (it must not exist);\n"
    "             the name is taken in capitals, made of letters, digits, ':',\n"
    "             '.' and '\\' (which separates directories as '/' does);\n"
    "             NUL discards the printed copy, CON shows it on the screen;\n"
    "             without a word (or with PRN) the program asks whether a\n"
    "             printed copy is wanted, and it goes to the print spooler (lp).\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Answers are read from the terminal, or one a line from standard input\n"
    "when it is a file or a pipe.\n";

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is tested, so in "velto OUT --help" the second word is not taken as an
  // option here; a lone "-" is refused as unknown.
  if (argc > 1 && argv[1][0] == '-') {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("velto %s\n", VELTO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "velto: unknown option %s\n\n%s", argv[1], kUsage);
    return 2;
  }
  velto::SetCommandTail(argc, argv);
  velto::ConsoleStart();
  // Held in a variable so that ConsoleStop still runs before main returns it.
  const int status = velto::DRIVER();
  velto::ConsoleStop();
  return status;
}
