// SPDX-License-Identifier: MIT
// The agreement listing: layout, the summary figures and their rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/shared_state.h"
#include "report/agree.h"
#include "report/report_fixture.h"
#include "support/memory_env.h"

namespace velto {
namespace {

using report_test::FillDesign;
using report_test::Lines;
using report_test::SetData;
using report_test::SetModel;
using report_test::SetTerms;

// Data y(i) in column 1 and fitted values f(i) through the one term "X" on
// column 2 with coefficient 1, so that the fit is exactly f.
void DataAndFit(const std::vector<float>& y, const std::vector<float>& f) {
  // The callback gets the column j and the row i, both counted from 1, hence the i - 1 into the
  // vectors.
  SetData(static_cast<int>(y.size()), 2, [&](int j, int i) {
    return j == 1 ? y[static_cast<size_t>(i - 1)] : f[static_cast<size_t>(i - 1)];
  });
  SetModel(1, {2});
  SetTerms({{2, 2, 1.0f}});
  FillDesign();
}

// The labels are 15 characters long, so with the 14 blanks each figure begins at the same column.
// The tail is the percent sign of the relative error.
std::string Summary(const char* label, const char* value, const char* tail = "") {
  return std::string(14, ' ') + label + value + tail;
}

// The error is fit minus data: 0, 0 and 4 - 3 = 1. The average is 1/3, and the relative error
// agrees with the root of the squared errors over the squared data: sqrt(1 / 14) = 26.726 %.
TEST(Agree, ListsDataFitErrorAndTheThreeFigures) {
  ScriptedRun run("");
  DataAndFit({1, 2, 3}, {1, 2, 4});
  AGREE();
  EXPECT_EQ(run.Out(),
            "\n"
            "  I     data          fit        error\n"
            "  1   1.0000       1.0000       .00000    \n"
            "  2   2.0000       2.0000       .00000    \n"
            "  3   3.0000       4.0000       1.0000    \n" +
                Summary("average error =", "   .33333    ") + "\n" +
                Summary("maximum error =", "   1.0000    ") + "\n" +
                Summary("relative error=", "   26.726    ", "%") + "\n"
            "\n");
}

TEST(Agree, SumsTheTermsInStoredOrder) {
  // f = 0.5 * 1 + 2 * x - 1 * x**2 at x = 1, 2, 3: 1.5, 0.5, -2.5.
  ScriptedRun run("");
  // The data are 1 in every row and x is the row number, so each error is simply f - 1.
  SetData(3, 2, [](int j, int i) { return j == 1 ? 1.0f : static_cast<float>(i); });
  SetModel(1, {2});
  // Each term is a column, a function number and a coefficient; the constant has column 0.
  SetTerms({{0, 1, 0.5f}, {2, 2, 2.0f}, {2, 3, -1.0f}});
  FillDesign();
  AGREE();
  const std::vector<std::string> lines = Lines(run.Out(), "\n");
  ASSERT_GE(lines.size(), 5u);
  // Index 0 is the blank opening line and 1 the header, so the points start at 2.
  EXPECT_EQ(lines[2], "  1   1.0000       1.5000       .50000    ");
  EXPECT_EQ(lines[3], "  2   1.0000       .50000      -.50000    ");
  EXPECT_EQ(lines[4], "  3   1.0000      -2.5000      -3.5000    ");
  // The largest error in size is -3.5, printed with its sign. With three points the average is at
  // index 5 and the maximum at 6.
  EXPECT_EQ(lines[6], Summary("maximum error =", "  -3.5000    "));
}

TEST(Agree, MaximumErrorIsSignedAndTheEarlierWinsATie) {
  struct Case {
    const char* name;
    std::vector<float> fit;  // data are 1, 1, 1
    const char* maximum;
  };
  // With data of 1 the errors are the fits less 1. The first two cases tie at 0.5 in size and
  // differ only in which sign comes first; the last gives 0, 2, -2, where the 2 is kept.
  const Case cases[] = {
      {"positive first", {1.5f, 0.5f, 1.0f}, "   .50000    "},
      {"negative first", {0.5f, 1.5f, 1.0f}, "  -.50000    "},
      {"largest below the data", {1.25f, -1.0f, 1.5f}, "  -2.0000    "},
      {"largest above the data", {0.0f, 4.0f, 1.0f}, "   3.0000    "},
      {"tie at the end", {1.0f, 3.0f, -1.0f}, "   2.0000    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run("");
    DataAndFit({1, 1, 1}, c.fit);
    AGREE();
    const std::vector<std::string> lines = Lines(run.Out(), "\n");
    // Nine lines for three points: blank, header, three rows, three figures, blank.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], Summary("maximum error =", c.maximum));
  }
}

TEST(Agree, ExactFitGivesZeroFigures) {
  ScriptedRun run("");
  // Data of both signs, with a sum of squares above zero for the relative error to refer to.
  DataAndFit({2, -3, 7.5f}, {2, -3, 7.5f});
  AGREE();
  const std::vector<std::string> lines = Lines(run.Out(), "\n");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5], Summary("average error =", "   .00000    "));
  EXPECT_EQ(lines[6], Summary("maximum error =", "   .00000    "));
  EXPECT_EQ(lines[7], Summary("relative error=", "   .00000    ", "%"));
}

TEST(Agree, FiveHundredPointsWithoutAPause) {
  ScriptedRun run("");  // no input at all: a pause would end the console input
  std::vector<float> y(500);
  for (int i = 0; i < 500; ++i) y[static_cast<size_t>(i)] = static_cast<float>(i + 1);
  DataAndFit(y, y);
  AGREE();
  const std::vector<std::string> lines = Lines(run.Out(), "\n");
  // The exact count also shows that the header isn't repeated: two lines before the points, 500
  // rows, three figures and the closing blank line.
  ASSERT_EQ(lines.size(), 2u + 500u + 3u + 1u);
  EXPECT_EQ(lines[1], "  I     data          fit        error");
  EXPECT_EQ(lines[2], "  1   1.0000       1.0000       .00000    ");
  // Point i stands at index i + 1; number 500 fills the three-character column.
  EXPECT_EQ(lines[501], "500   500.00       500.00       .00000    ");
  EXPECT_EQ(lines[502], Summary("average error =", "   .00000    "));
}

TEST(Agree, PrintedCopyHasEveryLineButTheClosingOne) {
  ScriptedRun run("");
  G.PRCOPY = true;
  DataAndFit({1, 2, 3}, {1, 2, 4});
  // Measured after the setup, so that only what AGREE itself writes is compared.
  const size_t before = run.Out().size();
  AGREE();
  const std::string shown = run.Out().substr(before);
  EXPECT_EQ(shown.substr(shown.size() - 2), "\n\n");
  std::string expected;
  // Dropping the last newline removes the blank closing line, which the printed copy lacks. The
  // other eight lines must match exactly, ended by "\r\n" instead of "\n".
  for (const std::string& line : Lines(shown.substr(0, shown.size() - 1), "\n"))
    expected += line + "\r\n";
  EXPECT_EQ(run.Printed(), expected);
}

}  // namespace
}  // namespace velto
