// The extended precision of the batch program: IEEE quadruple precision
// (__float128, 113-bit significand) through GCC's libquadmath, with the
// catalogue's 60 functions and the integer powers formed in it.
//
// FofxQ(x, n): function n (1..60) of the catalogue at x, with the exact
// mathematical exponents (1/3 is one third, not its single value) and the
// same expressions as the single-precision catalogue otherwise; outside
// 1..60 it gives NaN. PowQ(x, k): x**k for an integer k, by repeated
// squaring (1/x**|k| for k < 0), so 0**(-k) is an infinity.
#ifndef VELTO_ENGINE_QUAD_H_
#define VELTO_ENGINE_QUAD_H_

namespace velto::engine {

using Quad = __float128;

Quad FofxQ(Quad x, int n);
Quad PowQ(Quad x, int k);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_QUAD_H_
