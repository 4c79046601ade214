// SPDX-License-Identifier: MIT
// The double-double cross products against the same sums in quadruple
// precision, within the error bound the kernel's contract states, and the
// fused multiply-add form against the split form, bit for bit.
#include "engine/dd_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/quad_math.h"

namespace velto::engine {
namespace {

Quad AbsQ(Quad q) { return q < 0 ? -q : q; }

// A block of w columns over `rows` points: values of mixed sizes and signs,
// some nearly equal (the search's nearly dependent candidates), each
// multiplied by 2^-shrink every other point; the values as quadruples too.
struct Block {
  std::vector<double> hl, ss;
  std::vector<Quad> q;  // q[r * w + j]
  DdBlock block;
  Block(size_t w, size_t rows, int shrink, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    hl.assign(DdPanels(rows, w), 0.0);
    ss.assign(DdPanels(rows, w), 0.0);
    q.assign(rows * w, 0);
    double smallest = 1.0;
    for (size_t r = 0; r < rows; ++r)
      for (size_t j = 0; j < w; ++j) {
        Quad v = static_cast<Quad>(u(gen)) * std::ldexp(1.0, -static_cast<int>(j % 5));
        if (j % 3 == 2) v = q[r * w + j - 1] * (1 + static_cast<Quad>(1e-13) * u(gen));
        v += static_cast<Quad>(u(gen)) * static_cast<Quad>(1e-20);
        if (AbsQ(v) < ldexpq(1, -30)) v = ldexpq(1, -30);  // so that shrink sets the least
        if (r % 2) v = ldexpq(v, -shrink);
        if (j == 1 && r == 3) v = 0;
        const DD d = DD::FromQuad(v);
        const size_t at = DdAt(rows, r, j);
        hl[at] = d.hi;
        hl[at + 4] = d.lo;
        q[r * w + j] = d.ToQuad();
        dd_detail::Split(d.hi, &ss[at], &ss[at + 4]);
        if (d.hi != 0.0) smallest = std::min(smallest, std::fabs(d.hi));
      }
    block = DdBlock{rows, w, hl.data(), ss.data(), smallest};
  }
};

TEST(DdCrossProducts, SumsWithinTheStatedBoundOfQuadrupleSums) {
  // Row counts that leave partial tiles and passes.
  for (size_t w : {1u, 3u, 5u, 37u}) {
    for (size_t rows : {1u, 7u, 1024u}) {
      const Block b(w, rows, 0, static_cast<unsigned>(w * 1000 + rows));
      std::vector<DD> out(w * w);
      DdCrossProducts(b.block, 0, w, out.data(), w);
      // Split in two calls: the same bits.
      std::vector<DD> parts(w * w);
      DdCrossProducts(b.block, 0, w / 2, parts.data(), w);
      DdCrossProducts(b.block, w / 2, w, parts.data(), w);
      for (size_t i = 0; i < w; ++i)
        for (size_t j = 0; j <= i; ++j) {
          Quad exact = 0, size = 0;
          for (size_t r = 0; r < rows; ++r) {
            const Quad p = b.q[r * w + i] * b.q[r * w + j];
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

TEST(DdCrossProducts, FusedFormGivesTheSplitFormsBits) {
  // Values down to the fused form's limit (shrink 440: the least 2^-470),
  // where both are exact, and past it (shrink 520), where the kernel must
  // keep to the split form; products reaching the subnormals in the latter.
  for (const int shrink : {0, 440, 520}) {
    const size_t w = 23, rows = 300;
    const Block b(w, rows, shrink, static_cast<unsigned>(shrink + 1));
    EXPECT_EQ(DdFusedExact(b.block), shrink < 480) << shrink;
    std::vector<DD> any(w * w), plain(w * w);
    DdCrossProducts(b.block, 0, w, any.data(), w);
    DdCrossProducts(b.block, 0, w, plain.data(), w, DdKernel::kPlain);
    for (size_t i = 0; i < w; ++i)
      for (size_t j = 0; j <= i; ++j) {
        ASSERT_EQ(any[i * w + j].hi, plain[i * w + j].hi) << shrink << " " << i << "," << j;
        ASSERT_EQ(any[i * w + j].lo, plain[i * w + j].lo) << shrink << " " << i << "," << j;
      }
  }
}

}  // namespace
}  // namespace velto::engine
