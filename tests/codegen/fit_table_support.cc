// SPDX-License-Identifier: MIT
#include "codegen/fit_table.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

namespace velto::codegen_test {

namespace {

// Expands a compact list of hand-written formulas into fits with the points at which their
// generated source is evaluated. FitTable walks the list from Specs twice, extended precision
// first and then single, turns each entry into an engine::Formula and has TablePoints make its
// points. Nothing is fitted here: coefficients are given and the residual is a made-up figure.
// Columns count from 1, so ranges carry an unused entry 0, while the header names start at column
// 1 and are shifted when copied. The seed grows by one with each fit, so fits draw from different
// sequences.
struct Term {
  int column;  // 0 the constant
  int function;
  double coef;
  int power = 0;
};

// Entries are filled by position, so the order of the fields matters. lo and hi must have the same
// length, which sets how many columns a point has, and must reach the highest column used by a
// term.
struct Spec {
  const char* name;
  const char* y;                   // the dependent column's header name, without the prefix
  int y_column;
  std::vector<const char*> names;  // header names of columns 1.. (nullptr: none)
  std::vector<double> lo, hi;      // range of column c at [c] (0 unused)
  std::vector<Term> terms;
  int points;
  double single_scale = 1.0;       // coefficients times this in single precision
};

// The loops cover functions 2 to 60 in families (2 to 10, 11 to 19, 20 to 31, 32 to 40, 41 to 50,
// 51 to 60); function 1 is the constant. Coefficients vary in size and sign by simple rules.
std::vector<Spec> Specs() {
  std::vector<Term> powers = {{0, 1, 1.5}};
  // Multiples of 3 are negative: n = 2 gives 0.35 and n = 3 gives about -0.233.
  for (int n = 2; n <= 10; ++n) powers.push_back({1, n, (n % 3 == 0 ? -0.7 : 0.7) / n});
  std::vector<Term> negative = {{0, 1, 0.5}};
  for (int n = 11; n <= 19; ++n) negative.push_back({1, n, 0.3 + 0.01 * n});
  std::vector<Term> logs = {{0, 1, 20.0}};
  for (int n = 20; n <= 31; ++n) logs.push_back({1, n, (n % 2 == 0 ? 1.0 : -0.5) * (n - 18) / 7.0});
  std::vector<Term> exps = {{0, 1, 5.0}};
  for (int n = 32; n <= 40; ++n) exps.push_back({1, n, n == 36 ? -0.0625 : 0.125 * (n - 31)});
  std::vector<Term> sines = {{0, 1, 12.0}};
  for (int n = 41; n <= 50; ++n) sines.push_back({1, n, (n % 2 == 0 ? 1.0 : -1.0) / (n - 39)});
  std::vector<Term> cosines;
  for (int n = 51; n <= 60; ++n) cosines.push_back({1, n, (n % 2 == 0 ? -1.0 : 1.0) / (n - 49)});
  // Added last so that this formula does not open with its constant.
  cosines.push_back({0, 1, -15.0});
  std::vector<Term> beyond = {{0, 1, 2.0}};
  // Function 0 with an explicit power, including 0, 1 and 10 beside the large ones. Adding 25
  // keeps every coefficient positive, from 0.005 at -20 to 0.045 at 20. The range 0.9 to 1.3 keeps
  // the terms moderate, as 1.3**20 is about 190.
  for (int k : {12, -13, 20, -20, 0, 1, 10, -10}) beyond.push_back({1, 0, 0.001 * (k + 25), k});

  // An entry's position goes into its function name, residual and seed, so one inserted in the
  // middle changes those of all that follow.
  return {
      {"the constant alone", "constant", 1, {nullptr}, {0, 0}, {0, 0}, {{0, 1, 4.25}}, 6},
      {"the negative constant alone", "negconst", 1, {nullptr}, {0, 0}, {0, 0},
       {{0, 1, -3.5e-3}}, 5},
      {"X to X**9", "powers", 2, {"x"}, {0, 0.5}, {0, 2.5}, powers, 15},
      {"negative powers", "negpow", 2, {"x"}, {0, 0.8}, {0, 3.0}, negative, 15},
      {"logarithms and real powers", "logs", 2, {"T (K)"}, {0, 0.3}, {0, 6.0}, logs, 20},
      {"exponentials", "exps", 2, {"x"}, {0, 0.2}, {0, 3.0}, exps, 20},
      {"sines", "sines", 2, {"angle"}, {0, 0.0}, {0, 6.0}, sines, 25},
      {"cosines, no constant first", "cosines", 2, {"phase"}, {0, -0.2}, {0, 5.8}, cosines, 25},
      {"powers beyond the catalogue", "beyond", 2, {"x"}, {0, 0.9}, {0, 1.3}, beyond, 12},
      {"several variables, one unnamed", "vapour", 2, {"T (K)", nullptr, "P kPa", nullptr},
       {0, 280, 0, 1, -1}, {0, 400, 0, 50, 1},
       {{0, 1, 58.261224183839839}, {1, 11, -6911.8797178237452}, {1, 20, -5.3387084015806584},
        {3, 24, 0.01}, {4, 2, 0.25}, {4, 3, -0.125}},
       18},
      {"eight variables", "fuel", 9,
       // In f77 the two temperatures share six letters and mass would be an
       // integer; the FUNCTION statement needs a continuation line.
       {"temperature_inlet", "temperature_outlet", "pressure", "flow", "x value", "y value",
        "mass", nullptr, nullptr},
       {0, 1, 1, 2, 0.5, 1, -1, 0, 0.5, 0}, {0, 2, 3, 4, 2.5, 5, 1, 2, 1.5, 0},
       {{1, 24, 0.75}, {2, 20, 1.25}, {3, 2, -0.5}, {4, 38, 2.0}, {5, 11, 0.3}, {6, 3, 0.2},
        {7, 32, 0.1}, {8, 29, 0.4}, {0, 1, 3.0}},
       20},
      {"a quadratic (constexpr in C++)", "quadratic", 2, {"x"}, {0, -2}, {0, 3},
       {{0, 1, 0.5}, {1, 2, -1.25}, {1, 3, 0.75}}, 9},
      {"a variable apart and back", "apart", 1, {nullptr, "a", "b"}, {0, 0, 1, 1},
       {0, 0, 2, 3}, {{2, 2, 1.0}, {3, 2, 2.0}, {2, 3, 0.5}, {0, 1, 4.0}, {3, 21, -0.25}}, 10},
      {"negative coefficients, no constant", "negative", 2, {"x"}, {0, 1}, {0, 3},
       {{1, 2, -2.0}, {1, 4, -0.5}, {1, 34, -1.25}, {1, 26, -3.0e-2}}, 10},
      {"huge coefficients", "huge", 2, {"x"}, {0, 1}, {0, 5},
       {{0, 1, 1.0e300}, {1, 3, 2.5e299}, {1, 38, -3.5e299}, {1, 12, 7.0e298}}, 10, 1.0e-270},
      {"tiny coefficients", "tiny", 2, {"x"}, {0, 1}, {0, 5},
       {{0, 1, 1.0e-300}, {1, 23, 2.5e-301}, {1, 11, -3.5e-301}, {1, 51, 7.0e-302}}, 10,
       1.0e270},
  };
}

}  // namespace

std::vector<std::vector<double>> TablePoints(const std::vector<double>& lo,
                                             const std::vector<double>& hi, int n, bool single,
                                             unsigned seed) {
  const size_t cols = lo.size();
  // Through float and back to double gives a value that a float holds exactly.
  auto round = [single](double v) { return single ? static_cast<double>(static_cast<float>(v)) : v; };
  std::vector<std::vector<double>> points;
  for (int p = 0; p < n; ++p) {
    std::vector<double> x(cols, 0.0);
    for (size_t c = 1; c < cols; ++c) {
      // Column c visits the n values in the order p * step mod n, step prime to n.
      int step = static_cast<int>(2 * c + 1);
      while (std::gcd(step, n) != 1) ++step;
      // With step prime to n, i takes each of 0 to n - 1 once, so both ends of the range occur.
      // For n = 15, column 1 starts with step 3, moves on to 4 and visits 0, 4, 8, 12, 1 and so
      // on.
      const int i = (p * step) % n;
      // A single point takes the lower end; the general formula would divide zero by zero.
      x[c] = round(n == 1 ? lo[c] : lo[c] + (hi[c] - lo[c]) * i / (n - 1));
    }
    points.push_back(x);
  }
  // One generator serves all columns in turn, so adding a column changes the values drawn for the
  // others.
  std::mt19937 gen(seed);
  for (size_t p = 0; p < kInsidePoints; ++p) {
    std::vector<double> x(cols, 0.0);
    for (size_t c = 1; c < cols; ++c)
      x[c] = round(std::uniform_real_distribution<double>(lo[c], hi[c])(gen));
    points.push_back(x);
  }
  return points;
}

std::vector<Fit> FitTable() {
  std::vector<Fit> fits;
  unsigned seed = 1;
  for (bool single : {false, true}) {
    // Starts again for the second precision, so the same entry is E05 in one and S05 in the other.
    int index = 0;
    for (const Spec& s : Specs()) {
      ++index;
      Fit fit;
      fit.name = std::string(s.name) + (single ? ", single" : ", extended");
      engine::Formula& f = fit.formula;
      f.y_column = s.y_column;
      f.single = single;
      f.points = s.points;
      f.residual = 1.25e-3 * index;
      f.names.assign(s.names.size() + 1, "");
      for (size_t c = 0; c < s.names.size(); ++c)
        if (s.names[c] != nullptr) f.names[c + 1] = s.names[c];
      // Distinct function names in every language, the prefix unique within
      // six characters: E01 extended, S01 single.
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "%c%02d ", single ? 'S' : 'E', index);
      // The dependent column may lie beyond the named ones: with the one name "x" and y in column
      // 2, the list has two entries and needs a third.
      if (f.names.size() <= static_cast<size_t>(s.y_column)) f.names.resize(static_cast<size_t>(s.y_column) + 1);
      f.names[static_cast<size_t>(s.y_column)] = prefix + std::string(s.y);
      for (const Term& t : s.terms) {
        f.terms.push_back({t.column, t.function, t.power});
        // Scaling comes before the rounding to float: 1.0e300 would overflow and 1.0e-300 would
        // become 0, but times 1.0e-270 and 1.0e270 they are about 1e30 and 1e-30.
        const double c = single ? t.coef * s.single_scale : t.coef;
        f.coef.push_back(single ? static_cast<double>(static_cast<float>(c)) : c);
      }
      fit.points = TablePoints(s.lo, s.hi, s.points, single, seed++);
      fits.push_back(std::move(fit));
    }
  }
  return fits;
}

}  // namespace velto::codegen_test
