// SPDX-License-Identifier: MIT
#include "batch/double_policy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace velto::batch {
namespace {

// The column form is the value form, bit for bit, for every function, over
// values of both signs, zero, tiny and huge ones, with a stride.
TEST(DoublePolicy, ColumnsAreTheValuesBitForBit) {
  const std::vector<double> x = {-3.5, -1.0, -1e-300, 0.0, 1e-300, 0.3,   1.0,
                                 2.0,  2.5,  7.25,    1e10, 1e40,  1e300, -1e300};
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(x.size());
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    std::vector<double> out(x.size() * 2, 0.0);
    FofxDColumn(x.data(), m, n, out.data(), 2);
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(out[2 * i]),
                std::bit_cast<std::uint64_t>(FofxD(x[i], n)))
          << "x = " << x[i];
  }
}

// The group form is the value form, bit for bit, for groups that share
// logarithms, roots and exponentials and groups that share none, over more
// points than one chunk of its shared values.
TEST(DoublePolicy, GroupsAreTheValuesBitForBit) {
  std::vector<double> x = {-3.5, -1.0, -1e-300, -0.0, 0.0, 1e-300, 0.3, 1.0, 2.0, 2.5,
                           7.25, 1e10,  1e40,    1e300, -1e300};
  for (int i = 0; i < 600; ++i) x.push_back(-30.0 + 0.1 * i);
  const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(x.size());
  const std::vector<std::vector<int>> groups = {
      {2, 3, 4, 5, 6, 7, 8, 9},      {18, 19, 20, 21, 22, 23, 24, 25},
      {26, 27, 28, 29, 30, 31, 32, 33}, {34, 35, 36, 37, 38, 39, 40},
      {1, 20, 24, 29, 41, 55, 60},   {40, 21, 31, 12}};
  for (const std::vector<int>& g : groups) {
    const int count = static_cast<int>(g.size());
    std::vector<double> out(x.size() * 8, 0.0);
    FofxDGroup(x.data(), m, g.data(), count, out.data(), 8);
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(g[static_cast<size_t>(k)]);
      for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(out[8 * i + static_cast<size_t>(k)]),
                  std::bit_cast<std::uint64_t>(FofxD(x[i], g[static_cast<size_t>(k)])))
            << "x = " << x[i];
    }
  }
}

}  // namespace
}  // namespace velto::batch
