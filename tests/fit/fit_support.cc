#include "fit/fit_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "state/shared_state.h"

namespace velto {

void SetData(const std::vector<std::vector<float>>& points) {
  G.NPTS = static_cast<int16_t>(points.size());
  G.NCOLS = static_cast<int16_t>(points.empty() ? 0 : points[0].size());
  for (int i = 1; i <= G.NPTS; ++i)
    for (int j = 1; j <= G.NCOLS; ++j) G.DATTAB(j, i) = points[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
  for (int j = 1; j <= G.NCOLS; ++j) {
    G.COLMIN(j) = G.COLMAX(j) = G.DATTAB(j, 1);
    for (int i = 2; i <= G.NPTS; ++i) {
      if (G.DATTAB(j, i) < G.COLMIN(j)) G.COLMIN(j) = G.DATTAB(j, i);
      if (G.DATTAB(j, i) > G.COLMAX(j)) G.COLMAX(j) = G.DATTAB(j, i);
    }
  }
  G.MAXTRM = static_cast<int16_t>(G.NPTS - 1 < kMaxTerms ? G.NPTS - 1 : kMaxTerms);
}

void SetModel(int ycol, const std::vector<int>& xcols, bool automatic) {
  for (int j = 1; j <= 9; ++j) G.ICOL(j) = 0;
  G.ICOL(1) = static_cast<int16_t>(ycol);
  G.NIND = static_cast<int16_t>(xcols.size());
  for (size_t j = 0; j < xcols.size(); ++j) G.ICOL(static_cast<int>(j) + 2) = static_cast<int16_t>(xcols[j]);
  G.AUTO = automatic;
}

void SetTerms(const std::vector<std::pair<int, int>>& terms) {
  G.NTERM = static_cast<int16_t>(terms.size());
  for (size_t k = 0; k < terms.size(); ++k) {
    G.TCOL(static_cast<int>(k) + 1) = static_cast<int16_t>(terms[k].first);
    G.TFUN(static_cast<int>(k) + 1) = static_cast<int16_t>(terms[k].second);
  }
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/fit/fixtures/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture " << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::vector<float>> NistData(const std::string& name) {
  std::istringstream in(Fixture(name + ".dat"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header names the data lines: "Data   (lines 61 to 96)".
  int first = 0, last = 0;
  for (const std::string& line : lines) {
    const size_t at = line.find("Data ");
    const size_t lp = line.find("(lines");
    if (at != std::string::npos && lp != std::string::npos &&
        std::sscanf(line.c_str() + lp, "(lines %d to %d)", &first, &last) == 2)
      break;
  }
  std::vector<std::vector<float>> points;
  for (int n = first; n >= 1 && n <= last && n <= static_cast<int>(lines.size()); ++n) {
    std::istringstream row(lines[static_cast<size_t>(n - 1)]);
    std::vector<float> point;
    for (float v; row >> v;) point.push_back(v);
    if (!point.empty()) points.push_back(point);
  }
  EXPECT_FALSE(points.empty()) << name;
  return points;
}

std::vector<std::vector<float>> PlainData(const std::string& name) {
  std::istringstream in(Fixture(name));
  std::vector<std::vector<float>> points;
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<float> point;
    for (float v; row >> v;) point.push_back(v);
    if (!point.empty() && row.eof()) points.push_back(point);
  }
  EXPECT_FALSE(points.empty()) << name;
  return points;
}

void ExpectSameAsFile(const std::string& name, const std::string& text) {
  const std::string want = Fixture(name);
  if (want == text) return;
  std::ofstream(name + ".actual", std::ios::binary) << text;
  ADD_FAILURE() << "output differs from tests/fit/fixtures/" << name << "; written to "
                << name << ".actual\n"
                << text;
}

}  // namespace velto
