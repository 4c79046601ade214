// SPDX-License-Identifier: MIT
// The extended value of a number the scanner read (input/scan_fields.h):
// the decimal number its text writes, rounded once to quadruple precision,
// where its single value is the scanner's digit-by-digit one.
//
// Short numbers (at most 19 significant digits, a decimal exponent within
// 48) take an exact path: the digits as a 64-bit integer and a power of ten
// are both exact in quadruple precision, so one multiplication or division
// rounds once, correctly. Others go through the library's correctly rounded
// conversion (strtoflt128, engine/quad_math.h).
// REQUIRES: field was found by a scan of line.
#ifndef VELTO_BATCH_QUAD_NUMBER_H_
#define VELTO_BATCH_QUAD_NUMBER_H_

#include <cstdint>

#include "engine/quad.h"
#include "input/scan_fields.h"

namespace velto::batch {

engine::Quad QuadOfField(const char* line, const ScanField& field);

// The number (-1)^negative * m * 10^e rounded once to quadruple precision,
// for |e| <= 48 (the exact path of QuadOfField). For |e| <= 27 it is formed
// in integers: m * 5^e exactly, or m / 10^k from a 192-bit reciprocal
// whose error is bounded, falling back to one quadruple division when
// those bits cannot decide the rounding.
engine::Quad QuadOfDecimal(uint64_t m, int e, bool negative);

// The same through the library conversion alone: the path of the numbers
// that the exact path does not take, and the tests' reference for it.
engine::Quad QuadOfFieldSlow(const char* line, const ScanField& field);

}  // namespace velto::batch

#endif  // VELTO_BATCH_QUAD_NUMBER_H_
