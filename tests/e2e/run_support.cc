// SPDX-License-Identifier: MIT
#include "e2e/run_support.h"

#include "support/read_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>

// Runs the built program once per call and returns its exit status and standard output. Both
// streams go through files in the run's directory, not pipes, so the parent can simply wait for
// the child however much it prints. Standard error is not redirected, and the harness's own files
// are deleted before returning.
extern char** environ;

namespace velto::e2e {

std::string ReadFile(const std::filesystem::path& p) { return ReadWholeFile(p); }

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  // Binary mode and truncation leave exactly these bytes; the destructor flushes them before the
  // caller goes on.
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

RunResult RunProgram(const std::filesystem::path& dir,
                     const std::vector<std::string>& args,
                     const std::string& input,
                     const std::string& lp_script) {
  RunResult r;
  const auto in_path = dir / ".stdin";
  const auto out_path = dir / ".stdout";
  WriteFile(in_path, input);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so a relative dir in the two opens above still resolves
  // against the parent's working directory.
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<std::string> argv_s = {VELTO_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers aim into argv_s, which must not change until the spawn.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The print spooler is a stand-in first on PATH: the one given, or one that
  // keeps what it is sent in the file printed-by-lp.
  const auto bin = dir / ".bin";
  std::filesystem::create_directories(bin);
  WriteFile(bin / "lp", lp_script.empty() ? "#!/bin/sh\nexec cat > printed-by-lp\n" : lp_script);
  // The PATH search needs the execute bit.
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 5) != "PATH=") env_s.emplace_back(*e);
  const char* path = getenv("PATH");
  env_s.push_back("PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, VELTO_BINARY, &fa, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(pid, &st, 0) < 0) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadFile(out_path);
  std::filesystem::remove(in_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove_all(bin);
  return r;
}

}  // namespace velto::e2e
