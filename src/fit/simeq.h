// SIMEQ: n linear equations in n unknowns by Gaussian elimination with
// complete pivoting (equations and unknowns exchanged).
//
// a: in/destroyed, n * n elements, a(i, j) = a[(j - 1) * n + i - 1] the
//    coefficient of unknown j in equation i (leading dimension n).
// b: in/destroyed, n elements, the right-hand side.
// x: out, n elements, the solution; written only on success.
// solwk: work, n elements, the order of the unknowns.
// ierr: 0 solved; 1 n below 1 (nothing else changed); 2 singular: a pivot
//    of magnitude below 1.0E-35 (or NaN) was met, x unchanged, a, b and
//    solwk partly reduced.
// The tolerance is absolute; a nearly singular system whose pivots stay
// above it is solved. Reads and writes no program-wide data.
#ifndef VELTO_FIT_SIMEQ_H_
#define VELTO_FIT_SIMEQ_H_

#include <cstdint>

namespace velto {

// Pivots and elimination multipliers below this magnitude count as zero.
constexpr float kPivotTol = 1.0E-35f;

void SIMEQ(float* a, float* b, float* x, int16_t* solwk, int n, int16_t* ierr);

}  // namespace velto

#endif  // VELTO_FIT_SIMEQ_H_
