// SPDX-License-Identifier: MIT
// Known formulas for the automatic choice of terms: random problems of a
// constant plus a few catalogue terms of a few variables, with the data
// they give at random points and a little noise, for the tests (a few fixed
// seeds) and the selection benchmark (many seeds).
//
// MakeProblem(seed, setting): the same problem for the same seed and
// setting on every machine (the random numbers are drawn by std::mt19937_64
// and turned into values by our own arithmetic, not by the library's
// distributions, whose results may differ between libraries).
// A known formula: `vars` independent columns 2..vars+1, each over a random range
// (positive, negative or around zero; uniform or spread over decades), and
// y in column 1: a constant plus `terms` distinct (column, function) terms,
// functions 2..40 suitable on their column's range; when there are at least
// as many terms as columns every column has a term, otherwise the terms lie
// on distinct columns and the rest are there to mislead. Each term's part
// of y has at least `min_share` of the variance of y (drawn again until it
// has). Then Gaussian noise of `noise` times the standard deviation of y.
#ifndef VELTO_TESTS_ENGINE_PROBLEMS_H_
#define VELTO_TESTS_ENGINE_PROBLEMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/table_q.h"

namespace velto::engine {

struct ProblemSetting {
  int min_vars = 1, max_vars = 3;
  int min_terms = 1, max_terms = 3;  // besides the constant
  long long points = 60;
  double noise = 1e-4;
  double min_share = 0.05;
};

// The two settings: 1 to 3 terms of 1 to 3 variables, and 4 or 5
// terms over 1 to 8 variables at 500 points.
ProblemSetting EasySetting(long long points);
ProblemSetting HardSetting();

struct KnownFormula {
  TableQ table;
  int ycol = 1;
  std::vector<int> xcols;
  std::vector<FormulaTerm> truth;  // the constant first, then by column, function
  std::vector<double> coef;        // of truth
};

KnownFormula MakeProblem(uint64_t seed, const ProblemSetting& s);

// "1. + X2:ALOG(X) + ..." for messages.
std::string Describe(const std::vector<FormulaTerm>& terms);

}  // namespace velto::engine

#endif  // VELTO_TESTS_ENGINE_PROBLEMS_H_
