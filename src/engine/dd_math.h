// SPDX-License-Identifier: MIT
// The natural logarithm of a quadruple-precision value through double-double
// arithmetic (double_double.h), two to three times faster than libquadmath's
// logq, to a relative error of about 1E-32: far below what a fit rounded to
// double needs, though not the same bits as the library's.
//
// LogViaDD(x): the argument is cut exactly in quadruple precision into
// 2^k f with f in [0.75, 1.5), and f - c formed exactly for the nearest
// table point c = 1 + j/128, so that values near 1 keep their relative
// precision; log f = log c + 2 atanh(s), s = (f - c) / (f + c), by its
// series in double-double; log x = k ln 2 + log f. x < 0 or NaN: NaN;
// x = 0: minus infinity; x = infinity: infinity. LogDD(x): the same
// logarithm as a double-double, for x > 0 and finite.
// The exponentials are engine/catalogue_dd.h's.
#ifndef VELTO_ENGINE_DD_MATH_H_
#define VELTO_ENGINE_DD_MATH_H_

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/double_double.h"
#include "engine/quad.h"
#include "engine/quad_math.h"

namespace velto::engine {

namespace dd_math_detail {

// The constants, formed once with libquadmath: ln 2, log(1 + j/128) for
// j = -32..64 (the table points c), and 1/j for the series.
struct Tables {
  DD ln2;
  DD log_c[97];  // log(1 + (j - 32) / 128)
  DD inverse[16];
  Tables() {
    ln2 = DD::FromQuad(logq(2));
    for (int j = 0; j < 97; ++j) log_c[j] = DD::FromQuad(logq(1 + Quad(j - 32) / 128));
    for (int j = 1; j < 16; ++j) inverse[j] = DD::FromQuad(1 / Quad(j));
  }
};
inline const Tables kTables;

inline Quad Infinity() { return Quad(std::numeric_limits<double>::infinity()); }

// The logarithm's argument cut into log x = k ln 2 + log(c + d), c = 1 +
// j/128 (LogDDWith's first part, exact). REQUIRES: x > 0 and finite.
struct LogParts {
  int k;
  int j;
  DD d;
};

inline LogParts LogReduce(Quad x) {
  // x = M 2^(e - 112), M the 113-bit significand; subnormals are scaled
  // into the normal range first.
  int bias = 0;
  const auto field = [](Quad v) {
    return static_cast<int>((std::bit_cast<std::array<std::uint64_t, 2>>(v)[1] >> 48) & 0x7fff);
  };
  if (field(x) == 0) {
    x = scalbnq(x, 200);
    bias = -200;
  }
  const auto w = std::bit_cast<std::array<std::uint64_t, 2>>(x);
  __extension__ using I128 = __int128;
  const I128 one = static_cast<I128>(1) << 112;
  const I128 m = one | (static_cast<I128>(w[1] & 0xffffffffffffULL) << 64) | w[0];
  int k = field(x) - 16383 + bias;
  // f = x / 2^k in [0.75, 1.5); f - 1 = t 2^-shift exactly; the nearest
  // table point c = 1 + j/128 and d = f - c, exact as an integer.
  I128 t;
  int shift;
  if (m >= 3 * (one >> 1)) {
    t = m - 2 * one;  // f = m 2^-113, below 1
    shift = 113;
    ++k;
  } else {
    t = m - one;
    shift = 112;
  }
  const int tbits = shift - 7;  // 1/128 in units of 2^-shift
  const I128 j128 = (t + (static_cast<I128>(1) << (tbits - 1))) >> tbits;
  const int j = static_cast<int>(j128);
  const I128 dint = t - j128 * (static_cast<I128>(1) << tbits);  // |dint| <= 2^(tbits - 1): exact
  const double dh = static_cast<double>(dint);
  const double dl = static_cast<double>(dint - static_cast<I128>(dh));
  return {k, j, DD(std::ldexp(dh, -shift), std::ldexp(dl, -shift))};
}

// The logarithm from its parts: log c + 2 atanh(s), s = d / (2c + d),
// |s| < 0.0027 (seven terms of the series reach 1E-33), plus k ln 2.
template <class M>
[[gnu::always_inline]] inline DD LogFinish(int k, int j, DD d) {
  const double c = 1.0 + j / 128.0;  // exact
  const DD s = DivideWith<M>(d, DD(2.0 * c) + d);
  const DD s2 = M::Mul(s, s);
  DD sum = kTables.inverse[13];
  for (int i = 11; i >= 1; i -= 2) sum = kTables.inverse[i] + M::Mul(s2, sum);
  const DD log_f = kTables.log_c[j + 32] + M::Mul(M::Mul(DD(2.0), s), sum);
  return M::Mul(kTables.ln2, DD(static_cast<double>(k))) + log_f;
}

// The double-double logarithm itself, its products formed as M forms them
// (PlainMul or FusedMul, double_double.h: the same bits). REQUIRES: x > 0
// and finite.
template <class M>
[[gnu::always_inline]] inline DD LogDDWith(Quad x) {
  const LogParts p = LogReduce(x);
  return LogFinish<M>(p.k, p.j, p.d);
}

}  // namespace dd_math_detail

// The double-double logarithm (dd_math_detail::LogDDWith), with fused
// multiply-adds where the processor has them. REQUIRES: x > 0 and finite.
DD LogDD(Quad x);

// LogDD of count values, several at a time where the processor has
// vectors: the same bits. REQUIRES: every x[i] > 0 and finite.
void LogDDColumn(const Quad* x, size_t count, DD* out);

inline Quad LogViaDD(Quad x) {
  if (!(x > 0)) return x == 0 ? -dd_math_detail::Infinity() : nanq("");
  if (x - x != 0) return x;  // infinity
  return LogDD(x).ToQuad();
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_DD_MATH_H_
