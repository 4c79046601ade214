// SPDX-License-Identifier: MIT
// The program-wide data: every item that more than one routine reads or
// writes. The question-and-answer routines take no arguments and find their
// inputs and leave their results here; `G` is the one instance.
//
// Integers are INT16 (int16_t), reals single precision (float), texts fixed
// length and blank-padded. Data arrays are 1-based (Vec, Mat); screen rows and
// columns elsewhere are 0-based. At program start every item is zero, every
// flag false and every text empty (zero characters).
#ifndef VELTO_STATE_SHARED_STATE_H_
#define VELTO_STATE_SHARED_STATE_H_

#include <cstdint>
#include <string_view>

#include "state/fixed_array.h"
#include "state/limits.h"

namespace velto {

// A fixed-length text, 1-based like the other arrays.
template <int N>
struct Text {
  char c[N];

  char& operator()(int i) { VELTO_BOUND(i, N); return c[i - 1]; }
  char operator()(int i) const { VELTO_BOUND(i, N); return c[i - 1]; }
  char* data() { return c; }
  const char* data() const { return c; }
  std::string_view view() const { return std::string_view(c, N); }
  operator std::string_view() const { return view(); }
  static constexpr int size() { return N; }
};

struct SharedState {
  // State group.
  int16_t IERR;                              // status of the last operation; 0 success
  int16_t NPTS;                              // 0..500 points held in DATTAB
  int16_t NCOLS;                             // 2..9 columns of every point
  int16_t NTERM;                             // 0..MAXTRM terms of the current fit
  int16_t NIND;                              // 1..8 independent variables of the model
  bool QUIT;                                 // the run is to end; never cleared once set
  bool PRCOPY;                               // report lines also go to the printed copy
  bool AUTO;                                 // functions chosen automatically (A), not by hand
  Vec<int16_t, kMaxCols> ICOL;               // 0..9: (1) dependent column, (j+1) independent j
  Vec<int16_t, kMaxTerms> TCOL;              // 0..9: data column of term k; 0 for the intercept
  Vec<int16_t, kMaxTerms> TFUN;              // 1..60: catalogue function of term k
  Vec<float, kMaxCols> SCNVAL;               // numbers found by the last scan
  Vec<float, kMaxCols> COLMIN;               // smallest value of each column
  Vec<float, kMaxCols> COLMAX;               // largest value of each column
  int16_t MAXTRM;                            // 2..20: min(20, NPTS - 1)
  Text<kReportLen> OUTLIN;                   // the report line, built by the formatter
  Text<kInputLen> INPLIN;                    // the input line, typed or read from the data file
  Text<1> ANSKEY;                            // the key given to the last single-key question

  // Table group: 500 x (9 + 20 + 1) single-precision values.
  Mat<float, kMaxCols, kMaxPoints> DATTAB;   // DATTAB(j, i): column j of point i
  Mat<float, kMaxTerms, kMaxPoints> DESIGN;  // DESIGN(k, i): basis value of term k at point i
  Vec<float, kMaxPoints> RESID;              // residual of each point

  // Normal-equation group. AMAT is packed with leading dimension NTERM.
  Vec<float, kMaxTerms * kMaxTerms> AMAT;    // matrix of the normal equations
  Vec<float, kMaxTerms> BVEC;                // their right-hand side
  Vec<int16_t, kMaxTerms> SOLWK;             // the solver's order of unknowns
  Vec<float, kMaxTerms> COEF;                // coefficient of each term
};

static_assert(sizeof(SharedState::DATTAB) + sizeof(SharedState::DESIGN) +
                  sizeof(SharedState::RESID) == 60000,
              "the table group holds 500 x (9 + 20 + 1) single values");

extern SharedState G;

// Puts every item back to its start value (zero, false, empty).
void ResetSharedState();

}  // namespace velto

#endif  // VELTO_STATE_SHARED_STATE_H_
