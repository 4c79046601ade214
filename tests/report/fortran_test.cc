// SPDX-License-Identifier: MIT
// The written function compiles with gfortran as it stands and computes the
// fit: at the data points it agrees with the fit column of the agreement
// listing, at typed points (the data points and points between them) with the
// evaluation, and everywhere with the formula itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "fit/termfit.h"
#include "input/scanum.h"
#include "engine/catalogue.h"
#include "report/agree.h"
#include "report/evalf.h"
#include "report/report_fixture.h"
#include "report/wrtfun.h"
#include "support/memory_env.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto {
namespace {

using report_test::FillDesign;
using report_test::Lines;
using report_test::SetData;
using report_test::SetModel;
using report_test::SetTerms;
using report_test::Term;

// Builds a small FORTRAN program around the function that WRTFUN prints and compares its results
// with three other sources of the same fit. Each case fills the shared state G with data, a model
// and terms; the coefficients are either given, with the design matrix filled to match, or come
// from FITMOD. The test then takes the source from the printed copy, the fit column from AGREE and
// the values of EVALF from the screen text. Last it compiles and runs the program and compares the
// values point by point, with Formula as the reference and tolerances from HalfUnit.
enum class How { kGiven, kManualFit, kAutomaticFit };

struct FitCase {
  const char* name;
  int dep;
  std::vector<int> indep;
  int npts;
  int ncols;
  std::function<float(int, int)> data;  // column j of point i
  std::vector<Term> terms;              // the coefficients count only for kGiven
  How how;
  std::string answers;                  // what the automatic choice asks
};

// Deterministic noise with a period of five points: i = 1 to 5 give 0, 0.02, -0.01, 0.01 and
// -0.02. It keeps a fit from being exact while each run sees the same data.
float Noise(int i) { return 0.01f * static_cast<float>((i * 7) % 5 - 2); }

std::vector<FitCase> Cases() {
  return {
      {"negative coefficient, two variables", 1, {2, 4}, 17, 4,
       [](int j, int i) {
         // Column 4 runs through 0.5 to 8.5 in scrambled order, since i * 5 modulo 17 takes each
         // of 0 to 16 once. It stays above zero because the last term takes its logarithm.
         return j == 2 ? 1.0f + 0.25f * static_cast<float>(i - 1)
                       : j == 4 ? 0.5f + 0.5f * static_cast<float>((i * 5) % 17) : 1.0f + 0.1f * static_cast<float>(i);
       },
       {{0, 1, 2.0f}, {2, 2, 1.5f}, {4, 20, -0.25f}}, How::kGiven, ""},
      {"no constant, one variable twice apart, an unused column", 3, {1, 2, 5}, 12, 5,
       [](int j, int i) { return 0.5f * static_cast<float>(i) + static_cast<float>(j); },
       {{1, 3, 0.75f}, {2, 38, -2.5f}, {1, 11, 4.0f}}, How::kGiven, ""},
      {"intercept alone", 2, {1}, 5, 2,
       [](int j, int i) { return static_cast<float>(i * j); },
       {{0, 1, 3.25f}}, How::kGiven, ""},
      {"integer powers", 1, {2}, 8, 2,
       [](int j, int i) { return j == 2 ? 1.0f + 0.25f * static_cast<float>(i - 1) : 2.0f * static_cast<float>(i); },
       [] {
         std::vector<Term> t = {{0, 1, -0.5f}};
         // One term for each function from 2 to 19 on the same column, with alternating signs: n =
         // 2 gives 1.5 and n = 3 gives -1.
         for (int n = 2; n <= 19; ++n)
           t.push_back({2, n, (n % 2 == 0 ? 1.0f : -1.0f) * 3.0f / static_cast<float>(n)});
         return t;
       }(),
       How::kGiven, ""},
      {"logarithms, fractional powers and exponentials", 1, {2, 3}, 11, 3,
       [](int j, int i) {
         // Column 2 rises from 0.5 to 3 and column 3 falls from 4 to 0.25. Both stay positive,
         // also halfway between points, so logarithms and fractional powers are defined.
         return j == 2 ? 0.5f + 0.25f * static_cast<float>(i - 1)
                       : j == 3 ? 4.0f - 0.375f * static_cast<float>(i - 1) : 1.0f * static_cast<float>(i);
       },
       [] {
         std::vector<Term> t = {{0, 1, 1.0f}};
         for (int n = 20; n <= 31; ++n)
           t.push_back({2, n, (n % 3 == 0 ? -1.0f : 1.0f) * 0.1f * static_cast<float>(n - 18)});
         for (int n = 32; n <= 37; ++n)
           t.push_back({3, n, (n % 2 == 0 ? 0.25f : -0.125f)});
         return t;
       }(),
       How::kGiven, ""},
      {"decaying exponentials and a zero coefficient", 4, {1, 3}, 9, 4,
       [](int j, int i) {
         // Column 3 starts at 0.25 and not at 0, because function 40 divides by the column value.
         return j == 3 ? 0.25f * static_cast<float>(i) : static_cast<float>(i + j);
       },
       {{3, 38, 2.5f}, {3, 39, -1.75f}, {0, 1, 0.0f}, {3, 40, 0.0f}, {1, 2, -3.0e-3f}},
       How::kGiven, ""},
      {"sines and cosines", 1, {2}, 25, 2,
       [](int j, int i) { return j == 2 ? 0.25f * static_cast<float>(i - 1) : 1.0f + static_cast<float>(i); },
       [] {
         std::vector<Term> t;
         // The twenty sine and cosine functions without an intercept, so the sum in the written
         // function starts from zero. Coefficients shrink from -1/2 at n = 41 to 1/21 at n = 60.
         for (int n = 41; n <= 60; ++n)
           t.push_back({2, n, (n % 2 == 0 ? 1.0f : -1.0f) / static_cast<float>(n - 39)});
         return t;
       }(),
       How::kGiven, ""},
      {"manual fit", 1, {2, 3}, 20, 3,
       [](int j, int i) {
         const float x2 = 1.0f + 0.5f * static_cast<float>(i - 1);
         const float x3 = 1.0f + static_cast<float>((i * 7) % 11);
         if (j == 2) return x2;
         if (j == 3) return x3;
         // The data follow the four terms listed below plus noise. x2 is at least 1 and x3 lies
         // between 1 and 11, so the logarithm and the reciprocal exist at each point.
         return 2.0f + 3.0f * std::log(x2) - 0.5f * x2 * x2 + 4.0f / x3 + Noise(i);
       },
       {{0, 1, 0}, {2, 20, 0}, {2, 3, 0}, {3, 11, 0}}, How::kManualFit, ""},
      {"automatic fit with sines", 1, {2, 3}, 25, 3,
       [](int j, int i) {
         const float x2 = 0.25f * static_cast<float>(i - 1);
         const float x3 = 1.0f + static_cast<float>((i * 7) % 10);
         if (j == 2) return x2;
         if (j == 3) return x3;
         return 10.0f + 3.0f * std::sin(x2) + std::cos(2.0f * x2) + 0.2f * x3 + Noise(i);
       },
       {}, How::kAutomaticFit, "5\nY\n"},
      {"automatic fit without sines", 3, {1, 2}, 15, 3,
       [](int j, int i) {
         const float x1 = 1.0f + 0.5f * static_cast<float>(i - 1);
         const float x2 = 2.0f + static_cast<float>((i * 4) % 7);
         if (j == 1) return x1;
         if (j == 2) return x2;
         // The product of x1 and x2 cannot be written as terms of one column each, so the fit
         // leaves a remainder. That does no harm: the test compares the written function with the
         // fit, not with the data.
         return 5.0f * std::exp(-x1) + 0.2f * x1 * x2 + 1.0f / x2 + Noise(i);
       },
       {}, How::kAutomaticFit, "4\n"},
  };
}

// The number shown in a field, e.g. "  .50000    " or " -1.23457E-05".
float Shown(const std::string& field) {
  char* end = nullptr;
  // strtof skips leading blanks and stops at trailing ones. If it converts nothing, end stays at
  // the start of the field, the expectation fails and the caller goes on with 0.
  const float v = std::strtof(field.c_str(), &end);
  EXPECT_NE(end, field.c_str()) << "no number in [" << field << "]";
  return v;
}

// Half a unit in the fifth significant digit of a shown value.
double HalfUnit(float shown) {
  // Zero has no leading digit, and its logarithm would be minus infinity.
  if (shown == 0.0f) return 0.0;
  // The floor of the logarithm finds the leading digit: 2.5 gives 0, so the fifth digit is worth
  // 0.0001 and the result is 0.00005; 12345 gives 4 and a result of 0.5. The last factor leaves
  // room for rounding at the exact limit.
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(static_cast<double>(shown)))) - 4.0) *
         1.000001;
}

