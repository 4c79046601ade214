// SPDX-License-Identifier: MIT
// Running the built program as a user would: in a fresh temporary
// directory, with a command line, standard input from a file and standard
// output captured.
#ifndef VELTO_TESTS_E2E_RUN_SUPPORT_H_
#define VELTO_TESTS_E2E_RUN_SUPPORT_H_

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velto::e2e {

struct RunResult {
  int status = -1;   // exit status, or -1 when the program did not exit normally
  std::string out;   // standard output
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);

// Runs the program in dir with args and the given standard input. The
// print spooler `lp` it finds first on PATH is lp_script, or, when that is
// empty, a stand-in that keeps the printed copy in dir/printed-by-lp.
RunResult RunProgram(const std::filesystem::path& dir,
                     const std::vector<std::string>& args,
                     const std::string& input,
                     const std::string& lp_script = "");

}  // namespace velto::e2e

#endif  // VELTO_TESTS_E2E_RUN_SUPPORT_H_
