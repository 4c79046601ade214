// The real program whose standard output goes away in the middle of a run
// (the reader of its pipe has quit): it ends by the broken pipe, and the
// spool file keeps every line printed before, as after any other signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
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

// The answers up to the agreement question, and those after it.
const char kBefore[] = "y\npts.dat\n2\nn\n1\n2\nm\n1\n2\n\nn\n";
const char kAfter[] = "y\nn\nn\n";
const char kListQuestion[] = "list agreement with curve-fit?(Y/N)";

class OutputGone : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream pts(dir_ + "/pts.dat");
    for (int i = 1; i <= 200; ++i) pts << i << " " << 2 * i + 3 + (i % 7) * 0.01 << "\n";
  }
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
};

TEST_F(OutputGone, SpoolFileKeepsWhatWasPrinted) {
  // A whole run for reference.
  const std::string ref_cmd = "cd '" + dir_ + "' && printf '" + kBefore + kAfter + "' | '" +
                              VELTO_BINARY + "' ref.lst > /dev/null";
  ASSERT_EQ(std::system(ref_cmd.c_str()), 0);
  const std::string ref = ReadWholeFile(dir_ + "/REF.LST");
  const size_t listing = ref.find("  I     data");
  ASSERT_NE(listing, std::string::npos);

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
  // The reader quits; the answer makes the program write again.
  ::close(out[0]);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  WriteAll(in[1], kAfter);
  ::close(in[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);

  // Every line printed before the listing, and nothing after it.
  const std::string cut = ReadWholeFile(dir_ + "/CUT.LST");
  EXPECT_EQ(cut, ref.substr(0, listing - 2));
}

}  // namespace
}  // namespace velto
