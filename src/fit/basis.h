// The basis values of the model's variables, kept for the steps of one
// automatic selection.
//
// FillBasis computes FOFX(DATTAB(c, i), N) once for every independent
// variable j = 1..NIND (c = ICOL(j + 1)), every point and every N with
// suitab(c, N), and each function's sum of squares. ScoreSums then gives
// the sums of one scoring step against the current RESID, bit for bit those
// of evaluating the functions afresh: SF(N) = sum of RESID(i) * f(N, x(i))
// and SFF(N) = 1.0E-19 + sum of f(N, x(i))^2, running sums over the points
// in order, rounded to float after each addition; for an N not suitable
// SF(N) = 0.0 and SFF(N) = 1.0E-19.
// Reads NPTS, NIND, ICOL, DATTAB (FillBasis) and RESID (ScoreSums); the
// table (8 x 500 x 60 values) is static storage.
#ifndef VELTO_FIT_BASIS_H_
#define VELTO_FIT_BASIS_H_

#include "driver/shared_state.h"

namespace velto {

using SuitTable = Mat<bool, kMaxCols, kFunctions>;

// The start of every SFF: keeps the score of an all-zero function defined.
constexpr float kSffStart = 1.0E-19f;

void FillBasis(const SuitTable& suitab);

// REQUIRES: FillBasis since the last change of NPTS, NIND, ICOL, DATTAB;
// 1 <= j <= NIND.
void ScoreSums(int j, Vec<float, kFunctions>* sf, Vec<float, kFunctions>* sff);

}  // namespace velto

#endif  // VELTO_FIT_BASIS_H_
