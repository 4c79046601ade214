// SPDX-License-Identifier: MIT
// The catalogue's functions in double-double (engine/double_double.h), a
// fast form of the quadruple values of FofxQ (engine/quad.h) for the inner
// loops that keep values as double-doubles anyway.
//
// FofxDd(x, n, &value): function n of the catalogue at the quadruple x as
// a double-double, for the integer powers, the logarithms and the square,
// fourth and cube roots (functions 1..31) and the exponentials (32..40, when
// the exponent lies within +-600) when 2^-40 <= |x| <= 2^40 (so that no
// value leaves the double range or becomes subnormal): the expressions
// of engine/catalogue_formula.h evaluated in double-double, from x rounded
// to a double-double, NaN where FofxQ gives NaN (a root or a logarithm of
// x < 0), and otherwise within 2^-100 of FofxQ's value relative to its size,
// times 1 + |exponent| for the exponentials (whose values move that much
// more with the rounding of their argument); the logarithms within 2^-100
// of |value| + 1 for ln x and of |value| + |x| for x ln x (the rounding of
// x moves ln x by up to 2^-106 however small ln x is, near x = 1); tests/engine
// checks this over the whole range; true then. For every other function
// (the sines and cosines) or x it stores nothing and gives false: the
// caller takes FofxQ. The same bits on every machine: IEEE double
// operations in a fixed order, the logarithm through LogViaDD
// (engine/dd_math.h).
// FofxDd(x, xd, n, &value): the same, with xd == DD::FromQuad(x) formed
// once by a caller that takes many functions of one x.
#ifndef VELTO_ENGINE_CATALOGUE_DD_H_
#define VELTO_ENGINE_CATALOGUE_DD_H_

#include <cstddef>

#include "engine/double_double.h"
#include "engine/quad_math.h"

namespace velto::engine {

bool FofxDd(Quad x, const DD& xd, int n, DD* value);

inline bool FofxDd(Quad x, int n, DD* value) { return FofxDd(x, DD::FromQuad(x), n, value); }

// FofxDd of count values x[i] of one function n: has[i] as FofxDd answers,
// values[i] its value where it has one; the same bits, with the
// exponentials formed several at a time where the processor has vectors.
void FofxDdColumn(const Quad* x, size_t count, int n, DD* values, bool* has);

namespace catalogue_dd_detail {

// e^a for |a| <= 600 as FofxDd's exponentials form it (with fused products
// where the processor has them; FofxDd remembers the last values by
// argument, this does not).
DD ExpDd(DD a);

}  // namespace catalogue_dd_detail

}  // namespace velto::engine

#endif  // VELTO_ENGINE_CATALOGUE_DD_H_
