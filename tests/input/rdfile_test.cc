// SPDX-License-Identifier: MIT
// The data file reader through the stream face: the questions, the counts
// shown and printed, and the points taken.
#include "input/rdfile.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/printer.h"
#include "state/shared_state.h"
#include "input/read_error_env.h"
#include "input/input_dir.h"
#include "input/txfile.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kColumns[] = "enter number of columns of data (2 to 9)";

// What the screen shows for a file and column count that are accepted.
std::string Opening(const std::string& name, const std::string& cols) {
  // The scripted answers appear right after their prompts because the input is echoed, and neither
  // prompt ends its own line.
  return "enter file name " + name + "\n" + kColumns + cols + "\n";
}

// Both arguments are four-character fields already padded on the left, as in "   5", so no blank
// is added here between the words and the numbers.
std::string Counts(const char* lines, const char* points) {
  return std::string("lines read") + lines + "  data points found" + points + "\n";
}

struct FileCase {
  const char* file;
  int cols;
  const char* lines;   // the count fields as shown, I4
  const char* points;
  std::vector<std::vector<float>> first;  // the first points taken
};

TEST(Rdfile, FixtureFiles) {
  // Lines and points are counted apart: crlf.dat has 5 lines but gives 3 points. Columns that a
  // line does not fill are expected as 0, as in {1990, 0} for heading.dat and in the last case,
  // where 3 columns are asked of the two-column crlf.dat.
  const std::vector<FileCase> cases = {
      {"crlf.dat", 2, "   5", "   3", {{1, 2}, {2, 4}, {3, 6}}},
      {"lf.dat", 2, "   5", "   3", {{1, 2}, {2, 4}, {3, 6}}},
      {"cr.dat", 2, "   5", "   3", {{1, 2}, {2, 4}, {3, 6}}},
      {"ctrlz.dat", 2, "   3", "   3", {{1, 2}, {2, 4}, {3, 6}}},
      {"nofinal.dat", 2, "   4", "   4", {{1, 2}, {2, 4}, {3, 6}, {4, 8}}},
      {"tabs.dat", 2, "   3", "   3", {{1.5f, 2.5f}, {3, 4}, {5, 6}}},
      {"long200.dat", 2, "   3", "   3", {{1, 7}, {1, 2}, {2, 4}}},
      {"heading.dat", 2, "   4", "   3", {{1990, 0}, {1, 2}, {2, 4}}},
      {"junk.bin", 2, "   4", "   3", {{1, 2}, {3, 4}, {5, 6}}},
      {"crlf.dat", 3, "   5", "   3", {{1, 2, 0}, {2, 4, 0}, {3, 6, 0}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.file);
    InputDir dir;
    dir.Fixture(c.file);
    const std::string cols = std::to_string(c.cols);
    ScriptedRun run(std::string(c.file) + "\n" + cols + "\n");
    // DATTAB(2, 1) is column 2 of point 1. The heading.dat case depends on this marker: its first
    // point fills only column 1, so column 2 must be set to 0 and not left as it was.
    G.DATTAB(2, 1) = -77.0f;  // must not survive as part of a point
    RDFILE();
    EXPECT_EQ(run.Out(), Opening(c.file, cols) + Counts(c.lines, c.points));
    EXPECT_FALSE(G.QUIT);
    EXPECT_EQ(G.NCOLS, c.cols);
    // DATTAB takes the column first and then the point, both from 1, while the table here counts
    // from 0: first[0][1] is compared with DATTAB(2, 1).
    for (size_t i = 0; i < c.first.size(); ++i)
      for (size_t j = 0; j < c.first[i].size(); ++j)
        EXPECT_EQ(G.DATTAB(static_cast<int>(j) + 1, static_cast<int>(i) + 1), c.first[i][j])
            << "point " << i + 1 << " column " << j + 1;
    EXPECT_FALSE(TXFILE.open);
  }
}

// The heading and 501 data lines make 502 lines read. The 501st point is refused but its line
// counts, and reading stops there, so the last line, "9999 1", is not in the count.
TEST(Rdfile, AtMost500PointsAndTheLineOfThe501stCounted) {
  InputDir dir;
  std::string f = "heading\n";
  for (int i = 1; i <= 501; ++i) f += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  f += "9999 1\n";
  dir.Write("big.dat", f);
  ScriptedRun run("big.dat\n2\n");
  RDFILE();
  EXPECT_EQ(run.Out(), Opening("big.dat", "2") + "maximum number of points reached 500\n" +
                           Counts(" 502", " 500"));
  EXPECT_EQ(G.NPTS, 500);
  EXPECT_EQ(G.DATTAB(1, 500), 500.0f);
  EXPECT_EQ(G.DATTAB(2, 500), 1000.0f);
  EXPECT_FALSE(G.QUIT);

  // 501 data lines alone: 501 lines read.
  f.clear();
  for (int i = 1; i <= 501; ++i) f += "1 " + std::to_string(i) + "\r\n";
  dir.Write("big.dat", f);
  ScriptedRun again("big.dat\n2\n");
  RDFILE();
  EXPECT_NE(again.Out().find(Counts(" 501", " 500")), std::string::npos) << again.Out();
}

// 40000 remarks and 3 points make 40003 lines, five digits for a four-character field, which is
// then filled with stars. The points have their own count and still show 3.
TEST(Rdfile, CountsBeyond9999ShowStarsAndNeverWrap) {
  InputDir dir;
  std::string f;
  for (int i = 0; i < 40000; ++i) f += "remark\n";
  f += "1 2\n2 4\n3 6\n";
  dir.Write("many.dat", f);
  ScriptedRun run("many.dat\n2\n");
  RDFILE();
  EXPECT_EQ(run.Out(), Opening("many.dat", "2") + Counts("****", "   3"));
  EXPECT_EQ(G.NPTS, 3);
}

// Two points are one short of enough, since files with three are accepted in the other tests. The
// counts are still shown before the refusal.
TEST(Rdfile, TooFewPoints) {
  InputDir dir;
  dir.Write("two.dat", "1 2\n2 4\n");
  ScriptedRun run("two.dat\n2\n");
  RDFILE();
  EXPECT_EQ(run.Out(),
            Opening("two.dat", "2") + Counts("   2", "   2") + "too few points to correlate\n");
  EXPECT_TRUE(G.QUIT);
  EXPECT_FALSE(TXFILE.open);
}

TEST(Rdfile, NamesThatCannotBeOpened) {
  InputDir dir;
  dir.Fixture("crlf.dat");
  dir.Write("data.tex", "1 2\n2 4\n3 6\n");
  std::filesystem::create_directory(dir.path() / "folder");
  // " crlf.dat" fails although crlf.dat exists, because a leading blank is not skipped.
  // "data.text" must not be shortened to the existing data.tex. The column count in the script is
  // never asked for after a refusal.
  for (const char* typed : {"missing.dat", " crlf.dat", "folder", "data.text", ""}) {
    SCOPED_TRACE(std::string("'") + typed + "'");
    ScriptedRun run(std::string(typed) + "\n2\n");
    RDFILE();
    EXPECT_EQ(run.Out(), std::string("enter file name ") + typed + "\nfile could not be opened\n");
    EXPECT_TRUE(G.QUIT);
    EXPECT_FALSE(TXFILE.open);
  }
}

TEST(Rdfile, TheNameEndsAtABlankAndAfter64Characters) {
  InputDir dir;
  dir.Fixture("crlf.dat");
  const std::string long_name(64, 'q');
  dir.Write(long_name, "1 2\n2 4\n3 6\n");
  {
    ScriptedRun run("crlf.dat  the first data\n2\n");
    RDFILE();
    EXPECT_EQ(G.NPTS, 3);
  }
  {
    // The file's name is exactly 64 characters, so the run succeeds only if "rest" is dropped
    // before the file is opened.
    ScriptedRun run(long_name + "rest\n2\n");
    RDFILE();
    EXPECT_EQ(G.NPTS, 3);
    EXPECT_FALSE(G.QUIT);
  }
}

TEST(Rdfile, ColumnCountRefusalsAndGivingUp) {
  InputDir dir;
  dir.Fixture("crlf.dat");
  {
    // Each refused count brings the question again until 2 is taken. 1E30, -1E30 and the 40 nines
    // are far outside the range of an int and must still get the refusal that fits their sign.
    ScriptedRun run("crlf.dat\n1.4\n9.5\n1E30\n-1E30\n" + std::string(40, '9') + "\n2\n");
    RDFILE();
    const std::string ask = std::string(kColumns);
    // The question is 40 characters long, so an answer of 40 digits reaches column 80 and the echo
    // wraps, which gives the additional line end.
    EXPECT_EQ(run.Out(), "enter file name crlf.dat\n" + ask + "1.4\n" +
                             "there must be at least 2 columns\n" + ask + "9.5\n" +
                             "too many columns (max=9)\n" + ask + "1E30\n" +
                             "too many columns (max=9)\n" + ask + "-1E30\n" +
                             "there must be at least 2 columns\n" + ask + std::string(40, '9') +
                             "\n\n" /* the echo filled the row */ + "too many columns (max=9)\n" + ask + "2\n" +
                             Counts("   5", "   3"));
    EXPECT_EQ(G.NCOLS, 2);
  }
  // A blank line, a line that does not scan, the end of the input: the run
  // is to end and the file is closed.
  for (const char* answer : {"crlf.dat\n\n", "crlf.dat\nnone\n", "crlf.dat\n"}) {
    SCOPED_TRACE(answer);
    ScriptedRun run(answer);
    RDFILE();
    EXPECT_TRUE(G.QUIT);
    EXPECT_FALSE(TXFILE.open);
    // No counts on the screen means that giving up at the column question ends the run before any
    // counting is reported.
    EXPECT_EQ(run.Out().find("lines read"), std::string::npos);
  }
  {
    ScriptedRun run("");
    RDFILE();
    // The end of the input at the name question ends the run with no refusal, unlike an empty line
    // typed there, which is answered with "file could not be opened".
    EXPECT_EQ(run.Out(), "enter file name ");
    EXPECT_TRUE(G.QUIT);
  }
}

// The name as typed, its first 12 characters: a '_' or '<' in it is no
// marker that would cut the printed line short.
TEST(Rdfile, PrintedCopyHoldsTheFileNameAsTypedAndCounts) {
  // The printed name fills a field of 12 characters: the 16 of "measurements.dat" are cut, and the
  // 9 of "a<b_c.dat" are followed by 3 blanks.
  const struct {
    const char* file;
    const char* printed;
  } cases[] = {
      {"measurements.dat", "measurements"},
      {"my_data.dat", "my_data.dat "},
      {"a<b_c.dat", "a<b_c.dat   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    InputDir dir;
    // Five lines: a heading, three points and a blank line, which is counted as read but gives no
    // point.
    dir.Write(c.file, "X Y\r\n1 2\r\n2 4\r\n3 6\r\n\r\n");
    ScriptedRun run(std::string(c.file) + "\n2\n");
    G.PRCOPY = true;
    RDFILE();
    EXPECT_EQ(run.Printed(), std::string("\r\ndata file: ") + c.printed +
                                   "  lines read   5  data points found   3\r\n");
    EXPECT_EQ(run.Out(), Opening(c.file, "2") + Counts("   5", "   3") +
                             "printer output spooled to: PRN\n");
  }
}

// A file that breaks part-way (EIO after 14 bytes, inside "4 8"): the points
// before it are kept, and the screen and the printed line say so.
TEST(Rdfile, AReadErrorKeepsThePointsFoundSoFarAndIsTold) {
  InputDir dir;
  dir.Write("f.dat", "1 2\n2 4\n3 6\n4 8\n5 10\n");
  ScriptedRun run("f.dat\n2\n");
  G.PRCOPY = true;
  // The first three lines take 12 bytes, so the budget of 14 ends after "4 ". Later reads return
  // -EIO, and the broken fourth line counts neither as a line nor as a point.
  ReadErrorEnv env(&run.env, 14);
  Env* previous = SetEnv(&env);
  RDFILE();
  // The earlier Env is put back before the results are examined, so that the local env is no
  // longer installed when it goes out of scope.
  SetEnv(previous);
  const std::string printed = run.Printed();
  // The counts come first and the notice of the failed read after them. Three points are enough,
  // so the run goes on with QUIT false.
  EXPECT_EQ(run.Out(), Opening("f.dat", "2") + Counts("   3", "   3") +
                           "file could not be read to its end\n"
                           "printer output spooled to: PRN\n");
  EXPECT_EQ(printed,
            "\r\ndata file: f.dat         lines read   3  data points found   3"
            "  not read to end\r\n");
  EXPECT_EQ(G.NPTS, 3);
  EXPECT_FALSE(G.QUIT);
  EXPECT_FALSE(TXFILE.open);
}

}  // namespace
}  // namespace velto