// The formula at x (x[j] the value of column j) and the size of its terms,
// which bounds the error of evaluating it in single precision.
void Formula(const float* x, double* value, double* size) {
  *value = 0.0;
  *size = 0.0;
  // Function 1 is the constant, whose column is 0, so it bypasses FOFX. Adding 1 to the size of
  // each function value keeps the bound from vanishing where a sine or cosine passes through zero
  // although its argument carries a rounding error.
  for (int k = 1; k <= G.NTERM; ++k) {
    const double f = G.TFUN(k) == 1 ? 1.0 : FOFX(x[G.TCOL(k)], G.TFUN(k));
    *value += static_cast<double>(G.COEF(k)) * f;
    *size += std::fabs(static_cast<double>(G.COEF(k))) * (std::fabs(f) + 1.0);
  }
}

// Ten significant digits are enough for a float to survive the way through text unchanged, and the
// E exponent makes the text a single precision constant in FORTRAN.
std::string Real(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9E", static_cast<double>(v));
  return buf;
}

// Six significant digits, as a user might type them; the text may therefore stand for a slightly
// different float than v.
std::string Typed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Zero means that the command ran and succeeded. Redirections are part of the command text.
int Shell(const std::string& command) { return std::system(command.c_str()); }

class FortranTest : public ::testing::Test {
 protected:
  // Must stay ahead of dir_, which is initialised from it; members are initialised in the order of
  // declaration.
  TempDir tmp_;
  const std::string dir_ = tmp_.path().string();
};

