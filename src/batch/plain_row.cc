// SPDX-License-Identifier: MIT
#include "batch/plain_row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "batch/quad_number.h"
#include "engine/precision.h"
#include "input/scan_fields.h"

namespace velto::batch {

namespace {

using engine::Quad;

// The most fraction digits the fast path takes (the scanner's scale table
// holds 255), and the most fields a row may have for it.
constexpr int kMaxFraction = 200;
constexpr size_t kMaxFields = 256;

inline unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); }

// Eight bytes of the line from p, the first in the lowest byte.
inline uint64_t Load8(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The end of the run of digits from p, eight bytes at a time where the
// line has them: a byte b is a digit when b ^ '0' is 0..9, so neither its
// high nibble nor that of (b ^ '0') + 6 is set. A carry out of a byte that
// is not a digit only disturbs the bytes after it.
const char* DigitsEnd(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const uint64_t a = Load8(p) ^ 0x3030303030303030ull;
    const uint64_t mask =
        (a & 0xF0F0F0F0F0F0F0F0ull) | ((a + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull);
    if (mask != 0) return p + __builtin_ctzll(mask) / 8;
  }
  while (p < end && Digit(*p) <= 9) ++p;
  return p;
}

// The value of the n digits at p (n <= 8; the line holds 8 bytes from p):
// the bytes after them shifted out, then pairs, fours and eights of digits
// formed by multiplication.
inline uint64_t Value8(const char* p, int n) {
  if (n == 0) return 0;
  uint64_t x = Load8(p) << (8 * (8 - n));
  x = (x & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
  x = (x & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
  return (x & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32;
}

// The value of the len digits at p (len <= 19) in a line ending at end.
uint64_t Value(const char* p, int len, const char* end) {
  uint64_t m = 0;
  while (len > 0) {
    const int n = len < 8 ? len : 8;
    if (end - p >= 8) {
      static constexpr uint64_t kTen[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                           100000000};
      m = m * kTen[n] + Value8(p, n);
    } else {
      for (int i = 0; i < n; ++i) m = m * 10 + Digit(p[i]);
    }
    p += n;
    len -= n;
  }
  return m;
}

// Where a plain field's parts stand in the line.
struct Token {
  const char* whole;  // the digits before the point
  const char* fraction;  // the digits after it
  int whole_len;
  int fraction_len;
  int exponent;  // as written, with its sign
  bool negative;
};

// What stands between the fields of a row, for the readers below: Lead
// gives the first field's start, Between the next field's start after a
// field that ends at p (nullptr when the line has no next field there),
// Ends whether the line ends well after its last field. Each reads only
// line[p..end).
//
// A table's fields stand apart at its delimiter, the last at the line's
// end.
struct Delimited {
  char delim;
  const char* Lead(const char* p, const char*) const { return p; }
  const char* Between(const char* p, const char* end) const {
    return p != end && *p == delim ? p + 1 : nullptr;
  }
  bool Ends(const char* p, const char* end) const { return p == end; }
};

// A free-format line's numbers stand apart at blanks (a tab reads as a
// blank) and at most one separator (',', ':', '=' or '#') among them, as
// the scanner (input/scan_fields.h) reads them: two separators in a row
// make an empty field or end the line's reading there, so such a line is
// left to the scanner. Blanks may stand before the first number (a
// separator there is left to the scanner too), and blanks and separators
// in any number after the last.
struct Blanks {
  static bool Blank(char c) { return c == ' ' || c == '\t'; }
  static bool Separator(char c) { return c == ',' || c == ':' || c == '=' || c == '#'; }
  static const char* Skip(const char* p, const char* end) {
    while (p != end && Blank(*p)) ++p;
    return p;
  }
  const char* Lead(const char* p, const char* end) const { return Skip(p, end); }
  const char* Between(const char* p, const char* end) const {
    const char* q = Skip(p, end);
    if (q != end && Separator(*q)) q = Skip(q + 1, end);
    return q != p && q != end ? q : nullptr;
  }
  bool Ends(const char* p, const char* end) const {
    while (p != end && (Blank(*p) || Separator(*p))) ++p;
    return p == end;
  }
};

// The fields of a row of plain fields, or false.
template <class Gaps>
bool Tokens(std::string_view line, const Gaps& gaps, size_t width, Token* tok) {
  const char* const end = line.data() + line.size();
  const char* p = gaps.Lead(line.data(), end);
  for (size_t c = 0; c < width; ++c) {
    Token& t = tok[c];
    t.negative = false;
    if (p < end && (*p == '-' || *p == '+')) t.negative = *p++ == '-';
    t.whole = p;
    p = DigitsEnd(p, end);
    t.whole_len = static_cast<int>(p - t.whole);
    t.fraction = p;
    t.fraction_len = 0;
    if (p < end && *p == '.') {
      t.fraction = ++p;
      p = DigitsEnd(p, end);
      t.fraction_len = static_cast<int>(p - t.fraction);
      if (t.fraction_len > kMaxFraction) return false;
    }
    if (t.whole_len + t.fraction_len == 0) return false;
    t.exponent = 0;
    if (p < end && (*p == 'E' || *p == 'e')) {
      ++p;
      bool negative = false;
      if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
      int n = 0;
      for (; p < end && Digit(*p) <= 9; ++p, ++n) {
        if (n == 3) return false;
        t.exponent = t.exponent * 10 + static_cast<int>(Digit(*p));
      }
      if (n == 0) return false;
      if (negative) t.exponent = -t.exponent;
    }
    if (c + 1 == width) return gaps.Ends(p, end);
    p = gaps.Between(p, end);
    if (p == nullptr) return false;
  }
  return true;
}

// The fast form of Tokens for the common row, branches only where a
// column's numbers keep their shape: each field from a window of 16 bytes
// (the line copied into a buffer with room after it), its digits and its
// point found from the mask of the bytes that are no digits, and with
// kValue the digits as one integer (the point taken out, at most 15
// digits). A field it does not take (longer, no digit, a second point, a
// byte after it that is no gap, a field beyond the window) makes it give
// false, and Tokens reads the line instead, by its own rules; what it
// takes, Tokens reads alike.
constexpr size_t kMaxFastLine = 1024;
constexpr size_t kWindow = 16;

__extension__ typedef unsigned __int128 U128;

// Bit i set where byte i of the 16 from p is no digit: with SSE2 from one
// comparison of the 16 bytes, else from the words' masks packed (the
// multiplication gathers bit 8i to bit 56 + i; no two products meet).
#if defined(__SSE2__)
inline uint32_t NonDigitBits(const char* p) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i x = _mm_sub_epi8(b, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(digit)) & 0xFFFF;
}
#else
// The high bit of each byte of w that is not a digit: x = b ^ '0' is a
// digit's value 0..9 exactly when neither x nor (x & 0x7F) + 0x76 reaches
// 0x80 (the sum never carries into the next byte).
inline uint64_t NonDigits(uint64_t w) {
  const uint64_t x = w ^ 0x3030303030303030ull;
  return (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
}

inline uint32_t Packed(uint64_t high_bits) {
  return static_cast<uint32_t>(((high_bits >> 7) * 0x0102040810204080ull) >> 56);
}
inline uint32_t NonDigitBits(const char* p) {
  uint64_t w0, w1;
  std::memcpy(&w0, p, 8);
  std::memcpy(&w1, p + 8, 8);
  return Packed(NonDigits(w0)) | Packed(NonDigits(w1)) << 8;
}
#endif

// The value of 8 digit values in the bytes of x, the first byte the most
// significant digit (Value8's steps).
inline uint64_t Eight(uint64_t x) {
  x = x * 2561 >> 8;
  x = (x & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
  return (x & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32;
}

// each(c, t, m) takes field c's token and, with kValue, its digits m as
// one integer: false from it stops the row, and FastTokens gives false.
template <bool kValue, class Gaps, class Each>
bool FastTokens(const char* p, const char* end, const Gaps& gaps, size_t width, Each&& each) {
  p = gaps.Lead(p, end);
  for (size_t c = 0; c < width; ++c) {
    Token t;
    uint64_t m = 0;
    const bool sign = *p == '-' || *p == '+';
    t.negative = *p == '-';
    p += sign;
    const uint32_t nd = NonDigitBits(p);
    if (nd == 0) return false;  // 16 digits or more
    const int k0 = __builtin_ctz(nd);  // the first byte that is no digit
    const bool point = p[k0] == '.';
    const uint32_t rest = nd & (nd - 1);  // the bytes after it that are no digits
    if (point && rest == 0) return false;
    const int k = point ? __builtin_ctz(rest) : k0;  // the field's end
    const int n = k - point;                           // its digits
    if (n == 0) return false;
    t.whole = p;
    t.whole_len = k0;
    t.fraction = p + k0 + point;
    t.fraction_len = k - k0 - point;
    t.exponent = 0;
    if constexpr (kValue) {
      // The digit values, the point taken out, the n digits moved to the
      // top bytes (zeros before them).
      uint64_t w0, w1;
      std::memcpy(&w0, p, 8);
      std::memcpy(&w1, p + 8, 8);
      U128 x = (w0 & 0x0F0F0F0F0F0F0F0Full) | static_cast<U128>(w1 & 0x0F0F0F0F0F0F0F0Full) << 64;
      const U128 below = (U128{1} << (8 * k0)) - 1;
      if (point) x = (x & below) | ((x >> 8) & ~below);
      x <<= 8 * (16 - n);
      m = Eight(static_cast<uint64_t>(x)) * 100000000 + Eight(static_cast<uint64_t>(x >> 64));
    }
    p += k;
    if (*p == 'E' || *p == 'e') {
      ++p;
      bool negative = false;
      if (*p == '-' || *p == '+') negative = *p++ == '-';
      int digits = 0;
      for (; Digit(*p) <= 9; ++p, ++digits) {
        if (digits == 3) return false;
        t.exponent = t.exponent * 10 + static_cast<int>(Digit(*p));
      }
      if (digits == 0) return false;
      if (negative) t.exponent = -t.exponent;
    }
    const char* next = nullptr;
    if (c + 1 < width) {
      next = gaps.Between(p, end);
      if (next == nullptr) return false;
    } else if (!gaps.Ends(p, end)) {
      return false;
    }
    if (!each(c, t, m)) return false;
    p = next;
  }
  return true;
}

// The line in buf with zero bytes after it (a window and an exponent's
// bytes), for FastTokens, or false for a line too long for buf.
struct Padded {
  char buf[kMaxFastLine + kWindow + 8];
  const char* end = nullptr;
  bool Copy(std::string_view line) {
    if (line.size() > kMaxFastLine) return false;
    std::memcpy(buf, line.data(), line.size());
    std::memset(buf + line.size(), 0, kWindow + 8);
    end = buf + line.size();
    return true;
  }
};

// The scanner's value of the digits before the point: while it stays below
// 2^24 every step v * 10 + d is exact, so the integer is the value.
float Whole(const Token& t) {
  uint32_t n = 0;
  int i = 0;
  for (; i < t.whole_len && n <= 1677720; ++i) n = n * 10 + Digit(t.whole[i]);
  float v = static_cast<float>(n);
  for (; i < t.whole_len; ++i) v = engine::Round(engine::Widen(v) * 10.0 + Digit(t.whole[i]));
  return v;
}

// The scanner's steps over the fraction digits, v = v + scale(n) * d
// rounded to single each time, for four fields side by side (each its own
// chain of operations, so that they overlap): a field whose digits have
// ended adds 0, which changes nothing.
inline double Step(double x, double s, const Token& t, int j) {
  const unsigned d = j < t.fraction_len ? Digit(t.fraction[j]) : 0;
  return engine::Widen(engine::Round(x + s * d));
}

void Fractions(const Token* tok, float* v) {
  double x0 = v[0], x1 = v[1], x2 = v[2], x3 = v[3];
  const int longest = std::max(std::max(tok[0].fraction_len, tok[1].fraction_len),
                               std::max(tok[2].fraction_len, tok[3].fraction_len));
  for (int j = 0; j < longest; ++j) {
    const double s = engine::Widen(scan_detail::kScale.s[j + 1]);
    x0 = Step(x0, s, tok[0], j);
    x1 = Step(x1, s, tok[1], j);
    x2 = Step(x2, s, tok[2], j);
    x3 = Step(x3, s, tok[3], j);
  }
  v[0] = static_cast<float>(x0);
  v[1] = static_cast<float>(x1);
  v[2] = static_cast<float>(x2);
  v[3] = static_cast<float>(x3);
}

// The exponent and the sign, as the scanner applies them.
bool Finish(const Token& t, float v, float* out) {
  if (t.exponent > 38 || t.exponent < -38) return false;
  if (t.exponent != 0) {
    double x = engine::Widen(v);
    const int e = t.exponent < 0 ? -t.exponent : t.exponent;
    for (int i = 0; i < e && x != 0.0 && !std::isinf(x); ++i) {
      if (t.exponent < 0) x /= 10.0; else x *= 10.0;
    }
    v = engine::Round(x);
  }
  if (t.negative) v = -v;
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The digits of the field as an integer m and its decimal exponent, or
// false beyond 19 significant digits or an exponent beyond 48. Up to 19
// digits in all they are taken as they stand, eight at a time; longer
// mantissas hold back the zeros after their last nonzero digit, as
// QuadOfField counts them. Either way m * 10^e is the number written.
bool Decimal(const Token& t, const char* end, uint64_t* m_out, int* e_out) {
  if (t.whole_len + t.fraction_len <= 19) {
    static constexpr uint64_t kTen[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                          1000000ull, 10000000ull, 100000000ull,
                                          1000000000ull, 10000000000ull, 100000000000ull,
                                          1000000000000ull, 10000000000000ull,
                                          100000000000000ull, 1000000000000000ull,
                                          10000000000000000ull, 100000000000000000ull,
                                          1000000000000000000ull, 10000000000000000000ull};
    const uint64_t m = Value(t.whole, t.whole_len, end) * kTen[t.fraction_len] +
                       Value(t.fraction, t.fraction_len, end);
    const int e = t.exponent - t.fraction_len;
    if (m != 0 && (e > 48 || e < -48)) return false;
    *m_out = m;
    *e_out = e;
    return true;
  }
  uint64_t m = 0;
  int digits = 0;
  int zeros = 0;
  auto take = [&](const char* s, int len) {
    for (int i = 0; i < len; ++i) {
      const unsigned d = Digit(s[i]);
      if (d == 0) {
        if (digits > 0) ++zeros;
        continue;
      }
      if (digits + zeros + 1 > 19) return false;
      for (; zeros > 0; --zeros, ++digits) m *= 10;
      m = m * 10 + d;
      ++digits;
    }
    return true;
  };
  if (!take(t.whole, t.whole_len) || !take(t.fraction, t.fraction_len)) return false;
  const int e = t.exponent - t.fraction_len + zeros;
  if (m != 0 && (e > 48 || e < -48)) return false;
  *m_out = m;
  *e_out = e;
  return true;
}

template <class Gaps>
bool ReadRow(std::string_view line, const Gaps& gaps, size_t width, float* row) {
  Token tok[kMaxFields + 3];
  if (width > kMaxFields) return false;
  Padded pad;
  auto keep = [&tok](size_t c, const Token& t, uint64_t) {
    tok[c] = t;
    return true;
  };
  if (!pad.Copy(line) || !FastTokens<false>(pad.buf, pad.end, gaps, width, keep))
    if (!Tokens(line, gaps, width, tok)) return false;
  float v[kMaxFields + 3];
  for (size_t c = width; c < width + 3; ++c) {  // fields that add nothing
    tok[c].fraction_len = 0;
    v[c] = 0.0f;
  }
  for (size_t c = 0; c < width; ++c) v[c] = Whole(tok[c]);
  for (size_t c = 0; c < width; c += 4) Fractions(tok + c, v + c);
  for (size_t c = 0; c < width; ++c)
    if (!Finish(tok[c], v[c], &row[c])) return false;
  return true;
}

template <class Gaps>
bool ReadRow(std::string_view line, const Gaps& gaps, size_t width, Quad* row) {
  Token tok[kMaxFields];
  if (width > kMaxFields) return false;
  Padded pad;
  // Each field's value formed and stored as soon as it is found.
  auto store = [row](size_t c, const Token& t, uint64_t m) {
    const int e = t.exponent - t.fraction_len;
    if (m != 0 && (e > 48 || e < -48)) return false;
    if (!ShortQuadOfDecimal(m, e, t.negative, &row[c])) row[c] = QuadOfDecimal(m, e, t.negative);
    return true;
  };
  if (pad.Copy(line) && FastTokens<true>(pad.buf, pad.end, gaps, width, store)) return true;
  if (!Tokens(line, gaps, width, tok)) return false;
  for (size_t c = 0; c < width; ++c) {
    uint64_t m = 0;
    int e = 0;
    if (!Decimal(tok[c], line.data() + line.size(), &m, &e)) return false;
    if (!ShortQuadOfDecimal(m, e, tok[c].negative, &row[c]))
      row[c] = QuadOfDecimal(m, e, tok[c].negative);
  }
  return true;
}

}  // namespace

bool ReadPlainRow(std::string_view line, char delim, size_t width, float* row) {
  return ReadRow(line, Delimited{delim}, width, row);
}

bool ReadPlainRow(std::string_view line, char delim, size_t width, Quad* row) {
  return ReadRow(line, Delimited{delim}, width, row);
}

bool ReadFreeRow(std::string_view line, size_t width, float* row) {
  return ReadRow(line, Blanks{}, width, row);
}

bool ReadFreeRow(std::string_view line, size_t width, Quad* row) {
  return ReadRow(line, Blanks{}, width, row);
}

}  // namespace velto::batch
