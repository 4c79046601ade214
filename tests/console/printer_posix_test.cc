// SPDX-License-Identifier: MIT
// The real print spooler path: PosixEnv starts `lp` from PATH, so a stand-in
// script put first on PATH captures what would be printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix_env.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// A temporary directory with bin/lp, a shell script of the given body.
class StandInLp : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((dir_ + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/empty").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "/usr/bin:/bin";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
  }
  void Lp(const std::string& body) {
    const std::string lp = dir_ + "/bin/lp";
    std::ofstream(lp) << "#!/bin/sh\n" << body << "\n";
    ASSERT_EQ(chmod(lp.c_str(), 0755), 0);
  }
  // The stand-in first on PATH for this process.
  void UseLp() { setenv("PATH", (dir_ + "/bin:" + old_path_).c_str(), 1); }
  // Runs the built program here with the stand-in first on PATH (or with
  // PATH holding nothing but an empty folder); returns its exit status.
  int RunProgram(const std::string& answers, bool with_lp = true) {
    std::ofstream(dir_ + "/answers") << answers;
    const std::string path = with_lp ? dir_ + "/bin:" + old_path_ : dir_ + "/empty";
    const std::string cmd = "cd '" + dir_ + "' && PATH='" + path + "' '" VELTO_BINARY
                            "' < answers > output 2>&1";
    const int rc = std::system(cmd.c_str());
    output_ = ReadWholeFile(dir_ + "/output");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
  std::string old_path_, output_;
};

TEST_F(StandInLp, BytesReachTheSpoolerWithoutArgumentsOrMessages) {
  Lp("echo \"$#\" > \"" + dir_ + "/args\"\ncat > \"" + dir_ +
     "/captured\"\necho 'request id is stand-in-1 (1 file(s))'\necho 'lp: noise' >&2");
  UseLp();
  PosixEnv env;
  ASSERT_TRUE(env.PrinterStart());
  std::string sent;
  for (int i = 0; i < 400; ++i) sent += std::string(511, static_cast<char>('A' + i % 26)) + "\n";
  sent += std::string("\f\r\n\0\x1a\xff", 6);
  for (size_t p = 0; p < sent.size(); p += 512)
    ASSERT_TRUE(env.PrinterWrite(sent.data() + p, std::min<size_t>(512, sent.size() - p)));
  EXPECT_TRUE(env.PrinterFinish());
  EXPECT_EQ(ReadWholeFile(dir_ + "/captured"), sent);  // 200 KB: more than a pipe holds
  EXPECT_EQ(ReadWholeFile(dir_ + "/args"), "0\n");
  EXPECT_FALSE(env.PrinterFinish());  // nothing left to end
}

TEST_F(StandInLp, FailuresAreReported) {
  // Exit status nonzero after reading everything.
  Lp("cat > /dev/null\nexit 3");
  UseLp();
  {
    PosixEnv env;
    ASSERT_TRUE(env.PrinterStart());
    EXPECT_TRUE(env.PrinterWrite("x\r\n", 3));
    EXPECT_FALSE(env.PrinterFinish());
  }
  // A spooler that goes away unread: a broken pipe, which must not end us.
  Lp("exit 0");
  {
    PosixEnv env;
    ASSERT_TRUE(env.PrinterStart());
    const std::string block(512, 'z');
    bool ok = true;
    for (int i = 0; i < 4096 && ok; ++i) ok = env.PrinterWrite(block.data(), block.size());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(env.PrinterWrite(block.data(), block.size()));
    EXPECT_FALSE(env.PrinterFinish());
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);  // ignored for the rest of the run
  }
  // No lp at all.
  setenv("PATH", (dir_ + "/nothing").c_str(), 1);
  PosixEnv env;
  EXPECT_FALSE(env.PrinterStart());
  EXPECT_FALSE(env.PrinterWrite("x", 1));
  EXPECT_FALSE(env.PrinterFinish());
}

TEST_F(StandInLp, ProgramPrintsItsCopyThroughLp) {
  Lp("cat > \"" + dir_ + "/captured\"\necho 'request id is stand-in-2 (1 file(s))'\necho 'lp: noise' >&2");
  ASSERT_EQ(RunProgram("Y\n\n"), 0);
  // The banner lines as the screen shows them, then on paper.
  std::istringstream lines(output_);
  std::string banner, credit;
  std::getline(lines, banner);
  std::getline(lines, credit);
  EXPECT_EQ(banner, "VELTO/V1.3: Plenwick");
  EXPECT_EQ(ReadWholeFile(dir_ + "/captured"), "\f\r\n" + banner + "\r\n" + credit + "\r\n\f\r\n");
  EXPECT_EQ(output_.find("request id"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("lp:"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("printer not available"), std::string::npos) << output_;
  EXPECT_NE(output_.find("Stop - Program terminated.\n"), std::string::npos) << output_;
}

TEST_F(StandInLp, ProgramToldOnceWhenLpFailsOrIsMissing) {
  Lp("cat > /dev/null\necho 'lp: Error - no default destination available.' >&2\nexit 1");
  ASSERT_EQ(RunProgram("Y\n\n"), 0);
  EXPECT_EQ(Count(output_, "printer not available - printed copy discarded\n"), 1u) << output_;
  EXPECT_EQ(output_.find("lp:"), std::string::npos) << output_;
  EXPECT_NE(output_.find("Stop - Program terminated.\n"), std::string::npos) << output_;

  ASSERT_EQ(RunProgram("Y\n\n", /*with_lp=*/false), 0);
  EXPECT_EQ(Count(output_, "printer not available - printed copy discarded\n"), 1u) << output_;
  // Told where the first character is printed, right after the answer.
  EXPECT_NE(output_.find("(Y/N)Y\nprinter not available - printed copy discarded\n"),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("Stop - Program terminated.\n"), std::string::npos) << output_;

  // Without a printed copy the spooler is never started.
  Lp("echo started > \"" + dir_ + "/started\"\ncat > /dev/null");
  ASSERT_EQ(RunProgram("N\n\n"), 0);
  struct stat st;
  EXPECT_NE(stat((dir_ + "/started").c_str(), &st), 0);
}

}  // namespace
}  // namespace velto
