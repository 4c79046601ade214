// SPDX-License-Identifier: MIT
// Test support for the fitting engine: data tables put straight into the
// program-wide data, models and terms, the NIST fixture reader, and the
// comparison of printed output with checked-in expected files.
#ifndef VELTO_TESTS_FIT_FIT_SUPPORT_H_
#define VELTO_TESTS_FIT_FIT_SUPPORT_H_

#include <string>
#include <utility>
#include <vector>

namespace velto {

// Points, each a row of column values. Sets NPTS, NCOLS, DATTAB, COLMIN,
// COLMAX and MAXTRM = min(20, NPTS - 1).
void SetData(const std::vector<std::vector<float>>& points);

// The model: dependent column, independent columns, automatic or not.
void SetModel(int ycol, const std::vector<int>& xcols, bool automatic);

// The terms as (column, function) pairs.
void SetTerms(const std::vector<std::pair<int, int>>& terms);

// The data lines of a NIST StRD file in tests/fit/fixtures (y first).
std::vector<std::vector<float>> NistData(const std::string& name);

// The lines of tests/fit/fixtures/<name> that begin with a number, each a
// point; other lines are passed over.
std::vector<std::vector<float>> PlainData(const std::string& name);

// The text of tests/fit/fixtures/<name>.
std::string Fixture(const std::string& name);

// Compares text with tests/fit/fixtures/<name>; on a difference writes the
// text to <name>.actual in the working directory and fails.
void ExpectSameAsFile(const std::string& name, const std::string& text);

}  // namespace velto

#endif  // VELTO_TESTS_FIT_FIT_SUPPORT_H_
