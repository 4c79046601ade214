// SPDX-License-Identifier: MIT
#include "engine/point_lanes.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/cpu_features.h"

#ifdef VELTO_CPU_DISPATCH
#include <immintrin.h>
#endif

namespace velto::engine::point_lanes {

namespace {

// The helpers below are always inlined, so the vectors' passing convention
// (which depends on the target) never matters.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// One point at a time: double_double.h's own operations.
struct Scalar {
  // With a width of 1 the bodies below stop at the real length, not the padded one, so this form
  // touches no padding.
  static constexpr size_t kWidth = 1;
  using T = DD;
  static T Bcast(DD a) { return a; }
  static T Load(const double* hi, const double* lo) { return DD(*hi, *lo); }
  static void Store(double* hi, double* lo, const T& v) {
    *hi = v.hi;
    *lo = v.lo;
  }
  static void StoreHi(double* hi, const T& v) { *hi = v.hi; }
  static T Add(const T& a, const T& b) { return a + b; }
  static T Neg(const T& a) { return -a; }
  static T Mul(const T& a, const T& b) { return a * b; }
  static T Div(const T& a, const T& b) { return a / b; }
  static T Sqrt(const T& a) { return velto::engine::Sqrt(a); }
  // The double's cube root of the high part, as a double-double.
  static T CbrtOfHigh(const T& a) { return DD(std::cbrt(a.hi)); }
};

#ifdef VELTO_CPU_DISPATCH
// W points at a time in vectors of doubles: each operation of Scalar lane by
// lane, the exact product of the high parts by a fused multiply-add (the
// same two doubles as Dekker's product: FusedMul, double_double.h).
template <size_t W>
struct VecOf;
template <>
struct VecOf<4> {
  using V = double __attribute__((vector_size(32)));
};
template <>
struct VecOf<8> {
  using V = double __attribute__((vector_size(64)));
};

template <size_t W>
struct Vec {
  static constexpr size_t kWidth = W;
  using V = typename VecOf<W>::V;
  // Each lane's value is the unevaluated sum hi + lo. The high and the low parts sit in separate
  // vectors, matching the separate hi and lo columns, so a load is two plain copies.
  struct T {
    V hi;
    V lo;
  };
  [[gnu::always_inline]] static inline V Splat(double d) {
    V out;
    SplatOf(d, &out);
    return out;
  }
  // p need only be aligned as a double: the copy asks for no vector alignment, which reading
  // through a V pointer would.
  [[gnu::always_inline]] static inline V LoadV(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static inline T Bcast(DD a) { return {Splat(a.hi), Splat(a.lo)}; }
  [[gnu::always_inline]] static inline T Load(const double* hi, const double* lo) {
    return {LoadV(hi), LoadV(lo)};
  }
  [[gnu::always_inline]] static inline void Store(double* hi, double* lo, const T& v) {
    std::memcpy(hi, &v.hi, sizeof(V));
    std::memcpy(lo, &v.lo, sizeof(V));
  }
  [[gnu::always_inline]] static inline void StoreHi(double* hi, const T& v) {
    std::memcpy(hi, &v.hi, sizeof(V));
  }
  // The rounded sum and its exact rounding error, provided a is the larger in magnitude. With a =
  // 2^53 and b = 1, s rounds to 2^53, s - a is 0 and the error returned is 1, so nothing is lost.
  [[gnu::always_inline]] static inline T FastTwoSum(V a, V b) {
    const V s = a + b;
    return {s, b - (s - a)};
  }
  // Both the highs and the lows are added with the six-operation error formula, which holds
  // whichever operand is larger; FastTwoSum would need them ordered, and lanes may differ in that.
  // Regrouping any of these expressions algebraically would cancel the error terms to zero.
  [[gnu::always_inline]] static inline T Add(const T& a, const T& b) {
    const V s = a.hi + b.hi;
    const V sb = s - a.hi;
    const V se = (a.hi - (s - sb)) + (b.hi - sb);
    const V t = a.lo + b.lo;
    const V tb = t - a.lo;
    const V te = (a.lo - (t - tb)) + (b.lo - tb);
    // The two corrections go in one after the other, each followed by a renormalisation, so that
    // hi again carries the rounded sum and lo only what is left.
    const T u = FastTwoSum(s, se + t);
    return FastTwoSum(u.hi, u.lo + te);
  }
  [[gnu::always_inline]] static inline T Neg(const T& a) { return {-a.hi, -a.lo}; }
  // p + e is the exact product of the highs once Fms has run; the cross products are then added to
  // e. a.lo * b.lo is left out, as it is only about 2^-106 of the product.
  [[gnu::always_inline]] static inline T Mul(const T& a, const T& b) {
    const V p = a.hi * b.hi;
    V e = Fms(a.hi, b.hi, p);
    e = e + (a.hi * b.lo + a.lo * b.hi);
    return FastTwoSum(p, e);
  }
  // Long division with three quotient digits, each the remainder's high part over b.hi. For 1/3,
  // q1 falls short by 2^-54/3, so the remainder 1 - 3*q1 is 2^-54 and q2 supplies the missing
  // 2^-54/3; q3 does the same for what q2 leaves.
  [[gnu::always_inline]] static inline T Div(const T& a, const T& b) {
    const V zero = Splat(0.0);
    const V q1 = a.hi / b.hi;
    T r = Add(a, Neg(Mul(b, T{q1, zero})));
    const V q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul(b, T{q2, zero})));
    const V q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), T{q3, zero});
  }
  // One Newton correction to the double's root: x + (a - x*x) / (2x). The square must be exact,
  // hence p with its error from Fms, because a - x*x is nearly all cancellation and a rounded
  // square would leave mostly noise.
  [[gnu::always_inline]] static inline T Sqrt(const T& a) {
    V x = {};
    for (size_t i = 0; i < W; ++i) x[i] = std::sqrt(a.hi[i]);
    const V p = x * x;
    const T r = Add(a, Neg(T{p, Fms(x, x, p)}));
    return FastTwoSum(x, r.hi / (Splat(2.0) * x));
  }
  [[gnu::always_inline]] static inline T CbrtOfHigh(const T& a) {
    V c = {};
    // Lane by lane through the same library call as Scalar: a vector cube root could round
    // differently, and the Newton steps would then start from another value.
    for (size_t i = 0; i < W; ++i) c[i] = std::cbrt(a.hi[i]);
    return {c, Splat(0.0)};
  }
  // a * b - p rounded once.
  [[gnu::always_inline]] static inline V Fms(const V& a, const V& b, const V& p) {
    V out;
    FmsOf(a, b, p, &out);
    return out;
  }
  // Not always_inline: inlined where the kernels' entries flatten their
  // bodies, whose targets allow it. The vectors pass by reference, so that
  // the call has one form whichever target its caller has.
  static void FmsOf(const V& a, const V& b, const V& p, V* out);
  // d in every lane (a broadcast: the compiler's own form goes through memory).
  static void SplatOf(double d, V* out);
};

