// SPDX-License-Identifier: MIT
// The forward selection at any size: the same bits whatever the threads and
// the memory given to basis values, a synthetic table of 10,000 points and
// eight variables to twenty terms, and the sort of the final list. (The
// benchmark runs the same table at 1,000,000 points; the interactive
// program's tests compare the steps with the functions evaluated afresh.)
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/selection.h"
#include "engine/synthetic.h"
#include "engine/tables.h"

namespace velto::engine {
namespace {

struct Outcome {
  ForwardSelection<float> sel;
  std::vector<float> design, coef, resid;
};

Outcome SelectWith(const Problem<float>& p, int limit, int threads, std::size_t basis_bytes) {
  Outcome r;
  r.design.assign(static_cast<size_t>(p.points * limit), 0.0f);
  r.coef.assign(static_cast<size_t>(limit), 0.0f);
  r.resid.assign(static_cast<size_t>(p.points), 0.0f);
  SelectOptions o;
  o.limit = limit;
  o.threads = threads;
  o.basis_bytes = basis_bytes;
  r.sel = Select<Single>(p, o, Matrix<float>{r.design.data(), p.points, 1}, r.coef.data(),
                         r.resid.data());
  return r;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

void ExpectSame(const Outcome& a, const Outcome& b) {
  ASSERT_EQ(a.sel.status, b.sel.status);
  ASSERT_EQ(a.sel.steps.size(), b.sel.steps.size());
  for (size_t s = 0; s < a.sel.steps.size(); ++s) {
    const Step<float>& x = a.sel.steps[s];
    const Step<float>& y = b.sel.steps[s];
    EXPECT_EQ(x.term, y.term) << s;
    EXPECT_EQ(0, std::memcmp(&x.residual, &y.residual, sizeof(float))) << s;
    EXPECT_EQ(0, std::memcmp(&x.compactness, &y.compactness, sizeof(float))) << s;
    EXPECT_EQ(0, std::memcmp(&x.F, &y.F, sizeof(float))) << s;
  }
  EXPECT_EQ(a.sel.terms, b.sel.terms);
  EXPECT_EQ(a.sel.chosen, b.sel.chosen);
  EXPECT_TRUE(SameBits(a.coef, b.coef));
  EXPECT_TRUE(SameBits(a.resid, b.resid));
  EXPECT_TRUE(SameBits(a.design, b.design));
}

// Threads 1 with every value kept is the reference; then more threads, no
// kept values at all (every pass forms them afresh), and a part kept.
void ExpectSameEveryWay(const Problem<float>& p, int limit) {
  const Outcome ref = SelectWith(p, limit, 1, std::size_t{1} << 32);
  ASSERT_EQ(ref.sel.status, Status::kOk);
  const std::size_t group = static_cast<std::size_t>(p.points) * 8 * sizeof(float);
  const struct {
    int threads;
    std::size_t bytes;
  } ways[] = {{4, std::size_t{1} << 32}, {3, 0}, {2, 7 * group}, {1, 3 * group}};
  for (const auto& w : ways) {
    SCOPED_TRACE(::testing::Message() << w.threads << " threads, " << w.bytes << " bytes");
    ExpectSame(ref, SelectWith(p, limit, w.threads, w.bytes));
  }
}

TEST(EngineSelection, SameWhateverThreadsAndKeptValuesOnTheWorstInteractiveCase) {
  const testing::Table t = testing::PlainTable("worst8.dat");
  ASSERT_EQ(t.points, 500);
  ExpectSameEveryWay(testing::Automatic(t, {2, 3, 4, 5, 6, 7, 8, 9}), 20);
}

TEST(EngineSelection, TenThousandPointsEightVariablesTwentyTerms) {
  const long m = 10000;
  const testing::Synthetic s = testing::MakeSynthetic(m);
  Problem<float> p;
  p.points = m;
  p.y = {s.column(0), 1};
  for (int j = 1; j <= testing::kSyntheticVars; ++j) {
    // Every variable lies in 0.5..20: functions 1 to 40 suit it.
    const Candidates c = TrigChoice(SuitableFunctions(0.5f, 20.0f), false);
    ASSERT_EQ(c.count(), 40u);
    p.x.push_back({j + 1, {s.column(j), 1}, c});
  }
  const Outcome r = SelectWith(p, 20, 1, std::size_t{1} << 32);
  {
    // Four groups of eight functions formed afresh at every step.
    SCOPED_TRACE("4 threads, 36 groups kept");
    ExpectSame(r, SelectWith(p, 20, 4, 36 * static_cast<std::size_t>(m) * 8 * sizeof(float)));
  }
  ASSERT_EQ(r.sel.steps.size(), 20u);
  for (const Step<float>& st : r.sel.steps) EXPECT_TRUE(st.stays) << st.term.function;
  ASSERT_EQ(r.sel.terms.size(), 20u);
  EXPECT_EQ(r.sel.terms[0], (Term{0, 1}));
  for (size_t k = 1; k < 20; ++k) EXPECT_LE(r.sel.terms[k - 1].column, r.sel.terms[k].column);
  // The noise is 0.05 wide: the twenty terms explain all but little more.
  EXPECT_LT(r.sel.steps.back().residual, 1e-3f * r.sel.total);
}

TEST(EngineSelection, NothingToTryIsNoFirstTerm) {
  const float y[3] = {1, 2, 3}, x[3] = {1, 2, 3};
  Problem<float> p;
  p.points = 3;
  p.y = {y, 1};
  p.x.push_back({2, {x, 1}, Candidates{}});
  const Outcome r = SelectWith(p, 2, 1, 1000);
  EXPECT_EQ(r.sel.status, Status::kNoFirstTerm);
  EXPECT_TRUE(r.sel.steps.empty());
  EXPECT_TRUE(r.sel.terms.empty());
  EXPECT_EQ(r.resid, std::vector<float>(y, y + 3));
}

}  // namespace
}  // namespace velto::engine
