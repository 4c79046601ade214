// SPDX-License-Identifier: MIT
#include "batch/fit_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "batch/double_policy.h"
#include "engine/fit.h"
#include "engine/parallel_for.h"
#include "engine/statistics.h"

namespace velto::batch {

namespace {

constexpr long long kSumBlock = 1 << 14;  // points a task sums
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The inverse of the symmetric positive n x n matrix a (row-major) by
// Gauss-Jordan elimination with partial pivoting; false when a pivot is 0.
bool Invert(std::vector<double> a, int n, std::vector<double>* inv) {
  const size_t nn = static_cast<size_t>(n);
  inv->assign(nn * nn, 0.0);
  for (size_t i = 0; i < nn; ++i) (*inv)[i * nn + i] = 1.0;
  for (size_t c = 0; c < nn; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < nn; ++r)
      if (std::fabs(a[r * nn + c]) > std::fabs(a[p * nn + c])) p = r;
    if (!(std::fabs(a[p * nn + c]) > 0.0)) return false;
    if (p != c)
      for (size_t k = 0; k < nn; ++k) {
        std::swap(a[p * nn + k], a[c * nn + k]);
        std::swap((*inv)[p * nn + k], (*inv)[c * nn + k]);
      }
    const double d = a[c * nn + c];
    for (size_t k = 0; k < nn; ++k) {
      a[c * nn + k] /= d;
      (*inv)[c * nn + k] /= d;
    }
    for (size_t r = 0; r < nn; ++r) {
      if (r == c) continue;
      const double f = a[r * nn + c];
      if (f == 0.0) continue;
      for (size_t k = 0; k < nn; ++k) {
        a[r * nn + k] -= f * a[c * nn + k];
        (*inv)[r * nn + k] -= f * (*inv)[c * nn + k];
      }
    }
  }
  return true;
}

}  // namespace

