// SPDX-License-Identifier: MIT
// The best-subset choice of terms: known formulas found exactly on fixed
// seeds, real data (the vapour-pressure table, a line through the origin),
// the sines and cosines only where allowed, the term limit, its refusals,
// and the same result for any number of threads.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/problems.h"
#include "engine/quad_reader.h"
#include "engine/select_best.h"
#include "support/read_file.h"

namespace velto::engine {
namespace {

std::string Chosen(const SelectResult& r) { return Describe(r.terms); }

SelectResult Select(const TableQ& t, int ycol, const std::vector<int>& xcols, int max_terms = 20,
                    std::vector<int> trig = {}, int threads = 2) {
  BestOptions o;
  o.max_terms = max_terms;
  o.trig_columns = std::move(trig);
  o.threads = threads;
  return SelectBest(t, ycol, xcols, o);
}

TEST(SelectBestTest, FindsKnownFormulasExactly) {
  struct Row {
    const char* setting;
    uint64_t seed;
  };
  const Row rows[] = {{"easy", 1}, {"easy", 6}, {"easy", 8}, {"easy", 13},
                      {"hard", 1}, {"hard", 14}};
  for (const Row& row : rows) {
    const bool hard = std::string(row.setting) == "hard";
    const KnownFormula pb = MakeProblem(row.seed, hard ? HardSetting() : EasySetting(60));
    SCOPED_TRACE(std::string(row.setting) + " seed " + std::to_string(row.seed) + ": " +
                 Describe(pb.truth));
    const SelectResult r = Select(pb.table, pb.ycol, pb.xcols);
    ASSERT_EQ(r.status, ExtStatus::kFit);
    EXPECT_EQ(Chosen(r), Describe(pb.truth));
    ASSERT_EQ(r.fit.coef.size(), pb.coef.size());
    for (size_t k = 0; k < pb.coef.size(); ++k)
      EXPECT_NEAR(r.fit.coef[k], pb.coef[k], 1e-2 * std::fabs(pb.coef[k]) + 1e-9);
  }
}

TEST(SelectBestTest, VapourPressure) {
  // ln p against T: the constant, 1/T and ln T, which fit to the noise.
  const TableQ t =
      NumericLines(ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/examples/vapour.dat"));
  const SelectResult r = Select(t, 3, {1});
  ASSERT_EQ(r.status, ExtStatus::kFit);
  EXPECT_EQ(Chosen(r), "1. + X1:X**(-1) + X1:ALOG(X)");
  EXPECT_NEAR(r.fit.coef[0], 58.26, 0.01);
  EXPECT_NEAR(r.fit.coef[1], -6911.9, 0.1);
  EXPECT_NEAR(r.fit.coef[2], -5.3387, 1e-4);
  // The steps: each chosen term once, the residual falling, the last row
  // the final fit.
  ASSERT_EQ(r.steps.size(), 3u);
  for (size_t k = 1; k < r.steps.size(); ++k)
    EXPECT_LT(r.steps[k].residual, r.steps[k - 1].residual);
  EXPECT_EQ(r.steps.back().residual, r.fit.residual);
  EXPECT_EQ(r.steps.back().F, r.fit.F);
  EXPECT_EQ(r.steps.back().compactness, r.fit.compactness);
  for (const SelectStep& s : r.steps) EXPECT_EQ(s.name, TermName(s.term));
}

TEST(SelectBestTest, ThroughTheOriginOnlyWhenTheConstantIsNotWorthIt) {
  // y = 2.5 x and a little noise: the constant is not worth its penalty.
  TableQ t;
  t.col.assign(3, {});
  for (int i = 0; i < 40; ++i) {
    const double x = 1.0 + 9.0 * i / 39.0;
    t.col[2].push_back(x);
    t.col[1].push_back(2.5 * x + 1e-3 * (((i * 37) % 11) - 5));
  }
  t.points = 40;
  const SelectResult r = Select(t, 1, {2});
  ASSERT_EQ(r.status, ExtStatus::kFit);
  EXPECT_EQ(Chosen(r), "X2:X");
  EXPECT_FALSE(r.fit.has_constant);
  // NIST's NoInt1 is y = 70 + x exactly: with the constant it fits.
  const TableQ exact =
      NumericLines(ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/NoInt1.dat"));
  EXPECT_EQ(Chosen(Select(exact, 1, {2})), "1. + X2:X");
}

TEST(SelectBestTest, SinesAndCosinesOnlyWhereAllowed) {
  TableQ t;
  t.col.assign(3, {});
  for (int i = 0; i < 80; ++i) {
    const double x = 6.0 * i / 79.0;
    t.col[2].push_back(x);
    t.col[1].push_back(1.5 + std::sin(2.0 * x) + 0.3 * std::cos(5.0 * x) + 1e-6 * ((i * 7) % 5));
  }
  t.points = 80;
  const SelectResult with = Select(t, 1, {2}, 20, {2});
  ASSERT_EQ(with.status, ExtStatus::kFit);
  EXPECT_EQ(Chosen(with), "1. + X2:SIN(2.*X) + X2:COS(5.*X)");
  const SelectResult without = Select(t, 1, {2}, 20, {});
  ASSERT_EQ(without.status, ExtStatus::kFit);
  for (const FormulaTerm& term : without.terms) EXPECT_LE(term.function, 40);
}

TEST(SelectBestTest, TermLimitCountsTheConstant) {
  const KnownFormula pb = MakeProblem(8, EasySetting(60));  // a constant and three terms
  ASSERT_EQ(pb.truth.size(), 4u);
  for (int limit : {1, 2, 3}) {
    SCOPED_TRACE(limit);
    const SelectResult r = Select(pb.table, pb.ycol, pb.xcols, limit);
    ASSERT_EQ(r.status, ExtStatus::kFit);
    EXPECT_LE(static_cast<int>(r.terms.size()), limit);
    EXPECT_GE(r.terms.size(), 1u);
  }
  // With one term allowed, a line through the origin is that term, not the
  // constant.
  TableQ line;
  line.col.assign(3, {});
  for (int i = 0; i < 30; ++i) {
    line.col[2].push_back(1.0 + i);
    line.col[1].push_back(3.0 * (1.0 + i) + 1e-3 * ((i * 5) % 3));
  }
  line.points = 30;
  EXPECT_EQ(Chosen(Select(line, 1, {2}, 1)), "X2:X");
}

TEST(SelectBestTest, Refusals) {
  TableQ t;
  t.col.assign(5, {});
  for (int i = 0; i < 10; ++i) {
    t.col[1].push_back(1.0 + i * i);
    t.col[2].push_back(i);
    t.col[3].push_back(4.0);  // the same value throughout
    t.col[4].push_back(i);
  }
  t.points = 10;
  TableQ nan_x = t;
  nan_x.col[2][4] = static_cast<Quad>(std::nan(""));
  TableQ two = t;
  for (auto& c : two.col)
    if (!c.empty()) c.resize(2);
  two.points = 2;
  struct Case {
    const char* what;
    const TableQ* table;
    int ycol;
    std::vector<int> xcols;
    ExtStatus status;
  };
  const Case cases[] = {
      {"no independent column", &t, 1, {}, ExtStatus::kBadInput},
      {"the dependent column among them", &t, 1, {1, 2}, ExtStatus::kBadInput},
      {"a column twice", &t, 1, {2, 2}, ExtStatus::kBadInput},
      {"a column not held", &t, 1, {7}, ExtStatus::kBadInput},
      {"two points", &two, 1, {2}, ExtStatus::kTooFewPoints},
      {"a NaN among the x values", &nan_x, 1, {2}, ExtStatus::kNotFinite},
      {"only a column of one value", &t, 1, {3}, ExtStatus::kNoCandidates},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SelectResult r = Select(*c.table, c.ycol, c.xcols);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.terms.empty());
    EXPECT_TRUE(r.steps.empty());
  }
}

TEST(SelectBestTest, SameResultForAnyNumberOfThreads) {
  const KnownFormula pb = MakeProblem(20, EasySetting(500));
  const SelectResult one = Select(pb.table, pb.ycol, pb.xcols, 20, {}, 1);
  ASSERT_EQ(one.status, ExtStatus::kFit);
  for (int threads : {3, 0}) {
    SCOPED_TRACE(threads);
    const SelectResult many = Select(pb.table, pb.ycol, pb.xcols, 20, {}, threads);
    EXPECT_EQ(Chosen(many), Chosen(one));
    ASSERT_EQ(many.steps.size(), one.steps.size());
    for (size_t k = 0; k < one.steps.size(); ++k) {
      EXPECT_EQ(many.steps[k].name, one.steps[k].name);
      EXPECT_EQ(std::memcmp(&many.steps[k].residual, &one.steps[k].residual, sizeof(double)), 0);
    }
    EXPECT_EQ(std::memcmp(&many.fit.residual_q, &one.fit.residual_q, sizeof(Quad)), 0);
  }
}

}  // namespace
}  // namespace velto::engine
