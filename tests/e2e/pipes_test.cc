// SPDX-License-Identifier: MIT
// The real program in shell pipelines: standard output closed, or its pipe's
// reader gone in the middle of a run. The run goes on to the end of its
// answers, exits with 0, and leaves the spool file byte for byte as a run
// with standard output open does.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/read_file.h"
#include "support/temp_dir.h"

extern char** environ;

namespace velto {
namespace {

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w <= 0) return;
    done += static_cast<size_t>(w);
  }
}

// The answers of one manual fit of column 1 on column 2 with its agreement
// listing, up to the question after it.
const char kFit[] = "1\n2\nm\n1\n2\n\nn\ny\nn\n";
// The data from pts.dat, not reviewed; then the first fit up to the
// agreement question, and what follows it.
const char kBefore[] = "y\npts.dat\n2\nn\n1\n2\nm\n1\n2\n\nn\n";
const char kAfter[] = "y\nn\nn\n";
const char kListQuestion[] = "list agreement with curve-fit?(Y/N)";

class Pipes : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream pts(dir_ + "/pts.dat");
    for (int i = 1; i <= 500; ++i) pts << i << " " << 2 * i + 3 + (i % 7) * 0.01 << "\n";
  }
  // Runs the command through bash in the folder, with the program as $0 and
  // the answers in the file `answers`; returns what the command wrote.
  std::string Shell(const std::string& answers, const std::string& command) {
    std::ofstream(dir_ + "/answers") << answers;
    const std::string cmd = "cd '" + dir_ + "' && bash -c '" + command + "' '" VELTO_BINARY
                            "' > shell.out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << command;
    return ReadWholeFile(dir_ + "/shell.out");
  }
  // The spool file of a run with standard output open.
  std::string Reference(const std::string& answers) {
    Shell(answers, "\"$0\" ref.lst < answers > /dev/null");
    return ReadWholeFile(dir_ + "/REF.LST");
  }
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
};

TEST_F(Pipes, TheReaderOfStandardOutputQuitsInTheMiddleOfTheRun) {
  const std::string ref = Reference(std::string(kBefore) + kAfter);
  ASSERT_NE(ref.find("  I     data"), std::string::npos);

  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  char prog[] = VELTO_BINARY;
  char spool[] = "cut.lst";
  char* argv[] = {prog, spool, nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, prog, &actions, &attr, argv, environ);
  ASSERT_EQ(::chdir(cwd), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(rc, 0);
  ::close(in[0]);
  ::close(out[1]);

  // Up to the agreement question; there the program waits for its answer.
  WriteAll(in[1], kBefore);
  std::string shown;
  char buf[4096];
  while (shown.find(kListQuestion) == std::string::npos) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    ASSERT_GT(n, 0) << shown;
    shown.append(buf, static_cast<size_t>(n));
  }
  // The reader quits; the answers make the program write again, a listing
  // of 500 lines among it.
  ::close(out[0]);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(in[1], kAfter);
  ::close(in[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(dir_ + "/CUT.LST"), ref);
}

// `velto OUT.LST < answers | head -5` with far more screen output than a
// pipe holds: head quits after the banner, and the run still ends as usual.
TEST_F(Pipes, PipedIntoHead) {
  std::string answers = "y\npts.dat\n2\nn\n";
  for (int i = 0; i < 4; ++i) answers += std::string(kFit) + "y\n";
  answers += std::string(kFit) + "n\n";
  const std::string ref = Reference(answers);
  const std::string shown =
      Shell(answers, "\"$0\" out.lst < answers | head -5; echo \"status=${PIPESTATUS[0]}\"");
  EXPECT_EQ(shown,
            "VELTO/V1.3: Plenwick\n"
            "empirical formulas by least squares from 60 catalogue functions\n"
            "\n"
            "to spool printer output to a file use VELTO SPFILE.OUT\n"
            "printer output spooled to: OUT.LST\n"
            "status=0\n");
  EXPECT_EQ(ReadWholeFile(dir_ + "/OUT.LST"), ref);
  EXPECT_GT(ref.size(), 100000u);
}

// No file the program opens takes the place of a closed standard output or
// error: the spool file and the data file keep their own descriptors.
TEST_F(Pipes, ClosedStandardOutputOrError) {
  const std::string answers = std::string(kBefore) + kAfter;
  const std::string ref = Reference(answers);
  for (const char* closed : {">&-", "2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(closed);
    std::remove((dir_ + "/R.LST").c_str());
    const std::string shown = Shell(
        answers, std::string("\"$0\" r.lst < answers ") + closed + "; echo \"status=$?\"");
    EXPECT_EQ(shown.substr(shown.size() > 9 ? shown.size() - 9 : 0), "status=0\n");
    EXPECT_EQ(ReadWholeFile(dir_ + "/R.LST"), ref);
  }
}

}  // namespace
}  // namespace velto
