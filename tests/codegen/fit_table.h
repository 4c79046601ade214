// SPDX-License-Identifier: MIT
// The table of fits whose written source the toolchain tests run: every
// catalogue function at least once, one variable and eight, the constant
// alone, powers beyond the catalogue, negative, huge and tiny coefficients;
// each fit in extended and in single precision. Points: the data points
// (min and max of each column among them), then 100 points inside the data
// range, in single precision rounded to float as the fit takes them.
#ifndef VELTO_TESTS_CODEGEN_FIT_TABLE_H_
#define VELTO_TESTS_CODEGEN_FIT_TABLE_H_

#include <vector>

#include "codegen/toolchain_support.h"

namespace velto::codegen_test {

constexpr size_t kInsidePoints = 100;

std::vector<Fit> FitTable();

// x[c] for each column c of a point: n evenly spaced data values of each
// column in [lo[c], hi[c]] (in a different order for each column), then
// kInsidePoints drawn at random (fixed seed) inside the data range.
std::vector<std::vector<double>> TablePoints(const std::vector<double>& lo,
                                             const std::vector<double>& hi, int n, bool single,
                                             unsigned seed);

}  // namespace velto::codegen_test

#endif  // VELTO_TESTS_CODEGEN_FIT_TABLE_H_
