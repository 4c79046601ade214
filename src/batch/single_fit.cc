// SPDX-License-Identifier: MIT
#include "batch/single_fit.h"

#include <algorithm>
#include <cmath>

#include "engine/arithmetic.h"
#include "engine/simeq.h"

namespace velto::batch {

namespace {

using engine::Index;
using engine::Single;

// Fits a model of given terms in single precision with the work shared out over threads.
// SingleDesign fills the design array, one run of m values per term, and must come first, since
// SingleNormalFit and SingleFitFigures both read that array. These two only wrap the caller's
// arrays and pass the engine's routines a callable that runs their tasks on the workers.
constexpr Index kBasisBlock = Index{1} << 15;  // points of a task of the basis values

// Rounds up, so that a short last block counts: 32769 points make 2 blocks, and no points make
// none.
Index Blocks(Index m) { return (m + kBasisBlock - 1) / kBasisBlock; }

engine::Matrix<float> DesignOf(const float* design, long long m) {
  return {const_cast<float*>(design), m, 1};
}

// The engine's plan run on the workers.
auto TasksOf(engine::Workers& workers) {
  // The callable holds the workers by reference, so it must not outlive them.
  return [&workers](Index count, const auto& fn) { workers.Run(count, fn); };
}

}  // namespace

void SingleDesign(const std::vector<std::vector<float>>& x,
                  const std::vector<engine::FormulaTerm>& terms, long long m, float* design,
                  engine::Workers& workers) {
  const Index blocks = Blocks(m);
  const Index n = static_cast<Index>(terms.size());
  // A task number holds both term and block: with 2 blocks a term, task 5 is block 1 of term 2.
  // Each task writes its own stretch of design, so the tasks need no lock.
  workers.Run(n * blocks, [&](Index task) {
    const engine::FormulaTerm& t = terms[static_cast<size_t>(task / blocks)];
    const Index lo = (task % blocks) * kBasisBlock;
    // The last block takes what is left: of 40000 points, block 1 starts at 32768 and has 7232.
    const Index len = std::min<Index>(kBasisBlock, m - lo);
    float* out = design + (task / blocks) * m + lo;
    // The constant is settled before x is indexed, as it needs no column's values.
    if (t.column == 0 || t.function == 1) {
      engine::BasisColumn<Single>({}, 1, len, out, 1);
      return;
    }
    const float* v = x[static_cast<size_t>(t.column)].data() + lo;
    if (t.function == 0) {
      // The power is formed in the wider type and rounded once, at the end.
      for (Index i = 0; i < len; ++i)
        out[i] = engine::Round(std::pow(engine::Widen(v[i]), t.power));
    } else {
      engine::BasisColumn<Single>({v, 1}, t.function, len, out, 1);
    }
  });
}

engine::Status SingleNormalFit(const float* design, const float* y, int n, long long m, float* coef,
                               engine::Workers& workers) {
  // Refused before the work arrays are made, which would be empty.
  if (n < 1) return engine::Status::kNoTerms;
  const size_t nn = static_cast<size_t>(n);
  std::vector<float> a(nn * nn, 0.0f);
  std::vector<float> b(nn, 0.0f);
  std::vector<int> order(nn);
  return engine::NormalFit<Single>(DesignOf(design, m), {y, 1}, n, m, a.data(), b.data(),
                                   order.data(), coef, TasksOf(workers));
}

engine::Figures<float> SingleFitFigures(const float* design, const float* y, const float* coef,
                                        int n, long long m, float* resid,
                                        engine::Workers& workers) {
  return engine::FitFigures<Single>(DesignOf(design, m), {y, 1}, coef, n, m, resid,
                                    TasksOf(workers));
}

}  // namespace velto::batch
