// SPDX-License-Identifier: MIT
// The extended-precision fit of a term list: its statistics against an
// independent statistics package, its refusals, the figures of an exact fit
// and of the constant alone, term values beyond the range of doubles, and
// the same bits for any number of threads, and the logarithms and
// exponentials kept from the first pass for the second.
#include <cmath>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <gtest/gtest.h>

#include "engine/catalogue_dd.h"
#include "engine/cpu_features.h"
#include "engine/dd_math.h"
#include "engine/ext_fit.h"
#include "engine/ext_fit_blocks.h"
#include "engine/quad_reader.h"
#include "support/read_file.h"

namespace velto::engine {
namespace {

TableQ Nist(const std::string& name) {
  return NumericLines(ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/" +
                                    name + ".dat"));
}

TableQ Columns(const std::vector<std::vector<double>>& cols) {
  TableQ t;
  t.col.assign(cols.size() + 1, {});
  for (size_t c = 0; c < cols.size(); ++c)
    for (double v : cols[c]) t.col[c + 1].push_back(v);
  t.points = static_cast<long long>(cols[0].size());
  return t;
}

void ExpectClose(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << what;
}

// The figures R's lm() gives for the same fits (summary, confint, AIC, BIC).
TEST(ExtFitTest, StatisticsAsAStatisticsPackageGivesThem) {
  {
    SCOPED_TRACE("Norris, with the constant");
    const ExtFit f = FitTermsQ(Nist("Norris"), 1, {{0, 1, 0}, {2, 2, 0}});
    ASSERT_EQ(f.status, ExtStatus::kFit);
    ExpectClose(f.t[0], -1.1267290749864456, "t0");
    ExpectClose(f.t[1], 2331.6057858904364366, "t1");
    ExpectClose(f.p[0], 2.6774674233304935e-01, "p0");
    ExpectClose(f.p[1], 4.6540408524735642e-90, "p1");
    ExpectClose(f.ci95_low[0], -0.73546665210168405, "ci low 0");
    ExpectClose(f.ci95_high[0], 0.21082050455344969, "ci high 0");
    ExpectClose(f.ci95_low[1], 1.00124336573557793, "ci low 1");
    ExpectClose(f.ci95_high[1], 1.00299027030533061, "ci high 1");
    ExpectClose(f.aic, 97.29323555918097099, "aic");
    ExpectClose(f.bic, 102.04379237454929807, "bic");
    ExpectClose(f.r2, 0.99999374588371170, "r2");
    ExpectClose(f.r2_adjusted, 0.99999356193911504, "r2 adjusted");
    EXPECT_EQ(f.dof, 34);
    EXPECT_TRUE(f.has_constant);
  }
  {
    SCOPED_TRACE("NoInt1, through the origin: R squared about zero");
    const ExtFit f = FitTermsQ(Nist("NoInt1"), 1, {{2, 2, 0}});
    ASSERT_EQ(f.status, ExtStatus::kFit);
    ExpectClose(f.t[0], 125.49999999999957, "t");
    ExpectClose(f.p[0], 2.5316281865830424e-17, "p");
    ExpectClose(f.ci95_low[0], 2.037551423934111, "ci low");
    ExpectClose(f.ci95_high[0], 2.1112089066444013, "ci high");
    ExpectClose(f.aic, 62.14945440057557136, "aic");
    ExpectClose(f.bic, 62.94524494617230914, "bic");
    ExpectClose(f.r2, 0.99936549229866278, "r2");
    ExpectClose(f.r2_adjusted, 0.99930204152852908, "r2 adjusted");
    EXPECT_FALSE(f.has_constant);
  }
}

TEST(ExtFitTest, Refusals) {
  const TableQ t = Columns({{1, 2, 3, 5}, {1, 2, 3, 4}, {-1, 0, 1, 2}});
  TableQ nan_y = t;
  nan_y.col[1][2] = static_cast<Quad>(std::nan(""));
  TableQ ragged = t;
  ragged.col[3].pop_back();
  struct Case {
    const char* what;
    const TableQ* table;
    int ycol;
    std::vector<FormulaTerm> terms;
    ExtStatus status;
  };
  const Case cases[] = {
      {"no terms", &t, 1, {}, ExtStatus::kBadInput},
      {"y column not held", &t, 4, {{0, 1, 0}}, ExtStatus::kBadInput},
      {"term column not held", &t, 1, {{5, 2, 0}}, ExtStatus::kBadInput},
      {"column of another length", &ragged, 1, {{3, 2, 0}}, ExtStatus::kBadInput},
      {"function beyond the catalogue", &t, 1, {{2, 61, 0}}, ExtStatus::kBadInput},
      {"power beyond 20", &t, 1, {{2, 0, 21}}, ExtStatus::kBadInput},
      {"as many terms as points", &t, 1,
       {{0, 1, 0}, {2, 2, 0}, {2, 3, 0}, {2, 4, 0}}, ExtStatus::kTooFewPoints},
      {"a logarithm of zero", &t, 1, {{3, 20, 0}}, ExtStatus::kNotFinite},
      {"a NaN among the values of y", &nan_y, 1, {{2, 2, 0}}, ExtStatus::kNotFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExtFit f = FitTermsQ(*c.table, c.ycol, c.terms);
    EXPECT_EQ(f.status, c.status);
    EXPECT_TRUE(f.coef.empty());
  }
}

// Terms that are a combination of the terms before them are left out and
// named, the rest fitted; with none left the fit is refused as singular.
TEST(ExtFitTest, AliasedTermsAreLeftOut) {
  const TableQ t = Columns({{1, 2, 3, 4, 5}, {2.5, 2.9, 4.2, 4.8, 6.1}, {3, 4, 5, 6, 7}});
  const struct {
    const char* what;
    std::vector<FormulaTerm> terms;
    size_t kept;
    std::vector<FormulaTerm> aliased;
  } cases[] = {
      {"the same term twice", {{0, 1, 0}, {1, 2, 0}, {1, 2, 0}}, 2, {{1, 2, 0}}},
      {"a term that is the constant again", {{0, 1, 0}, {1, 0, 0}}, 1, {{1, 0, 0}}},
      {"X + 2 against X on the same data", {{0, 1, 0}, {1, 2, 0}, {3, 2, 0}}, 2, {{3, 2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ExtFit f = FitTermsQ(t, 2, c.terms);
    ASSERT_EQ(f.status, ExtStatus::kFit);
    EXPECT_EQ(f.terms.size(), c.kept);
    EXPECT_EQ(f.coef.size(), c.kept);
    ASSERT_EQ(f.aliased.size(), c.aliased.size());
    EXPECT_EQ(f.aliased[0].column, c.aliased[0].column);
    EXPECT_EQ(f.aliased[0].function, c.aliased[0].function);
  }
  const TableQ zeros = Columns({{1, 2, 3, 4}, {1, 2, 3, 5}, {0, 0, 0, 0}});
  EXPECT_EQ(FitTermsQ(zeros, 2, {{3, 2, 0}}).status, ExtStatus::kSingular);
}

TEST(ExtFitTest, ExactFitAndTheConstantAlone) {
  // y = 1 + x + x^2 exactly: the residual vanishes to the working
  // precision, and the F-value is shown as 0, as for an exact fit.
  std::vector<double> x, y;
  for (int i = 0; i < 12; ++i) {
    x.push_back(i);
    y.push_back(1.0 + i + 1.0 * i * i);
  }
  const ExtFit exact = FitTermsQ(Columns({y, x}), 1, {{0, 1, 0}, {2, 2, 0}, {2, 3, 0}});
  ASSERT_EQ(exact.status, ExtStatus::kFit);
  for (double c : exact.coef) EXPECT_DOUBLE_EQ(c, 1.0);
  EXPECT_EQ(exact.F, 0.0);
  EXPECT_LT(exact.residual, 1e-50);
  EXPECT_DOUBLE_EQ(exact.r2, 1.0);

  // The constant alone: its coefficient is the mean, the residual the sum
  // of squares about it, C = m mean^2 / T and F = (m - 1)(T - S) / S.
  const std::vector<double> v{2, 3, 7, 8};
  const ExtFit mean = FitTermsQ(Columns({v}), 1, {{0, 1, 0}});
  ASSERT_EQ(mean.status, ExtStatus::kFit);
  EXPECT_DOUBLE_EQ(mean.coef[0], 5.0);
  EXPECT_DOUBLE_EQ(mean.residual, 26.0);
  EXPECT_DOUBLE_EQ(mean.total, 126.0);
  EXPECT_DOUBLE_EQ(mean.compactness, 100.0 / 126.0);
  EXPECT_DOUBLE_EQ(mean.F, 3.0 * 100.0 / 26.0);
  EXPECT_NEAR(mean.r2, 0.0, 1e-30);
  EXPECT_DOUBLE_EQ(mean.residual_sd, std::sqrt(26.0 / 3.0));
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ExtFitTest, TermValuesBeyondTheRangeOfDoubles) {
  // x^20 of x near 1E-20 is near 1E-400 and x^-20 near 1E+400: quadruple
  // values no double holds, over several blocks of the factorisation.
  std::vector<double> y, x;
  for (int i = 0; i < 1500; ++i) {
    const double k = 1.0 + 0.001 * i;
    x.push_back(k * 1e-20);
    y.push_back(2.0 + 3.0 * std::pow(k, 20) - 0.5 * std::pow(k, -20));
  }
  const ExtFit f = FitTermsQ(Columns({y, x}), 1, {{0, 1, 0}, {2, 0, 20}, {2, 0, -20}}, 3);
  ASSERT_EQ(f.status, ExtStatus::kFit);
  const Quad e400 = static_cast<Quad>(1e200) * static_cast<Quad>(1e200);
  EXPECT_NEAR(static_cast<double>(f.coef_q[0]), 2.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(f.coef_q[1] / e400), 3.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(f.coef_q[2] * e400), -0.5, 1e-9);
  // The figures of each point of the same law with noise, from the same
  // values scaled into range.
  for (int i = 0; i < 1500; ++i) y[static_cast<size_t>(i)] *= 1 + 1e-6 * std::sin(7.0 * i);
  const ExtFit noisy = FitTermsQ(Columns({y, x}), 1, {{0, 1, 0}, {2, 0, 20}, {2, 0, -20}}, 3);
  ASSERT_EQ(noisy.status, ExtStatus::kFit);
  EXPECT_TRUE(noisy.has_point_figures);
  EXPECT_GT(noisy.max_leverage, 3.0 / 1500);
  EXPECT_LT(noisy.max_leverage, 1.0);
  EXPECT_GT(noisy.press, noisy.residual);
  EXPECT_LT(noisy.press, 1.1 * noisy.residual);
}

// The spread of y about its mean, formed in one pass from the blocks'
// means and spreads, against the two-pass sum about the whole mean: y far
// from 0 with a spread of 1E-16 of T, over blocks of unequal weight.
TEST(ExtFitTest, SpreadAboutTheMeanInOnePass) {
  std::vector<double> y, x;
  std::vector<Quad> w;
  for (int i = 0; i < 5000; ++i) {
    x.push_back(0.001 * i);
    y.push_back(1e8 + std::sin(0.01 * i * i) + (i < 2600 ? 0.5 : -0.25));
    w.push_back(i < 1700 ? 3 : 0.125);
  }
  const TableQ t = Columns({y, x});
  for (const bool weighted : {false, true}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    Quad sw = 0, swy = 0;
    for (size_t i = 0; i < y.size(); ++i) {
      const Quad wi = weighted ? w[i] : 1;
      sw += wi;
      swy += wi * y[i];
    }
    Quad spread = 0;
    for (size_t i = 0; i < y.size(); ++i) {
      const Quad d = y[i] - swy / sw;
      spread += (weighted ? w[i] : 1) * d * d;
    }
    const ExtFit f = FitTermsQ(t, 1, {{0, 1, 0}, {2, 2, 0}}, 2, weighted ? &w : nullptr);
    ASSERT_EQ(f.status, ExtStatus::kFit);
    EXPECT_LT(std::fabs(static_cast<double>((f.spread_q - spread) / spread)), 1e-31);
  }
}

TEST(ExtFitTest, SameBitsForAnyNumberOfThreads) {
  // Enough points for many blocks of the factorisation.
  std::vector<double> y, x1, x2;
  for (int i = 0; i < 3000; ++i) {
    const double a = 1.0 + 0.37 * (i % 101), b = 0.5 + 0.011 * i;
    x1.push_back(a);
    x2.push_back(b);
    y.push_back(3.0 + 2.0 * std::log(a) - 0.25 * b * b + 1e-3 * std::sin(7.0 * i));
  }
  const TableQ t = Columns({y, x1, x2});
  const std::vector<FormulaTerm> terms{{0, 1, 0}, {2, 20, 0}, {3, 3, 0}, {3, 24, 0}};
  const ExtFit one = FitTermsQ(t, 1, terms, 1);
  ASSERT_EQ(one.status, ExtStatus::kFit);
  for (int threads : {2, 5, 0}) {
    SCOPED_TRACE(threads);
    const ExtFit many = FitTermsQ(t, 1, terms, threads);
    ASSERT_EQ(many.status, ExtStatus::kFit);
    for (size_t k = 0; k < terms.size(); ++k) {
      EXPECT_TRUE(SameBits(one.coef_q[k], many.coef_q[k]));
      EXPECT_TRUE(SameBits(one.std_error[k], many.std_error[k]));
    }
    EXPECT_TRUE(SameBits(one.residual_q, many.residual_q));
    EXPECT_TRUE(SameBits(one.compactness, many.compactness));
    EXPECT_TRUE(SameBits(one.r2, many.r2));
  }
}

// KeptValue gives TermValue's bits and the double-double that the second
// pass would form: the exponential's kernel value, or log x, across the
// kernels' range, beyond it (x past 2^40, exponents past 600), at zero and
// below, where the values come from the quadruple path.
TEST(ExtFitTest, KeptValuesAreTheValuesOfBothPasses) {
  const double xs[] = {1e-300, 3.7e-13, 0.001, 0.5, 0.999999, 1.0, 1.0000001, 2.0, 3.14159,
                       77.7, 650.0, 1e6, 1.5e12, 3e200, -0.25, -3.5, -700.0, 0.0};
  for (const int f : {20, 21, 32, 33, 34, 35, 36, 37, 38, 39, 40}) {
    const FormulaTerm term{1, f, 0};
    ASSERT_TRUE(ext_fit_detail::Keepable(term));
    for (const double xd : xs) {
      SCOPED_TRACE(testing::Message() << "function " << f << " at " << xd);
      const Quad x = static_cast<Quad>(xd) * (1 + static_cast<Quad>(1) / static_cast<Quad>(3e20));
      DD kept;
      const Quad v = ext_fit_detail::KeptValue(term, x, &kept);
      const Quad want = ext_fit_detail::TermValue(term, x);
      EXPECT_TRUE(SameBits(v, want) || (v != v && want != want));
      DD dd;
      if (f >= 32 && FofxDd(x, f, &dd)) {
        EXPECT_TRUE(SameBits(kept.hi, dd.hi) && SameBits(kept.lo, dd.lo));
      } else if (f <= 21 && x > 0) {
        const DD log_x = LogDD(x);
        EXPECT_TRUE(SameBits(kept.hi, log_x.hi) && SameBits(kept.lo, log_x.lo));
      } else if (want == want) {
        const DD from = DD::FromQuad(want);
        EXPECT_TRUE(SameBits(kept.hi, from.hi) && SameBits(kept.lo, from.lo));
      }
    }
  }
  EXPECT_FALSE(ext_fit_detail::Keepable({1, 24, 0}));
  EXPECT_FALSE(ext_fit_detail::Keepable({1, 0, 3}));
}

// The integer powers found from the exponent are FofxDd's, bit for bit,
// up to the edges of the range where FofxDd forms them.
TEST(ExtFitTest, PowersFromTheExponentAsTheDoubleDoubleCatalogue) {
  std::vector<Quad> xs;
  for (const int e : {-41, -40, -20, -1, 0, 1, 7, 39, 40}) {
    const Quad p = ldexpq(1, e);
    for (const Quad f : {Quad(1), 1 - ldexpq(1, -113), 1 + ldexpq(1, -112), Quad(1.3), Quad(1.9999)})
      for (const int sign : {1, -1}) xs.push_back(sign * p * f);
  }
  xs.push_back(0);
  for (int f = 1; f <= 19; ++f) {
    for (const Quad x : xs) {
      SCOPED_TRACE(testing::Message() << "function " << f << " at " << static_cast<double>(x));
      DD got, want;
      const bool fast = ext_fit_detail::PowerValueDd(f, x, &got);
      if (!fast) continue;  // the caller takes FofxDd or the quadruple path
      ASSERT_TRUE(FofxDd(x, f, &want));
      EXPECT_TRUE(SameBits(got.hi, want.hi) && SameBits(got.lo, want.lo));
    }
    DD v;
    EXPECT_TRUE(ext_fit_detail::PowerValueDd(f, Quad(1.5), &v));
    EXPECT_FALSE(ext_fit_detail::PowerValueDd(f, ldexpq(1, 40), &v));
    EXPECT_FALSE(ext_fit_detail::PowerValueDd(f, ldexpq(1, -41), &v));
  }
  DD v;
  EXPECT_FALSE(ext_fit_detail::PowerValueDd(24, Quad(2), &v));
  EXPECT_FALSE(ext_fit_detail::PowerValueDd(20, Quad(2), &v));
}

// The basis values of the fit are the catalogue's, bit for bit, where
// they take shortcuts: x and x^2 at zeros of both signs, subnormals, the
// ends of the range and infinities.
TEST(ExtFitTest, TermValuesAsTheCatalogue) {
  const Quad inf = static_cast<Quad>(HUGE_VAL);
  const Quad xs[] = {0, -Quad(0), ldexpq(1, -16494), -ldexpq(3, -16400), Quad(0.1), Quad(-7.25),
                     ldexpq(1, 8000), -ldexpq(1, 16383), inf, -inf};
  for (const int f : {2, 3}) {
    for (const Quad x : xs) {
      SCOPED_TRACE(testing::Message() << "function " << f << " at " << static_cast<double>(x));
      EXPECT_TRUE(SameBits(ext_fit_detail::TermValue({1, f, 0}, x), FofxQ(x, f)));
    }
  }
}

// The kept values follow their terms past an aliased one: the figures of
// each point are those of the fit without it (to the rounding of the
// triangle formed again without the aliased column).
TEST(ExtFitTest, KeptValuesFollowTheirTermsPastAliasedOnes) {
  std::vector<double> y, x1;
  for (int i = 0; i < 1500; ++i) {
    const double a = 0.2 + 0.013 * i;
    x1.push_back(a);
    y.push_back(1.0 + 0.5 * std::log(a) + 0.01 * std::exp(-a) + 1e-3 * std::sin(3.0 * i));
  }
  const TableQ t = Columns({y, x1});
  const ExtFit plain = FitTermsQ(t, 1, {{0, 1, 0}, {2, 21, 0}, {2, 32, 0}});
  const ExtFit aliased = FitTermsQ(t, 1, {{0, 1, 0}, {2, 21, 0}, {2, 21, 0}, {2, 32, 0}});
  ASSERT_EQ(plain.status, ExtStatus::kFit);
  ASSERT_EQ(aliased.status, ExtStatus::kFit);
  ASSERT_EQ(aliased.aliased.size(), 1u);
  ASSERT_TRUE(plain.has_point_figures && aliased.has_point_figures);
  ExpectClose(aliased.press, plain.press, "press");
  ExpectClose(aliased.max_leverage, plain.max_leverage, "max_leverage");
  ExpectClose(aliased.max_cook, plain.max_cook, "max_cook");
  EXPECT_EQ(plain.max_cook_point, aliased.max_cook_point);
}

// The vector forms of the factorisation and of the figures of each point,
// and the fused products of the logarithm and the exponentials, give the
// plain forms' bits: every field of fits over several blocks (a partial
// last one whose rows are not a multiple of four), with 3 and with 21
// columns, weighted and not, and with an aliased term.
TEST(ExtFitTest, VectorFormsGiveThePlainBits) {
  std::vector<double> y, x1, x2, x3, w;
  for (int i = 0; i < 2563; ++i) {
    const double a = 0.3 + 0.0071 * (i % 997), b = -1.0 + 0.0009 * i, c = 1.0 + 0.37 * (i % 101);
    x1.push_back(a);
    x2.push_back(b);
    x3.push_back(c);
    y.push_back(2.0 + std::log(a) - 0.5 * b * b + 0.1 * std::exp(-a) + 1e-3 * std::sin(5.0 * i));
    w.push_back(0.5 + (i % 7));
  }
  const TableQ t = Columns({y, x1, x2, x3});
  std::vector<Quad> weights(w.begin(), w.end());
  std::vector<FormulaTerm> wide{{0, 1, 0}};
  for (const int f : {2, 3, 4, 11, 20, 21, 24, 32, 34, 36}) wide.push_back({2, f, 0});
  for (const int f : {2, 3, 5, 32, 33}) wide.push_back({3, f, 0});
  for (const int f : {2, 13, 20, 38, 39}) wide.push_back({4, f, 0});
  const std::vector<std::vector<FormulaTerm>> lists = {
      {{0, 1, 0}, {2, 20, 0}, {3, 3, 0}}, wide, {{0, 1, 0}, {2, 32, 0}, {2, 32, 0}, {4, 2, 0}}};
  auto expect_same = [](const ExtFit& a, const ExtFit& b) {
    ASSERT_EQ(a.status, b.status);
    ASSERT_EQ(a.terms.size(), b.terms.size());
    for (size_t k = 0; k < a.terms.size(); ++k) {
      EXPECT_TRUE(SameBits(a.coef_q[k], b.coef_q[k])) << k;
      EXPECT_TRUE(SameBits(a.std_error[k], b.std_error[k])) << k;
    }
    EXPECT_TRUE(SameBits(a.residual_q, b.residual_q));
    EXPECT_TRUE(SameBits(a.total_q, b.total_q));
    EXPECT_TRUE(SameBits(a.spread_q, b.spread_q));
    EXPECT_TRUE(SameBits(a.press, b.press));
    EXPECT_TRUE(SameBits(a.max_leverage, b.max_leverage));
    EXPECT_TRUE(SameBits(a.max_cook, b.max_cook));
    EXPECT_EQ(a.max_leverage_point, b.max_leverage_point);
    EXPECT_EQ(a.max_cook_point, b.max_cook_point);
    ASSERT_EQ(a.rinv.size(), b.rinv.size());
    EXPECT_EQ(std::memcmp(a.rinv.data(), b.rinv.data(), a.rinv.size() * sizeof(double)), 0);
  };
  for (const auto& terms : lists) {
    for (const bool weighted : {false, true}) {
      SCOPED_TRACE(testing::Message() << terms.size() << " terms, weighted " << weighted);
      const std::vector<Quad>* wp = weighted ? &weights : nullptr;
      const ExtFit fast = FitTermsQ(t, 1, terms, 2, wp);
      ASSERT_EQ(fast.status, ExtStatus::kFit);
      PlainKernelsOnly plain_only;
      expect_same(fast, FitTermsQ(t, 1, terms, 2, wp));
    }
  }
}

// A block's sums over y, unweighted, are the quadruples nearest the exact
// sums: sum y^2 and the sum of the squares of y - shift - mean (with
// y - shift and that difference as the block forms them). The values carry
// 113 bits, so rounding at every point would be off by several units.
TEST(ExtFitTest, BlockSumsOfYAreRoundedOnce) {
  using Ref = boost::multiprecision::number<
      boost::multiprecision::cpp_bin_float<400, boost::multiprecision::digit_base_2>>;
  auto ref = [](Quad x) {  // exact: 113 bits in three doubles
    const double a = static_cast<double>(x);
    const Quad r = x - a;
    const double b = static_cast<double>(r);
    return Ref(a) + Ref(b) + Ref(static_cast<double>(r - b));
  };
  auto within_half_unit = [&](Quad got, const Ref& exact) {
    int e = 0;
    frexpq(got, &e);
    return boost::multiprecision::abs(ref(got) - exact) <= ldexp(Ref(1), e - 114);
  };
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const long long block = ext_fit_detail::kQrBlock;
  std::vector<Quad> y(static_cast<size_t>(block));
  for (Quad& v : y) v = 1 + static_cast<Quad>(u(rng)) + scalbnq(static_cast<Quad>(u(rng)), -52) +
                        scalbnq(static_cast<Quad>(u(rng)), -104);
  ext_fit_detail::BlockColumns cols;
  cols.x = {nullptr};
  cols.y = y.data();
  const std::vector<FormulaTerm> constant = {FormulaTerm{0, 1, 0}};
  const ext_fit_detail::BlockPart part = ext_fit_detail::FitBlock(constant, cols, y[0], 0, block);
  ASSERT_TRUE(part.finite);
  Ref squares = 0, spread = 0;
  Quad one_by_one = 0;
  for (const Quad v : y) {
    squares += ref(v) * ref(v);
    one_by_one += v * v;
    const Quad d = (v - y[0]) - part.node.y.mean;
    spread += ref(d) * ref(d);
  }
  EXPECT_TRUE(within_half_unit(part.sum_y2, squares));
  EXPECT_TRUE(within_half_unit(part.node.y.m2, spread));
  EXPECT_FALSE(within_half_unit(one_by_one, squares)) << "the fixture does not tell the two apart";
}

// The block factorisation's vector form against its plain form on blocks
// of every shape: fewer rows than columns, rows not a multiple of four,
// a column of zeros (a step left out), values of both signs.
TEST(ExtFitTest, BlockFactorisationVectorFormGivesThePlainBits) {
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xffff) / 65536.0 - 0.5;
  };
  for (const size_t rows : {1u, 2u, 3u, 4u, 5u, 7u, 9u, 16u, 37u, 512u}) {
    for (const size_t cols : {1u, 2u, 5u, 6u, 11u, 21u}) {
      SCOPED_TRACE(testing::Message() << rows << " x " << cols);
      std::vector<DD> a(rows * cols);
      for (size_t j = 0; j < cols; ++j)
        for (size_t i = 0; i < rows; ++i) {
          const double v = j == 2 ? 0.0 : next() * std::ldexp(1.0, static_cast<int>(j % 5) * 7);
          a[j * rows + i] = DD(v) + DD(next() * 1e-17 * v);
        }
      std::vector<DD> b = a;
      ext_fit_detail::EliminateDD(a.data(), rows, cols);
      ext_fit_detail::EliminateDD(b.data(), rows, cols, true);
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(DD)), 0);
    }
  }
}

}  // namespace
}  // namespace velto::engine
