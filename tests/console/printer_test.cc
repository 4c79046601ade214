// SPDX-License-Identifier: MIT
// The printed copy: destinations, the bytes sent, the spool file and its
// buffer, the spooler's start and failures, and the command line's word as
// spool name. Spool files are made in a temporary directory that each test
// works in.
#include "console/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cmdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "support/forwarding_env.h"
#include "support/memory_env.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

const char kPage[] = "\f\r\n";

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test runs in a fresh temporary directory (its ScriptedRun starts the
// printed copy afresh).
class Spool : public testing::Test {
 protected:
  void SetUp() override { tmp_.Enter(); }
  int16_t Spool1(std::string_view name) {
    int16_t st = -1;
    SPOOL(name, &st);
    return st;
  }
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
};

// ---- Names and destinations ----

TEST_F(Spool, NewFileHoldsThePrintedCopyAndClosesWithByte26) {
  ScriptedRun run("");
  EXPECT_EQ(Spool1("out.lst"), 0);
  EXPECT_TRUE(Exists("OUT.LST"));  // upper-cased as taken
  EXPECT_EQ(ReadWholeFile("OUT.LST"), "");  // nothing written before the buffer fills
  PRTPAG();
  PRTTXT("VELTO<");
  PRTTXT("enter file name _");
  PRTTXT("data.txt<");
  PRTTXT("no marker");
  PRTTXT("A<B<C");
  PRTTXT("x_y<");
  PRTTXT(std::string_view("\a\t\0z<", 5));  // control characters unchanged
  PRTPAG();
  EXPECT_EQ(Spool1("PRN "), 0);
  EXPECT_EQ(ReadWholeFile("OUT.LST"), std::string(kPage) + "VELTO\r\nenter file name data.txt\r\n" +
                                  "no markerA\r\nx" + std::string("\a\t\0z\r\n", 6) + kPage +
                                  "\x1a");
  EXPECT_EQ(run.Out(),
            "printer output spooled to: OUT.LST\n"
            "printer output terminated to: OUT.LST\n"
            "printer output spooled to: PRN\n");
}

TEST_F(Spool, ExistingFileIsLeftUntouched) {
  const std::string keep = "keep these bytes\r\n\x1a";
  Put("REPORT.LST", keep);
  ScriptedRun run("");
  EXPECT_EQ(Spool1("REPORT.LST"), 2);
  EXPECT_EQ(run.Out(),
            "printer output spooled to: REPORT.LST\n"
            "spool failure - unable to create/open new file\n");
  // The destination stayed the printer: nothing reaches the file.
  PRTTXT("more<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(ReadWholeFile("REPORT.LST"), keep);
  EXPECT_EQ(run.env.printed, "more\r\n");
}

TEST_F(Spool, SecondRunWithTheSameNameFails) {
  {
    ScriptedRun run("");
    EXPECT_EQ(Spool1("REPORT.LST"), 0);
    PRTTXT("first<");
    EXPECT_EQ(Spool1("PRN"), 0);
  }
  ScriptedRun run("");
  EXPECT_EQ(Spool1("REPORT.LST"), 2);
  EXPECT_EQ(ReadWholeFile("REPORT.LST"), "first\r\n\x1a");
}

TEST_F(Spool, LinksAreRefusedAndTheirTargetsUntouched) {
  Put("TARGET", "target bytes");
  ASSERT_EQ(symlink("TARGET", "LINK.LST"), 0);
  ASSERT_EQ(symlink("NOWHERE", "DANGLE.LST"), 0);
  ScriptedRun run("");
  EXPECT_EQ(Spool1("LINK.LST"), 2);
  EXPECT_EQ(Spool1("DANGLE.LST"), 2);
  EXPECT_EQ(ReadWholeFile("TARGET"), "target bytes");
  EXPECT_FALSE(Exists("NOWHERE"));  // a dangling link does not create its target
}

TEST_F(Spool, PlacesThatCannotTakeAFile) {
  ASSERT_EQ(mkdir("SUBDIR", 0755), 0);
  Put("PLAIN", "x");
  const char* names[] = {"SUBDIR", "NODIR\\OUT.LST", "PLAIN\\OUT.LST", "."};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ScriptedRun run("");
    EXPECT_EQ(Spool1(name), 2);
    EXPECT_EQ(run.Out(), std::string("printer output spooled to: ") + name +
                             "\nspool failure - unable to create/open new file\n");
  }
  EXPECT_EQ(ReadWholeFile("PLAIN"), "x");
}

TEST_F(Spool, NameLengthLimit) {
  const std::string n128 = std::string(124, 'A') + ".LST";
  const std::string n129 = "B" + n128;
  {
    ScriptedRun run("");
    EXPECT_EQ(Spool1(n129), 1);
    EXPECT_EQ(run.Out(), "spool failure - syntax error\n");
    EXPECT_FALSE(Exists(n129));
    EXPECT_FALSE(Exists(n128));
    PRTTXT("x");  // the destination is the printer
    EXPECT_EQ(run.env.printer_starts, 1);
  }
  {
    ScriptedRun run("");
    EXPECT_EQ(Spool1(n128), 0);
    EXPECT_TRUE(Exists(n128));
    // 27 + 128 characters: teletype output wraps after column 79.
    EXPECT_EQ(run.Out(), "printer output spooled to: " + n128.substr(0, 53) + "\n" +
                             n128.substr(53) + "\n");
  }
  // A 129th character outside the name set ends the name: no syntax error.
  std::string beyond = n128;
  beyond[0] = 'C';
  beyond += "-X";
  ScriptedRun run("");
  EXPECT_EQ(Spool1(beyond), 0);
}

TEST_F(Spool, NameEndsAtTheFirstCharacterOutsideTheSet) {
  ScriptedRun run("");
  EXPECT_EQ(Spool1("OUT-1.LST"), 0);
  EXPECT_TRUE(Exists("OUT"));
  EXPECT_FALSE(Exists("OUT-1.LST"));
  EXPECT_EQ(Spool1("a:b.c d"), 0);  // colon and full stop belong to names
  EXPECT_TRUE(Exists("A:B.C"));
  EXPECT_EQ(run.Out(),
            "printer output spooled to: OUT\n"
            "printer output terminated to: OUT\n"
            "printer output spooled to: A:B.C\n");
}

TEST_F(Spool, BackslashSeparatesDirectories) {
  ASSERT_EQ(mkdir("SUB", 0755), 0);
  ScriptedRun run("");
  EXPECT_EQ(Spool1("sub\\out.lst"), 0);
  PRTTXT("x<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(ReadWholeFile("SUB/OUT.LST"), "x\r\n\x1a");
  EXPECT_EQ(run.Out(),
            "printer output spooled to: SUB\\OUT.LST\n"
            "printer output terminated to: SUB\\OUT.LST\n"
            "printer output spooled to: PRN\n");
}

TEST_F(Spool, DeviceNames) {
  {
    ScriptedRun run("");
    EXPECT_EQ(Spool1("prn"), 0);  // lower case still selects the printer
    PRTTXT("to printer<");
    EXPECT_EQ(Spool1("PRN"), 0);
    EXPECT_EQ(run.env.printed, "to printer\r\n");
    EXPECT_FALSE(Exists("PRN"));
    EXPECT_EQ(run.Out(), "printer output spooled to: PRN\nprinter output spooled to: PRN\n");
  }
  {
    ScriptedRun run("");
    EXPECT_EQ(Spool1("NUL"), 0);
    PRTPAG();
    PRTTXT("gone<");
    EXPECT_EQ(Spool1("PRN"), 0);
    EXPECT_EQ(run.env.printed, "");
    EXPECT_EQ(run.env.printer_starts, 0);
    EXPECT_FALSE(Exists("NUL"));
  }
  {
    // The screen by teletype output: CR and LF act on the cursor.
    ScriptedRun run("");
    EXPECT_EQ(Spool1("con"), 0);
    PRTTXT("on screen<");
    PRTTXT("prompt _");
    EXPECT_EQ(ScreenModel().col, 0 + 7);
    EXPECT_EQ(Spool1("PRN"), 0);
    EXPECT_EQ(run.Out(), "printer output spooled to: CON\non screen\nprompt printer output spooled to: PRN\n");
    EXPECT_FALSE(Exists("CON"));
  }
  // LPT1 is an ordinary name here: a file of that name.
  ScriptedRun run("");
  EXPECT_EQ(Spool1("LPT1"), 0);
  EXPECT_TRUE(Exists("LPT1"));
}

TEST_F(Spool, NewSpoolClosesTheOpenOne) {
  ScriptedRun run("");
  EXPECT_EQ(Spool1("ONE"), 0);
  PRTTXT("1<");
  EXPECT_EQ(Spool1("TWO"), 0);
  PRTTXT("2<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(ReadWholeFile("ONE"), "1\r\n\x1a");
  EXPECT_EQ(ReadWholeFile("TWO"), "2\r\n\x1a");
  EXPECT_EQ(run.env.printed, "");
}

TEST_F(Spool, CommandLineWordNamesTheFile) {
  ScriptedRun run("", " spfile.out,other");
  char word[12];
  CMDWRD(word, 1);
  EXPECT_EQ(Spool1(std::string_view(word, 12)), 0);
  EXPECT_TRUE(Exists("SPFILE.OUT"));
  EXPECT_FALSE(Exists("spfile.out"));
}

// ---- The 512-byte buffer ----

// Records the size of every file write and passes it on.
class WriteSpy final : public ForwardingEnv {
 public:
  explicit WriteSpy(Env& base) : ForwardingEnv(&base) {}
  std::vector<size_t> writes;

  int Write(int fd, const char* b, size_t n) override {
    writes.push_back(n);
    return ForwardingEnv::Write(fd, b, n);
  }
};

TEST_F(Spool, BufferBoundaries) {
  struct Case {
    size_t printed;
    std::vector<size_t> writes;
  } cases[] = {
      {0, {1}},
      {511, {512}},
      {512, {512, 1}},  // a full buffer, then the byte 26 alone
      {513, {512, 2}},
      {1024, {512, 512, 1}},
      {1100, {512, 512, 77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    std::string name = std::to_string(c.printed);
    name.insert(0, 1, 'B');  // not "B" + ...: a false -Wrestrict in g++ 12
    ScriptedRun run("");
    WriteSpy spy(run.env);
    Env* prev = SetEnv(&spy);
    ASSERT_EQ(Spool1(name), 0);
    std::string bytes;
    for (size_t i = 0; i < c.printed; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    for (char ch : bytes) PRTTXT(std::string_view(&ch, 1));
    EXPECT_EQ(ReadWholeFile(name).size(), c.printed > 512 ? (c.printed - 1) / 512 * 512 : 0u);
    EXPECT_EQ(Spool1("PRN"), 0);
    SetEnv(prev);
    EXPECT_EQ(spy.writes, c.writes);
    EXPECT_EQ(ReadWholeFile(name), bytes + "\x1a");
  }
}

TEST_F(Spool, FailedWriteIsToldOnceAndTheRunGoesOn) {
  ScriptedRun run("");
  ASSERT_EQ(Spool1("FULL.LST"), 0);
  run.env.file_write_fails = true;
  SCRTXT("report _");  // the message stands on a line of its own
  for (int i = 0; i < 2000; ++i) PRTTXT("0123456789<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(run.Out(),
            "printer output spooled to: FULL.LST\n"
            "report \n"
            "spool failure - unable to write file\n"
            "printer output terminated to: FULL.LST\n"
            "printer output spooled to: PRN\n");
  // A later spool file starts afresh and tells its own failure.
  ASSERT_EQ(Spool1("NEXT.LST"), 0);
  PRTTXT("x");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_NE(run.Out().find("terminated to: NEXT.LST\nspool failure - unable to write file\n"),
            std::string::npos);
}

// A disk that fills and is then given room again: the file ends with the
// last block written before the failure, with no hole and no closing bytes,
// whether the run closes the file or a signal does.
TEST_F(Spool, AfterAFailedWriteNothingMoreGoesToTheFile) {
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "closed by a signal" : "closed by the run");
    const std::string name = by_signal ? "SIG.LST" : "RUN.LST";
    ScriptedRun run("");
    ASSERT_EQ(Spool1(name), 0);
    const std::string first(512, 'a');
    PRTTXT(first);
    PRTTXT("b");  // the first block goes out
    run.env.file_write_fails = true;
    PRTTXT(std::string(600, 'c'));  // the second block is lost
    run.env.file_write_fails = false;
    for (int i = 0; i < 100; ++i) PRTTXT("later rows<");
    if (by_signal) SpoolEmergencyClose();
    EXPECT_EQ(Spool1("PRN"), 0);
    EXPECT_EQ(ReadWholeFile(name), first);
    const std::string told = "spool failure - unable to write file\n";
    const size_t at = run.Out().find(told);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(run.Out().find(told, at + 1), std::string::npos);
  }
}

TEST_F(Spool, EmergencyCloseWritesWhatIsHeld) {
  ScriptedRun run("");
  ASSERT_EQ(Spool1("CUT.LST"), 0);
  const std::string block(600, 'q');
  PRTTXT(block);
  PRTTXT("tail<");
  SpoolEmergencyClose();
  EXPECT_EQ(ReadWholeFile("CUT.LST"), block + "tail\r\n");  // no closing byte
  EXPECT_EQ(run.env.err, "printed copy CUT.LST cut short\n");
  SpoolEmergencyClose();  // a second call does nothing
  EXPECT_EQ(run.env.err, "printed copy CUT.LST cut short\n");
  PRTTXT("after<");       // discarded
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(ReadWholeFile("CUT.LST"), block + "tail\r\n");
}

// ---- The printer (the test console's spooler fakes) ----

TEST_F(Spool, PrinterStartsAtTheFirstCharacterAndEndsAtTheNextSpool) {
  ScriptedRun run("");
  EXPECT_EQ(Spool1("PRN"), 0);
  PRTTXT("");
  PRTTXT("_");
  EXPECT_EQ(run.env.printer_starts, 0);
  PRTPAG();
  EXPECT_EQ(run.env.printer_starts, 1);
  std::string body;
  for (int i = 0; i < 100; ++i) body += "line " + std::to_string(i) + "\r\n";
  for (int i = 0; i < 100; ++i) PRTTXT("line " + std::to_string(i) + "<");
  EXPECT_EQ(run.env.printer_finishes, 0);
  EXPECT_EQ(Spool1("PRN "), 0);
  EXPECT_EQ(run.env.printer_starts, 1);
  EXPECT_EQ(run.env.printer_finishes, 1);
  EXPECT_EQ(run.env.printed, kPage + body);
  // A copy with nothing printed never starts the spooler.
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(run.env.printer_starts, 1);
  EXPECT_EQ(run.env.printer_finishes, 1);
}

TEST_F(Spool, PrinterThatCannotStartIsToldOnce) {
  ScriptedRun run("");
  run.env.printer_fails_to_start = true;
  EXPECT_EQ(Spool1("PRN"), 0);
  SCRTXT("do you want a printed copy?(Y/N)_Y");
  for (int i = 0; i < 1000; ++i) PRTTXT("lost<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(run.env.printer_starts, 1);
  EXPECT_EQ(run.env.printer_finishes, 0);
  EXPECT_EQ(run.Out(),
            "printer output spooled to: PRN\n"
            "do you want a printed copy?(Y/N)\n"
            "printer not available - printed copy discarded\n"
            "printer output spooled to: PRN\n");
}

TEST_F(Spool, PrinterThatFailsIsToldOnceAndStillWaitedFor) {
  {
    ScriptedRun run("");
    run.env.printer_fails_on_write = true;
    EXPECT_EQ(Spool1("PRN"), 0);
    for (int i = 0; i < 1000; ++i) PRTTXT("lost<");  // fails at the first full block
    EXPECT_EQ(run.Out(),
              "printer output spooled to: PRN\n"
              "printer not available - printed copy discarded\n");
    EXPECT_EQ(Spool1("PRN"), 0);
    EXPECT_EQ(run.env.printer_finishes, 1);
    EXPECT_EQ(run.Out(),
              "printer output spooled to: PRN\n"
              "printer not available - printed copy discarded\n"
              "printer output spooled to: PRN\n");
  }
  // A short copy fails only when it is ended.
  ScriptedRun run("");
  run.env.printer_fails_on_write = true;
  EXPECT_EQ(Spool1("PRN"), 0);
  PRTTXT("short<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(run.Out(),
            "printer output spooled to: PRN\n"
            "printer not available - printed copy discarded\n"
            "printer output spooled to: PRN\n");
}

// ---- Show and print ----

TEST_F(Spool, ShowlnPrintsOnlyWhilePrintedCopyIsOn) {
  ScriptedRun run("");
  ASSERT_EQ(Spool1("SHOW.LST"), 0);
  G.PRCOPY = false;
  SHOWLN("screen only<");
  G.PRCOPY = true;
  SHOWLN("both<");
  SHOWLN("x1 = _");
  SHOWLN("2.5<");
  EXPECT_EQ(Spool1("PRN"), 0);
  EXPECT_EQ(ReadWholeFile("SHOW.LST"), "both\r\nx1 = 2.5\r\n\x1a");
  EXPECT_EQ(run.Out(),
            "printer output spooled to: SHOW.LST\n"
            "screen only\nboth\nx1 = 2.5\n"
            "printer output terminated to: SHOW.LST\n"
            "printer output spooled to: PRN\n");
}

}  // namespace
}  // namespace velto
