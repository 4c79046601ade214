// The written source, run by each language's own toolchain over the table of
// fits, gives the fit's own evaluation: within 1e-13 relative in extended
// precision; in single precision bit for bit where the language has floats
// (c, cpp, f90), the formula of the single coefficients within 1e-13 where
// it has doubles only (python, js, r, octave), and the interactive
// program's listing (coefficients to 5 digits) in f77. No toolchain may
// warn about the source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "codegen/fit_table.h"
#include "codegen/source.h"
#include "codegen/toolchain_support.h"
#include "support/temp_dir.h"

namespace velto::codegen_test {
namespace {

using codegen::Language;

// The terms' magnitudes at x: the scale of the rounding in a sum of them.
double TermScale(const engine::Formula& f, const std::vector<double>& x) {
  double scale = 0.0;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    engine::Formula one = f;
    one.single = false;
    one.terms = {f.terms[k]};
    one.coef = {std::fabs(f.coef[k])};
    scale += std::fabs(engine::EvaluateFormula(one, x));
  }
  return scale;
}

// What the language's value must be at x, or why it is not.
std::string Check(Language lang, const engine::Formula& f, const std::vector<double>& x,
                  double value) {
  const double fit = engine::EvaluateFormula(f, x);
  char buf[200];
  auto relative = [&](double want) -> std::string {
    if (std::fabs(value - want) <= 1e-13 * std::fabs(want)) return "";
    std::snprintf(buf, sizeof buf, "%.17g, want %.17g (relative error %.3g)", value, want,
                  std::fabs(value - want) / std::fabs(want));
    return buf;
  };
  if (!f.single) return relative(fit);
  switch (lang) {
    case Language::kC:
    case Language::kCpp:
    case Language::kF90:
      if (value == fit) return "";
      std::snprintf(buf, sizeof buf, "%.9g, want %.9g bit for bit", value, fit);
      return buf;
    case Language::kF77: {
      // Coefficients to 5 significant digits, the sum in float.
      const double slack = 6e-5 * TermScale(f, x);
      if (std::fabs(value - fit) <= slack) return "";
      std::snprintf(buf, sizeof buf, "%.9g, want %.9g within %.3g", value, fit, slack);
      return buf;
    }
    default: {
      engine::Formula doubles = f;
      doubles.single = false;
      return relative(engine::EvaluateFormula(doubles, x));
    }
  }
}

class Toolchains : public ::testing::TestWithParam<Language> {};

TEST_P(Toolchains, SourceRunsAndGivesTheFitsValues) {
  const Language lang = GetParam();
  if (Toolchain(lang).empty()) GTEST_SKIP() << "no toolchain for " << codegen::LanguageName(lang);
  const std::vector<Fit> fits = FitTable();
  TempDir dir;
  const Outcome out = RunToolchain(lang, fits, dir.path().string());
  ASSERT_TRUE(out.ran) << out.log;
  for (size_t k = 0; k < fits.size(); ++k) {
    const Fit& fit = fits[k];
    SCOPED_TRACE(fit.name);
    int wrong = 0;
    std::string first;
    for (size_t p = 0; p < fit.points.size(); ++p) {
      for (const std::vector<double>* values : {&out.values[k], &out.arrays[k]}) {
        if (values->empty()) continue;
        const std::string why = Check(lang, fit.formula, fit.points[p], (*values)[p]);
        if (why.empty()) continue;
        if (wrong++ == 0)
          first = "point " + std::to_string(p) + (values == &out.arrays[k] ? " (arrays)" : "") +
                  ": " + why;
      }
    }
    EXPECT_EQ(wrong, 0) << first << "\n" << codegen::WriteSource(fit.formula, lang);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, Toolchains, ::testing::ValuesIn(codegen::kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(codegen::LanguageName(info.param));
                         });

}  // namespace
}  // namespace velto::codegen_test
