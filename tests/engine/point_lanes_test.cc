// SPDX-License-Identifier: MIT
// The second pass of the extended fit (the figures of each point): its
// vector kernels give the plain kernel's bits, its real powers FofxDd's and
// its integer powers IntPower's, and a fit's figures agree with the same
// figures formed point by point in quadruple precision, also where basis
// values leave the kernels' range and are formed one at a time.
#include "engine/point_lanes.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/catalogue_dd.h"
#include "engine/ext_fit.h"
#include "engine/int_power.h"
#include "engine/quad.h"

namespace velto::engine {
namespace {

using point_lanes::Column;
using point_lanes::ConstColumn;
using point_lanes::Kernel;

// Split double-doubles, Padded(len) of them, the values past len set to 1.
struct Split {
  std::vector<double> hi, lo;
  explicit Split(size_t len) : hi(point_lanes::Padded(len), 1.0), lo(point_lanes::Padded(len), 0.0) {}
  void Set(size_t p, DD v) {
    hi[p] = v.hi;
    lo[p] = v.lo;
  }
  DD At(size_t p) const { return DD(hi[p], lo[p]); }
  Column Out() { return {hi.data(), lo.data()}; }
  ConstColumn In() const { return {hi.data(), lo.data()}; }
};

struct Random {
  unsigned state = 2024;
  double Next() {  // in [-0.5, 0.5)
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xffff) / 65536.0 - 0.5;
  }
  DD NextDD(double scale) {
    const double v = Next() * scale;
    return DD(v) + DD(Next() * 1e-17 * v);
  }
};

std::vector<Kernel> VectorKernels() {
  std::vector<Kernel> k;
  for (const Kernel kernel : {Kernel::kLanes4, Kernel::kLanes8})
    if (point_lanes::Available(kernel)) k.push_back(kernel);
  return k;
}

bool Same(DD a, DD b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every vector kernel's figures are the plain kernel's, bit for bit, on
// blocks whose length is not a multiple of the lanes, for 1 to 21 terms,
// weighted and not, with leverages near 1 (where 1 - h cancels).
TEST(PointLanesTest, FiguresOfEveryKernelAreThePlainBits) {
  if (VectorKernels().empty()) GTEST_SKIP() << "no vector kernel on this processor";
  Random rnd;
  for (const size_t n : {1u, 2u, 5u, 21u}) {
    for (const size_t len : {1u, 3u, 9u, 37u, 512u}) {
      for (const bool weighted : {false, true}) {
        SCOPED_TRACE(testing::Message() << n << " terms, " << len << " points, weighted " << weighted);
        const size_t stride = point_lanes::Padded(len);
        std::vector<double> d_hi(n * stride, 1.0), d_lo(n * stride, 0.0);
        for (size_t k = 0; k < n; ++k)
          for (size_t p = 0; p < len; ++p) {
            const DD v = rnd.NextDD(std::ldexp(1.0, static_cast<int>(k % 4) * 9));
            d_hi[k * stride + p] = v.hi;
            d_lo[k * stride + p] = v.lo;
          }
        Split y(len), root(len);
        for (size_t p = 0; p < len; ++p) {
          y.Set(p, rnd.NextDD(10.0));
          root.Set(p, DD(1.0) + rnd.NextDD(1.0));
        }
        std::vector<DD> coef(n), ri(n * n);
        for (size_t k = 0; k < n; ++k) coef[k] = rnd.NextDD(3.0);
        for (size_t j = 0; j < n; ++j)
          for (size_t k = 0; k <= j; ++k) ri[j * n + k] = rnd.NextDD(k == j ? 4.0 : 0.5);
        auto run = [&](Kernel kernel, std::vector<double>* dh, std::vector<double>* dl,
                       std::vector<double>* h, Split* q2, std::vector<double>* cook) {
          *dh = d_hi;
          *dl = d_lo;
          point_lanes::FigureInput in;
          in.n = n;
          in.len = len;
          in.stride = stride;
          in.d = {dh->data(), dl->data()};
          in.y = y.In();
          if (weighted) in.root = root.In();
          in.coef = coef.data();
          in.ri = ri.data();
          in.ns2 = DD(0.37) + DD(1e-18);
          point_lanes::FigureOutput out;
          out.h = h->data();
          out.q2 = q2->Out();
          out.cook = cook->data();
          point_lanes::Figures(kernel, in, out);
        };
        std::vector<double> ph, pl, h0(stride), c0(stride);
        Split q0(len);
        run(Kernel::kPlain, &ph, &pl, &h0, &q0, &c0);
        for (const Kernel kernel : VectorKernels()) {
          SCOPED_TRACE(kernel == Kernel::kLanes4 ? "4 lanes" : "8 lanes");
          std::vector<double> vh, vl, h1(stride), c1(stride);
          Split q1(len);
          run(kernel, &vh, &vl, &h1, &q1, &c1);
          for (size_t p = 0; p < len; ++p) {
            ASSERT_TRUE(Same(DD(h0[p]), DD(h1[p]))) << p;
            ASSERT_TRUE(Same(q0.At(p), q1.At(p))) << p;
            ASSERT_TRUE(std::memcmp(&c0[p], &c1[p], sizeof(double)) == 0) << p;
            for (size_t k = 0; k < n; ++k)  // the weighted values left in d
              ASSERT_TRUE(Same(DD(ph[k * stride + p], pl[k * stride + p]),
                               DD(vh[k * stride + p], vl[k * stride + p])));
          }
        }
      }
    }
  }
}

// Each kernel's integer powers are IntPower's and its real powers FofxDd's,
// over the whole range the kernels are given (2^-40 <= x < 2^40).
TEST(PointLanesTest, PowersAndRootsAreTheScalarBits) {
  const size_t len = 301;
  Split x(len);
  Random rnd;
  for (size_t p = 0; p < len; ++p) {
    const int e = static_cast<int>(p % 80) - 40;
    const double v = std::ldexp(1.0 + (rnd.Next() + 0.5) * 0.999, e);
    x.Set(p, DD::FromQuad(static_cast<Quad>(v) + static_cast<Quad>(v) * static_cast<Quad>(1e-20) * static_cast<Quad>(p % 7)));
  }
  x.Set(0, DD(std::ldexp(1.0, -40)));
  std::vector<Kernel> kernels = VectorKernels();
  kernels.push_back(Kernel::kPlain);
  for (const Kernel kernel : kernels) {
    SCOPED_TRACE(static_cast<int>(kernel));
    for (const int k : {-20, -9, -3, -1, 0, 1, 2, 3, 7, 9, 20}) {
      Split out(len);
      point_lanes::Powers(kernel, x.In(), len, k, out.Out());
      for (size_t p = 0; p < len; ++p)
        ASSERT_TRUE(Same(out.At(p), IntPower(x.At(p), k))) << "power " << k << " at " << p;
    }
    for (int f = 22; f <= 31; ++f) {
      Split out(len);
      point_lanes::Roots(kernel, f, x.In(), len, out.Out());
      for (size_t p = 0; p < len; ++p) {
        DD want;
        ASSERT_TRUE(FofxDd(x.At(p).ToQuad(), f, &want));
        ASSERT_TRUE(Same(out.At(p), want)) << "function " << f << " at " << p;
      }
    }
  }
}

// The conversion of a column is DD::FromQuad's, bit for bit: random
// significands with the bits below the double's at, below and above half
// (ties both ways), both signs, zero, and exponents beyond the fast range.
TEST(PointLanesTest, FromQuadsIsFromQuad) {
  std::vector<Quad> q;
  unsigned long long state = 88172645463325252ULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const std::uint64_t half = 1ULL << 59;
  for (int i = 0; i < 4000; ++i) {
    std::array<std::uint64_t, 2> w = {next(), next()};
    const std::uint64_t rests[] = {half, half - 1, half + 1, 0, (1ULL << 60) - 1, w[0] & ((1ULL << 60) - 1)};
    w[0] = (w[0] & ~((1ULL << 60) - 1)) | rests[i % 6];
    const int exps[] = {16383, 16383 - 900, 16383 + 1000, 16383 - 1200, 16383 + 700, 1, 0x7ffe};
    const std::uint64_t field = static_cast<std::uint64_t>(exps[(i / 6) % 7] + static_cast<int>(next() % 5));
    w[1] = (w[1] & 0x8000ffffffffffffULL) | (field << 48);
    q.push_back(std::bit_cast<Quad>(w));
  }
  q.push_back(0);
  q.push_back(-q.back());
  Split out(q.size());
  point_lanes::FromQuads(q.data(), q.size(), out.Out());
  for (size_t p = 0; p < q.size(); ++p) ASSERT_TRUE(Same(out.At(p), DD::FromQuad(q[p]))) << p;
}

// A fit's figures of each point against the same figures formed point by
// point in quadruple precision from the catalogue's values: columns with
// values beyond 2^40 and below 2^-40 (whose powers and roots are formed one
// at a time), a zero, negative values for the odd powers, logarithms,
// exponentials and a sine; weighted and not.
TEST(PointLanesTest, FiguresAgreeWithAQuadruplePrecisionReference) {
  std::vector<std::vector<double>> cols(4);
  Random rnd;
  const int m = 700;
  for (int i = 0; i < m; ++i) {
    const double a = 0.5 + (rnd.Next() + 0.5) * 3.0;
    const double b = i == 11 ? 0.0 : rnd.Next() * 4.0;
    double c = 1.0 + (rnd.Next() + 0.5);
    if (i % 97 == 5) c = 3e12 * (1.0 + 0.1 * rnd.Next());   // above 2^40
    if (i % 89 == 7) c = 4e-13 * (1.0 + 0.1 * rnd.Next());  // below 2^-40
    cols[1].push_back(a);
    cols[2].push_back(b);
    cols[3].push_back(c);
    cols[0].push_back(1.0 + 0.3 * std::sqrt(a) + 0.1 * b * b * b + 0.2 * std::log(c) +
                      0.05 * rnd.Next());
  }
  TableQ t;
  t.col.assign(5, {});
  for (size_t c = 0; c < 4; ++c)
    for (const double v : cols[c]) t.col[c + 1].push_back(v);
  t.points = m;
  const std::vector<FormulaTerm> terms = {
      {0, 1, 0},  {2, 24, 0}, {2, 23, 0}, {2, 27, 0},  {2, 20, 0}, {2, 21, 0},
      {2, 12, 0}, {3, 4, 0},  {3, 2, 0},  {3, 38, 0},  {3, 41, 0}, {3, 0, 5},
      {4, 20, 0}, {4, 24, 0}, {4, 28, 0}, {4, 0, -1}, {4, 3, 0}};
  std::vector<Quad> weights;
  for (int i = 0; i < m; ++i) weights.push_back(0.5 + (i % 5));
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    const ExtFit fit = FitTermsQ(t, 1, terms, 2, weighted ? &weights : nullptr);
    ASSERT_EQ(fit.status, ExtStatus::kFit);
    ASSERT_EQ(fit.terms.size(), terms.size());
    const size_t n = terms.size();
    Quad press = 0;
    double max_h = -1, max_cook = -1;
    long long max_h_at = 0, max_cook_at = 0;
    const Quad s2 = fit.residual_q / static_cast<Quad>(fit.dof);
    for (int i = 0; i < m; ++i) {
      const size_t ui = static_cast<size_t>(i);
      const Quad root = weighted ? sqrtq(weights[ui]) : Quad(1);
      std::vector<Quad> d(n);
      Quad fitted = 0;
      for (size_t k = 0; k < n; ++k) {
        const FormulaTerm& term = terms[k];
        const Quad x = term.function == 1 ? Quad(0) : t.col[static_cast<size_t>(term.column)][ui];
        d[k] = term.function == 0 ? PowQ(x, term.power) : FofxQ(x, term.function);
        fitted += fit.coef_q[k] * d[k];
      }
      Quad h = 0;
      for (size_t j = 0; j < n; ++j) {
        Quad u = 0;
        for (size_t k = 0; k <= j; ++k) u += static_cast<Quad>(fit.rinv[j * n + k]) * d[k] * root;
        h += u * u;
      }
      const Quad e = (t.col[1][ui] - fitted) * root;
      press += (e / (1 - h)) * (e / (1 - h));
      const double cook = static_cast<double>(e * e * h / (n * s2 * (1 - h) * (1 - h)));
      if (static_cast<double>(h) > max_h) {
        max_h = static_cast<double>(h);
        max_h_at = i + 1;
      }
      if (cook > max_cook) {
        max_cook = cook;
        max_cook_at = i + 1;
      }
    }
    EXPECT_NEAR(fit.press, static_cast<double>(press), 1e-9 * fit.press);
    EXPECT_NEAR(fit.max_leverage, max_h, 1e-9 * max_h);
    EXPECT_NEAR(fit.max_cook, max_cook, 1e-9 * max_cook);
    EXPECT_EQ(fit.max_leverage_point, max_h_at);
    EXPECT_EQ(fit.max_cook_point, max_cook_at);
  }
}

}  // namespace
}  // namespace velto::engine
