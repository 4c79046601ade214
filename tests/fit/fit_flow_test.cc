// SPDX-License-Identifier: MIT
// The fitting step inside the main flow: the driver's failure messages
// after a failed automatic choice, and the end of the console input at the
// selection's questions ending the run through its closing steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "driver/driver.h"
#include "state/shared_state.h"
#include "support/memory_env.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

class FitFlow : public testing::Test {
 protected:
  // A data file of the given lines; its name, for the file question.
  std::string Data(const std::string& lines) {
    file_ = dir_ + "/fit.dat";
    std::ofstream(file_) << lines;
    return file_;
  }
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
  std::string file_;
};

// No printed copy; the data from the file of 2 columns; no review; column
// 1 against column 2, chosen automatically.
std::string Start(const std::string& file) {
  return "N\nY\n" + file + "\n2\nN\n1\n2\nA\n";
}

const char kClosing[] = "printer output spooled to: PRN\nStop - Program terminated.\n";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(FitFlow, FirstStepWithoutAScoreBringsTheFailureMessages) {
  const std::string file = Data("1 -20\n-1 -20\n1 20\n-1 20\n");
  ScriptedRun run(Start(file) + "2\nN\n");
  EXPECT_EQ(DRIVER(), 0);
  const std::string out = run.Out();
  EXPECT_NE(out.find("enter maximum number of terms (1 to  3)2\n"
                     "\n"
                     "term variable function        residual   compactness    F-value\n"
                     "  0    none   none          4.00000E+00  1.00000E+00  0.00000E+00\n"
                     "\n"
                     "an error occurred while determining coefficients\n"
                     "this may be due to inconsistent data or poorly selected functions\n"
                     "\n"
                     "another fit on the same data?(Y/N)N\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(EndsWith(out, kClosing)) << out;
}

TEST_F(FitFlow, EndOfInputAtTheTermLimitEndsTheRun) {
  const std::string file = Data("1 1\n3 2\n2 3\n5 4\n");
  ScriptedRun run(Start(file));
  EXPECT_EQ(DRIVER(), 0);
  EXPECT_TRUE(G.QUIT);
  EXPECT_TRUE(EndsWith(run.Out(), std::string("automatic/manual selection of functions?(A/M)A\n"
                                               "enter maximum number of terms (1 to  3)\n") +
                                       kClosing))
      << run.Out();
}

TEST_F(FitFlow, EndOfInputAtTheTrigQuestionEndsTheRun) {
  const std::string file = Data("1 1\n3 2\n2 3\n5 4\n");
  ScriptedRun run(Start(file) + "3\n");
  EXPECT_EQ(DRIVER(), 0);
  EXPECT_TRUE(G.QUIT);
  EXPECT_TRUE(EndsWith(run.Out(), std::string("enter maximum number of terms (1 to  3)3\n"
                                               "use trig functions (SIN/COS) for X2?(Y/N)\n") +
                                       kClosing))
      << run.Out();
}

}  // namespace
}  // namespace velto
