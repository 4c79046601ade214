// SPDX-License-Identifier: MIT
// The single-precision fit shared out over threads gives the engine's own
// routines' numbers bit for bit.
#include "batch/single_fit.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "engine/fit.h"

namespace velto::batch {
namespace {

using engine::FormulaTerm;
using engine::Single;

// Forms the design matrix, coefficients, residuals and summary figures from one set of random
// points, first through the engine's templates and then through the batch functions with 1, 3 and
// 8 threads, and compares them. The reference is formed once, ahead of the loop. Each pass feeds
// its own design to the fit and its own coefficients to the figures, so a difference in an early
// step carries on into the later checks. A second, tiny system checks the statuses returned for
// dependent columns and for no terms.
TEST(SingleFit, SameAsTheEnginesRoutinesWhateverThreads) {
  const long long m = 70001;  // blocks of points, and a short last one
  std::mt19937 rng(11);
  // Values from 0.5 up to 3 keep the logarithm and the reciprocal among the terms defined.
  std::uniform_real_distribution<float> u(0.5f, 3.0f);
  // Columns are numbered from 1, so x[0] stays empty and a term's column indexes x directly.
  std::vector<std::vector<float>> x(4);
  for (int c = 1; c <= 3; ++c)
    for (long long i = 0; i < m; ++i) x[static_cast<size_t>(c)].push_back(u(rng));
  std::vector<float> y;
  for (long long i = 0; i < m; ++i) y.push_back(2.0f * x[1][static_cast<size_t>(i)] + u(rng));
  const std::vector<FormulaTerm> terms = {{0, 1, 0},  {1, 2, 0},  {1, 20, 0}, {2, 11, 0},
                                          {2, 0, 12}, {3, 24, 0}, {3, 38, 0}};
  const int n = static_cast<int>(terms.size());

  // The engine's routines, one term at a time, as the interactive program.
  std::vector<float> want_design(static_cast<size_t>(m) * terms.size());
  for (int k = 0; k < n; ++k) {
    const FormulaTerm& t = terms[static_cast<size_t>(k)];
    // Terms lie one after another, m values each: term 6 starts at 6 * 70001 = 420006.
    float* out = want_design.data() + k * m;
    // Function 0 marks a power outside the catalogue. {2, 0, 12} is the only such term here, which
    // is why column 2 is read by number; the power is taken in the wider type and rounded once.
    if (t.function == 0) {
      for (long long i = 0; i < m; ++i)
        out[i] = engine::Round(std::pow(engine::Widen(x[2][static_cast<size_t>(i)]), t.power));
    } else {
      // The constant, function 1, reads no data, so it gets an empty column.
      engine::BasisColumn<Single>(
          t.function == 1 ? engine::Column<float>{}
                          : engine::Column<float>{x[static_cast<size_t>(t.column)].data(), 1},
          t.function, m, out, 1);
    }
  }
  const engine::Matrix<float> dm{want_design.data(), m, 1};
  std::vector<float> a(static_cast<size_t>(n * n)), b(static_cast<size_t>(n));
  std::vector<int> order(static_cast<size_t>(n));
  std::vector<float> want_coef(static_cast<size_t>(n), 0.0f);
  ASSERT_EQ(engine::NormalFit<Single>(dm, {y.data(), 1}, n, m, a.data(), b.data(), order.data(),
                                      want_coef.data()),
            engine::Status::kOk);
  std::vector<float> want_resid(static_cast<size_t>(m));
  const engine::Figures<float> want =
      engine::FitFigures<Single>(dm, {y.data(), 1}, want_coef.data(), n, m, want_resid.data());

  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    engine::Workers workers(threads);
    // Fresh buffers on each pass, so that no thread count can pass on numbers left by the one
    // before.
    std::vector<float> design(want_design.size());
    SingleDesign(x, terms, m, design.data(), workers);
    EXPECT_EQ(design, want_design);
    std::vector<float> coef(static_cast<size_t>(n), 0.0f);
    ASSERT_EQ(SingleNormalFit(design.data(), y.data(), n, m, coef.data(), workers),
              engine::Status::kOk);
    // Comparing bits tells 0.0 from -0.0, which a comparison of floats would take as equal.
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(std::bit_cast<uint32_t>(coef[static_cast<size_t>(k)]),
                std::bit_cast<uint32_t>(want_coef[static_cast<size_t>(k)]));
    std::vector<float> resid(static_cast<size_t>(m));
    const engine::Figures<float> got =
        SingleFitFigures(design.data(), y.data(), coef.data(), n, m, resid.data(), workers);
    EXPECT_EQ(resid, want_resid);
    for (const auto& [g, w] : {std::pair{got.S, want.S}, std::pair{got.T, want.T},
                               std::pair{got.C, want.C}, std::pair{got.F, want.F}})
      EXPECT_EQ(std::bit_cast<uint32_t>(g), std::bit_cast<uint32_t>(w));
  }
}

TEST(SingleFit, SingularAndEmptySystems) {
  engine::Workers workers(2);
  const long long m = 5;
  // Both columns hold 1 to 5, so every entry of the 2 by 2 normal matrix is 55 and its determinant
  // is 55 * 55 - 55 * 55 = 0.
  const std::vector<float> twice = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
  const std::vector<float> y = {1, 2, 3, 4, 6};
  std::vector<float> coef(2, 0.0f);
  EXPECT_EQ(SingleNormalFit(twice.data(), y.data(), 2, m, coef.data(), workers),
            engine::Status::kSingular);
  EXPECT_EQ(SingleNormalFit(twice.data(), y.data(), 0, m, coef.data(), workers),
            engine::Status::kNoTerms);
}

}  // namespace
}  // namespace velto::batch
