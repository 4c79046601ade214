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
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "codegen/fit_table.h"
#include "codegen/source.h"
#include "codegen/toolchain_support.h"
#include "codegen/velto_fit_table.h"
#include "support/read_file.h"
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
                  double fit, double value) {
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
  std::vector<Fit> fits = FitTable();
  TempDir dir;
  std::string log;
  ASSERT_TRUE(VeltoFitTable(dir.path().string(), lang, &fits, &log)) << log;
  const Outcome out = RunToolchain(lang, fits, dir.path().string());
  ASSERT_TRUE(out.ran) << out.log;
  for (size_t k = 0; k < fits.size(); ++k) {
    const Fit& fit = fits[k];
    SCOPED_TRACE(fit.name);
    int wrong = 0;
    std::string first;
    for (size_t p = 0; p < fit.points.size(); ++p) {
      // velto-fit's own value, which its formula gives back exactly.
      const double own = engine::EvaluateFormula(fit.formula, fit.points[p]);
      if (!fit.expected.empty() && !(fit.expected[p] == own)) {
        ADD_FAILURE() << "point " << p << ": velto-fit predicts " << fit.expected[p]
                      << ", its formula gives " << own;
        break;
      }
      for (const std::vector<double>* values : {&out.values[k], &out.arrays[k]}) {
        if (values->empty()) continue;
        const std::string why = Check(lang, fit.formula, fit.points[p], own, (*values)[p]);
        if (why.empty()) continue;
        if (wrong++ == 0)
          first = "point " + std::to_string(p) + (values == &out.arrays[k] ? " (arrays)" : "") +
                  ": " + why;
      }
    }
    EXPECT_EQ(wrong, 0) << first << "\n"
                        << (fit.source.empty() ? codegen::WriteSource(fit.formula, lang)
                                               : fit.source[static_cast<size_t>(lang)]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, Toolchains, ::testing::ValuesIn(codegen::kLanguages),
                         [](const ::testing::TestParamInfo<Language>& param_info) {
                           std::string name(codegen::LanguageName(param_info.param));
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// Outside the data range a term can be undefined; each language's source
// gives there what its header comment says: the fit's own value (NaN or an
// infinity), except that Python on numbers raises the math module's errors.
TEST(UndefinedValues, AsEachLanguageDocumentsThem) {
  struct Term {
    std::string name;
    int function;
    std::string x;
    const char* python;  // what Python raises for the number x
  };
  const std::vector<Term> terms = {
      {"ulogneg", 20, "-1.0", "ValueError"},     {"ulogzero", 20, "0.0", "ValueError"},
      {"urootneg", 24, "-1.0", "ValueError"},    {"urecip", 11, "0.0", "ZeroDivisionError"},
      {"uexpinv", 35, "0.0", "ZeroDivisionError"}, {"uxlogx", 21, "0.0", "ValueError"},
  };
  std::vector<engine::Formula> formulas;
  for (const Term& t : terms) {
    engine::Formula f;
    f.y_column = 2;
    f.names = {"", "x", t.name};
    f.terms = {{1, t.function, 0}};
    f.coef = {1.0};
    formulas.push_back(f);
  }

  struct Script {
    Language lang;
    std::string extension;
    std::string command;
    std::function<std::string(const Term&)> call;  // one evaluation in the driver
    std::string head, tail;                        // of the driver
  };
  const std::vector<Script> scripts = {
      {Language::kC, ".c", "gcc -std=c99 -Wall -Wextra -Werror -o run *.c -lm && ./run",
       [](const Term& t) {
         return "    { double " + t.name + "(double); printf(\"%.17g\\n\", " + t.name + "(" +
                t.x + ")); }\n";
       },
       "#include <stdio.h>\nint main(void) {\n", "    return 0;\n}\n"},
      {Language::kJs, ".mjs", "node driver.mjs",
       [](const Term& t) {
         return "import { " + t.name + " } from \"./" + t.name + ".mjs\";\nconsole.log(String(" +
                t.name + "(" + t.x + ")));\n";
       },
       "", ""},
      {Language::kR, ".R", "Rscript --vanilla driver.R",
       [](const Term& t) {
         return "source(\"" + t.name + ".R\")\ncat(sprintf(\"%.17g\", suppressWarnings(" +
                t.name + "(" + t.x + "))), sep = \"\\n\")\n";
       },
       "", ""},
      {Language::kOctave, ".m", "octave-cli -q --norc --no-history --no-window-system driver.m",
       [](const Term& t) {
         return "v = " + t.name + " (" + t.x + "); assert (isreal (v)); printf (\"%.17g\\n\", v);\n";
       },
       "", ""},
      {Language::kPython, ".py", Toolchain(Language::kPython) + " driver.py",
       [](const Term& t) {
         return "import " + t.name + "\ntry:\n    print(" + t.name + "." + t.name + "(" + t.x +
                "))\nexcept Exception as e:\n    print(type(e).__name__)\n"
                "with numpy.errstate(all=\"ignore\"):\n    print(float(" + t.name + "." +
                t.name + "(numpy.array([" + t.x + "]))[0]))\n";
       },
       "import numpy\n", ""},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(codegen::LanguageName(s.lang));
    if (Toolchain(s.lang).empty()) continue;
    TempDir dir;
    std::string driver = s.head;
    for (size_t k = 0; k < terms.size(); ++k) {
      dir.Write(terms[k].name + s.extension, codegen::WriteSource(formulas[k], s.lang));
      driver += s.call(terms[k]);
    }
    dir.Write("driver" + s.extension, driver + s.tail);
    std::string log;
    ASSERT_TRUE(Step(s.command, dir.path().string(), dir.path().string() + "/out.txt", false,
                     &log))
        << log << driver;
    std::istringstream out(ReadWholeFile(dir.path() / "out.txt"));
    for (size_t k = 0; k < terms.size(); ++k) {
      SCOPED_TRACE(terms[k].name);
      const double want =
          engine::EvaluateFormula(formulas[k], {0.0, std::strtod(terms[k].x.c_str(), nullptr)});
      std::string line;
      ASSERT_TRUE(std::getline(out, line));
      if (s.lang == Language::kPython) {
        EXPECT_EQ(line, terms[k].python);
        ASSERT_TRUE(std::getline(out, line));  // with numpy, the fit's value
      }
      const double got = std::strtod(line.c_str(), nullptr);
      EXPECT_TRUE((std::isnan(got) && std::isnan(want)) || got == want) << line << ", want " << want;
    }
  }
}

}  // namespace
}  // namespace velto::codegen_test
