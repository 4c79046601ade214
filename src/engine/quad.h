// SPDX-License-Identifier: MIT
// The catalogue's functions and the integer powers in the batch program's
// quadruple precision (Quad, IEEE binary128: engine/quad_math.h).
//
// FofxQ(x, n): function n (1..60) of the catalogue at x, the expressions of
// engine/catalogue_formula.h in quadruple precision (the exact exponents:
// 1/3 is one third, not its single value), the sines and cosines of k x
// with the rounding error of k x taken in to first order; outside 1..60 it
// gives NaN. PowQ(x, k): x**k for an integer k, by repeated squaring
// (1/x**|k| for k < 0), so 0**(-k) is an infinity.
// FofxFastQ(x, n): FofxQ with its logarithms through double-double
// (dd_math.h): relative errors of about 1E-32 instead of the library's last
// bit, two to three times faster; the extended fit's basis values.
//
// SuitQ(xmin, xmax, n): the catalogue's suitability rule for function n
// (1..60) on a range held in quadruple precision. The rules are those of
// the single-precision catalogue, applied to the range rounded to the
// nearest single values (beyond the single range: an infinity), as the
// interactive program stores a decimal it reads, so the same data file is
// judged the same way by both programs. The conditions on the side of zero
// (xmin >= 0, xmin > 0, xmin * xmax > 0) are also required of the range
// itself, so that rounding never admits a value where the function is
// undefined (-1E-50 rounds to -0.0). n outside 1..60 or a NaN limit gives
// false.
// SuitTermQ(xmin, xmax, term): the same for a FormulaTerm: function 1..60 as
// SuitQ; function 0 (the integer power X**power, power -20..20): the
// catalogue's rule for that power when |power| <= 9 (functions 1..19),
// otherwise a positive power is always suitable and a negative one when
// the range lies wholly on one side of zero (xmin * xmax > 0); a power
// outside -20..20 is not suitable.
#ifndef VELTO_ENGINE_QUAD_H_
#define VELTO_ENGINE_QUAD_H_

#include "engine/quad_math.h"

namespace velto::engine {

Quad FofxQ(Quad x, int n);
Quad FofxFastQ(Quad x, int n);
Quad PowQ(Quad x, int k);
bool SuitQ(Quad xmin, Quad xmax, int n);

struct FormulaTerm;
bool SuitTermQ(Quad xmin, Quad xmax, const FormulaTerm& term);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_QUAD_H_
