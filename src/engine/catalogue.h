// SPDX-License-Identifier: MIT
// The catalogue of 60 one-variable basis functions: one table of their
// names, exponents and suitability rules (catalogue.cc) from which FOFX,
// SUIT, FUNNAM and the other precisions' evaluators take their facts.
//
// FOFX(x, n): the value of function n at x, computed in double and rounded to
// float once. SUIT(xmin, xmax, n): whether function n may be used for a
// variable whose values lie in xmin..xmax. FUNNAM(n): the 12-character name,
// blank-padded, which is also a FORTRAN 77 expression in X.
// FOFX, FofxColumn and SUIT with n outside 1..60 make a consistency stop (no input can
// cause one): the stop handler gets "FOFX: NO SUCH FUNCTION!" or
// "SUIT: NO SUCH FUNCTION!" and does not return. The default handler writes
// the text and CR LF to standard output and ends the program with status 0;
// a program with a console sets its own (SetConsistencyStop), which must end
// the program the same way once its pending output is out. FUNNAM does not
// check n; outside 1..60 it gives twelve blanks. FOFX does not check x:
// callers evaluate only inside a range SUIT admits. The catalogue keeps no
// state but the handler, and may be called from any thread.
#ifndef VELTO_ENGINE_CATALOGUE_H_
#define VELTO_ENGINE_CATALOGUE_H_

#include <cstddef>
#include <string_view>

#include "engine/limits.h"

namespace velto::engine {

float FOFX(float x, int n);
// out[i * stride] = FOFX(x[i], n) for i = 0..count-1, bit for bit, formed a
// function at a time (faster than FOFX value by value).
void FofxColumn(const float* x, std::ptrdiff_t count, int n, float* out, std::ptrdiff_t stride);
bool SUIT(float xmin, float xmax, int n);
std::string_view FUNNAM(int n);

// How SUIT judges the range of function n (1..kFunctions): the catalogue's
// rule, for the other precisions' suitability (SuitQ, quad.h).
enum class SuitRule {
  kAlways,
  kBelow,
  kNegativePower,
  kPositive,
  kNonNegative,
  kExponential,
  kExponentialPositive,
  kTrig,
};
SuitRule SuitRuleOf(int n);

using ConsistencyStop = void (*)(std::string_view text);

// Installs the stop handler; nullptr puts back the default. Returns the
// previous one. Set it before fitting starts, not while threads fit.
ConsistencyStop SetConsistencyStop(ConsistencyStop handler);

}  // namespace velto::engine

// The catalogue's routines keep their names in the program's namespace.
namespace velto {
using engine::FOFX;
using engine::FUNNAM;
using engine::SUIT;
}  // namespace velto

#endif  // VELTO_ENGINE_CATALOGUE_H_
