// SPDX-License-Identifier: MIT
// The engine alone on reference data: NIST Norris fitted with given terms
// and NIST Longley by automatic selection give what the interactive program
// records for them, figure for figure; the templates take __float128; and
// the sums and residuals are the same bits whatever the design's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/extended_policies.h"
#include "engine/fit.h"
#include "engine/selection.h"
#include "engine/tables.h"

namespace velto::engine {
namespace {

using testing::Row;

// The terms fitted over the table's column 1 as y, as the interactive final
// fit makes it.
struct Fitted {
  Status status;
  std::vector<float> coef;
  Figures<float> fig;
};

Fitted Fit(const Problem<float>& p, const std::vector<Term>& terms) {
  const Index n = static_cast<Index>(terms.size());
  std::vector<float> design(static_cast<size_t>(n * p.points)), resid(static_cast<size_t>(p.points));
  Fitted out{Status::kOk, std::vector<float>(static_cast<size_t>(n)), {}};
  const Matrix<float> d{design.data(), p.points, 1};
  for (Index k = 0; k < n; ++k) {
    const Term t = terms[static_cast<size_t>(k)];
    Column<float> x{};
    for (const Variable<float>& v : p.x)
      if (t.function != 1 && v.column == t.column) x = v.values;
    BasisColumn<Single>(x, t.function, p.points, &d(k, 0), 1);
  }
  std::vector<float> a(static_cast<size_t>(n * n)), b(static_cast<size_t>(n));
  std::vector<Index> order(static_cast<size_t>(n));
  out.status = NormalFit<Single>(d, p.y, n, p.points, a.data(), b.data(), order.data(),
                                 out.coef.data());
  if (out.status == Status::kOk)
    out.fig = FitFigures<Single>(d, p.y, out.coef.data(), n, p.points, resid.data());
  return out;
}

TEST(EngineNist, NorrisAsTheInteractiveFitRecordsIt) {
  const testing::Table t = testing::NistTable("Norris");
  ASSERT_EQ(t.points, 36);
  const std::vector<Term> terms = {{0, 1}, {2, 2}};
  const Fitted f = Fit(testing::Automatic(t, {2}), terms);
  ASSERT_EQ(f.status, Status::kOk);
  const std::string rec = testing::Fixture("Norris.fit.out");
  const std::vector<std::string> coef_rows =
      testing::RecordedRows(rec, "term variable function      coefficient");
  ASSERT_EQ(coef_rows.size(), 2u);
  for (size_t k = 0; k < 2; ++k)
    EXPECT_EQ(Row(static_cast<int>(k) + 1, terms[k], {f.coef[k]}), coef_rows[k]);
  const std::vector<std::string> fig_rows =
      testing::RecordedRows(rec, "    residual   compactness    F-value");
  ASSERT_EQ(fig_rows.size(), 1u);
  char want[64];
  std::snprintf(want, sizeof want, " %12.5E %12.5E %12.5E", static_cast<double>(f.fig.S),
                static_cast<double>(f.fig.C), static_cast<double>(f.fig.F));
  EXPECT_EQ(want, fig_rows[0]);
  // Certified: -0.262323073774029 and 1.00211681802045.
  EXPECT_NEAR(f.coef[0], -0.262323073774029, 0.5e-3);
  EXPECT_NEAR(f.coef[1], 1.00211681802045, 1e-6);
}

TEST(EngineNist, LongleySelectionAsTheInteractiveSelectionRecordsIt) {
  const testing::Table t = testing::NistTable("Longley");
  ASSERT_EQ(t.points, 16);
  const Problem<float> p = testing::Automatic(t, {2, 3, 4, 5, 6, 7});
  SelectOptions o;
  o.limit = 15;
  std::vector<float> design(static_cast<size_t>(t.points) * 15), coef(15), resid(16);
  std::vector<Step<float>> seen;
  const ForwardSelection<float> sel =
      Select<Single>(p, o, Matrix<float>{design.data(), t.points, 1}, coef.data(), resid.data(),
                     [&seen](const Step<float>& s) { seen.push_back(s); });
  ASSERT_EQ(sel.status, Status::kOk);
  const std::string rec = testing::Fixture("Longley.sel.out");
  const std::vector<std::string> rows =
      testing::RecordedRows(rec, "term variable function        residual   compactness    F-value");
  ASSERT_EQ(rows.size(), sel.steps.size() + 1);
  char start[80];
  std::snprintf(start, sizeof start, "  0    none   none         %12.5E  1.00000E+00  0.00000E+00",
                static_cast<double>(sel.total));
  EXPECT_EQ(start, rows[0]);
  ASSERT_EQ(seen.size(), sel.steps.size());
  for (size_t s = 0; s < sel.steps.size(); ++s) {
    const Step<float>& st = sel.steps[s];
    EXPECT_EQ(Row(static_cast<int>(s) + 1, st.term, {st.residual, st.compactness, st.F}),
              rows[s + 1]);
    EXPECT_EQ(seen[s].term, st.term);
  }
  // The last step's compactness ends it and its term is dropped; the final
  // fit of the sorted list is the recorded one.
  EXPECT_FALSE(sel.steps.back().stays);
  ASSERT_EQ(sel.terms.size(), sel.steps.size() - 1);
  const Fitted f = Fit(p, sel.terms);
  ASSERT_EQ(f.status, Status::kOk);
  const std::vector<std::string> coef_rows =
      testing::RecordedRows(rec, "term variable function      coefficient");
  ASSERT_EQ(coef_rows.size(), sel.terms.size());
  for (size_t k = 0; k < sel.terms.size(); ++k)
    EXPECT_EQ(Row(static_cast<int>(k) + 1, sel.terms[k], {f.coef[k]}), coef_rows[k]);
}

// ---- An extended type ----

Quad Abs(Quad x) { return x < 0 ? -x : x; }

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// A design stored term after term takes the loops over points (each sum and
// each residual formed term by term over a block), one stored point after
// point the loop of each point: the same operations in the same order, so
// the same bits, for rows of every length (1 to 4 sums a task, the last
// with y) and in both arithmetics.
template <Arithmetic P>
void ExpectSameSumsWhateverTheLayout() {
  using T = typename P::Stored;
  const Index m = 2 * kFitBlock + 37;
  const Index n = 7;
  std::vector<T> by_term(static_cast<size_t>(m * n)), by_point(static_cast<size_t>(m * n));
  std::vector<T> y(static_cast<size_t>(m));
  for (Index i = 0; i < m; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(m);
    y[static_cast<size_t>(i)] = static_cast<T>(std::sin(40 * t) + 3 * t);
    for (Index k = 0; k < n; ++k) {
      const T v = static_cast<T>(std::pow(1.0 + t, static_cast<double>(k)) / (static_cast<double>(k) + 1.3) +
                                 std::cos(static_cast<double>(i * (k + 1))) * 1e-3);
      by_term[static_cast<size_t>(k * m + i)] = v;
      by_point[static_cast<size_t>(i * n + k)] = v;
    }
  }
  const Matrix<T> dt{by_term.data(), m, 1}, dp{by_point.data(), 1, n};
  const Column<T> yc{y.data(), 1};
  std::vector<T> at(static_cast<size_t>(n * n)), ap(at.size()), bt(static_cast<size_t>(n)),
      bp(bt.size());
  // The rows one by one, as a selection adds them.
  for (Index k = 0; k < n; ++k) {
    NormalRows<P>(dt, yc, k, k + 1, m, at.data(), n, bt.data());
    NormalRows<P>(dp, yc, k, k + 1, m, ap.data(), n, bp.data());
  }
  EXPECT_TRUE(SameBits(at, ap));
  EXPECT_TRUE(SameBits(bt, bp));
  std::vector<T> coef(static_cast<size_t>(n)), rt(static_cast<size_t>(m)), rp(rt.size());
  for (Index k = 0; k < n; ++k) coef[static_cast<size_t>(k)] = static_cast<T>(0.3 - 0.1 * static_cast<double>(k));
  for (const Index terms : {Index{1}, n}) {
    const Figures<T> ft = FitFigures<P>(dt, yc, coef.data(), terms, m, rt.data());
    const Figures<T> fp = FitFigures<P>(dp, yc, coef.data(), terms, m, rp.data());
    EXPECT_TRUE(SameBits(rt, rp)) << terms;
    EXPECT_TRUE(SameBits(std::vector<T>{ft.S, ft.T, ft.C, ft.F},
                         std::vector<T>{fp.S, fp.T, fp.C, fp.F}))
        << terms;
  }
}

TEST(EngineFit, SameSumsAndResidualsWhateverTheDesignsLayout) {
  ExpectSameSumsWhateverTheLayout<Single>();
  ExpectSameSumsWhateverTheLayout<Extended>();
}

TEST(EngineQuad, NormalFitOfAnExactQuadratic) {
  // y = 3 + 2x + x^2/2 at x = 1..6: the normal equations in quadruple
  // precision give the coefficients to far beyond double.
  const Index m = 6;
  std::vector<Quad> x(m), y(m);
  for (Index i = 0; i < m; ++i) {
    x[static_cast<size_t>(i)] = static_cast<Quad>(i + 1);
    y[static_cast<size_t>(i)] = 3 + 2 * x[static_cast<size_t>(i)] +
                                x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)] / 2;
  }
  const int funs[3] = {1, 2, 3};
  std::vector<Quad> design(3 * m), a(9), b(3), coef(3), resid(m);
  std::vector<long> order(3);
  const Matrix<Quad> d{design.data(), m, 1};
  for (int k = 0; k < 3; ++k)
    BasisColumn<Extended>({x.data(), 1}, funs[k], m, &d(k, 0), 1);
  ASSERT_EQ(NormalFit<Extended>(d, {y.data(), 1}, 3, m, a.data(), b.data(), order.data(),
                                      coef.data()),
            Status::kOk);
  EXPECT_LT(static_cast<double>(Abs(coef[0] - 3)), 1e-28);
  EXPECT_LT(static_cast<double>(Abs(coef[1] - 2)), 1e-28);
  EXPECT_LT(static_cast<double>(Abs(coef[2] - Quad(0.5))), 1e-28);
  const Figures<Quad> fig =
      FitFigures<Extended>(d, {y.data(), 1}, coef.data(), 3, m, resid.data());
  EXPECT_LT(static_cast<double>(fig.S), 1e-50);
  EXPECT_EQ(fig.F, 0);  // an exact fit has no F-value
}

