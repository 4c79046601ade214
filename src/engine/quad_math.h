// SPDX-License-Identifier: MIT
// The quadruple-precision type of the batch program and the few functions of
// it that the engine and the batch program use: IEEE binary128 (113-bit
// significand). Where `long double` is binary128 (aarch64, for one), Quad is
// `long double` and the functions are the C library's long double ones;
// elsewhere Quad is GCC's __float128 and the functions are libquadmath's,
// declared here (its header is GCC's own and not on every compiler's path,
// while the library links with GCC and clang alike). Either way the names
// are libquadmath's, the values correctly rounded where the library's are,
// and this is the one place that knows which.
#ifndef VELTO_ENGINE_QUAD_MATH_H_
#define VELTO_ENGINE_QUAD_MATH_H_

#include <cfloat>

#if LDBL_MANT_DIG == 113
#include <cmath>
#include <cstdlib>
#define VELTO_QUAD_IS_LONG_DOUBLE 1
#endif

namespace velto::engine {

#ifdef VELTO_QUAD_IS_LONG_DOUBLE
using Quad = long double;
#else
using Quad = __float128;
#endif

}  // namespace velto::engine

#ifdef VELTO_QUAD_IS_LONG_DOUBLE
inline velto::engine::Quad sqrtq(velto::engine::Quad x) { return sqrtl(x); }
inline velto::engine::Quad cbrtq(velto::engine::Quad x) { return cbrtl(x); }
inline velto::engine::Quad logq(velto::engine::Quad x) { return logl(x); }
inline velto::engine::Quad expq(velto::engine::Quad x) { return expl(x); }
inline velto::engine::Quad sinq(velto::engine::Quad x) { return sinl(x); }
inline velto::engine::Quad cosq(velto::engine::Quad x) { return cosl(x); }
inline velto::engine::Quad fmaq(velto::engine::Quad x, velto::engine::Quad y,
                                velto::engine::Quad z) {
  return fmal(x, y, z);
}
inline velto::engine::Quad nanq(const char* tag) { return nanl(tag); }
inline velto::engine::Quad frexpq(velto::engine::Quad x, int* e) { return frexpl(x, e); }
inline velto::engine::Quad ldexpq(velto::engine::Quad x, int e) { return ldexpl(x, e); }
inline velto::engine::Quad scalbnq(velto::engine::Quad x, int e) { return scalbnl(x, e); }
inline velto::engine::Quad strtoflt128(const char* s, char** end) { return strtold(s, end); }
#else
extern "C" {
velto::engine::Quad sqrtq(velto::engine::Quad);
velto::engine::Quad cbrtq(velto::engine::Quad);
velto::engine::Quad logq(velto::engine::Quad);
velto::engine::Quad expq(velto::engine::Quad);
velto::engine::Quad sinq(velto::engine::Quad);
velto::engine::Quad cosq(velto::engine::Quad);
velto::engine::Quad fmaq(velto::engine::Quad, velto::engine::Quad, velto::engine::Quad);
velto::engine::Quad nanq(const char*);
velto::engine::Quad frexpq(velto::engine::Quad, int*);
velto::engine::Quad ldexpq(velto::engine::Quad, int);
velto::engine::Quad scalbnq(velto::engine::Quad, int);
velto::engine::Quad strtoflt128(const char*, char**);
}
#endif

#endif  // VELTO_ENGINE_QUAD_MATH_H_
