// The program-wide data: every item that more than one routine reads or
// writes. The question-and-answer routines take no arguments and find their
// inputs and leave their results here; `G` is the one instance.
//
// Integers are INT16 (int16_t), reals single precision (float), texts fixed
// length and blank-padded. Data arrays are 1-based (Vec, Mat); screen rows and
// columns elsewhere are 0-based. At program start every item is zero, every
// flag false and every text empty (zero characters).
#ifndef VELTO_DRIVER_SHARED_STATE_H_
#define VELTO_DRIVER_SHARED_STATE_H_

#include <cstdint>
#include <string_view>

#include "driver/fixed_array.h"

namespace velto {

// Limits of the whole system.
constexpr int kMaxPoints = 500;   // points in DATTAB
constexpr int kMaxCols = 9;       // columns of a point
constexpr int kMinCols = 2;
constexpr int kMinPoints = 3;     // points needed before a fit
constexpr int kMaxTerms = 20;     // terms of a fit
constexpr int kMaxIndep = 8;      // independent variables (one column is Y)
constexpr int kInputLen = 128;    // characters of an input line
constexpr int kReportLen = 80;    // characters of a report line
constexpr int kFunctions = 60;    // catalogue functions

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
  int16_t IERR;                 // status of the last operation that reports one; 0 success
  int16_t NPTS;                 // 0..500 points held in DATTAB
  int16_t NCOLS;                // 2..9 columns of every point
  int16_t NTERM;                // 0..MAXTRM terms of the current fit
  int16_t NIND;                 // 1..8 independent variables of the model
  bool QUIT;                    // the run is to end; never cleared once set
  bool PRCOPY;                  // report lines also go to the printed copy
  bool AUTO;                    // functions chosen automatically (A), not by hand (M)
  Vec<int16_t, 9> ICOL;         // 0..9: ICOL(1) dependent column, ICOL(j+1) independent j
  Vec<int16_t, 20> TCOL;        // 0..9: data column of term k; 0 for the intercept
  Vec<int16_t, 20> TFUN;        // 1..60: catalogue function of term k
  Vec<float, 9> SCNVAL;         // numbers found by the last scan
  Vec<float, 9> COLMIN;         // smallest value of each column
  Vec<float, 9> COLMAX;         // largest value of each column
  int16_t MAXTRM;               // 2..20: min(20, NPTS - 1)
  Text<kReportLen> OUTLIN;      // the report line, built by the formatter
  Text<kInputLen> INPLIN;       // the input line, typed or read from the data file
  Text<1> ANSKEY;               // the key given to the last single-key question

  // Table group: 500 x (9 + 20 + 1) single-precision values.
  Mat<float, 9, 500> DATTAB;    // DATTAB(j, i): column j of point i
  Mat<float, 20, 500> DESIGN;   // DESIGN(k, i): basis value of term k at point i
  Vec<float, 500> RESID;        // residual of each point

  // Normal-equation group. AMAT is packed with leading dimension NTERM.
  Vec<float, 400> AMAT;         // matrix of the normal equations
  Vec<float, 20> BVEC;          // their right-hand side
  Vec<int16_t, 20> SOLWK;       // the solver's order of unknowns
  Vec<float, 20> COEF;          // coefficient of each term
};

static_assert(sizeof(Mat<float, 9, 500>) + sizeof(Mat<float, 20, 500>) +
                  sizeof(Vec<float, 500>) == 60000,
              "the table group holds 500 x (9 + 20 + 1) single values");

extern SharedState G;

// Puts every item back to its start value (zero, false, empty).
void ResetSharedState();

}  // namespace velto

#endif  // VELTO_DRIVER_SHARED_STATE_H_
