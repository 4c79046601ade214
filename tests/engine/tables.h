// SPDX-License-Identifier: MIT
// Tables for the engine's tests, column-major and read without the program's
// reader: the data lines of a NIST StRD file, the numeric lines of a plain
// file, and the recorded output of the interactive program, in
// tests/fit/fixtures. A single-precision policy for __float128 shows that
// the engine's templates take an extended type.
#ifndef VELTO_TESTS_ENGINE_TABLES_H_
#define VELTO_TESTS_ENGINE_TABLES_H_

#include <string>
#include <vector>

#include "engine/arithmetic.h"
#include "engine/quad.h"
#include "engine/selection.h"

namespace velto::engine::testing {

// Column-major: column(c) is column c + 1 of the file at every point.
struct Table {
  long points = 0;
  int columns = 0;
  std::vector<float> values;
  const float* column(int c) const { return values.data() + static_cast<long>(c) * points; }
};

std::string Fixture(const std::string& name);

// The data lines of a NIST StRD file, "Data (lines a to b)" in its header.
Table NistTable(const std::string& name);

// The lines of a fixture that are all numbers, each a point.
Table PlainTable(const std::string& name);

// A selection problem over t: y is column 1, the variables columns 2.. as
// listed (1-based), their candidates SUIT's without the trig functions.
Problem<float> Automatic(const Table& t, const std::vector<int>& xcols);

// The rows of the term table of a recorded selection, and the rows of its
// coefficient table, as printed.
std::vector<std::string> RecordedRows(const std::string& text, const std::string& header);

// A row as the interactive program prints it: number, "X=X" and column,
// function name, then each value as 1PE12.5 after a blank.
std::string Row(int n, Term t, const std::vector<float>& values);

}  // namespace velto::engine::testing

#endif  // VELTO_TESTS_ENGINE_TABLES_H_
