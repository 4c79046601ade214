// SPDX-License-Identifier: MIT
// Sets up the program-wide data as a fit leaves it, so that the reports can
// be exercised without the fitting: the data table with its column ranges,
// the model, the terms with their coefficients and the design matrix.
#ifndef VELTO_TESTS_REPORT_REPORT_FIXTURE_H_
#define VELTO_TESTS_REPORT_REPORT_FIXTURE_H_

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/printer.h"
#include "state/shared_state.h"
#include "engine/catalogue.h"
#include "support/memory_env.h"

namespace velto {
namespace report_test {

struct Term {
  int col;  // 0 for the intercept
  int fun;  // 1..60
  float coef;
};

// npts points of ncols columns, value(j, i) for column j of point i; the
// column ranges and the term limit as the column checks leave them.
inline void SetData(int npts, int ncols, const std::function<float(int, int)>& value) {
  G.NPTS = static_cast<int16_t>(npts);
  G.NCOLS = static_cast<int16_t>(ncols);
  for (int j = 1; j <= ncols; ++j) {
    for (int i = 1; i <= npts; ++i) {
      const float v = value(j, i);
      G.DATTAB(j, i) = v;
      if (i == 1 || v < G.COLMIN(j)) G.COLMIN(j) = v;
      if (i == 1 || v > G.COLMAX(j)) G.COLMAX(j) = v;
    }
  }
  G.MAXTRM = static_cast<int16_t>(npts - 1 < kMaxTerms ? npts - 1 : kMaxTerms);
}

// ICOL(1) = dep, ICOL(2..) = indep (ascending, as the model dialog leaves it).
inline void SetModel(int dep, std::initializer_list<int> indep) {
  G.ICOL(1) = static_cast<int16_t>(dep);
  int v = 1;
  for (int c : indep) G.ICOL(++v) = static_cast<int16_t>(c);
  G.NIND = static_cast<int16_t>(v - 1);
}

inline void SetTerms(const std::vector<Term>& terms) {
  G.NTERM = static_cast<int16_t>(terms.size());
  int k = 0;
  for (const Term& t : terms) {
    ++k;
    G.TCOL(k) = static_cast<int16_t>(t.col);
    G.TFUN(k) = static_cast<int16_t>(t.fun);
    G.COEF(k) = t.coef;
  }
}

// DESIGN(k, i) as the fitting computes it.
inline void FillDesign() {
  for (int k = 1; k <= G.NTERM; ++k)
    for (int i = 1; i <= G.NPTS; ++i)
      G.DESIGN(k, i) = G.TFUN(k) == 1 ? 1.0f : FOFX(G.DATTAB(G.TCOL(k), i), G.TFUN(k));
}

// The lines of a text whose lines end in `end` ("\n" or "\r\n").
inline std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

}  // namespace report_test
}  // namespace velto

#endif  // VELTO_TESTS_REPORT_REPORT_FIXTURE_H_
