// SPDX-License-Identifier: MIT
// velto-fit's progress line on a terminal: velto-fit run with its standard
// error on a pseudo-terminal of 24 columns, on a best-subset search that
// lasts well over half a second.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

extern char** environ;

namespace velto::batch_test {
namespace {

// 40,000 points of y against three columns: about a second of search on
// one thread, so that the line shows (from half a second on).
std::string SlowData() {
  std::string s;
  unsigned v = 12345;
  auto next = [&v] {
    v = v * 1103515245u + 12345u;
    return static_cast<double>((v >> 8) % 100000) / 100000.0;
  };
  for (int i = 0; i < 40000; ++i) {
    const double x1 = 1 + 9 * next();
    const double x2 = 0.5 + 2.5 * next();
    const double x3 = -2 + 4 * next();
    const double y = 2.5 * x1 + 0.7 * x2 * x2 - 1.3 * x3 + 0.1 * next();
    s += std::to_string(y) + " " + std::to_string(x1) + " " + std::to_string(x2) + " " +
         std::to_string(x3) + "\n";
  }
  return s;
}

struct PtyRun {
  int status = -1;  // exit status, or -1
  int signal = 0;   // the signal that ended it, or 0
  std::string tty;  // every byte written to the terminal
  std::string out;  // standard output (a file)
};

// Runs velto-fit with standard error on a new pseudo-terminal of `columns`
// columns and TERM as given (nullptr: unset); with interrupt, sends SIGINT
// once the line has shown.
PtyRun RunOnTerminal(const TempDir& dir, const std::vector<std::string>& args, const char* term,
                     int columns, bool interrupt) {
  PtyRun r;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
  const std::string slave = ptsname(master);
  winsize ws{};
  ws.ws_row = 10;
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master, TIOCSWINSZ, &ws);
  const std::string out_path = (dir.path() / ".pty-stdout").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, dir.path().c_str());
  std::vector<std::string> env_s;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0) env_s.emplace_back(*e);
  if (term != nullptr) env_s.push_back(std::string("TERM=") + term);
  std::vector<char*> env;
  for (std::string& e : env_s) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_s = {VELTO_FIT_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, VELTO_FIT_BINARY, &fa, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return r;
  bool sent = false;
  int st = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) r.tty.append(buf, static_cast<size_t>(n));
    }
    if (interrupt && !sent && r.tty.find("velto-fit: ") != std::string::npos) {
      kill(pid, SIGINT);
      sent = true;
    }
    const pid_t done = waitpid(pid, &st, WNOHANG);
    if (done == pid) break;
  }
  // What is still in the terminal's buffer.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0 || (p.revents & POLLIN) == 0) break;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    r.tty.append(buf, static_cast<size_t>(n));
  }
  close(master);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  r.out = ReadWholeFile(dir.path() / ".pty-stdout");
  return r;
}

// The rows the terminal shows in turn: the text between carriage returns
// and line ends, without the erase-line sequence.
std::vector<std::string> Rows(const std::string& tty) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < tty.size(); ++i) {
    if (tty.compare(i, 3, "\033[K") == 0) {
      i += 2;
    } else if (tty[i] == '\r' || tty[i] == '\n') {
      rows.emplace_back();
    } else {
      rows.back() += tty[i];
    }
  }
  return rows;
}

class Progress : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("slow.txt", SlowData()); }
  const std::vector<std::string> args_ = {"--threads=1", "slow.txt"};
  TempDir dir_;
};

TEST_F(Progress, ShowsWithinTheWindowUntilTheWorkEndsAndIsCleared) {
  const PtyRun r = RunOnTerminal(dir_, args_, "xterm", 24, false);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, RunFit(dir_.path(), args_).out);  // the report as without a terminal
  EXPECT_NE(r.tty.find("velto-fit: best subset:"), std::string::npos) << r.tty;
  for (const std::string& row : Rows(r.tty)) EXPECT_LE(row.size(), 23u) << row;
  ASSERT_GE(r.tty.size(), 4u);
  EXPECT_EQ(r.tty.substr(r.tty.size() - 4), "\r\033[K");  // cleared at the end
  // In a wide window the search tells its stage in full: which stage runs
  // at half a second depends on the machine's speed.
  const PtyRun wide = RunOnTerminal(dir_, args_, "xterm", 100, false);
  bool told = false;
  for (const std::string& row : Rows(wide.tty))
    told = told || (row.starts_with("velto-fit: best subset: ") && row.size() > 30);
  EXPECT_TRUE(told) << wide.tty;
}

TEST_F(Progress, PlainWithoutControlSequencesWhenTermIsDumbOrUnset) {
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term == nullptr ? "unset" : term);
    const PtyRun r = RunOnTerminal(dir_, args_, term, 80, false);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.tty.find('\033'), std::string::npos) << r.tty;
    EXPECT_NE(r.tty.find("\rvelto-fit: best subset:"), std::string::npos) << r.tty;
    // Cleared with blanks between two carriage returns.
    const size_t last = r.tty.find_last_not_of(' ', r.tty.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(r.tty[last], '\r');
    EXPECT_GT(r.tty.size() - 2 - last, 10u);
    EXPECT_EQ(r.tty.back(), '\r');
  }
}

TEST_F(Progress, ClearedWhenInterrupted) {
  const PtyRun r = RunOnTerminal(dir_, args_, "xterm", 80, true);
  EXPECT_EQ(r.signal, SIGINT);
  ASSERT_GE(r.tty.size(), 4u);
  EXPECT_EQ(r.tty.substr(r.tty.size() - 4), "\r\033[K") << r.tty;
}

}  // namespace
}  // namespace velto::batch_test
