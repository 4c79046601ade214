// SPDX-License-Identifier: MIT
// Double-double arithmetic: a value as the unevaluated sum hi + lo of two
// doubles with |lo| <= half a unit in the last place of hi, about 106 bits
// of significand, formed from IEEE double operations alone (Dekker's exact
// product by splitting, Knuth's exact sum), so every build and machine gives
// the same bits. It is several times faster than the library's quadruple
// precision and serves the inner loops of the search for terms, whose
// sums and differences need more than a double but not all of a quadruple.
//
// The operations are accurate to a few units in the last place of the
// double-double (a relative error of about 1E-31); the exact splitting
// needs |values| below about 1E300 (the search works on scaled values of at
// most about 1). The build keeps a*b+c unfused (-ffp-contract=off), which
// the exact product relies on.
#ifndef VELTO_ENGINE_DOUBLE_DOUBLE_H_
#define VELTO_ENGINE_DOUBLE_DOUBLE_H_

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "engine/quad.h"

namespace velto::engine {

struct DD {
  double hi = 0.0;
  double lo = 0.0;

  DD() = default;
  DD(double h) : hi(h), lo(0.0) {}  // NOLINT: a double is a DD exactly
  DD(double h, double l) : hi(h), lo(l) {}
  // An integer exactly (64 bits fit in the 106).
  template <std::integral I>
  explicit DD(I i) : DD(FromQuad(static_cast<Quad>(i))) {}
  // hi the double nearest q, lo the double nearest q - hi (exact in
  // quadruple precision). For q of moderate exponent, from its bits: the
  // significand rounded to 53 bits (to even on a tie) and the rest as an
  // integer, rounded once to a double, both scaled exactly; the same bits as
  // the library's conversions, which serve every other q.
  static DD FromQuad(Quad q) {
    const auto w = std::bit_cast<std::array<std::uint64_t, 2>>(q);
    const int field = static_cast<int>((w[1] >> 48) & 0x7fff);
    const int e = field - 16383 - 112;  // q = +-M 2^e, M of 113 bits
    if (e < -1022 || e > 900) return FromQuadSlow(q);
    __extension__ using U128 = unsigned __int128;
    const U128 m = (static_cast<U128>((w[1] & 0xffffffffffffULL) | (1ULL << 48)) << 64) | w[0];
    std::uint64_t top = static_cast<std::uint64_t>(m >> 60);  // 53 bits
    const std::uint64_t rest = static_cast<std::uint64_t>(m) & ((1ULL << 60) - 1);
    const std::uint64_t half = 1ULL << 59;
    const bool up = rest > half || (rest == half && (top & 1) != 0);
    top += up ? 1 : 0;  // at most 2^53
    const std::int64_t low = static_cast<std::int64_t>(rest) - (up ? std::int64_t{1} << 60 : 0);
    const double h = static_cast<double>(top) * Pow2(e + 60);
    const double l = low == 0 ? 0.0 : static_cast<double>(low) * Pow2(e);
    return (w[1] >> 63) != 0 ? DD(-h, low == 0 ? 0.0 : -l) : DD(h, l);
  }
  static DD FromQuadSlow(Quad q) {
    const double h = static_cast<double>(q);
    return DD(h, static_cast<double>(q - static_cast<Quad>(h)));
  }
  // 2^k for -1022 <= k <= 1023.
  static double Pow2(int k) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  }
  // hi + lo rounded to quadruple precision. When both parts are normal and
  // lo's last bit lies at most 112 bits below hi's first, hi + lo needs at
  // most 113 bits and is formed exactly from the bits; otherwise by the
  // library's conversions and sum. Either way the library's bits.
  Quad ToQuad() const {
    const auto hb = std::bit_cast<std::uint64_t>(hi);
    const auto lb = std::bit_cast<std::uint64_t>(lo);
    const int eh = static_cast<int>((hb >> 52) & 0x7ff);
    const int el = static_cast<int>((lb >> 52) & 0x7ff);
    if (eh == 0 || eh == 0x7ff || el == 0x7ff) return ToQuadSlow();
    __extension__ using U128 = unsigned __int128;
    constexpr std::uint64_t kMask = (1ULL << 52) - 1;
    const std::uint64_t mh = (hb & kMask) | (1ULL << 52);
    U128 m;
    int e;  // hi + lo = m 2^(e - 1075)
    if ((lb << 1) == 0) {  // lo is zero
      m = mh;
      e = eh;
    } else {
      const int shift = eh - el;
      if (el == 0 || shift < 53 || shift > 60) return ToQuadSlow();
      const std::uint64_t ml = (lb & kMask) | (1ULL << 52);
      m = static_cast<U128>(mh) << shift;
      m = ((hb ^ lb) >> 63) != 0 ? m - ml : m + ml;  // below 2^113, above 2^52
      e = el;
    }
    const int top = (m >> 64) != 0 ? 127 - __builtin_clzll(static_cast<std::uint64_t>(m >> 64))
                                   : 63 - __builtin_clzll(static_cast<std::uint64_t>(m));
    m <<= 112 - top;
    const std::uint64_t field = static_cast<std::uint64_t>(e - 1075 + top + 16383);
    const std::array<std::uint64_t, 2> w = {
        static_cast<std::uint64_t>(m),
        (hb & (1ULL << 63)) | (field << 48) | (static_cast<std::uint64_t>(m >> 64) & 0xffffffffffffULL)};
    return std::bit_cast<Quad>(w);
  }
  Quad ToQuadSlow() const { return static_cast<Quad>(hi) + static_cast<Quad>(lo); }
};