// The casts only relabel the 32 bytes as the intrinsic's type; no value is converted.
template <>
[[gnu::target("avx,fma")]] inline void Vec<4>::FmsOf(const V& a, const V& b, const V& p, V* out) {
  *out = reinterpret_cast<V>(_mm256_fmsub_pd(reinterpret_cast<__m256d>(a),
                                             reinterpret_cast<__m256d>(b),
                                             reinterpret_cast<__m256d>(p)));
}

template <>
[[gnu::target("avx,fma")]] inline void Vec<4>::SplatOf(double d, V* out) {
  *out = reinterpret_cast<V>(_mm256_set1_pd(d));
}

// AVX-512F brings its own fused multiply-add, so the eight-lane forms need no separate fma target.
template <>
[[gnu::target("avx512f")]] inline void Vec<8>::SplatOf(double d, V* out) {
  *out = reinterpret_cast<V>(_mm512_set1_pd(d));
}

template <>
[[gnu::target("avx512f")]] inline void Vec<8>::FmsOf(const V& a, const V& b, const V& p, V* out) {
  *out = reinterpret_cast<V>(_mm512_fmsub_pd(reinterpret_cast<__m512d>(a),
                                             reinterpret_cast<__m512d>(b),
                                             reinterpret_cast<__m512d>(p)));
}
#endif

