// SPDX-License-Identifier: MIT
// The fixtures of the fitting tests, and the data rows of a NIST StRD file:
// its header names the data lines ("Data   (lines 61 to 96)"), each a point
// with y first. Header-only, so that the engine's tests, which link nothing
// of the program, use it too.
#ifndef VELTO_TESTS_SUPPORT_NIST_ROWS_H_
#define VELTO_TESTS_SUPPORT_NIST_ROWS_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velto::testing {

// The whole of tests/fit/fixtures/NAME.
inline std::string FitFixture(const std::string& name) {
  std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture " << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The points of the fixture NAME.dat as single values, one row a point.
inline std::vector<std::vector<float>> NistRows(const std::string& name) {
  std::istringstream in(FitFixture(name + ".dat"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int first = 0, last = 0;
  for (const std::string& line : lines) {
    const size_t at = line.find("Data ");
    const size_t lp = line.find("(lines");
    if (at != std::string::npos && lp != std::string::npos &&
        std::sscanf(line.c_str() + lp, "(lines %d to %d)", &first, &last) == 2)
      break;
  }
  std::vector<std::vector<float>> rows;
  for (int n = first; n >= 1 && n <= last && n <= static_cast<int>(lines.size()); ++n) {
    std::istringstream row(lines[static_cast<size_t>(n - 1)]);
    std::vector<float> point;
    for (float v; row >> v;) point.push_back(v);
    if (!point.empty()) rows.push_back(point);
  }
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_NIST_ROWS_H_