namespace dd_detail {

// s + e = a + b exactly.
inline DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return DD(s, (a - (s - bb)) + (b - bb));
}

// s + e = a + b exactly, when |a| >= |b| or a is 0.
inline DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return DD(s, b - (s - a));
}

inline void Split(double a, double* h, double* l) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  *h = t - (t - a);
  *l = a - *h;
}

// p + e = a * b exactly.
inline DD TwoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, &ah, &al);
  Split(b, &bh, &bl);
  return DD(p, ((ah * bh - p) + ah * bl + al * bh) + al * bl);
}

}  // namespace dd_detail

inline DD operator+(DD a, DD b) {
  const DD s = dd_detail::TwoSum(a.hi, b.hi);
  const DD t = dd_detail::TwoSum(a.lo, b.lo);
  DD u = dd_detail::FastTwoSum(s.hi, s.lo + t.hi);
  return dd_detail::FastTwoSum(u.hi, u.lo + t.lo);
}

inline DD operator-(DD a) { return DD(-a.hi, -a.lo); }
inline DD operator-(DD a, DD b) { return a + (-b); }

inline DD operator*(DD a, DD b) {
  DD p = dd_detail::TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return dd_detail::FastTwoSum(p.hi, p.lo);
}

inline DD& operator+=(DD& a, DD b) { return a = a + b; }
inline DD& operator-=(DD& a, DD b) { return a = a - b; }
inline DD& operator*=(DD& a, DD b) { return a = a * b; }

inline bool operator<(DD a, DD b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }
inline bool operator>(DD a, DD b) { return b < a; }
inline bool operator<=(DD a, DD b) { return !(b < a); }
inline bool operator>=(DD a, DD b) { return !(a < b); }
inline bool operator==(DD a, DD b) { return a.hi == b.hi && a.lo == b.lo; }
inline bool operator!=(DD a, DD b) { return !(a == b); }

// The product of two double-doubles in two forms with the same bits, for
// kernels compiled twice (cpu_features.h): PlainMul as operator* forms it,
// FusedMul with the exact product of the high parts by one fused
// multiply-add instead of Dekker's splitting. Both give that product and
// its error exactly (the inputs here are far from the ends of the double
// range), hence the same two doubles. FusedMul belongs in functions
// compiled for FMA; elsewhere __builtin_fma is a slow library call.
struct PlainMul {
  static DD Mul(DD a, DD b) { return a * b; }
  static DD Prod(double a, double b) { return dd_detail::TwoProd(a, b); }
};
struct FusedMul {
  [[gnu::always_inline]] static inline DD Mul(DD a, DD b) {
    const double p = a.hi * b.hi;
    double e = __builtin_fma(a.hi, b.hi, -p);
    e += a.hi * b.lo + a.lo * b.hi;
    return dd_detail::FastTwoSum(p, e);
  }
  [[gnu::always_inline]] static inline DD Prod(double a, double b) {
    const double p = a * b;
    return DD(p, __builtin_fma(a, b, -p));
  }
};

// a / b: three quotients of the doubles, each remainder formed with M's
// product; operator/ with operator*'s.
template <class M>
[[gnu::always_inline]] inline DD DivideWith(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = a - M::Mul(b, DD(q1));
  const double q2 = r.hi / b.hi;
  r = r - M::Mul(b, DD(q2));
  const double q3 = r.hi / b.hi;
  return dd_detail::FastTwoSum(q1, q2) + DD(q3);
}

inline DD operator/(DD a, DD b) { return DivideWith<PlainMul>(a, b); }
inline DD& operator/=(DD& a, DD b) { return a = a / b; }

// The square root, one Newton step from the double's.
inline DD Sqrt(DD a) {
  if (!(a.hi > 0.0)) return DD(a.hi == 0.0 ? 0.0 : std::sqrt(a.hi));
  const double x = std::sqrt(a.hi);
  const DD r = a - dd_detail::TwoProd(x, x);
  return dd_detail::FastTwoSum(x, r.hi / (2.0 * x));
}

// The natural logarithm, to double precision (enough for a criterion).
inline double Log(DD a) { return std::log(a.hi) + a.lo / a.hi; }

}  // namespace velto::engine

#endif  // VELTO_ENGINE_DOUBLE_DOUBLE_H_
