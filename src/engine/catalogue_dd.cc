// SPDX-License-Identifier: MIT
#include "engine/catalogue_dd.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/catalogue_formula.h"
#include "engine/cpu_features.h"
#include "engine/dd_lanes.h"
#include "engine/dd_math.h"

namespace velto::engine {

namespace {

// The last values a function formed on this thread, by argument: the
// catalogue's functions of one column share their cube roots (x^(1/3),
// x^(2/3), x^(-1/3), x^(-2/3)) and their exponentials (of x, -x and 1/x),
// and a value found here is the one the function would form again, bit for
// bit. Each function F has its own table.
template <DD (*F)(DD)>
DD Remembered(DD a) {
  struct Memo {
    DD arg{std::numeric_limits<double>::quiet_NaN()};  // no argument is NaN
    DD value;
  };
  static constexpr size_t kMemo = 4096;
  thread_local std::vector<Memo> memo(kMemo);
  std::uint64_t bits;
  std::memcpy(&bits, &a.hi, sizeof bits);
  Memo& m = memo[(bits ^ (bits >> 29) ^ (bits >> 43)) % kMemo];
  if (std::memcmp(&m.arg, &a, sizeof a) == 0) return m.value;  // the same bits
  m.arg = a;
  m.value = F(a);
  return m.value;
}

// Two Newton steps for c^3 = x from the double's cube root (the first
// leaves an error of about the square of the double's, the second takes
// it below the double-double's rounding).
DD FormCbrt(DD x) {
  DD c(std::cbrt(x.hi));
  for (int step = 0; step < 2; ++step) {
    const DD c2 = c * c;
    c = c + (x - c2 * c) / (DD(3.0) * c2);
  }
  return c;
}

DD FormExp(DD a);

// The arithmetic of CatalogueFormula for every function but the sines and
// cosines: FofxDd leaves those to FofxQ before CatalogueFormula is reached,
// so Trig is never called and gives NaN.
struct DdMath {
  using T = DD;
  static DD Sqrt(DD x) { return velto::engine::Sqrt(x); }
  static DD Cbrt(DD x) { return Remembered<FormCbrt>(x); }
  static DD Nan() { return DD(std::numeric_limits<double>::quiet_NaN()); }
  // The logarithm of the double-double's value, through quadruple
  // precision (exact there) and LogViaDD, within about 1E-32 of its size.
  static DD Log(DD x) { return DD::FromQuad(LogViaDD(x.ToQuad())); }
  static DD Exp(DD a) { return Remembered<FormExp>(a); }
  static DD Trig(DD, DD, bool) { return Nan(); }
};

// e^a for |a| <= kExpLimit: a = k ln 2 + r with ln 2 in three parts (the
// first two products exact), e^(r / 2^9) - 1 by its series, squared back
// nine times as (1 + t)^2 - 1 = t (t + 2), which keeps t's relative error.
// The products are formed as M forms them (PlainMul or FusedMul,
// double_double.h: the same bits; no product here comes near the ends of
// the double range).
template <class M>
[[gnu::always_inline]] inline DD FormExpWith(DD a) {
  static const DD* const coef = [] {
    static DD c[14];
    Quad f = 1;
    for (int i = 0; i < 14; ++i) {
      f *= i + 1;
      c[i] = DD::FromQuad(1 / f);  // 1 / (i + 1)!
    }
    return c;
  }();
  constexpr double kL1 = 0x1.62e42fefa39efp-1;
  constexpr double kL2 = 0x1.abc9e3b39803fp-56;
  constexpr double kL3 = 0x1.7b57a079a1934p-111;
  const double k = std::nearbyint(a.hi / kL1);
  DD r = a - M::Prod(k, kL1);
  r = r - M::Prod(k, kL2);
  r = r - DD(k * kL3);
  const DD s(std::ldexp(r.hi, -9), std::ldexp(r.lo, -9));
  DD t = coef[13];
  for (int i = 12; i >= 0; --i) t = coef[i] + M::Mul(s, t);
  t = M::Mul(s, t);
  for (int i = 0; i < 9; ++i) t = M::Mul(t, t + DD(2.0));
  const DD e = t + DD(1.0);
  const int ik = static_cast<int>(k);
  return DD(std::ldexp(e.hi, ik), std::ldexp(e.lo, ik));
}

#ifdef VELTO_CPU_DISPATCH
[[gnu::target("fma"), gnu::flatten]] DD FormExpFused(DD a) { return FormExpWith<FusedMul>(a); }
#endif

DD FormExp(DD a) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kFma)) return FormExpFused(a);
#endif
  return FormExpWith<PlainMul>(a);
}

