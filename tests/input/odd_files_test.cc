// SPDX-License-Identifier: MIT
// The data file reader given names that are not plain data files: a
// directory, a file it may not read, character devices, FIFOs with and
// without a writer, a file of one enormous line. Each ends in a message or a
// clean count, in bounded time and without holding the file in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "state/shared_state.h"
#include "input/rdfile.h"
#include "input/input_dir.h"
#include "input/txfile.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kRefused[] = "file could not be opened\n";

std::string Refusal(const std::string& name) {
  return "enter file name " + name + "\n" + kRefused;
}

TEST(OddFiles, DirectoriesAndDevicesAreRefused) {
  InputDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  for (const char* name : {"sub", ".", "/dev/zero", "/dev/null", "/dev/tty"}) {
    SCOPED_TRACE(name);
    ScriptedRun run(std::string(name) + "\n2\n");
    RDFILE();
    EXPECT_EQ(run.Out(), Refusal(name));
    EXPECT_TRUE(G.QUIT);
    EXPECT_FALSE(TXFILE.open);
  }
}

// The superuser reads every file, so the check runs in a child that has
// given up the superuser's rights when the tests run as root.
TEST(OddFiles, AFileWithoutReadPermissionIsRefused) {
  InputDir dir;
  dir.Write("secret.dat", "1 2\n2 4\n3 6\n");
  std::filesystem::permissions(dir.path() / "secret.dat", std::filesystem::perms::none);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::others_exec |
                                               std::filesystem::perms::group_exec);
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    ScriptedRun run("secret.dat\n2\n");
    RDFILE();
    const bool ok = run.Out() == Refusal("secret.dat") && G.QUIT && !TXFILE.open;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OddFiles, AFifoWithoutAWriterReadsAsEmpty) {
  InputDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  ScriptedRun run("pipe\n2\n");
  RDFILE();  // must not wait for a writer
  EXPECT_EQ(run.Out(),
            "enter file name pipe\nenter number of columns of data (2 to 9)2\n"
            "lines read   0  data points found   0\ntoo few points to correlate\n");
  EXPECT_TRUE(G.QUIT);
  EXPECT_FALSE(TXFILE.open);
}

TEST(OddFiles, AFifoIsReadAsAFileIs) {
  InputDir dir;
  const std::string path = (dir.path() / "pipe").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The writer has the FIFO open before the reader comes, as a producer
  // writing into it has; it writes in small pieces, so that short reads do
  // not end the file, and the file ends when it closes.
  const int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  std::thread writer([fd] {
    const char* parts[] = {"x y\n1 ", "2\n2 4", "\n3 6\n", "4 8\n"};
    for (const char* p : parts) {
      usleep(2000);
      if (write(fd, p, strlen(p)) < 0) break;
    }
    usleep(2000);
    close(fd);
  });
  ScriptedRun run("pipe\n2\n");
  RDFILE();
  writer.join();
  EXPECT_EQ(G.NPTS, 4);
  EXPECT_FALSE(G.QUIT);
  EXPECT_EQ(G.DATTAB(2, 4), 8.0f);
}

// One line of a gigabyte (a sparse file of zero bytes, which the reader
// drops): counted as one line, read in bounded memory.
TEST(OddFiles, AGigabyteLineIsOneLine) {
  InputDir dir;
  {
    const int fd = open((dir.path() / "big.dat").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 1L << 30), 0);
    ASSERT_EQ(pwrite(fd, "1 2\n", 4, (1L << 30) - 4), 4);
    close(fd);
  }
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  ScriptedRun run("big.dat\n2\n");
  RDFILE();
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(run.Out(),
            "enter file name big.dat\nenter number of columns of data (2 to 9)2\n"
            "lines read   1  data points found   1\ntoo few points to correlate\n");
  // The file never sits in memory: the peak grows by far less than its size.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024);  // kilobytes
}

}  // namespace
}  // namespace velto