// Groups of points side by side in the figures' loops: the sums over the
// terms are chains of dependent double-double additions, and G chains in
// flight keep the vector units busy.
template <class L, size_t G>
[[gnu::always_inline]] inline void FiguresBody(const FigureInput& in, const FigureOutput& out) {
  using T = typename L::T;
  constexpr size_t W = L::kWidth;
  constexpr size_t kStep = W * G;
  // The vector loops advance by whole steps of 16 or 32 points, so the padding has to be a
  // multiple of both.
  static_assert(kPad % kStep == 0);
  const size_t n = in.n;
  const size_t stride = in.stride;
  // Vector forms compute the padding lanes like real points and store them too, so every input and
  // output column needs room up to Padded(len). No lane's value enters another's, so what the
  // padding holds cannot alter a real point.
  const size_t end = kStep == 1 ? in.len : Padded(in.len);
  const bool weighted = in.root.hi != nullptr;
  const T zero = L::Bcast(DD(0.0));
  const T one = L::Bcast(DD(1.0));
  const T ns2 = L::Bcast(in.ns2);
  for (size_t p = 0; p < end; p += kStep) {
    T fitted[G];
    for (size_t g = 0; g < G; ++g) fitted[g] = zero;
    // The fitted value is the sum of coef[k] times column k, taken before the weighting below,
    // since that step overwrites the columns. Column k starts at k * stride, and the terms are
    // added in increasing k for every width, which keeps the rounding the same.
    for (size_t k = 0; k < n; ++k) {
      const T c = L::Bcast(in.coef[k]);
      const size_t at = k * stride + p;
      for (size_t g = 0; g < G; ++g)
        fitted[g] = L::Add(fitted[g], L::Mul(c, L::Load(in.d.hi + at + g * W, in.d.lo + at + g * W)));
    }
    T root[G];
    if (weighted) {
      for (size_t g = 0; g < G; ++g) root[g] = L::Load(in.root.hi + p + g * W, in.root.lo + p + g * W);
      // Scales the point's row by its root in place. The caller's d is therefore changed when
      // weights are given, and passing it in again would apply them twice. The sums for h below
      // rely on the scaled values.
      for (size_t k = 0; k < n; ++k) {
        const size_t at = k * stride + p;
        for (size_t g = 0; g < G; ++g) {
          double* hi = in.d.hi + at + g * W;
          double* lo = in.d.lo + at + g * W;
          L::Store(hi, lo, L::Mul(L::Load(hi, lo), root[g]));
        }
      }
    }
    T h[G];
    for (size_t g = 0; g < G; ++g) h[g] = zero;
    // h is the squared length of ri times the point's row: each j gives one element u, and the
    // squares are summed.
    for (size_t j = 0; j < n; ++j) {
      const DD* rj = in.ri + j * n;
      T u[G];
      for (size_t g = 0; g < G; ++g) u[g] = zero;
      // Only the lower triangle of ri is read, so entries with k > j may hold anything.
      for (size_t k = 0; k <= j; ++k) {
        const T c = L::Bcast(rj[k]);
        const size_t at = k * stride + p;
        for (size_t g = 0; g < G; ++g)
          u[g] = L::Add(u[g], L::Mul(c, L::Load(in.d.hi + at + g * W, in.d.lo + at + g * W)));
      }
      for (size_t g = 0; g < G; ++g) h[g] = L::Add(h[g], L::Mul(u[g], u[g]));
    }
    // With e = 1 and h = 0.5, unweighted, rest is 0.5 and ratio 2, so q2 gets 4 and cook gets 1 *
    // 0.5 / (ns2 * 0.25) = 2 / ns2. h and cook keep just the high part, while q2 keeps both.
    for (size_t g = 0; g < G; ++g) {
      const size_t q = p + g * W;
      T e = L::Add(L::Load(in.y.hi + q, in.y.lo + q), L::Neg(fitted[g]));
      if (weighted) e = L::Mul(e, root[g]);
      const T rest = L::Add(one, L::Neg(h[g]));
      const T ratio = L::Div(e, rest);
      L::Store(out.q2.hi + q, out.q2.lo + q, L::Mul(ratio, ratio));
      L::StoreHi(out.h + q, h[g]);
      L::StoreHi(out.cook + q, L::Div(L::Mul(L::Mul(e, e), h[g]), L::Mul(L::Mul(ns2, rest), rest)));
    }
  }
}