#ifdef VELTO_CPU_DISPATCH
// FormExpWith<FusedMul> of four arguments at a time, lane by lane the same
// operations (dd_lanes.h): nearbyint as a rounding to the nearest integer
// (ties to even), ldexp as a product by the power of two (both round the
// same exact value once, and 2^k is a normal double for every k here).
[[gnu::target("avx,fma")]] void FormExpLanes(const DD* a, size_t count, DD* out) {
  using namespace dd_lanes;
  static const DD* const coef = [] {
    static DD c[14];
    Quad f = 1;
    for (int i = 0; i < 14; ++i) {
      f *= i + 1;
      c[i] = DD::FromQuad(1 / f);
    }
    return c;
  }();
  const __m256d l1 = _mm256_set1_pd(0x1.62e42fefa39efp-1);
  const __m256d l2 = _mm256_set1_pd(0x1.abc9e3b39803fp-56);
  const __m256d l3 = _mm256_set1_pd(0x1.7b57a079a1934p-111);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d two_m9 = _mm256_set1_pd(0x1p-9);
  size_t p = 0;
  for (; p + 4 <= count; p += 4) {
    const DD4 x = Load4(&a[p]);
    const __m256d k = _mm256_round_pd(_mm256_div_pd(x.hi, l1), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d p1 = _mm256_mul_pd(k, l1);
    DD4 r = Add4(x, Neg4(DD4{p1, _mm256_fmsub_pd(k, l1, p1)}));
    const __m256d p2 = _mm256_mul_pd(k, l2);
    r = Add4(r, Neg4(DD4{p2, _mm256_fmsub_pd(k, l2, p2)}));
    r = Add4(r, Neg4(DD4{_mm256_mul_pd(k, l3), zero}));
    const DD4 sc{_mm256_mul_pd(r.hi, two_m9), _mm256_mul_pd(r.lo, two_m9)};
    DD4 t = Broadcast4(coef[13]);
    for (int i = 12; i >= 0; --i) t = Add4(Broadcast4(coef[i]), Mul4(sc, t));
    t = Mul4(sc, t);
    const DD4 two = Broadcast4(DD(2.0));
    for (int i = 0; i < 9; ++i) t = Mul4(t, Add4(t, two));
    const DD4 e = Add4(t, Broadcast4(DD(1.0)));
    // 2^k in each lane, k as Load4 ordered the lanes.
    alignas(32) double kk[4];
    _mm256_store_pd(kk, k);
    alignas(32) double pw[4];
    for (int i = 0; i < 4; ++i) pw[i] = DD::Pow2(static_cast<int>(kk[i]));
    const __m256d scale = _mm256_load_pd(pw);
    Store4(&out[p], DD4{_mm256_mul_pd(e.hi, scale), _mm256_mul_pd(e.lo, scale)});
  }
  for (; p < count; ++p) out[p] = FormExpFused(a[p]);
}
#endif

// FormExp of count arguments.
void FormExpColumn(const DD* a, size_t count, DD* out) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx) && CpuHas(CpuFeature::kFma)) {
    FormExpLanes(a, count, out);
    return;
  }
#endif
  for (size_t p = 0; p < count; ++p) out[p] = FormExp(a[p]);
}

// The largest argument of the exponentials formed in double-double: their
// values stay well inside the double range.
constexpr double kExpLimit = 600.0;

// Whether function n has a double-double form at x, given that
// 2^-40 <= |x| <= 2^40; a is |xd|. The exponents are judged as FofxQ forms
// them (1/x rounded in quadruple precision), in doubles where the answer
// is plain from a.hi alone.
bool HasForm(Quad x, const DD& a, int n) {
  if (n >= 1 && n <= 31) return true;
  if (n >= 35 && n <= 37) {
    if (a.hi >= 0x1p-9) return true;    // |1/x| <= 512
    if (a.hi <= 0x1p-10) return false;  // |1/x| >= 1024
    const Quad arg = 1 / x;
    return arg <= kExpLimit && arg >= -kExpLimit;
  }
  // |x| <= 600 in quadruple precision is |xd| <= 600: rounding to the
  // double-double keeps the order against a double.
  if (n >= 32 && n <= 40) return a <= DD(kExpLimit);
  return false;
}

// CatalogueFormula's exponentials with their values given from outside:
// RecordExp keeps the argument of the one exponential a function takes,
// ReplayExp gives the value formed for it (through exp_slot), so that a
// column's exponentials are formed together between the two.
thread_local DD* exp_slot = nullptr;
struct RecordExp : DdMath {
  static DD Exp(DD a) {
    *exp_slot = a;
    return a;
  }
};
struct ReplayExp : DdMath {
  static DD Exp(DD) { return *exp_slot; }
};

bool InRange(Quad x, const DD& xd, int n) {
  // 2^-40 <= |x| <= 2^40, judged on xd: the rounding to a double-double
  // keeps the order against a double. NaN is refused first (DD's >= and <=
  // are negations of <, which NaN would pass).
  if (xd.hi != xd.hi) return false;
  const DD a = xd.hi < 0 ? -xd : xd;
  return a >= DD(0x1p-40) && a <= DD(0x1p40) && HasForm(x, a, n);
}

}  // namespace

DD catalogue_dd_detail::ExpDd(DD a) { return FormExp(a); }

void FofxDdColumn(const Quad* x, size_t count, int n, DD* values, bool* has) {
  if (n < 32 || n > 40) {
    for (size_t i = 0; i < count; ++i) has[i] = FofxDd(x[i], n, &values[i]);
    return;
  }
  thread_local std::vector<DD> xd, args, exps;
  thread_local std::vector<size_t> at;
  xd.resize(count);
  args.resize(count);
  exps.resize(count);
  at.resize(count);
  size_t m = 0;
  for (size_t i = 0; i < count; ++i) {
    xd[i] = DD::FromQuad(x[i]);
    has[i] = InRange(x[i], xd[i], n);
    if (!has[i]) continue;
    exp_slot = &args[m];
    (void)CatalogueFormula<RecordExp>(xd[i], n);
    at[m++] = i;
  }
  FormExpColumn(args.data(), m, exps.data());
  for (size_t j = 0; j < m; ++j) {
    exp_slot = &exps[j];
    values[at[j]] = CatalogueFormula<ReplayExp>(xd[at[j]], n);
  }
}

bool FofxDd(Quad x, const DD& xd, int n, DD* value) {
  if (!InRange(x, xd, n)) return false;
  *value = CatalogueFormula<DdMath>(xd, n);
  return true;
}

}  // namespace velto::engine
