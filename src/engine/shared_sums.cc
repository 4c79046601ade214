// SPDX-License-Identifier: MIT
#include "engine/shared_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/cpu_features.h"

namespace velto::engine {

namespace {

// Adds up sums of products or squares for families of related functions, four interleaved
// variables at a time. SharedSums picks the AVX or the plain build of one kernel, Dispatch and
// ByForm turn the family and the null pointers into template arguments, and Sums walks the points
// in blocks, calling Values to derive a family's functions from x and one shared value.
// SharedValues can form those values beforehand, so that repeated calls over the same points skip
// the costly library functions. FamilyFunctions and FamilyOf map between families and function
// numbers.
constexpr int L = kSharedLanes;
// Points whose shared values are formed at a time where none are kept.
constexpr std::ptrdiff_t kBlock = 256;

// The position of a number in its table is the index k that Values gives that function and the row
// of its sums, so 28 in kCubeRoot (position 2) belongs to p[2] and sums[8..11]. Reordering a table
// without Values would mislabel sums.
constexpr int kLog[] = {20, 21};
constexpr int kCubeRoot[] = {23, 25, 28, 30};
constexpr int kExp[] = {32, 33, 34};
constexpr int kExpInverse[] = {35, 36, 37};
constexpr int kExpMinus[] = {38, 39, 40};
constexpr int kSquareRoot[] = {24, 29};
constexpr int kFourthRoot[] = {22, 26, 27, 31};

// Four lanes of doubles: each operation is the IEEE operation lane by lane.
using V = double __attribute__((vector_size(32)));
using Bits = std::int64_t __attribute__((vector_size(32)));

// The shared value at one x, as the catalogue's expressions take it.
template <Family F>
double Shared(double x) {
  // With x = 0 the inverse family takes exp(1/0) = exp(inf) = inf, and with x = -0.0 it takes
  // exp(-inf) = 0; neither is trapped here.
  const double one = 1;
  if constexpr (F == Family::kLog) return std::log(x);
  if constexpr (F == Family::kCubeRoot) return std::cbrt(x);
  if constexpr (F == Family::kExp) return std::exp(x);
  if constexpr (F == Family::kExpInverse) return std::exp(one / x);
  if constexpr (F == Family::kExpMinus) return std::exp(-x);
  if constexpr (F == Family::kSquareRoot || F == Family::kFourthRoot) return std::sqrt(x);
}

// The roots, whose shared value is a square root taken in the kernel.
template <Family F>
constexpr bool kRoot = F == Family::kSquareRoot || F == Family::kFourthRoot;

// Sizes the local arrays in Sums and bounds its loops, so it must equal both the number of p
// entries Values writes and the count FamilyFunctions reports.
template <Family F>
constexpr int Count() {
  if constexpr (F == Family::kLog || F == Family::kSquareRoot) return 2;
  if constexpr (F == Family::kCubeRoot || F == Family::kFourthRoot) return 4;
  return 3;
}

// The family's values at four lanes from x and the shared value t, NaN in
// the lanes below zero for the roots.
template <Family F>
[[gnu::always_inline]] inline void Values(const V& x, const V& t, V* p) {
  const V one = {1.0, 1.0, 1.0, 1.0};
  if constexpr (F == Family::kLog) {
    p[0] = t;
    p[1] = x * t;
  } else if constexpr (F == Family::kCubeRoot) {
    const V tt = t * t;
    p[0] = t;
    p[1] = tt;
    p[2] = one / t;
    p[3] = one / tt;
  } else if constexpr (F == Family::kSquareRoot) {
    p[0] = t;
    p[1] = one / t;
  } else if constexpr (F == Family::kFourthRoot) {
    // For x = 16 the shared value t is 4 and u is 2, which gives 2, 8, 0.5 and 0.125.
    V u;
    for (int v = 0; v < L; ++v) u[v] = std::sqrt(t[v]);
    const V uuu = u * u * u;
    p[0] = u;
    p[1] = uuu;
    p[2] = one / u;
    p[3] = one / uuu;
  } else {
    // At x = 0 the division follows IEEE rules: exp(0) / 0 is inf, and that inf then stays in the
    // running sum or turns it into NaN.
    p[0] = t;
    p[1] = x * t;
    p[2] = t / x;
  }
  // The cube root needs this mask, since cbrt(-8) is a finite -2. The comparison gives all ones in
  // lanes where it holds, so the bitwise blend picks NaN there and p elsewhere. It is false for
  // -0.0 and for NaN, and those lanes keep what was computed.
  if constexpr (F == Family::kCubeRoot || kRoot<F>) {
    const V zero = {0.0, 0.0, 0.0, 0.0};
    const Bits below = (Bits)(x < zero);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const V nans = {nan, nan, nan, nan};
    for (int k = 0; k < Count<F>(); ++k)
      p[k] = (V)(((Bits)p[k] & ~below) | ((Bits)nans & below));
  }
}

template <Family F, bool kScale, bool kResid>
[[gnu::always_inline]] inline void Sums(const double* xq, const double* tq, unsigned lanes,
                                        std::ptrdiff_t m, const double* resid,
                                        const double* scale, double* out) {
  constexpr int n = Count<F>();
  V a[n];
  // Accumulation resumes from the caller's sums, so a long run of points can be split over several
  // calls made in order.
  for (int k = 0; k < n; ++k)
    for (int v = 0; v < L; ++v) a[k][v] = out[k * L + v];
  // The shared values formed here, a block at a time, where none are kept.
  alignas(64) double tb[kBlock][L];
  // The root families ignore tq even when it is given, as their square root is taken in the loop
  // below.
  const bool form = !kRoot<F> && !tq;
  for (std::ptrdiff_t start = 0; start < m; start += kBlock) {
    const std::ptrdiff_t len = std::min(kBlock, m - start);
    const double* xs = xq + start * L;
    // A mask of 5 (binary 101) calls the function for lanes 0 and 2 only; the others get 1.0, so
    // that the four-lane arithmetic never reads an unset value.
    if (form)
      for (std::ptrdiff_t i = 0; i < len; ++i)
        for (int v = 0; v < L; ++v) tb[i][v] = lanes >> v & 1u ? Shared<F>(xs[i * L + v]) : 1.0;
    // The local buffer restarts at every block while tq runs over all points, hence the offset for
    // tq alone. With m = 600 the blocks hold 256, 256 and 88 points.
    const double* ts = form ? &tb[0][0] : tq ? tq + start * L : nullptr;
    for (std::ptrdiff_t i = 0; i < len; ++i) {
      const double* xi = xs + i * L;
      const V x1 = {xi[0], xi[1], xi[2], xi[3]};
      V ti;
      if constexpr (kRoot<F>) {
        for (int v = 0; v < L; ++v) ti[v] = std::sqrt(x1[v]);
      } else {
        const double* t = ts + i * L;
        ti = V{t[0], t[1], t[2], t[3]};
      }
      V p[n];
      Values<F>(x1, ti, p);
      const double ri = kResid ? resid[start + i] : 0.0;
      const double wi = kScale ? scale[start + i] : 1.0;
      const V r = {ri, ri, ri, ri};
      const V w = {wi, wi, wi, wi};
      for (int k = 0; k < n; ++k) {
        V q = p[k];
        if constexpr (kScale) q = q * w;
        // The weight goes into q before this step, so it enters once with resid and squared
        // without: p = 3 and w = 2 give q = 6, adding 3 for a residual of 0.5, or 36 with no
        // residual.
        a[k] = a[k] + (kResid ? r * q : q * q);
      }
    }
  }
  // All four lanes were accumulated, but only those in the mask are written back, which keeps the
  // caller's other sums intact.
  for (int k = 0; k < n; ++k)
    for (int v = 0; v < L; ++v)
      if (lanes >> v & 1u) out[k * L + v] = a[k][v];
}

// Testing the pointers once here makes both choices compile-time constants, leaving no branch on
// them per point.
template <Family F>
[[gnu::always_inline]] inline void ByForm(const double* x, const double* t,
                                          unsigned lanes, std::ptrdiff_t m, const double* resid,
                                          const double* scale, double* out) {
  if (scale) {
    if (resid) return Sums<F, true, true>(x, t, lanes, m, resid, scale, out);
    return Sums<F, true, false>(x, t, lanes, m, resid, scale, out);
  }
  if (resid) return Sums<F, false, true>(x, t, lanes, m, resid, scale, out);
  return Sums<F, false, false>(x, t, lanes, m, resid, scale, out);
}

// Forced inlining puts the whole kernel into each caller, so it is compiled for that caller's
// instruction set.
[[gnu::always_inline]] inline void Dispatch(Family f, const double* x, const double* t,
                                            unsigned lanes, std::ptrdiff_t m,
                                            const double* resid, const double* scale,
                                            double* out) {
  switch (f) {
    case Family::kLog: return ByForm<Family::kLog>(x, t, lanes, m, resid, scale, out);
    case Family::kCubeRoot: return ByForm<Family::kCubeRoot>(x, t, lanes, m, resid, scale, out);
    case Family::kExp: return ByForm<Family::kExp>(x, t, lanes, m, resid, scale, out);
    case Family::kExpInverse:
      return ByForm<Family::kExpInverse>(x, t, lanes, m, resid, scale, out);
    case Family::kExpMinus: return ByForm<Family::kExpMinus>(x, t, lanes, m, resid, scale, out);
    case Family::kSquareRoot:
      return ByForm<Family::kSquareRoot>(x, t, lanes, m, resid, scale, out);
    case Family::kFourthRoot:
      return ByForm<Family::kFourthRoot>(x, t, lanes, m, resid, scale, out);
  }
}

void Plain(Family f, const double* x, const double* t, unsigned lanes, std::ptrdiff_t m, const double* resid, const double* scale, double* out) {
  Dispatch(f, x, t, lanes, m, resid, scale, out);
}

#ifdef VELTO_CPU_DISPATCH
// The target names AVX alone, which does not include fused multiply-adds, so products and sums are
// still rounded separately.
[[gnu::target("avx")]] void Avx(Family f, const double* x, const double* t, unsigned lanes,
                                std::ptrdiff_t m, const double* resid,
                                const double* scale, double* out) {
  Dispatch(f, x, t, lanes, m, resid, scale, out);
}
#endif

template <Family F>
void FormValues(const double* xq, std::ptrdiff_t m, unsigned lanes, double* tq) {
  for (std::ptrdiff_t i = 0; i < m; ++i)
    for (int v = 0; v < L; ++v) tq[i * L + v] = lanes >> v & 1u ? Shared<F>(xq[i * L + v]) : 1.0;
}

}  // namespace

// The result points to a static table that the caller must not free; a value outside the enum
// gives null and a count of 0.
const int* FamilyFunctions(Family f, int* count) {
  switch (f) {
    case Family::kLog: *count = 2; return kLog;
    case Family::kCubeRoot: *count = 4; return kCubeRoot;
    case Family::kExp: *count = 3; return kExp;
    case Family::kExpInverse: *count = 3; return kExpInverse;
    case Family::kExpMinus: *count = 3; return kExpMinus;
    case Family::kSquareRoot: *count = 2; return kSquareRoot;
    case Family::kFourthRoot: *count = 4; return kFourthRoot;
  }
  *count = 0;
  return nullptr;
}

// The inverse of the tables above, written out by hand: a number moved between tables must be
// moved here too.
int FamilyOf(int n) {
  if (n == 20 || n == 21) return static_cast<int>(Family::kLog);
  if (n == 23 || n == 25 || n == 28 || n == 30) return static_cast<int>(Family::kCubeRoot);
  if (n >= 32 && n <= 34) return static_cast<int>(Family::kExp);
  if (n >= 35 && n <= 37) return static_cast<int>(Family::kExpInverse);
  if (n >= 38 && n <= 40) return static_cast<int>(Family::kExpMinus);
  if (n == 24 || n == 29) return static_cast<int>(Family::kSquareRoot);
  if (n == 22 || n == 26 || n == 27 || n == 31) return static_cast<int>(Family::kFourthRoot);
  return -1;
}

// For the two root families tq is left untouched, so its contents must not be relied on
// afterwards.
void SharedValues(Family f, const double* xq, std::ptrdiff_t m, unsigned lanes, double* tq) {
  switch (f) {
    case Family::kLog: return FormValues<Family::kLog>(xq, m, lanes, tq);
    case Family::kCubeRoot: return FormValues<Family::kCubeRoot>(xq, m, lanes, tq);
    case Family::kExp: return FormValues<Family::kExp>(xq, m, lanes, tq);
    case Family::kExpInverse: return FormValues<Family::kExpInverse>(xq, m, lanes, tq);
    case Family::kExpMinus: return FormValues<Family::kExpMinus>(xq, m, lanes, tq);
    case Family::kSquareRoot:
    case Family::kFourthRoot: return;
  }
}

// The processor is asked at run time because AVX instructions would fault where they are not
// supported.
void SharedSums(Family f, const double* xq, const double* tq, unsigned lanes, std::ptrdiff_t m,
                const double* resid, const double* scale, double* sums) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx)) return Avx(f, xq, tq, lanes, m, resid, scale, sums);
#endif
  Plain(f, xq, tq, lanes, m, resid, scale, sums);
}

}  // namespace velto::engine
