// SPDX-License-Identifier: MIT
#include "fit/fit_support.h"

#include <gtest/gtest.h>

#include "state/shared_state.h"
#include "support/nist_rows.h"

namespace velto {

// Loads a test's points into G, where the fitting code finds its input; SetModel and SetTerms fill
// in the rest. Indices in G count from 1, column before point. Model and terms are left as they
// were, so a test sets them itself.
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
  // Keeps the terms fewer than the points: 4 points allow 3, while 32 stop at kMaxTerms.
  G.MAXTRM = static_cast<int16_t>(G.NPTS - 1 < kMaxTerms ? G.NPTS - 1 : kMaxTerms);
}

void SetModel(int ycol, const std::vector<int>& xcols, bool automatic) {
  // Clears all nine slots so that a shorter model keeps no column of a longer one. Slot 1 is y and
  // the variables follow in the order given: {3, 2} puts 3 in slot 2 and 2 in slot 3.
  for (int j = 1; j <= 9; ++j) G.ICOL(j) = 0;
  G.ICOL(1) = static_cast<int16_t>(ycol);
  G.NIND = static_cast<int16_t>(xcols.size());
  for (size_t j = 0; j < xcols.size(); ++j) G.ICOL(static_cast<int>(j) + 2) = static_cast<int16_t>(xcols[j]);
  G.AUTO = automatic;
}

// The intercept is the pair (0, 1). Slots past NTERM keep their earlier values.
void SetTerms(const std::vector<std::pair<int, int>>& terms) {
  G.NTERM = static_cast<int16_t>(terms.size());
  for (size_t k = 0; k < terms.size(); ++k) {
    G.TCOL(static_cast<int>(k) + 1) = static_cast<int16_t>(terms[k].first);
    G.TFUN(static_cast<int>(k) + 1) = static_cast<int16_t>(terms[k].second);
  }
}

std::string Fixture(const std::string& name) { return velto::testing::FitFixture(name); }

std::vector<std::vector<float>> NistData(const std::string& name) {
  return velto::testing::NistRows(name);
}

std::vector<std::vector<float>> PlainData(const std::string& name) {
  std::istringstream in(Fixture(name));
  std::vector<std::vector<float>> points;
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<float> point;
    for (float v; row >> v;) point.push_back(v);
    // A line counts only if it is numeric to its end, not merely at its start.
    if (!point.empty() && row.eof()) points.push_back(point);
  }
  EXPECT_FALSE(points.empty()) << name;
  return points;
}

void ExpectSameAsFile(const std::string& name, const std::string& text) {
  const std::string want = Fixture(name);
  if (want == text) return;
  // Binary mode keeps the newlines as they are, so the written file can be compared byte for byte.
  // The failure is not fatal, and the calling test goes on.
  std::ofstream(name + ".actual", std::ios::binary) << text;
  ADD_FAILURE() << "output differs from tests/fit/fixtures/" << name << "; written to "
                << name << ".actual\n"
                << text;
}

}  // namespace velto
