// SPDX-License-Identifier: MIT
// The smallest and largest value of each extended column as the reader
// gives them: the first of equal values in line order, so that of -0 and
// +0 the one met first stands, across the points any thread reads; and
// the order of the numbers across signs, zeros, subnormals and the largest
// ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "engine/quad_math.h"
#include "support/temp_dir.h"

namespace velto::batch {
namespace {

using engine::Quad;

bool Same(Quad a, Quad b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<ColumnStats> Stats(const std::string& bytes, Precision p, int threads) {
  TempDir dir;
  dir.Write("data", bytes);
  DataReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open((dir.path() / "data").string(), &error)) << error;
  std::vector<int> all;
  for (int c = 1; c <= reader.columns(); ++c) all.push_back(c);
  DataSet data;
  EXPECT_TRUE(reader.Read(all, p, threads, nullptr, &data, &error)) << error;
  return data.stats;
}

TEST(ColumnRange, TheFirstOfEqualValuesStandsForAnyThreadCount) {
  // Column a: only zeros, -0 first; b: +0 first; c: values of every sign
  // and size around the zeros; the rows repeat past many shares' worth.
  std::string file = "a,b,c\n";
  const char* c_values[] = {"-0", "1e-300", "-4.9e-324", "0", "-1.7e308", "1.7e308", "-1e-300"};
  for (int i = 0; i < 3000; ++i)
    file += std::string(i % 2 ? "0," : "-0,") + (i % 2 ? "-0," : "0,") + c_values[i % 7] + "\n";
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::vector<ColumnStats> s = Stats(file, Precision::kExtended, threads);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(Same(s[1].min, -Quad(0)));
    EXPECT_TRUE(Same(s[1].max, -Quad(0)));
    EXPECT_TRUE(Same(s[2].min, Quad(0)));
    EXPECT_TRUE(Same(s[2].max, Quad(0)));
    EXPECT_TRUE(Same(s[3].min, strtoflt128("-1.7e308", nullptr)));
    EXPECT_TRUE(Same(s[3].max, strtoflt128("1.7e308", nullptr)));
  }
  // Zeros against the smallest subnormal of either sign: the subnormals
  // are the range, and the zeros never are.
  const std::vector<ColumnStats> t =
      Stats("x,y\n0,-0\n4.9e-324,-4.9e-324\n-0,0\n", Precision::kExtended, 1);
  EXPECT_TRUE(Same(t[1].min, Quad(0)));
  EXPECT_TRUE(Same(t[1].max, strtoflt128("4.9e-324", nullptr)));
  EXPECT_TRUE(Same(t[2].min, strtoflt128("-4.9e-324", nullptr)));
  EXPECT_TRUE(Same(t[2].max, -Quad(0)));
}

}  // namespace
}  // namespace velto::batch
