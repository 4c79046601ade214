// SPDX-License-Identifier: MIT
// The best search's screening bound: for sets of random columns, formed by
// Gram-Schmidt on the vectors themselves in quadruple precision, the bound
// lies below the residual of the set with the candidate added, and close to
// it where the candidate is apart from the set.
#include "engine/select_best.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/quad_math.h"

namespace velto::engine {
namespace {

using Vec = std::vector<Quad>;

Quad Dot(const Vec& a, const Vec& b) {
  Quad s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// a minus its parts along the orthonormal vectors q.
Vec Rest(Vec a, const std::vector<Vec>& q) {
  for (const Vec& v : q) {
    const Quad d = Dot(v, a);
    for (size_t i = 0; i < a.size(); ++i) a[i] -= d * v[i];
  }
  return a;
}

struct Case {
  const char* what;
  int members;      // columns in the set before m
  double apart;     // u = m + apart * noise (0: an independent column)
  double near;      // how close to the residual the bound must come, of y'y
                    // (0: no claim)
};

TEST(BestScreen, BoundLiesBelowTheResidual) {
  const Case cases[] = {
      {"independent, no members", 0, 0.0, 1.0E-12},
      {"independent, three members", 3, 0.0, 1.0E-12},
      {"u close to m", 2, 1.0E-3, 1.0E-6},
      {"u nearly m", 2, 1.0E-9, 0.0},
      {"u equal to m", 1, -1.0, 0.0},
  };
  std::mt19937_64 gen(19);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const size_t n = 40;
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    for (int trial = 0; trial < 50; ++trial) {
      const size_t k = static_cast<size_t>(cs.members);
      const size_t up = k + 2, m = k, u = k + 1;
      std::vector<Vec> x(up, Vec(n));
      Vec y(n);
      for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < up; ++j) x[j][i] = unit(gen);
        y[i] = unit(gen);
      }
      for (size_t i = 0; i < n; ++i)
        x[u][i] = cs.apart < 0 ? x[m][i] : cs.apart == 0 ? x[u][i] : x[m][i] + cs.apart * x[u][i];
      // The members' orthonormal vectors and rows.
      std::vector<Vec> q;
      std::vector<DD> rows(k * up);
      for (size_t t = 0; t < k; ++t) {
        Vec v = Rest(x[t], q);
        const Quad len = sqrtq(Dot(v, v));
        for (Quad& e : v) e /= len;
        for (size_t j = 0; j < up; ++j) rows[t * up + j] = DD::FromQuad(Dot(v, x[j]));
        q.push_back(v);
      }
      const Vec yk = Rest(y, q), uk = Rest(x[u], q), mk = Rest(x[m], q);
      const Quad mlen = sqrtq(Dot(mk, mk));
      Vec qm = mk;
      for (Quad& e : qm) e /= mlen;
      const Quad z = Dot(qm, yk);
      q.push_back(qm);
      const Vec um = Rest(x[u], q), ym = Rest(y, q);
      const Quad r1 = Dot(um, um);
      const Quad truth = r1 > 0 ? Dot(ym, ym) - Dot(um, ym) * Dot(um, ym) / r1 : Dot(ym, ym);
      const double low = best_detail::LowerBoundWith(
          rows.data(), up, k, m, DD::FromQuad(Dot(x[m], x[u])), DD::FromQuad(Dot(uk, uk)),
          DD::FromQuad(Dot(uk, yk)), DD::FromQuad(1 / mlen), DD::FromQuad(z),
          DD::FromQuad(Dot(yk, yk) - z * z), u);
      EXPECT_LE(static_cast<Quad>(low), truth) << trial;
      if (cs.near > 0) {
        EXPECT_GE(static_cast<Quad>(low), truth - cs.near * Dot(y, y)) << trial;
      }
    }
  }
}

}  // namespace
}  // namespace velto::engine
