#include "batch/single_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/arithmetic.h"
#include "engine/simeq.h"

namespace velto::batch {

namespace {

using engine::Index;
using engine::Single;

constexpr Index kBlock = Index{1} << 15;  // points of a task where points are shared

Index Blocks(Index m) { return (m + kBlock - 1) / kBlock; }

}  // namespace

void SingleDesign(const std::vector<std::vector<float>>& x,
                  const std::vector<engine::FormulaTerm>& terms, long long m, float* design,
                  engine::Workers& workers) {
  const Index blocks = Blocks(m);
  const Index n = static_cast<Index>(terms.size());
  workers.Run(n * blocks, [&](Index task) {
    const engine::FormulaTerm& t = terms[static_cast<size_t>(task / blocks)];
    const Index lo = (task % blocks) * kBlock;
    const Index len = std::min<Index>(kBlock, m - lo);
    float* out = design + (task / blocks) * m + lo;
    if (t.column == 0 || t.function == 1) {
      engine::BasisColumn<Single>({}, 1, len, out, 1);
      return;
    }
    const float* v = x[static_cast<size_t>(t.column)].data() + lo;
    if (t.function == 0) {
      for (Index i = 0; i < len; ++i)
        out[i] = engine::Round(std::pow(engine::Widen(v[i]), t.power));
    } else {
      engine::BasisColumn<Single>({v, 1}, t.function, len, out, 1);
    }
  });
}

engine::Status SingleNormalFit(const float* design, const float* y, int n, long long m, float* coef,
                               engine::Workers& workers) {
  if (n < 1) return engine::Status::kNoTerms;
  const size_t nn = static_cast<size_t>(n);
  std::vector<float> a(nn * nn, 0.0f);
  std::vector<float> b(nn, 0.0f);
  // One task an element of the lower triangle, or of the right-hand side:
  // each the running sum over the points in order that NormalFit keeps.
  const Index lower = static_cast<Index>(nn * (nn + 1) / 2);
  workers.Run(lower + n, [&](Index e) {
    if (e >= lower) {
      const Index k = e - lower;
      const float* dk = design + k * m;
      float s = 0.0f;
      for (Index i = 0; i < m; ++i) s = engine::AddProduct(s, dk[i], y[i]);
      b[static_cast<size_t>(k)] = s;
      return;
    }
    Index j = 0;
    Index first = 0;  // the element (j, j)
    while (first + (n - j) <= e) first += n - j++;
    const Index k = j + (e - first);
    const float* dj = design + j * m;
    const float* dk = design + k * m;
    float s = 0.0f;
    for (Index i = 0; i < m; ++i) s = engine::AddProduct(s, dk[i], dj[i]);
    a[static_cast<size_t>(j * n + k)] = s;
  });
  for (size_t j = 0; j < nn; ++j)
    for (size_t k = j + 1; k < nn; ++k) a[k * nn + j] = a[j * nn + k];
  for (const float v : a)
    if (!Single::Finite(v)) return engine::Status::kNotFinite;
  for (const float v : b)
    if (!Single::Finite(v)) return engine::Status::kNotFinite;
  std::vector<int> order(nn);
  const engine::Status st = engine::Solve<Single>(a.data(), b.data(), coef, order.data(), n);
  if (st != engine::Status::kOk) return st;
  for (size_t k = 0; k < nn; ++k)
    if (!Single::Finite(coef[k])) return engine::Status::kNotFinite;
  return engine::Status::kOk;
}

engine::Figures<float> SingleFitFigures(const float* design, const float* y, const float* coef,
                                        int n, long long m, float* resid,
                                        engine::Workers& workers) {
  const engine::Matrix<float> dm{const_cast<float*>(design), m, 1};
  const Index blocks = Blocks(m);
  workers.Run(blocks, [&](Index t) {
    const Index lo = t * kBlock;
    const Index hi = std::min<Index>(m, lo + kBlock);
    for (Index i = lo; i < hi; ++i)
      resid[i] = engine::detail::Residual<Single>(dm, y[i], coef, n, i);
  });
  engine::Figures<float> fig = {0.0f, 0.0f, 0.0f, 0.0f};
  for (Index i = 0; i < m; ++i) {
    fig.T = engine::AddProduct(fig.T, y[i], y[i]);
    fig.S = engine::AddProduct(fig.S, resid[i], resid[i]);
  }
  std::vector<float> dsum(static_cast<size_t>(n), 0.0f);
  workers.Run(n, [&](Index k) {
    const float* dk = design + k * m;
    float s = 0.0f;
    for (Index i = 0; i < m; ++i) s = engine::AddProduct(s, dk[i], dk[i]);
    dsum[static_cast<size_t>(k)] = s;
  });
  float cc = 0.0f;
  for (Index k = 0; k < n; ++k)
    cc = engine::detail::AddShare<Single>(cc, dsum[static_cast<size_t>(k)], coef[k]);
  engine::detail::Finish<Single>(&fig, cc, m, n);
  return fig;
}

}  // namespace velto::batch