template <class L>
[[gnu::always_inline]] inline void PowersBody(ConstColumn x, size_t len, int k, Column out) {
  using T = typename L::T;
  constexpr size_t W = L::kWidth;
  const size_t end = W == 1 ? len : Padded(len);
  const T one = L::Bcast(DD(1.0));
  for (size_t p = 0; p < end; p += W) {
    // The same product order as IntPower. For k = -5, e is 5, binary 101: r takes x, b becomes x^2
    // and then x^4, r becomes x^5, and the store writes 1 / x^5. k is common to all lanes, so no
    // lane needs its own branch. k = 0 gives 1 for every x.
    unsigned e = k < 0 ? static_cast<unsigned>(-k) : static_cast<unsigned>(k);
    T r = one;
    T b = L::Load(x.hi + p, x.lo + p);
    while (e != 0) {
      if (e & 1u) r = L::Mul(r, b);
      e >>= 1;
      // No squaring after the last bit: the result would go unused.
      if (e != 0) b = L::Mul(b, b);
    }
    // Each block is loaded before it is stored at the same position, so out may be the same column
    // as x.
    L::Store(out.hi + p, out.lo + p, k < 0 ? L::Div(one, r) : r);
  }
}

// The cube root as catalogue_dd.cc forms it: two Newton steps from the
// double's cube root.
template <class L>
[[gnu::always_inline]] inline typename L::T Cbrt(const typename L::T& x) {
  using T = typename L::T;
  const T three = L::Bcast(DD(3.0));
  T c = L::CbrtOfHigh(x);
  // Each step adds (x - c^3) / (3 c^2), which roughly doubles the correct digits, so two steps
  // from a double's accuracy cover a double-double. From a rough c = 2.1 for x = 8: (8 - 9.261) /
  // 13.23 is -0.0953, giving 2.0047.
  for (int step = 0; step < 2; ++step) {
    const T c2 = L::Mul(c, c);
    c = L::Add(c, L::Div(L::Add(x, L::Neg(L::Mul(c2, c))), L::Mul(three, c2)));
  }
  return c;
}

template <class L>
[[gnu::always_inline]] inline void RootsBody(int function, ConstColumn x, size_t len, Column out) {
  using T = typename L::T;
  constexpr size_t W = L::kWidth;
  const size_t end = W == 1 ? len : Padded(len);
  const T one = L::Bcast(DD(1.0));
  for (size_t p = 0; p < end; p += W) {
    const T v = L::Load(x.hi + p, x.lo + p);
    T r;
    // 22 to 26 are the powers 1/4, 1/3, 1/2, 2/3 and 3/4 of x; 27 to 30 and the default are their
    // reciprocals in the same order. For x = 16, 26 has q = 2 and gives 8, and the default gives
    // 1/8.
    switch (function) {
      case 22: r = L::Sqrt(L::Sqrt(v)); break;
      case 23: r = Cbrt<L>(v); break;
      case 24: r = L::Sqrt(v); break;
      case 25: {
        const T c = Cbrt<L>(v);
        r = L::Mul(c, c);
        break;
      }
      case 26: {
        const T q = L::Sqrt(L::Sqrt(v));
        r = L::Mul(L::Mul(q, q), q);
        break;
      }
      case 27: r = L::Div(one, L::Sqrt(L::Sqrt(v))); break;
      case 28: r = L::Div(one, Cbrt<L>(v)); break;
      case 29: r = L::Div(one, L::Sqrt(v)); break;
      case 30: {
        const T c = Cbrt<L>(v);
        r = L::Div(one, L::Mul(c, c));
        break;
      }
      // Any number outside 22 to 30 lands here, so the caller must pass only functions of this
      // family.
      default: {
        const T q = L::Sqrt(L::Sqrt(v));
        r = L::Div(one, L::Mul(L::Mul(q, q), q));
        break;
      }
    }
    L::Store(out.hi + p, out.lo + p, r);
  }
}

