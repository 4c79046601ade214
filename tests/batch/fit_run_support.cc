// SPDX-License-Identifier: MIT
#include "batch/fit_run_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/read_file.h"

// Runs the fit binary as a child process for tests, passing its standard streams through files in
// the given directory, and formats doubles for its text input or for comparison.
extern char** environ;

namespace velto::batch_test {

std::filesystem::path Source(const std::string& relative) {
  return std::filesystem::path(VELTO_SOURCE_DIR) / relative;
}

FitRun RunFit(const std::filesystem::path& dir, const std::vector<std::string>& args,
              const std::string& input) {
  FitRun r;
  const auto in_path = dir / ".stdin";
  const auto out_path = dir / ".stdout";
  const auto err_path = dir / ".stderr";
  {
    // The inner scope closes the stream, so all input is on disk before the child opens it.
    std::ofstream f(in_path, std::ios::binary | std::ios::trunc);
    f << input;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Actions run in the order added, so a relative dir is resolved by the opens above before the
  // child moves into it.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<std::string> argv_s = {VELTO_FIT_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers borrow from argv_s, which must not change until the spawn.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, VELTO_FIT_BINARY, &fa, nullptr, argv.data(), environ) == 0) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    // An exit with 3 gives 3; death by a signal gives -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadWholeFile(out_path);
  r.err = ReadWholeFile(err_path);
  std::filesystem::remove(in_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

// Seventeen significant digits let a finite double read back exactly: 0.1 becomes
// 0.10000000000000001.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace velto::batch_test
