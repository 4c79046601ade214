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

}  // namespace
}  // namespace velto::batch