// Groups of points side by side in the figures: enough chains in flight
// for the vectors' latency, few enough for the registers.
constexpr size_t kGroups = 4;

void FiguresPlain(const FigureInput& in, const FigureOutput& out) { FiguresBody<Scalar, 1>(in, out); }
void PowersPlain(ConstColumn x, size_t len, int k, Column out) { PowersBody<Scalar>(x, len, k, out); }
void RootsPlain(int function, ConstColumn x, size_t len, Column out) {
  RootsBody<Scalar>(function, x, len, out);
}

#ifdef VELTO_CPU_DISPATCH
// flatten pulls the body and its helpers into this function, where the target permits the
// intrinsics. It must be entered only once Available has confirmed the processor, or it would meet
// an illegal instruction.
[[gnu::target("avx,fma"), gnu::flatten]] void Figures4(const FigureInput& in, const FigureOutput& out) {
  FiguresBody<Vec<4>, kGroups>(in, out);
}
[[gnu::target("avx,fma"), gnu::flatten]] void Powers4(ConstColumn x, size_t len, int k, Column out) {
  PowersBody<Vec<4>>(x, len, k, out);
}
[[gnu::target("avx,fma"), gnu::flatten]] void Roots4(int function, ConstColumn x, size_t len, Column out) {
  RootsBody<Vec<4>>(function, x, len, out);
}
[[gnu::target("avx512f"), gnu::flatten]] void Figures8(const FigureInput& in, const FigureOutput& out) {
  FiguresBody<Vec<8>, kGroups>(in, out);
}
[[gnu::target("avx512f"), gnu::flatten]] void Powers8(ConstColumn x, size_t len, int k, Column out) {
  PowersBody<Vec<8>>(x, len, k, out);
}
[[gnu::target("avx512f"), gnu::flatten]] void Roots8(int function, ConstColumn x, size_t len, Column out) {
  RootsBody<Vec<8>>(function, x, len, out);
}
#endif

}  // namespace

