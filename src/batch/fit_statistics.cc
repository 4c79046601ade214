#include "batch/fit_statistics.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

#include "engine/parallel_for.h"

namespace velto::batch {

namespace {

constexpr long long kBlock = 1 << 14;  // points a task sums
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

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

double TwoSidedP(double t, long long dof) {
  if (std::isnan(t)) return kNaN;
  if (std::isinf(t)) return 0.0;
  const boost::math::students_t dist(static_cast<double>(dof));
  return 2.0 * boost::math::cdf(boost::math::complement(dist, std::fabs(t)));
}

double Quantile975(long long dof) {
  const boost::math::students_t dist(static_cast<double>(dof));
  return boost::math::quantile(dist, 0.975);
}

void SingleFitStatistics(const float* design, const float* y, int n, long long m, double S,
                         bool has_constant, engine::Workers& workers, std::vector<TermRow>* rows,
                         FitFiguresRow* fit) {
  const size_t nn = static_cast<size_t>(n);
  const long long blocks = (m + kBlock - 1) / kBlock;
  const size_t width = nn * nn + 2;  // X'X, then the sums of y and of y^2
  std::vector<double> part(static_cast<size_t>(blocks) * width, 0.0);
  engine::ParallelFor(blocks, workers, [&](long long b) {
    double* s = part.data() + static_cast<size_t>(b) * width;
    const long long lo = b * kBlock;
    const long long hi = std::min(m, lo + kBlock);
    for (size_t j = 0; j < nn; ++j) {
      const float* dj = design + static_cast<long long>(j) * m;
      for (size_t k = 0; k <= j; ++k) {
        const float* dk = design + static_cast<long long>(k) * m;
        double sum = 0.0;
        for (long long i = lo; i < hi; ++i)
          sum += static_cast<double>(dj[i]) * static_cast<double>(dk[i]);
        s[j * nn + k] = sum;
      }
    }
    double sy = 0.0;
    double syy = 0.0;
    for (long long i = lo; i < hi; ++i) {
      sy += y[i];
      syy += static_cast<double>(y[i]) * static_cast<double>(y[i]);
    }
    s[nn * nn] = sy;
    s[nn * nn + 1] = syy;
  });
  std::vector<double> xtx(nn * nn, 0.0);
  double sy = 0.0;
  double total = 0.0;
  for (long long b = 0; b < blocks; ++b) {
    const double* s = part.data() + static_cast<size_t>(b) * width;
    for (size_t j = 0; j < nn; ++j)
      for (size_t k = 0; k <= j; ++k) xtx[j * nn + k] += s[j * nn + k];
    sy += s[nn * nn];
    total += s[nn * nn + 1];
  }
  for (size_t j = 0; j < nn; ++j)
    for (size_t k = j + 1; k < nn; ++k) xtx[j * nn + k] = xtx[k * nn + j];
  // The sum of squares about the mean, in a second pass.
  const double mean = sy / static_cast<double>(m);
  std::vector<double> dev(static_cast<size_t>(blocks), 0.0);
  engine::ParallelFor(blocks, workers, [&](long long b) {
    const long long lo = b * kBlock;
    const long long hi = std::min(m, lo + kBlock);
    double s = 0.0;
    for (long long i = lo; i < hi; ++i) {
      const double d = static_cast<double>(y[i]) - mean;
      s += d * d;
    }
    dev[static_cast<size_t>(b)] = s;
  });
  double syy = 0.0;
  for (const double d : dev) syy += d;

  const long long dof = m - n;
  const double md = static_cast<double>(m);
  const double s2 = S / static_cast<double>(dof);
  fit->dof = dof;
  fit->residual_sd = std::sqrt(s2);
  const double denom = has_constant ? syy : total;
  fit->r2 = denom > 0.0 ? 1.0 - S / denom : 1.0;
  fit->r2_adjusted = has_constant ? 1.0 - (1.0 - fit->r2) * (md - 1.0) / static_cast<double>(dof)
                                  : 1.0 - (1.0 - fit->r2) * md / static_cast<double>(dof);
  if (S > 0.0) {
    const double ll = md * std::log(2.0 * kPi * S / md) + md;
    fit->aic = ll + 2.0 * (n + 1);
    fit->bic = ll + (n + 1) * std::log(md);
  } else {
    fit->aic = fit->bic = -std::numeric_limits<double>::infinity();
  }

  std::vector<double> inv;
  const bool ok = Invert(xtx, n, &inv);
  const double q = Quantile975(dof);
  for (size_t k = 0; k < nn; ++k) {
    TermRow& r = (*rows)[k];
    const double v = ok ? inv[k * nn + k] : kNaN;
    r.std_error = v >= 0.0 ? std::sqrt(s2 * v) : kNaN;
    r.t = r.coefficient / r.std_error;
    r.p = TwoSidedP(r.t, dof);
    r.ci95_low = r.coefficient - q * r.std_error;
    r.ci95_high = r.coefficient + q * r.std_error;
  }
}

}  // namespace velto::batch
