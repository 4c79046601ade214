// The natural logarithm and the exponential of a quadruple-precision value
// through double-double arithmetic (double_double.h), several times faster
// than libquadmath's logq and expq and accurate to a relative error of
// about 1E-29: far below what a fit rounded to double needs, though not the
// same bits as the library's.
//
// LogViaDD(x): the argument is cut exactly in quadruple precision into
// 2^k f with f in [0.75, 1.5) and t = f - 1 (exact), so that values near 1
// keep their relative precision; log f = 2 atanh(s), s = t / (2 + t), by its
// series in double-double; log x = k ln 2 + log f. x < 0 or NaN: NaN;
// x = 0: minus infinity; x = infinity: infinity.
// ExpViaDD(x): x = k ln 2 + r with ln 2 in quadruple precision (r exact to
// about 1E-31), r / 512 by its Taylor series in double-double, squared nine
// times, scaled by 2^k in quadruple precision (so overflow gives infinity
// and the smallest results underflow as a quadruple does). NaN: NaN.
#ifndef VELTO_ENGINE_DD_MATH_H_
#define VELTO_ENGINE_DD_MATH_H_

#include <cmath>
#include <limits>

#include "engine/double_double.h"
#include "engine/quad.h"
#include "engine/quad_math.h"

namespace velto::engine {

namespace dd_math_detail {

// ln 2 to quadruple precision.
inline const Quad kLn2Q = logq(2);
// 1/j in double-double for j = 0..47 (0 unused), formed once.
struct Reciprocals {
  DD v[48];
  Reciprocals() {
    for (int j = 1; j < 48; ++j) v[j] = DD(1.0) / DD(static_cast<double>(j));
  }
};
inline const Reciprocals kInverse;

}  // namespace dd_math_detail

inline Quad LogViaDD(Quad x) {
  if (!(x > 0)) return x == 0 ? -Quad(std::numeric_limits<double>::infinity()) : nanq("");
  if (x - x != 0) return x;  // infinity
  int k = 0;
  Quad f = frexpq(x, &k);  // x = f 2^k, f in [0.5, 1)
  if (f < Quad(0.75)) {
    f *= 2;
    --k;
  }
  const DD t = DD::FromQuad(f - 1);  // exact in quadruple precision
  const DD s = t / (DD(2.0) + t);
  const DD s2 = s * s;
  // 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.2: 24 terms reach 1E-33.
  const DD* inv = dd_math_detail::kInverse.v;
  DD sum = inv[47];
  for (int j = 45; j >= 1; j -= 2) sum = inv[j] + s2 * sum;
  const DD logf = DD(2.0) * s * sum;
  return static_cast<Quad>(k) * dd_math_detail::kLn2Q + logf.ToQuad();
}

inline Quad ExpViaDD(Quad x) {
  if (x != x) return x;
  if (x > 11357) return Quad(std::numeric_limits<double>::infinity());
  if (x < -11500) return 0;
  const int k = static_cast<int>(std::nearbyint(static_cast<double>(x / dd_math_detail::kLn2Q)));
  const Quad kq = k;
  const DD r = DD::FromQuad(fmaq(-kq, dd_math_detail::kLn2Q, x));
  const DD h = r * DD(1.0 / 512.0);
  // Taylor series of exp(h) - 1, |h| < 0.0007: 11 terms reach 1E-35.
  const DD* inv = dd_math_detail::kInverse.v;
  DD p = DD(1.0);
  for (int j = 11; j >= 2; --j) p = DD(1.0) + h * p * inv[j];
  DD e = h * p;  // exp(h) - 1
  // (1 + e)^2 - 1 = e (2 + e), nine times: exp(r) - 1 without losing e.
  for (int j = 0; j < 9; ++j) e = e * (DD(2.0) + e);
  return scalbnq(1 + e.ToQuad(), k);
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_DD_MATH_H_