void SingleFitStatistics(const float* design, const float* y, int n, long long m, double S,
                         bool has_constant, engine::Workers& workers, std::vector<TermRow>* rows,
                         FitFiguresRow* fit, std::vector<double>* cov_root) {
  const size_t nn = static_cast<size_t>(n);
  // X'X in double by the engine's assembly, over fixed blocks of points
  // whose sums are then added in their order.
  const long long blocks = (m + kSumBlock - 1) / kSumBlock;
  std::vector<double> block_xtx(static_cast<size_t>(blocks) * nn * nn, 0.0);
  engine::ParallelFor(blocks, workers, [&](long long b) {
    const long long lo = b * kSumBlock;
    const long long len = std::min(m, lo + kSumBlock) - lo;
    std::vector<double> xty(nn);
    engine::NormalRows<DoubleArithmetic>(
        engine::Matrix<float>{const_cast<float*>(design) + lo, m, 1},
        engine::Column<float>{y + lo, 1}, 0, n, len,
        block_xtx.data() + static_cast<size_t>(b) * nn * nn, n, xty.data());
  });
  std::vector<double> xtx(nn * nn, 0.0);
  for (long long b = 0; b < blocks; ++b)
    for (size_t e = 0; e < nn * nn; ++e)
      xtx[e] += block_xtx[static_cast<size_t>(b) * nn * nn + e];
  // The sums of y and of its squares, then its squares about the mean, over
  // fixed blocks of points added in their order.
  std::vector<double> part(static_cast<size_t>(blocks) * 2, 0.0);
  engine::ParallelFor(blocks, workers, [&](long long b) {
    const long long lo = b * kSumBlock;
    const long long hi = std::min(m, lo + kSumBlock);
    double sy = 0.0;
    double syy = 0.0;
    for (long long i = lo; i < hi; ++i) {
      sy += y[i];
      syy += static_cast<double>(y[i]) * static_cast<double>(y[i]);
    }
    part[static_cast<size_t>(b) * 2] = sy;
    part[static_cast<size_t>(b) * 2 + 1] = syy;
  });
  double sy = 0.0;
  double total = 0.0;
  for (long long b = 0; b < blocks; ++b) {
    sy += part[static_cast<size_t>(b) * 2];
    total += part[static_cast<size_t>(b) * 2 + 1];
  }
  const double mean = sy / static_cast<double>(m);
  std::vector<double> dev(static_cast<size_t>(blocks), 0.0);
  engine::ParallelFor(blocks, workers, [&](long long b) {
    const long long lo = b * kSumBlock;
    const long long hi = std::min(m, lo + kSumBlock);
    double s = 0.0;
    for (long long i = lo; i < hi; ++i) {
      const double d = static_cast<double>(y[i]) - mean;
      s += d * d;
    }
    dev[static_cast<size_t>(b)] = s;
  });
  double syy = 0.0;
  for (const double d : dev) syy += d;

  std::vector<double> inv;
  const bool ok = Invert(xtx, n, &inv);
  std::vector<double> coef(nn), inverse_diagonal(nn);
  for (size_t k = 0; k < nn; ++k) {
    coef[k] = (*rows)[k].coefficient;
    inverse_diagonal[k] = ok ? inv[k * nn + k] : kNaN;
  }
  // An exact fit in single precision: the residual within the rounding of
  // single values, S <= 64 (2^-24)^2 T (a root mean square residual of at
  // most 8 units of single rounding of the root mean square of y), where
  // the rounded coefficients alone leave a residual of about (2^-24)^2 T.
  constexpr double kUnit = 1.0 / 16777216.0;
  const bool exact = S <= 64.0 * kUnit * kUnit * total;
  const engine::FitStatistics st =
      engine::StatisticsOf<double>(m, n, S, has_constant ? syy : total, has_constant, exact,
                                   coef.data(), inverse_diagonal.data());
  engine::CopySummary(st, fit);
  for (size_t k = 0; k < nn; ++k) {
    TermRow& r = (*rows)[k];
    const engine::TermStatistics& t = st.terms[k];
    r.std_error = t.std_error;
    r.t = t.t;
    r.p = t.p;
    r.ci95_low = t.ci95_low;
    r.ci95_high = t.ci95_high;
  }

  // The Cholesky factor L of the inverse, (X'X)^-1 = L L' (cov_root), and
  // the leverages h_i = |L' d_i|^2, PRESS and Cook's distance from them.
  cov_root->assign(nn * nn, kNaN);
  fit->press = fit->r2_predicted = fit->max_leverage = fit->max_cook = kNaN;
  fit->max_leverage_point = fit->max_cook_point = 0;
  if (!ok) return;
  std::vector<double> l(nn * nn, 0.0);  // l[j * nn + i], row i, column j, i >= j
  for (size_t j = 0; j < nn; ++j) {
    for (size_t i = j; i < nn; ++i) {
      double sum = inv[i * nn + j];
      for (size_t k = 0; k < j; ++k) sum -= l[k * nn + i] * l[k * nn + j];
      if (i == j) {
        if (!(sum > 0.0)) return;
        l[j * nn + j] = std::sqrt(sum);
      } else {
        l[j * nn + i] = sum / l[j * nn + j];
      }
    }
  }
  *cov_root = l;
  const double s2 = S / static_cast<double>(m - n);
  double press = 0.0;
  double max_h = -1.0, max_cook = -1.0;
  long long max_h_at = 0, max_cook_at = 0;
  std::vector<double> d(nn);
  for (long long i = 0; i < m; ++i) {
    double fitted = 0.0;
    for (size_t k = 0; k < nn; ++k) {
      d[k] = design[static_cast<long long>(k) * m + i];
      fitted += coef[k] * d[k];
    }
    double h = 0.0;
    for (size_t j = 0; j < nn; ++j) {
      double u = 0.0;
      for (size_t k = j; k < nn; ++k) u += l[j * nn + k] * d[k];
      h += u * u;
    }
    const double e = static_cast<double>(y[i]) - fitted;
    press += (e / (1.0 - h)) * (e / (1.0 - h));
    const double cook = e * e * h / (static_cast<double>(n) * s2 * (1.0 - h) * (1.0 - h));
    if (h > max_h) {
      max_h = h;
      max_h_at = i + 1;
    }
    if (cook > max_cook) {
      max_cook = cook;
      max_cook_at = i + 1;
    }
  }
  const double spread = has_constant ? syy : total;
  fit->press = press;
  fit->r2_predicted = spread == 0.0 ? kNaN : 1.0 - press / spread;
  fit->max_leverage = max_h;
  fit->max_leverage_point = max_h_at;
  fit->max_cook = max_cook;
  fit->max_cook_point = max_cook_at;
}

}  // namespace velto::batch
