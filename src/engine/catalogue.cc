// SPDX-License-Identifier: MIT
#include "engine/catalogue.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/precision.h"

namespace velto::engine {

namespace {

// The catalogue, in function-number order: the name (a FORTRAN 77
// expression in X, copied into generated source as it stands, 12
// characters), the exponent of a power as a single value widened (0 for
// the functions that are not powers), and the rule by which SUIT judges a
// range: kBelow, every magnitude below `large`; kNegativePower, every
// magnitude above `small` and below `large` and the range on one side of
// zero; kPositive, xmin > 0; kNonNegative, xmin >= 0; kExponential, every
// magnitude at most `large`; kExponentialPositive, that and xmin >= `small`;
// kTrig, the rule of the sines and cosines (a width of 1.5 to 6.3 centred
// within 0 to 3.2).
struct Entry {
  char name[13];
  double exponent;
  SuitRule rule;
  float small;
  float large;
};

constexpr double kThird = Widen(1.0f / 3.0f);       // 0.333333343
constexpr double kTwoThirds = Widen(2.0f / 3.0f);   // 0.666666687

constexpr Entry kCatalogue[kFunctions] = {
    {"1.          ", 0.0, SuitRule::kAlways, 0.0f, 0.0f},  // 1
    {"X           ", 1.0, SuitRule::kBelow, 0.0f, 4.0E+12f},  // 2
    {"X**2        ", 2.0, SuitRule::kBelow, 0.0f, 3.0E+9f},  // 3
    {"X**3        ", 3.0, SuitRule::kBelow, 0.0f, 1.0E+6f},  // 4
    {"X**4        ", 4.0, SuitRule::kBelow, 0.0f, 30000.0f},  // 5
    {"X**5        ", 5.0, SuitRule::kBelow, 0.0f, 3000.0f},  // 6
    {"X**6        ", 6.0, SuitRule::kBelow, 0.0f, 700.0f},  // 7
    {"X**7        ", 7.0, SuitRule::kBelow, 0.0f, 300.0f},  // 8
    {"X**8        ", 8.0, SuitRule::kBelow, 0.0f, 100.0f},  // 9
    {"X**9        ", 9.0, SuitRule::kBelow, 0.0f, 60.0f},  // 10
    {"X**(-1)     ", -1.0, SuitRule::kNegativePower, 2.0E-13f, 4.0E+12f},  // 11
    {"X**(-2)     ", -2.0, SuitRule::kNegativePower, 3.0E-10f, 3.0E+9f},  // 12
    {"X**(-3)     ", -3.0, SuitRule::kNegativePower, 1.0E-6f, 1.0E+6f},  // 13
    {"X**(-4)     ", -4.0, SuitRule::kNegativePower, 3.0E-5f, 30000.0f},  // 14
    {"X**(-5)     ", -5.0, SuitRule::kNegativePower, 3.0E-4f, 30000.0f},  // 15
    {"X**(-6)     ", -6.0, SuitRule::kNegativePower, 0.001f, 700.0f},  // 16
    {"X**(-7)     ", -7.0, SuitRule::kNegativePower, 0.003f, 300.0f},  // 17
    {"X**(-8)     ", -8.0, SuitRule::kNegativePower, 0.01f, 100.0f},  // 18
    {"X**(-9)     ", -9.0, SuitRule::kNegativePower, 0.02f, 60.0f},  // 19
    {"ALOG(X)     ", 0.0, SuitRule::kPositive, 0.0f, 0.0f},  // 20
    {"X*ALOG(X)   ", 0.0, SuitRule::kPositive, 0.0f, 0.0f},  // 21
    {"X**(1./4.)  ", 0.25, SuitRule::kNonNegative, 0.0f, 0.0f},  // 22
    {"X**(1./3.)  ", kThird, SuitRule::kNonNegative, 0.0f, 0.0f},  // 23
    {"X**(1./2.)  ", 0.5, SuitRule::kNonNegative, 0.0f, 0.0f},  // 24
    {"X**(2./3.)  ", kTwoThirds, SuitRule::kNonNegative, 0.0f, 0.0f},  // 25
    {"X**(3./4.)  ", 0.75, SuitRule::kNonNegative, 0.0f, 0.0f},  // 26
    {"X**(-1./4.) ", -0.25, SuitRule::kPositive, 0.0f, 0.0f},  // 27
    {"X**(-1./3.) ", -kThird, SuitRule::kPositive, 0.0f, 0.0f},  // 28
    {"X**(-1./2.) ", -0.5, SuitRule::kPositive, 0.0f, 0.0f},  // 29
    {"X**(-2./3.) ", -kTwoThirds, SuitRule::kPositive, 0.0f, 0.0f},  // 30
    {"X**(-3./4.) ", -0.75, SuitRule::kPositive, 0.0f, 0.0f},  // 31
    {"EXP(X)      ", 0.0, SuitRule::kExponential, 0.0f, 25.0f},  // 32
    {"X*EXP(X)    ", 0.0, SuitRule::kExponential, 0.0f, 25.0f},  // 33
    {"EXP(X)/X    ", 0.0, SuitRule::kExponentialPositive, 0.04f, 25.0f},  // 34
    {"EXP(1./X)   ", 0.0, SuitRule::kExponentialPositive, 0.04f, 25.0f},  // 35
    {"X*EXP(1./X) ", 0.0, SuitRule::kExponentialPositive, 0.04f, 25.0f},  // 36
    {"EXP(1./X)/X ", 0.0, SuitRule::kExponentialPositive, 0.04f, 25.0f},  // 37
    {"EXP(-X)     ", 0.0, SuitRule::kExponential, 0.0f, 25.0f},  // 38
    {"X*EXP(-X)   ", 0.0, SuitRule::kExponential, 0.0f, 25.0f},  // 39
    {"EXP(-X)/X   ", 0.0, SuitRule::kExponentialPositive, 0.04f, 25.0f},  // 40
    {"SIN(X)      ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 41
    {"SIN(2.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 42
    {"SIN(3.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 43
    {"SIN(4.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 44
    {"SIN(5.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 45
    {"SIN(6.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 46
    {"SIN(7.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 47
    {"SIN(8.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 48
    {"SIN(9.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 49
    {"SIN(10.*X)  ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 50
    {"COS(X)      ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 51
    {"COS(2.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 52
    {"COS(3.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 53
    {"COS(4.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 54
    {"COS(5.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 55
    {"COS(6.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 56
    {"COS(7.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 57
    {"COS(8.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 58
    {"COS(9.*X)   ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 59
    {"COS(10.*X)  ", 0.0, SuitRule::kTrig, 0.0f, 0.0f},  // 60
};

constexpr bool AllNamesTwelve() {
  for (const Entry& e : kCatalogue) {
    int len = 0;
    while (e.name[len] != '\0') ++len;
    if (len != 12 || e.name[0] == ' ') return false;
  }
  return true;
}
static_assert(AllNamesTwelve(), "every name is 12 characters, left-aligned");

constexpr bool TrigRuleIsTheTrigRange() {
  for (int n = 1; n <= kFunctions; ++n)
    if ((kCatalogue[n - 1].rule == SuitRule::kTrig) != IsTrig(n)) return false;
  return true;
}
static_assert(TrigRuleIsTheTrigRange(), "the sines and cosines are the functions from kSine");

// The exponents read through volatile, so that no compiler can see a
// constant exponent and swap the library power for multiplications or a
// square root: every build must give the same bits. kExponent[n] is that of
// function n (kExponent[0] unused).
template <class Indices>
struct VolatileExponents;
template <std::size_t... N>
struct VolatileExponents<std::index_sequence<N...>> {
  static inline const volatile double value[] = {(N == 0 ? 0.0 : kCatalogue[N - 1].exponent)...};
};
const volatile double* const kExponent =
    VolatileExponents<std::make_index_sequence<kFunctions + 1>>::value;

// Fast powers. The library power of a float widened, rounded to float, is
// formed here without the library wherever that gives the same float:
//
// Let X be the exact power of d (a float widened) and q the library's double
// for it. glibc's pow is accurate to under 1 ulp (its stated bound is about
// 0.52 ulp), so |q - X| < 2^-52 |X|. The power p formed below by products
// (d*d is exact, as d has 24 significant bits; every further product or
// quotient, and sqrt, rounds once, relative error at most 2^-53 each, six
// roundings at most) has |p - X| < 2^-50 |X|, provided no value on the way
// leaves the normal double range; p is accepted only for 2^-1000 <= |p| <=
// 2^1000, where that holds for the products of a float (the intermediates of
// d^k lie between d and d^k). Both p and q then lie within
// |p| * 2^-40 of p, far more than the two bounds together. Rounding to float
// is monotonic, so when p - |p|*2^-40 and p + |p|*2^-40 round to the same
// float, so do p and q: FOFX returns float(p), which is float(q), bit for
// bit. Otherwise (p within the margin of a rounding midpoint, of the
// overflow threshold, or outside the range; about once in 2^16 values, and
// NaN, zero and infinity always) the library power is called as before.
// tests/model/fofx_fast_test.cc compares both on millions of values.
constexpr double kMargin = 0x1p-40;

// The rounded float of p when it is certainly the library's; sets *ok.
inline float Certain(double p, bool* ok) {
  const double a = std::fabs(p);
  const double e = a * kMargin;
  const float lo = Round(p - e);
  const float hi = Round(p + e);
  *ok = a >= 0x1p-1000 && a <= 0x1p1000 && lo == hi;
  return lo;
}

// d^k for k = 3..9 by products.
inline double IntPower(double d, int k) {
  const double d2 = d * d;
  switch (k) {
    case 3: return d2 * d;
    case 4: return d2 * d2;
    case 5: return (d2 * d2) * d;
    case 6: return (d2 * d2) * d2;
    case 7: return ((d2 * d2) * d2) * d;
    case 8: { const double d4 = d2 * d2; return d4 * d4; }
    default: { const double d4 = d2 * d2; return (d4 * d4) * d; }
  }
}

// Function n (4..19, 22, 24, 26, 27, 29, 31) formed without the library
// power, or *ok false. Functions 23, 25, 28 and 30 have the float exponents
// 0.333333343 and 0.666666687, which no root gives exactly: never fast.
inline float FastPower(double d, int n, bool* ok) {
  double p;
  if (n <= 10) {
    p = IntPower(d, n - 1);
  } else if (n <= 19) {
    const double q = n == 11 ? d : n == 12 ? d * d : IntPower(d, n - 10);
    p = 1.0 / q;
  } else {
    const double r = std::sqrt(d);  // NaN for d < 0: not certain, the library's
    switch (n) {
      case 22: p = std::sqrt(r); break;
      case 24: p = r; break;
      case 26: p = r * std::sqrt(r); break;
      case 27: p = 1.0 / std::sqrt(r); break;
      case 29: p = 1.0 / r; break;
      default: p = 1.0 / (r * std::sqrt(r)); break;  // 31
    }
  }
  return Certain(p, ok);
}

// FastPower for a function number known when compiled: the loop over
// points below vectorises.
template <int N>
inline double PowerOf(double d) {
  if constexpr (N <= 10) {
    return IntPower(d, N - 1);
  } else if constexpr (N == 11) {
    return 1.0 / d;
  } else if constexpr (N == 12) {
    return 1.0 / (d * d);
  } else if constexpr (N <= 19) {
    return 1.0 / IntPower(d, N - 10);
  } else if constexpr (N == 22) {
    return std::sqrt(std::sqrt(d));
  } else if constexpr (N == 24) {
    return std::sqrt(d);
  } else if constexpr (N == 26) {
    return std::sqrt(d) * std::sqrt(std::sqrt(d));
  } else if constexpr (N == 27) {
    return 1.0 / std::sqrt(std::sqrt(d));
  } else if constexpr (N == 29) {
    return 1.0 / std::sqrt(d);
  } else {
    static_assert(N == 31);
    return 1.0 / (std::sqrt(d) * std::sqrt(std::sqrt(d)));
  }
}

// out[i * stride] = FOFX(x[i], N): the powers by PowerOf a chunk at a time,
// then the library power for the few that are not certain.
template <int N>
void PowerColumn(const float* x, std::ptrdiff_t count, float* out, std::ptrdiff_t stride) {
  constexpr std::ptrdiff_t kChunk = 256;
  float f[kChunk];
  for (std::ptrdiff_t start = 0; start < count; start += kChunk) {
    const std::ptrdiff_t len = count - start < kChunk ? count - start : kChunk;
    bool all = true;
    for (std::ptrdiff_t i = 0; i < len; ++i) {
      bool ok;
      f[i] = Certain(PowerOf<N>(Widen(x[start + i])), &ok);
      all = all && ok;
    }
    if (!all) {
      for (std::ptrdiff_t i = 0; i < len; ++i) {
        bool ok;
        const double d = Widen(x[start + i]);
        Certain(PowerOf<N>(d), &ok);
        if (!ok) f[i] = Round(std::pow(d, kExponent[N]));
      }
    }
    for (std::ptrdiff_t i = 0; i < len; ++i) out[(start + i) * stride] = f[i];
  }
}

// The default stop: the text and CR LF on standard output, status 0.
[[noreturn]] void WriteAndExit(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputs("\r\n", stdout);
  std::exit(0);
}

std::atomic<ConsistencyStop> stop_handler{&WriteAndExit};

// The consistency stop: a number outside 1..60 reached the catalogue, which
// no user input can cause. A handler that returns is not obeyed.
[[noreturn]] void NoSuchFunction(std::string_view text) {
  stop_handler.load()(text);
  WriteAndExit(text);
}

// Every magnitude of the range below the limit: M < lim.
bool Below(float xmin, float xmax, float lim) {
  return std::fabs(xmin) < lim && std::fabs(xmax) < lim;
}

// Every magnitude of the range above the limit: m > lim.
bool Above(float xmin, float xmax, float lim) {
  return std::fabs(xmin) > lim && std::fabs(xmax) > lim;
}

// The range on one side of zero. The double product of two floats is exact,
// so its sign is that of XMIN*XMAX without underflow.
bool OneSide(float xmin, float xmax) {
  return Widen(xmin) * Widen(xmax) > 0.0;
}

bool NegPower(float xmin, float xmax, float small, float large) {
  return Above(xmin, xmax, small) && Below(xmin, xmax, large) &&
         OneSide(xmin, xmax);
}

// M <= lim for the exponentials.
bool ExpRange(float xmin, float xmax, float lim) {
  return std::fabs(xmin) <= lim && std::fabs(xmax) <= lim;
}

bool TrigRange(float xmin, float xmax) {
  const float w = Round(Widen(xmax) - Widen(xmin));
  const float c = Round((Widen(xmin) + Widen(xmax)) / 2.0);
  return w >= 1.5f && w <= 6.3f && c >= 0.0f && c <= 3.2f;
}

}  // namespace

ConsistencyStop SetConsistencyStop(ConsistencyStop handler) {
  return stop_handler.exchange(handler != nullptr ? handler : &WriteAndExit);
}

float FOFX(float x, int n) {
  const double d = Widen(x);
  double v;
  switch (n) {
    case 1:
      return 1.0f;
    case 2:
      return x;
    case 3:
      v = d * d;
      break;
    case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19:
    case 22: case 24: case 26: case 27: case 29: case 31: {
      bool ok;
      const float f = FastPower(d, n, &ok);
      if (ok) return f;
      v = std::pow(d, kExponent[n]);
      break;
    }
    case 23: case 25: case 28: case 30:
      v = std::pow(d, kExponent[n]);
      break;
    case 20:
      v = std::log(d);
      break;
    case 21:
      v = d * std::log(d);
      break;
    case 32:
      v = std::exp(d);
      break;
    case 33:
      v = d * std::exp(d);
      break;
    case 34:
      v = std::exp(d) / d;
      break;
    case 35:
      v = std::exp(1.0 / d);
      break;
    case 36:
      v = d * std::exp(1.0 / d);
      break;
    case 37:
      v = std::exp(1.0 / d) / d;
      break;
    case 38:
      v = std::exp(-d);
      break;
    case 39:
      v = d * std::exp(-d);
      break;
    case 40:
      v = std::exp(-d) / d;
      break;
    case 41: case 42: case 43: case 44: case 45:
    case 46: case 47: case 48: case 49: case 50:
      v = std::sin(static_cast<double>(n - 40) * d);
      break;
    case 51: case 52: case 53: case 54: case 55:
    case 56: case 57: case 58: case 59: case 60:
      v = std::cos(static_cast<double>(n - 50) * d);
      break;
    default:
      NoSuchFunction("FOFX: NO SUCH FUNCTION!");
  }
  return Round(v);
}

void FofxColumn(const float* x, std::ptrdiff_t count, int n, float* out, std::ptrdiff_t stride) {
  switch (n) {
    case 4: return PowerColumn<4>(x, count, out, stride);
    case 5: return PowerColumn<5>(x, count, out, stride);
    case 6: return PowerColumn<6>(x, count, out, stride);
    case 7: return PowerColumn<7>(x, count, out, stride);
    case 8: return PowerColumn<8>(x, count, out, stride);
    case 9: return PowerColumn<9>(x, count, out, stride);
    case 10: return PowerColumn<10>(x, count, out, stride);
    case 11: return PowerColumn<11>(x, count, out, stride);
    case 12: return PowerColumn<12>(x, count, out, stride);
    case 13: return PowerColumn<13>(x, count, out, stride);
    case 14: return PowerColumn<14>(x, count, out, stride);
    case 15: return PowerColumn<15>(x, count, out, stride);
    case 16: return PowerColumn<16>(x, count, out, stride);
    case 17: return PowerColumn<17>(x, count, out, stride);
    case 18: return PowerColumn<18>(x, count, out, stride);
    case 19: return PowerColumn<19>(x, count, out, stride);
    case 22: return PowerColumn<22>(x, count, out, stride);
    case 24: return PowerColumn<24>(x, count, out, stride);
    case 26: return PowerColumn<26>(x, count, out, stride);
    case 27: return PowerColumn<27>(x, count, out, stride);
    case 29: return PowerColumn<29>(x, count, out, stride);
    case 31: return PowerColumn<31>(x, count, out, stride);
    case 32: case 33: case 34: case 38: case 39: case 40:
      // The exponentials exactly as FOFX forms them.
      for (std::ptrdiff_t i = 0; i < count; ++i) {
        const double d = Widen(x[i]);
        const double e = std::exp(n < 38 ? d : -d);
        const int form = n < 38 ? n - 32 : n - 38;
        out[i * stride] = Round(form == 0 ? e : form == 1 ? d * e : e / d);
      }
      return;
    default:
      for (std::ptrdiff_t i = 0; i < count; ++i) out[i * stride] = FOFX(x[i], n);
  }
}

SuitRule SuitRuleOf(int n) { return kCatalogue[n - 1].rule; }

bool SUIT(float xmin, float xmax, int n) {
  if (n < 1 || n > kFunctions) NoSuchFunction("SUIT: NO SUCH FUNCTION!");
  const Entry& e = kCatalogue[n - 1];
  switch (e.rule) {
    case SuitRule::kAlways: return true;
    case SuitRule::kBelow: return Below(xmin, xmax, e.large);
    case SuitRule::kNegativePower: return NegPower(xmin, xmax, e.small, e.large);
    case SuitRule::kPositive: return xmin > 0.0f;
    case SuitRule::kNonNegative: return xmin >= 0.0f;
    case SuitRule::kExponential: return ExpRange(xmin, xmax, e.large);
    case SuitRule::kExponentialPositive: return ExpRange(xmin, xmax, e.large) && xmin >= e.small;
    case SuitRule::kTrig: return TrigRange(xmin, xmax);
  }
  NoSuchFunction("SUIT: NO SUCH FUNCTION!");
}

std::string_view FUNNAM(int n) {
  if (n < 1 || n > kFunctions) return "            ";
  return std::string_view(kCatalogue[n - 1].name, 12);
}

}  // namespace velto::engine
