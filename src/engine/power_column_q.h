// SPDX-License-Identifier: MIT
// The integer powers of one column of quadruple values, several powers at
// once, with the bits of PowQ (engine/quad.h): the basis values of the
// catalogue's integer powers (functions 2..19) and of X**k terms for a
// block of points.
//
// IntPowersQ(x, count, powers, npowers, out): out[j][p] = PowQ(x[p],
// powers[j]) for p < count and j < npowers, every power in -20..20. Each
// point's repeated squares x^2, x^4, x^8, x^16 are formed once for all the
// powers, and the product for |k| once for k and -k; every product is the
// one IntPower forms, in its order, less the first product by 1 (exact), so
// the bits are PowQ's.
#ifndef VELTO_ENGINE_POWER_COLUMN_Q_H_
#define VELTO_ENGINE_POWER_COLUMN_Q_H_

#include <cstddef>

#include "engine/quad_math.h"

namespace velto::engine {

void IntPowersQ(const Quad* x, size_t count, const int* powers, size_t npowers, Quad* const* out);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_POWER_COLUMN_Q_H_
