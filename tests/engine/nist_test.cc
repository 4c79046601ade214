// SPDX-License-Identifier: MIT
// The extended-precision fit against the certified values of the NIST
// reference data sets for linear least squares: every coefficient, its
// standard deviation and the residual standard deviation to at least 12
// significant digits (and R squared, centred or not as the model has a
// constant or not).
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ext_fit.h"
#include "engine/quad_reader.h"
#include "support/read_file.h"

namespace velto::engine {
namespace {

struct Certified {
  std::vector<double> coef;
  std::vector<double> sd;
  double residual_sd = 0.0;
  double r2 = 0.0;
};

// The certified values of the header: lines "B<k> estimate sd" and the line
// ending "Standard Deviation <value>".
Certified ReadCertified(const std::string& text) {
  Certified c;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.size() >= 2 && first[0] == 'B' && std::isdigit(static_cast<unsigned char>(first[1]))) {
      double est = 0.0, sd = 0.0;
      if (words >> est >> sd) {
        c.coef.push_back(est);
        c.sd.push_back(sd);
      }
      continue;
    }
    const size_t r2at = line.find("R-Squared");
    if (r2at != std::string::npos) {
      std::istringstream rest(line.substr(r2at + 9));
      rest >> c.r2;
    }
    const size_t at = line.find("Standard Deviation");
    if (at != std::string::npos) {
      std::istringstream rest(line.substr(at + 18));
      double v = 0.0;
      if (rest >> v) c.residual_sd = v;
    }
  }
  return c;
}

// Significant digits of got against want: the log relative error, or the
// log absolute error where want is 0; 16 for an exact match.
double Digits(double got, double want) {
  const double err = want == 0.0 ? std::fabs(got) : std::fabs(got - want) / std::fabs(want);
  return err == 0.0 ? 16.0 : std::fmin(16.0, -std::log10(err));
}

struct NistCase {
  const char* name;
  std::vector<FormulaTerm> terms;  // the certified model, B0 first
};

std::vector<FormulaTerm> Polynomial(int degree, bool constant = true) {
  std::vector<FormulaTerm> t;
  if (constant) t.push_back({0, 1, 0});
  for (int k = 1; k <= degree; ++k) t.push_back({2, 0, k});
  return t;
}

std::vector<FormulaTerm> Longley() {
  std::vector<FormulaTerm> t{{0, 1, 0}};
  for (int c = 2; c <= 7; ++c) t.push_back({c, 2, 0});
  return t;
}

TEST(NistTest, CertifiedValuesToTwelveDigits) {
  const std::vector<NistCase> cases = {
      {"Norris", Polynomial(1)},      {"Pontius", Polynomial(2)},
      {"NoInt1", Polynomial(1, false)}, {"NoInt2", Polynomial(1, false)},
      {"Filip", Polynomial(10)},      {"Longley", Longley()},
      {"Wampler1", Polynomial(5)},    {"Wampler2", Polynomial(5)},
      {"Wampler3", Polynomial(5)},    {"Wampler4", Polynomial(5)},
      {"Wampler5", Polynomial(5)},
  };
  for (const NistCase& nc : cases) {
    SCOPED_TRACE(nc.name);
    const std::string text = ReadWholeFile(std::string(VELTO_SOURCE_DIR) +
                                           "/tests/fit/fixtures/" + nc.name + ".dat");
    const Certified cert = ReadCertified(text);
    const TableQ table = NumericLines(text);
    ASSERT_EQ(cert.coef.size(), nc.terms.size());
    ASSERT_GT(table.points, 0);
    for (int threads : {1, 3}) {
      const ExtFit fit = FitTermsQ(table, 1, nc.terms, threads);
      ASSERT_EQ(fit.status, ExtStatus::kFit);
      double worst_coef = 16.0, worst_sd = 16.0;
      for (size_t k = 0; k < cert.coef.size(); ++k) {
        worst_coef = std::fmin(worst_coef, Digits(fit.coef[k], cert.coef[k]));
        worst_sd = std::fmin(worst_sd, Digits(fit.std_error[k], cert.sd[k]));
      }
      const double rsd = Digits(fit.residual_sd, cert.residual_sd);
      // R squared about the mean, or about zero for a model without the
      // constant, as the certified values take it.
      EXPECT_GE(Digits(fit.r2, cert.r2), 12.0);
      EXPECT_GE(worst_coef, 12.0);
      EXPECT_GE(worst_sd, 12.0);
      EXPECT_GE(rsd, 12.0);
      if (threads == 1)
        std::printf("%-9s digits: coefficients %.1f, their sd %.1f, residual sd %.1f\n", nc.name,
                    worst_coef, worst_sd, rsd);
    }
  }
}

// Weighted least squares with every weight 2: the same coefficients and
// standard errors (X'WX is 2 X'X and s^2 twice as large), the residual
// twice and the residual standard deviation sqrt(2) times the certified.
TEST(NistTest, LongleyWithEveryWeightTwo) {
  const std::string text =
      ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/Longley.dat");
  const Certified cert = ReadCertified(text);
  const TableQ table = NumericLines(text);
  const std::vector<Quad> twos(static_cast<size_t>(table.points), Quad(2));
  const ExtFit plain = FitTermsQ(table, 1, Longley(), 1);
  const ExtFit fit = FitTermsQ(table, 1, Longley(), 3, &twos);
  ASSERT_EQ(fit.status, ExtStatus::kFit);
  EXPECT_TRUE(fit.weighted);
  for (size_t k = 0; k < cert.coef.size(); ++k) {
    EXPECT_GE(Digits(fit.coef[k], cert.coef[k]), 12.0) << k;
    EXPECT_GE(Digits(fit.std_error[k], cert.sd[k]), 12.0) << k;
  }
  EXPECT_GE(Digits(fit.residual_sd, std::sqrt(2.0) * cert.residual_sd), 12.0);
  EXPECT_GE(Digits(fit.residual, 2 * plain.residual), 12.0);
  EXPECT_GE(Digits(fit.r2, cert.r2), 12.0);
  // AIC and BIC: the weights' - sum ln w and the doubled residual cancel.
  EXPECT_NEAR(fit.aic, plain.aic, 1e-9 * std::fabs(plain.aic));
  EXPECT_NEAR(fit.press, 2 * plain.press, 1e-9 * plain.press);
  EXPECT_NEAR(fit.max_leverage, plain.max_leverage, 1e-12);
  EXPECT_EQ(fit.max_cook_point, plain.max_cook_point);
}

}  // namespace
}  // namespace velto::engine
