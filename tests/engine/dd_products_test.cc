// SPDX-License-Identifier: MIT
// The double-double cross products against the same sums in quadruple
// precision, within the error bound the kernel's contract states.
#include "engine/dd_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/quad_math.h"

namespace velto::engine {
namespace {

Quad AbsQ(Quad q) { return q < 0 ? -q : q; }

TEST(DdCrossProducts, SumsWithinTheStatedBoundOfQuadrupleSums) {
  // Columns of mixed sizes and signs, some nearly equal (the search's
  // nearly dependent candidates), for row counts that leave partial tiles.
  for (size_t w : {1u, 3u, 5u, 37u}) {
    for (size_t rows : {1u, 7u, 1024u}) {
      std::mt19937_64 gen(w * 1000 + rows);
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      const size_t stride = DdStride(w);
      std::vector<double> hi(rows * stride, 0.0), lo(rows * stride, 0.0);
      std::vector<double> sh(rows * stride, 0.0), sl(rows * stride, 0.0);
      std::vector<Quad> q(rows * stride, 0);
      for (size_t r = 0; r < rows; ++r)
        for (size_t j = 0; j < w; ++j) {
          Quad v = static_cast<Quad>(u(gen)) * std::ldexp(1.0, -static_cast<int>(j % 5));
          if (j % 3 == 2) v = q[r * stride + j - 1] * (1 + static_cast<Quad>(1e-13) * u(gen));
          v += static_cast<Quad>(u(gen)) * static_cast<Quad>(1e-20);
          const DD d = DD::FromQuad(v);
          const size_t at = r * stride + j;
          hi[at] = d.hi;
          lo[at] = d.lo;
          q[at] = d.ToQuad();
          dd_detail::Split(d.hi, &sh[at], &sl[at]);
        }
      const DdBlock block{rows, w, stride, hi.data(), lo.data(), sh.data(), sl.data()};
      std::vector<DD> out(w * w);
      DdCrossProducts(block, 0, w, out.data(), w);
      // Split in two calls: the same bits.
      std::vector<DD> parts(w * w);
      DdCrossProducts(block, 0, w / 2, parts.data(), w);
      DdCrossProducts(block, w / 2, w, parts.data(), w);
      for (size_t i = 0; i < w; ++i)
        for (size_t j = 0; j <= i; ++j) {
          Quad exact = 0, size = 0;
          for (size_t r = 0; r < rows; ++r) {
            const Quad p = q[r * stride + i] * q[r * stride + j];
            exact += p;
            size += AbsQ(p);
          }
          const Quad bound = 4 * static_cast<Quad>(rows) * ldexpq(1, -106) * size +
                             static_cast<Quad>(rows) * ldexpq(1, -1074);
          const DD got = out[i * w + j];
          EXPECT_LE(AbsQ(got.ToQuad() - exact), bound) << "w " << w << " rows " << rows
                                                       << " pair " << i << "," << j;
          EXPECT_EQ(got.hi, parts[i * w + j].hi);
          EXPECT_EQ(got.lo, parts[i * w + j].lo);
        }
    }
  }
}

}  // namespace
}  // namespace velto::engine