TEST(EngineQuad, SelectionFindsAnExactSum) {
  // y = 2 + 5 x^2 over x = 1..8 with the candidates 1 and X**2: X**2
  // first, the constant second, and the residual then falls below the
  // exact-fit limit.
  const Index m = 8;
  std::vector<Quad> x(m), y(m);
  for (Index i = 0; i < m; ++i) {
    x[static_cast<size_t>(i)] = static_cast<Quad>(i + 1);
    y[static_cast<size_t>(i)] = 2 + 5 * x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
  }
  Problem<Quad> p;
  p.points = m;
  p.y = {y.data(), 1};
  Candidates two;
  two[1] = two[3] = true;
  p.x.push_back({2, {x.data(), 1}, two});
  SelectOptions o;
  o.limit = 5;
  o.threads = 2;
  std::vector<Quad> design(5 * m), coef(5), resid(m);
  const ForwardSelection<Quad> sel =
      Select<Extended>(p, o, Matrix<Quad>{design.data(), m, 1}, coef.data(), resid.data());
  ASSERT_EQ(sel.status, Status::kOk);
  ASSERT_EQ(sel.steps.size(), 2u);
  EXPECT_EQ(sel.steps[0].term, (Term{2, 3}));
  EXPECT_EQ(sel.steps[1].term, (Term{0, 1}));
  EXPECT_TRUE(sel.steps[0].stays);
  EXPECT_LT(static_cast<double>(sel.steps[1].residual), 1e-40);
  // Exact: no F-value, so the step does not stay, and the list is cut back
  // to the first term.
  EXPECT_FALSE(sel.steps[1].stays);
  ASSERT_EQ(sel.terms.size(), 1u);
  EXPECT_EQ(sel.terms[0], (Term{2, 3}));
  EXPECT_LT(static_cast<double>(Abs(coef[0] - 5)), 1e-28);
  EXPECT_LT(static_cast<double>(Abs(coef[1] - 2)), 1e-28);
}

}  // namespace
}  // namespace velto::engine