// Works on the bits of each quad: w[0] is the low and w[1] the high 64 bits, which presumes
// little-endian storage. The ordinary range is done in integers without branching on the value.
void FromQuads(const Quad* q, size_t len, Column out) {
  __extension__ using U128 = unsigned __int128;
  for (size_t p = 0; p < len; ++p) {
    const auto w = std::bit_cast<std::array<std::uint64_t, 2>>(q[p]);
    const int field = static_cast<int>((w[1] >> 48) & 0x7fff);
    // 16383 is the exponent bias and 112 the fraction bits, so that M is an integer. For 1.0 the
    // field is 16383, e is -112 and M is 2^112.
    const int e = field - 16383 - 112;  // q = +-M 2^e, M of 113 bits
    // Zeros, subnormals, infinities and NaNs fall outside these bounds too, so the implicit
    // leading bit below is right for all that pass. Within them 2^e and 2^(e + 60) are normal
    // doubles and the scaled high part cannot overflow.
    if (e < -1022 || e > 900) [[unlikely]] {
      const DD v = DD::FromQuad(q[p]);
      out.hi[p] = v.hi;
      out.lo[p] = v.lo;
      continue;
    }
    // As DD::FromQuad: the significand rounded to 53 bits (to even on a
    // tie), the rest as an integer, both scaled exactly.
    const U128 m = (static_cast<U128>((w[1] & 0xffffffffffffULL) | (1ULL << 48)) << 64) | w[0];
    std::uint64_t top = static_cast<std::uint64_t>(m >> 60);
    const std::uint64_t rest = static_cast<std::uint64_t>(m) & ((1ULL << 60) - 1);
    const std::uint64_t half = 1ULL << 59;
    // 1 when the high part must round up: rest above half, or exactly half with top odd. The
    // single-bit comparison masks top down to its lowest bit.
    const std::uint64_t up = static_cast<std::uint64_t>(rest > half) |
                             (static_cast<std::uint64_t>(rest == half) & top);
    top += up & 1;
    // After rounding up, the low part is what top now overshoots by, so it is negative. With rest
    // = 3 * 2^58, above the half of 2^59, up is 1 and low is 3 * 2^58 - 2^60 = -2^58.
    const std::int64_t low = static_cast<std::int64_t>(rest) - static_cast<std::int64_t>((up & 1) << 60);
    // top may have been carried to 2^53, which a double still holds exactly. low can be wider than
    // 53 bits, so its conversion on the next line may round; the multiplications by powers of two
    // do not.
    const double h = static_cast<double>(top) * DD::Pow2(e + 60);
    const double l = static_cast<double>(low) * DD::Pow2(e);  // +0 when low is 0
    const std::uint64_t neg = w[1] >> 63;
    out.hi[p] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(h) ^ (neg << 63));
    // The sign is flipped only for a nonzero low part, so -1.0 becomes (-1, +0) and not (-1, -0).
    out.lo[p] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(l) ^
                                      ((neg & static_cast<std::uint64_t>(low != 0)) << 63));
  }
}

bool Available(Kernel kernel) {
  switch (kernel) {
    case Kernel::kPlain: return true;
    case Kernel::kLanes4: return CpuHas(CpuFeature::kAvx) && CpuHas(CpuFeature::kFma);
    case Kernel::kLanes8: return CpuHas(CpuFeature::kAvx512f);
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

// Widest first: a processor with AVX-512F usually has the four-lane features as well.
Kernel BestKernel() {
  if (Available(Kernel::kLanes8)) return Kernel::kLanes8;
  if (Available(Kernel::kLanes4)) return Kernel::kLanes4;
  return Kernel::kPlain;
}

void Figures(Kernel kernel, const FigureInput& in, const FigureOutput& out) {
  if (in.len == 0) return;
#ifdef VELTO_CPU_DISPATCH
  // Availability is tested again here, so a kernel the processor lacks falls through to the plain
  // form instead of faulting.
  if (kernel == Kernel::kLanes8 && Available(kernel)) return Figures8(in, out);
  if (kernel == Kernel::kLanes4 && Available(kernel)) return Figures4(in, out);
#else
  (void)kernel;
#endif
  FiguresPlain(in, out);
}

void Powers(Kernel kernel, ConstColumn x, size_t len, int k, Column out) {
  if (len == 0) return;
#ifdef VELTO_CPU_DISPATCH
  if (kernel == Kernel::kLanes8 && Available(kernel)) return Powers8(x, len, k, out);
  if (kernel == Kernel::kLanes4 && Available(kernel)) return Powers4(x, len, k, out);
#else
  (void)kernel;
#endif
  PowersPlain(x, len, k, out);
}

void Roots(Kernel kernel, int function, ConstColumn x, size_t len, Column out) {
  if (len == 0) return;
#ifdef VELTO_CPU_DISPATCH
  if (kernel == Kernel::kLanes8 && Available(kernel)) return Roots8(function, x, len, out);
  if (kernel == Kernel::kLanes4 && Available(kernel)) return Roots4(function, x, len, out);
#else
  (void)kernel;
#endif
  RootsPlain(function, x, len, out);
}

}  // namespace velto::engine::point_lanes
