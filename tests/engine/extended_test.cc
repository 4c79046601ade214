// The interactive program's rules in the extended precisions: the
// engine's templates with the Extended (quadruple) and the DoubleDouble
// policy. Both choose the same terms, with residuals that agree far beyond
// a double, and the final fit of a reference set is good to the certified
// digits.
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/extended.h"
#include "engine/quad_reader.h"
#include "engine/selection.h"
#include "support/read_file.h"

namespace velto::engine {
namespace {

// Holds a table converted to the policy's stored type and the problem built on it, so that one
// table can be run under either policy. The problem points into cols: a copy of a Rules would
// still point at the original's storage.
template <class P>
struct Rules {
  using T = typename P::Stored;
  std::vector<std::vector<T>> cols;
  Problem<T> problem;

  Rules(const TableQ& t, int ycol, const std::vector<int>& xcols) {
    // Columns are numbered from 1, so slot 0 stays empty and column c is found at index c.
    cols.resize(static_cast<size_t>(t.ncols()) + 1);
    for (int c = 1; c <= t.ncols(); ++c)
      for (const Quad v : t.col[static_cast<size_t>(c)]) cols[static_cast<size_t>(c)].push_back(Convert(v));
    problem.points = t.points;
    // The pointers are taken only after every column is filled, since a later push_back could move
    // the values.
    problem.y = {cols[static_cast<size_t>(ycol)].data(), 1};
    for (int c : xcols) {
      // The range comes from the quadruple table, not from the converted column, so the candidate
      // functions are the same for both policies.
      const RangeQ r = ColumnRangeQ(t, c);
      problem.x.push_back({c, {cols[static_cast<size_t>(c)].data(), 1},
                           TrigChoice(SuitableFunctions(static_cast<float>(r.min),
                                                        static_cast<float>(r.max)),
                                      false)});
    }
  }
  static T Convert(Quad v) {
    if constexpr (std::is_same_v<T, DD>) return DD::FromQuad(v);
    else return v;
  }
  Selection<T> Select(int limit) {
    SelectOptions o;
    o.limit = limit;
    // One column of points values for each of up to limit terms: point i of term k, both from 0,
    // lies at k * points + i.
    std::vector<T> design(static_cast<size_t>(problem.points) * static_cast<size_t>(limit));
    std::vector<T> coef(static_cast<size_t>(limit)), resid(static_cast<size_t>(problem.points));
    // The qualified name is needed because the member Select hides the engine's template.
    return engine::Select<P>(problem, o, Matrix<T>{design.data(), problem.points, 1}, coef.data(),
                             resid.data());
  }
};

double ToDouble(Quad q) { return static_cast<double>(q); }
double ToDouble(DD d) { return d.hi + d.lo; }

TEST(ExtendedRulesTest, BothExtendedPoliciesChooseAlike) {
  const TableQ t =
      NumericLines(ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/examples/vapour.dat"));
  Rules<Extended> quad(t, 3, {1});
  Rules<DoubleDouble> dd(t, 3, {1});
  const auto sq = quad.Select(20);
  const auto sd = dd.Select(20);
  ASSERT_EQ(sq.status, Status::kOk);
  ASSERT_EQ(sd.status, Status::kOk);
  EXPECT_EQ(sq.terms, sd.terms);
  ASSERT_EQ(sq.steps.size(), sd.steps.size());
  for (size_t k = 0; k < sq.steps.size(); ++k) {
    const double a = ToDouble(sq.steps[k].residual), b = ToDouble(sd.steps[k].residual);
    // Both values are already doubles, whose relative spacing is about 1e-16, so a tolerance of
    // 1e-20 passes only when they are equal.
    EXPECT_NEAR(a, b, 1e-20 * std::fabs(a)) << "step " << k + 1;
  }
}

TEST(ExtendedRulesTest, FinalFitToTheCertifiedDigits) {
  // Wampler1, y = 1 + x + ... + x^5 exactly, by the normal equations in
  // quadruple precision.
  const TableQ t = NumericLines(
      ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/Wampler1.dat"));
  Rules<Extended> run(t, 1, {2});
  // Column 0 with function 1 is the constant; function f of column 2 is x^(f-1), so 2 to 6 give x
  // to x^5.
  std::vector<Term> terms{{0, 1}};
  for (int f = 2; f <= 6; ++f) terms.push_back({2, f});
  std::vector<Quad> design(static_cast<size_t>(t.points) * terms.size()), coef(terms.size()),
      resid(static_cast<size_t>(t.points));
  const TermFit<Quad> fit = FitTerms<Extended>(run.problem, terms,
                                               Matrix<Quad>{design.data(), t.points, 1},
                                               coef.data(), resid.data());
  ASSERT_EQ(fit.status, Status::kOk);
  // Each of the six true coefficients is 1, so one bound serves them all.
  for (const Quad c : coef) EXPECT_NEAR(static_cast<double>(c), 1.0, 1e-12);
}

}  // namespace
}  // namespace velto::engine
