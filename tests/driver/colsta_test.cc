// SPDX-License-Identifier: MIT
// Column checks and the statistics table.
#include "driver/colsta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/printer.h"
#include "state/shared_state.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kHeading[] = "col    minimum      maximum      average     std. dev.";

// Fills DATTAB with the columns given, each a list of the points' values.
void Columns(const std::vector<std::vector<float>>& cols) {
  // The point count comes from the first column alone, so there must be at least one column and
  // all should be equally long. DATTAB is indexed from 1, column first and point second.
  G.NCOLS = static_cast<int16_t>(cols.size());
  G.NPTS = static_cast<int16_t>(cols[0].size());
  for (size_t j = 0; j < cols.size(); ++j)
    for (size_t i = 0; i < cols[j].size(); ++i)
      G.DATTAB(static_cast<int>(j) + 1, static_cast<int>(i) + 1) = cols[j][i];
}

TEST(Colsta, TableOfThreeColumns) {
  ScriptedRun run("");
  Columns({{1, 2, 3}, {-2, 0.5f, 10}, {100, 200, 900}});
  COLSTA();
  EXPECT_FALSE(G.QUIT);
  // The deviation divides by the number of points less one. Column 2 sums to 8.5, so its average
  // is 2.8333; the squared differences add up to 80.167, half of that is 40.083, and its root is
  // 6.3311.
  EXPECT_EQ(run.Out(), std::string("\n") + kHeading + "\n" +
                           " 1    1.0000       3.0000       2.0000       1.0000    \n"
                           " 2   -2.0000       10.000       2.8333       6.3311    \n"
                           " 3    100.00       900.00       400.00       435.89    \n");
  // The extremes are also left in the shared state, under the same 1-based column numbers as the
  // table.
  EXPECT_EQ(G.COLMIN(2), -2.0f);
  EXPECT_EQ(G.COLMAX(2), 10.0f);
  EXPECT_EQ(G.COLMIN(3), 100.0f);
  EXPECT_EQ(G.COLMAX(3), 900.0f);
}

TEST(Colsta, NineColumnsNumbered) {
  ScriptedRun run("");
  std::vector<std::vector<float>> cols;
  // Zero and j differ in every column, so none is refused as invariant.
  for (int j = 1; j <= 9; ++j) cols.push_back({0.0f, static_cast<float>(j)});
  Columns(cols);
  COLSTA();
  const std::string out = run.Out();
  EXPECT_FALSE(G.QUIT);
  size_t pos = out.find(kHeading);
  ASSERT_NE(pos, std::string::npos);
  for (int j = 1; j <= 9; ++j) {
    // Each search starts at the previous match, so the rows must also stand in ascending order.
    pos = out.find("\n " + std::to_string(j) + " ", pos);
    ASSERT_NE(pos, std::string::npos) << "line of column " << j;
  }
  // One line end for the blank line, one for the heading and nine for the rows.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 11);
}

TEST(Colsta, Refusals) {
  struct Row {
    const char* what;
    std::vector<std::vector<float>> cols;
    const char* message;  // nullptr: accepted
  };
  // The size limit is pinned between two values: 1.99E9 is accepted and 2.0E9 is already refused,
  // with either sign.
  const std::vector<Row> rows = {
      {"invariant column 2", {{1, 2, 3}, {5, 5, 5}, {7, 7, 7}}, "data column 2 is invariant\n"},
      {"2.0E9", {{1, 2, 3}, {4, 5, 6}, {0, 2.0e9f, 1}},
       "data column 3 is too large (overflow will occur)\n"},
      {"-2.0E9", {{-2.0e9f, 2, 3}, {4, 5, 6}}, "data column 1 is too large (overflow will occur)\n"},
      {"infinity", {{1, HUGE_VALF, 3}, {4, 5, 6}},
       "data column 1 is too large (overflow will occur)\n"},
      {"the first failing column is named", {{1, 2, 3}, {1, 2.5e9f, 3}, {4, 4, 4}},
       "data column 2 is too large (overflow will occur)\n"},
      {"1.99E9 passes", {{1.99e9f, 2, 3}, {-1.99e9f, 5, 6}}, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ScriptedRun run("");
    G.PRCOPY = true;
    Columns(r.cols);
    COLSTA();
    if (r.message) {
      EXPECT_TRUE(G.QUIT);
      // The whole output is compared, so a refusal must come before any part of the table is
      // shown.
      EXPECT_EQ(run.Out(), r.message);
    } else {
      EXPECT_FALSE(G.QUIT);
      EXPECT_NE(run.Out().find(kHeading), std::string::npos);
    }
    if (r.message) {
      EXPECT_EQ(run.Printed(), "") << "refusals are not printed";
    }
  }
}

TEST(Colsta, TheTableIsPrintedToo) {
  ScriptedRun run("");
  G.PRCOPY = true;
  Columns({{1, 2, 3}, {2, 4, 6}});
  COLSTA();
  EXPECT_EQ(run.Printed(), std::string("\r\n") + kHeading + "\r\n" +
                                 " 1    1.0000       3.0000       2.0000       1.0000    \r\n"
                                 " 2    2.0000       6.0000       4.0000       2.0000    \r\n");
}

TEST(Colsta, RoundingNeverGivesANegativeOrUndefinedDeviation) {
  // Large nearly constant values: the single-precision estimate of the
  // variance comes out negative; the deviation shows as 0.
  ScriptedRun run("");
  // 1.0E9 + 64 is the next single value after 1.0E9.
  const std::vector<float> big = {1.0e9f + 64.0f, 1.0e9f, 1.0e9f, 1.0e9f, 1.0e9f};
  // The 64 added to one value above keeps the first column from being invariant. Worked exactly,
  // its deviation is about 28.6, so the zero expected below is an effect of rounding.
  const std::vector<float> other = {0, 1, 2, 3, 4};
  Columns({big, other});
  COLSTA();
  const std::string out = run.Out();
  const size_t line = out.find("\n 1 ");
  ASSERT_NE(line, std::string::npos);
  // A row is 3 characters of column number and four fields of 13, 55 in all; the deviation
  // therefore starts at 3 + 3 * 13 = 42.
  const std::string row = out.substr(line + 1, 55);
  EXPECT_EQ(row.substr(42), "   .00000    ") << row;
}

}  // namespace
}  // namespace velto
