// SPDX-License-Identifier: MIT
// velto-fit --plot as users meet it: the suffix chooses SVG or PNG and any
// other is refused before any work; the plot replaces its file whole or not
// at all (a failed write keeps the old plot, two runs at once leave one
// whole picture, a killed run leaves the old file); a plot that fails keeps
// the report that was asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

const std::string kVapour =
    "-y 3 -x 1 --terms 1,1:11,1:20 '" VELTO_SOURCE_DIR "/examples/vapour.dat'";
const std::string kFuel =
    "-y 3 -x 1,2 --terms 1,1:2,1:3,2:2 '" VELTO_SOURCE_DIR "/examples/fuel.dat'";

// Runs velto-fit with args in dir, through sh -c (prefix before it: shell
// settings); its output in dir/out and dir/err; returns the exit status.
int RunFit(const TempDir& dir, const std::string& args, const std::string& prefix = "") {
  const std::string cmd = "cd '" + dir.path().string() + "' && { " + prefix +
                          " '" VELTO_FIT_BINARY "' " + args + "; } > out 2> err";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Leftovers(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(PlotFile, TheSuffixChoosesTheFormat) {
  TempDir dir;
  ASSERT_EQ(RunFit(dir, "--plot fit.svg " + kVapour), 0) << ReadWholeFile(dir.path() / "err");
  EXPECT_EQ(ReadWholeFile(dir.path() / "fit.svg").rfind("<?xml", 0), 0u);
  ASSERT_EQ(RunFit(dir, "--plot fit.PNG " + kVapour), 0) << ReadWholeFile(dir.path() / "err");
  const std::string png = ReadWholeFile(dir.path() / "fit.PNG");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The size in the header: 800 x 600.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));
  EXPECT_NE(ReadWholeFile(dir.path() / "out").find("residual"), std::string::npos);
  EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(PlotFile, OtherSuffixesAreRefusedBeforeAnyWork) {
  for (const char* name : {"fit.pdf", "fit", "fit.svg.txt", "fit.jpeg", "png"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    // The data file does not exist: the refusal comes first.
    EXPECT_EQ(RunFit(dir, std::string("--plot ") + name + " no-such-data.txt"), 2);
    const std::string err = ReadWholeFile(dir.path() / "err");
    EXPECT_NE(err.find("--plot FILE must end in .svg"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(dir.path() / "out"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / name));
  }
}

// A plot that would replace the data or the --predict file is refused,
// whatever name it is given.
TEST(PlotFile, APlotOverAnInputIsRefused) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--plot d.svg -y 3 -x 1 d.svg", "--plot d.svg is the data file"},
      {"--plot ./d.svg -y 3 -x 1 d.svg", "--plot ./d.svg is the data file"},
      {"--plot p.svg --predict p.svg -y 3 -x 1 d.svg", "--plot p.svg is the --predict file"},
  };
  const std::string data = ReadWholeFile(VELTO_SOURCE_DIR "/examples/vapour.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    dir.Write("d.svg", data);
    dir.Write("p.svg", "300\n");
    EXPECT_EQ(RunFit(dir, c.args), 2);
    const std::string err = ReadWholeFile(dir.path() / "err");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(dir.path() / "d.svg"), data);
    EXPECT_EQ(ReadWholeFile(dir.path() / "p.svg"), "300\n");
  }
}

TEST(PlotFile, AFailedWriteKeepsTheOldPlotAndTheReport) {
  struct Case {
    const char* what;
    std::string plot;
    std::string prefix;
  };
  const Case cases[] = {
      // Files may grow to 8 KiB only: the picture cannot be written whole
      // (the write fails with EFBIG, the signal ignored).
      {"a full disk", "old.svg", "trap '' XFSZ; ulimit -f 8;"},
      {"a missing folder", "no/such/folder/fit.svg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("old.svg", "the old picture");
    // The report goes through a pipe, out of the file size limit.
    dir.Write("run.sh", "( " + c.prefix + " exec '" VELTO_FIT_BINARY "' --plot " + c.plot + " " +
                            kVapour + " 2> err ) | cat > out; exit ${PIPESTATUS[0]}\n");
    const int status = std::system(("cd '" + dir.path().string() + "' && bash run.sh").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = ReadWholeFile(dir.path() / "err");
    EXPECT_NE(err.find("--plot: cannot write " + c.plot), std::string::npos) << err;
    EXPECT_NE(ReadWholeFile(dir.path() / "out").find("residual std. dev."), std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir.path() / "old.svg"), "the old picture");
    EXPECT_TRUE(Leftovers(dir).empty());
  }
}

TEST(PlotFile, RunsAtOnceLeaveOneWholePicture) {
  TempDir dir;
  // Each run's own picture.
  ASSERT_EQ(RunFit(dir, "--plot vapour.svg " + kVapour), 0);
  ASSERT_EQ(RunFit(dir, "--plot fuel.svg " + kFuel), 0);
  const std::string vapour = ReadWholeFile(dir.path() / "vapour.svg");
  const std::string fuel = ReadWholeFile(dir.path() / "fuel.svg");
  ASSERT_NE(vapour, fuel);
  for (int round = 0; round < 3; ++round) {
    std::string runs;
    for (int k = 0; k < 6; ++k)
      runs +=
          "'" VELTO_FIT_BINARY "' --plot fit.svg " + (k % 2 ? kFuel : kVapour) + " > /dev/null & ";
    const std::string cmd = "cd '" + dir.path().string() + "' && { " + runs + "wait; }";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string got = ReadWholeFile(dir.path() / "fit.svg");
    EXPECT_TRUE(got == vapour || got == fuel) << got.size() << " bytes";
  }
  EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(PlotFile, AKilledRunLeavesTheOldFileOrTheWholeNewOne) {
  TempDir dir;
  // 300,000 points: a run long enough to be killed at every stage.
  std::string data;
  for (int i = 0; i < 300000; ++i)
    data += std::to_string(280 + i % 1150 / 10.0) + " " + std::to_string(i % 7) + "\n";
  dir.Write("big.dat", data);
  const std::string args = "-y 2 -x 1 --terms 1,1:2 big.dat";
  ASSERT_EQ(RunFit(dir, "--plot whole.svg " + args), 0) << ReadWholeFile(dir.path() / "err");
  const std::string whole = ReadWholeFile(dir.path() / "whole.svg");
  for (int ms : {20, 60, 120, 200, 300, 450, 700}) {
    SCOPED_TRACE(ms);
    dir.Write("fit.svg", "the old picture");
    const std::string cmd = "cd '" + dir.path().string() +
                            "' && { '" VELTO_FIT_BINARY "' --plot fit.svg " + args +
                            " > /dev/null 2>&1 & pid=$!; sleep " + std::to_string(ms / 1000.0) +
                            "; kill -9 $pid 2> /dev/null; wait $pid; true; }";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string got = ReadWholeFile(dir.path() / "fit.svg");
    EXPECT_TRUE(got == "the old picture" || got == whole) << got.size() << " bytes";
  }
}

}  // namespace
}  // namespace velto