TEST_F(FortranTest, WrittenFunctionCompilesAndAgrees) {
  // Without gfortran the test fails rather than being skipped.
  ASSERT_EQ(Shell("gfortran --version > /dev/null 2>&1"), 0) << "gfortran is needed";
  int case_no = 0;
  for (const FitCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ++case_no;
    ScriptedRun run(c.answers);
    SetData(c.npts, c.ncols, c.data);
    // SetModel takes an initializer list, which cannot be made from a vector at run time. It is
    // therefore called with no variables, which sets NIND to 0, and the count and columns are
    // filled in afterwards.
    SetModel(c.dep, std::initializer_list<int>());
    G.NIND = static_cast<int16_t>(c.indep.size());
    for (size_t v = 0; v < c.indep.size(); ++v)
      G.ICOL(static_cast<int>(v) + 2) = static_cast<int16_t>(c.indep[v]);
    SetTerms(c.terms);
    if (c.how == How::kGiven) {
      // Computes the design matrix from the data table and the terms, so both have to be set
      // before this.
      FillDesign();
    } else {
      G.AUTO = c.how == How::kAutomaticFit;
      // Cleared first, so that a non-zero value afterwards comes from FITMOD.
      G.IERR = 0;
      FITMOD();
      ASSERT_EQ(G.IERR, 0);
      ASSERT_FALSE(G.QUIT);
      ASSERT_GE(G.NTERM, 2);  // the data are made for several terms
    }

    // The used columns, in the order of the model.
    std::vector<int> used;
    // The outer loop gives the order and the break enters a column once, however many terms use
    // it. With variables 1, 2, 5 and terms on 1, 2, 1 the result is 1, 2. The intercept has column
    // 0 and matches none.
    for (int v = 2; v <= G.NIND + 1; ++v)
      for (int k = 1; k <= G.NTERM; ++k)
        if (G.TCOL(k) == G.ICOL(v)) {
          used.push_back(G.ICOL(v));
          break;
        }

    // The source exactly as the printed copy receives it.
    G.PRCOPY = true;
    WRTFUN();
    const std::vector<std::string> printed = Lines(run.Printed(), "\r\n");
    run.env.printed.clear();
    G.PRCOPY = false;
    // A blank line and a heading come before the source and must not reach the compiler.
    size_t first = 0;
    while (first < printed.size() && printed[first].rfind("      FUNCTION ", 0) != 0) ++first;
    ASSERT_LT(first, printed.size()) << "no FUNCTION line in the printed copy";
    ASSERT_EQ(printed.back(), "      END");
    std::string source;
    for (size_t l = first; l < printed.size(); ++l) {
      // Fixed-form FORTRAN ignores what stands beyond column 72, so a longer line would be cut
      // without notice.
      EXPECT_LE(printed[l].size(), 72u) << printed[l];
      source += printed[l] + "\n";
    }

    // The fit column of the agreement listing.
    size_t mark = run.Out().size();
    AGREE();
    const std::vector<std::string> listing = Lines(run.Out().substr(mark), "\n");
    // Two lines stand before the rows and four after them, hence point i is found at index i + 1.
    ASSERT_EQ(listing.size(), static_cast<size_t>(G.NPTS) + 6);
    std::vector<float> agree_fit;
    for (int i = 1; i <= G.NPTS; ++i)
      agree_fit.push_back(Shown(listing[static_cast<size_t>(i) + 1].substr(16, 13)));

    // The points: the data points, then the points halfway between them.
    std::vector<std::vector<float>> points;  // points[p][j], j = 0..9
    for (int i = 1; i <= G.NPTS; ++i) {
      std::vector<float> x(10, 0.0f);
      for (int j = 1; j <= G.NCOLS; ++j) x[static_cast<size_t>(j)] = G.DATTAB(j, i);
      points.push_back(x);
    }
    // Gives NPTS - 1 further points. An average of two table values lies within the column's
    // range, which matters because EVALF must not answer with "outside" below.
    for (int i = 1; i < G.NPTS; ++i) {
      std::vector<float> x(10, 0.0f);
      for (int j = 1; j <= G.NCOLS; ++j)
        x[static_cast<size_t>(j)] = 0.5f * (G.DATTAB(j, i) + G.DATTAB(j, i + 1));
      points.push_back(x);
    }

    // The evaluation at the typed points; the values it works with are
    // those the scanner makes of the typed text.
    std::vector<std::vector<float>> typed_points;
    std::vector<float> evalf_value;
    // A fit with the intercept alone has nothing to type; both vectors then stay empty and the
    // comparison covers the data points.
    if (!used.empty()) {
      std::string input;
      for (const std::vector<float>& x : points) {
        std::string line;
        for (int j : used) {
          if (!line.empty()) line += ' ';
          line += Typed(x[static_cast<size_t>(j)]);
        }
        input += line + "\n";
        char text[kInputLen];
        CHFILL(text, kInputLen, ' ');
        CHCOPY(text, line.data(), static_cast<int>(line.size()));
        float values[kMaxIndep] = {};
        // ierr starts at 1, so the zero asserted below must have been set by SCANUM.
        int16_t npos = 0, ierr = 1;
        SCANUM(text, kInputLen, &npos, values, static_cast<int16_t>(used.size()), &ierr);
        ASSERT_EQ(ierr, 0) << line;
        std::vector<float> t(10, 0.0f);
        // The scanner returns values in the order typed; they go back to their column numbers
        // here. With columns 2 and 4 used, values[0] goes to t[2] and values[1] to t[4].
        for (size_t u = 0; u < used.size(); ++u) t[static_cast<size_t>(used[u])] = values[u];
        typed_points.push_back(t);
      }
      // The additional newline adds an empty line after the last point. The loop below passes over
      // a prompt with nothing typed after it.
      run.env.input_ += input + "\n";
      mark = run.Out().size();
      EVALF();
      ASSERT_FALSE(G.QUIT);
      const std::vector<std::string> shown = Lines(run.Out().substr(mark), "\n");
      // Six characters for "enter " and three for each column name with its separator, which holds
      // for one-digit column numbers: 12 for two columns.
      const size_t prompt = 6 + 3 * used.size();  // "enter X2,X4 "
      for (size_t l = 0; l + 1 < shown.size(); ++l) {
        if (shown[l].rfind("enter ", 0) != 0 || shown[l].size() <= prompt) continue;
        ASSERT_EQ(shown[l + 1].find("outside"), std::string::npos) << shown[l + 1];
        evalf_value.push_back(Shown(shown[l + 1]));
      }
      // Values and points are paired by index further down, so one missing answer would shift the
      // rest.
      ASSERT_EQ(evalf_value.size(), points.size()) << run.Out().substr(mark);
    }

    // A program that calls the function at the data points and the typed
    // points and writes each value in full.
    std::string name = "X";
    name += std::to_string(G.ICOL(1));
    std::string program = "      PROGRAM CHECK\n";
    // Appends one call: an assignment to a variable for each used column, then a WRITE. Names that
    // begin with V or X are single precision reals by FORTRAN's default typing, so they match the
    // function without declarations.
    auto call = [&](const std::vector<float>& x) {
      std::string args;
      for (int j : used) {
        program += "      V" + std::to_string(j) + " = " + Real(x[static_cast<size_t>(j)]) + "\n";
        if (!args.empty()) args += ',';
        args += 'V';
        args += std::to_string(j);
      }
      program += "      WRITE(*,'(1PE17.9)') " + name + "(" + args + ")\n";
    };
    // The order fixes the meaning of the output lines: NPTS exact data points, then the typed
    // points, which begin with the data points again. For 17 points that makes 17 + 33 = 50 lines.
    for (int i = 0; i < G.NPTS; ++i) call(points[static_cast<size_t>(i)]);
    for (const std::vector<float>& x : typed_points) call(x);
    program += "      END\n";

    const std::string base = dir_ + "/fit" + std::to_string(case_no);
    { std::ofstream(base + "_fun.f") << source; }
    { std::ofstream(base + "_main.f") << program; }
    // The function is compiled apart from the main program, so that the messages concern the
    // written source alone. The check for an empty message file makes even a warning a failure.
    const int compiled = Shell("gfortran -c -o '" + base + "_fun.o' '" + base + "_fun.f' > '" +
                             base + "_fun.err' 2>&1");
    EXPECT_EQ(compiled, 0) << source << ReadWholeFile(base + "_fun.err");
    EXPECT_EQ(ReadWholeFile(base + "_fun.err"), "") << source;
    // The failure is already recorded; there is nothing to link, but the other cases can still
    // run.
    if (compiled != 0) continue;
    ASSERT_EQ(Shell("gfortran -o '" + base + "' '" + base + "_main.f' '" + base +
                  "_fun.o' > '" + base + "_main.err' 2>&1"),
              0)
        << program << ReadWholeFile(base + "_main.err");
    ASSERT_EQ(Shell("'" + base + "' > '" + base + ".out'"), 0);
    std::vector<float> fortran;
    std::istringstream out(ReadWholeFile(base + ".out"));
    for (std::string line; std::getline(out, line);) fortran.push_back(Shown(line));
    ASSERT_EQ(fortran.size(), static_cast<size_t>(G.NPTS) + typed_points.size());

    for (size_t p = 0; p < fortran.size(); ++p) {
      const bool data_point = p < static_cast<size_t>(G.NPTS);
      // A typed point is judged at the values the scanner produced, not at the unrounded point.
      const std::vector<float>& x = data_point ? points[p] : typed_points[p - static_cast<size_t>(G.NPTS)];
      SCOPED_TRACE(data_point ? "data point " + std::to_string(p + 1)
                              : "typed point " + std::to_string(p - static_cast<size_t>(G.NPTS) + 1));
      double value, size;
      Formula(x.data(), &value, &size);
      // The slack follows the sizes of the terms and not their sum, since large terms that cancel
      // leave a small value but not a small rounding error. An intercept of 3.25 alone has size
      // 6.5 and slack 0.000065.
      const double slack = 1.0e-5 * size;
      EXPECT_NEAR(fortran[p], value, slack);
      if (data_point) {
        // The listing shows rounded values, so its own rounding is added to the slack.
        EXPECT_NEAR(fortran[p], agree_fit[p], HalfUnit(agree_fit[p]) + slack);
        if (!used.empty()) {
          EXPECT_NEAR(fortran[p], evalf_value[p], HalfUnit(evalf_value[p]) + slack);
        }
      } else {
        // The evaluation began with the data points as well, so its index counts from the first
        // typed point.
        const float shown = evalf_value[p - static_cast<size_t>(G.NPTS)];
        EXPECT_NEAR(fortran[p], shown, HalfUnit(shown) + slack);
      }
    }
  }
}

}  // namespace
}  // namespace velto
