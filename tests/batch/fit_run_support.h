// SPDX-License-Identifier: MIT
// Running the built velto-fit as a script would: arguments, standard input
// from a string, standard output and standard error captured, in a folder.
#ifndef VELTO_TESTS_BATCH_FIT_RUN_SUPPORT_H_
#define VELTO_TESTS_BATCH_FIT_RUN_SUPPORT_H_

#include <filesystem>
#include <string>
#include <vector>

namespace velto::batch_test {

struct FitRun {
  int status = -1;  // exit status, -1 when velto-fit did not exit normally
  std::string out;
  std::string err;
};

FitRun RunFit(const std::filesystem::path& dir, const std::vector<std::string>& args,
              const std::string& input = "");

// A file of the source tree (examples/vapour.dat, ...).
std::filesystem::path Source(const std::string& relative);

// v with 17 significant digits, which read back as the same double.
std::string Number(double v);

}  // namespace velto::batch_test

#endif  // VELTO_TESTS_BATCH_FIT_RUN_SUPPORT_H_
