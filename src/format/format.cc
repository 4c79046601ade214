// SPDX-License-Identifier: MIT
#include "format/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velto {

namespace {

constexpr int kMaxDigits = 29;  // significant digits a field may ask for

// The value rounded half away from zero to n significant digits (1..29):
// digits[0..n) and the exponent e with |value| = 0.d1d2... x 10^e.
// REQUIRES: value finite and not zero.
void RoundDigits(double value, int n, char* digits, int* e) {
  // The C library converts exactly and rounds correctly. Four digits more
  // than asked decide the rounding, except when they are 5000: the value is
  // then within a few units of the tie, and its exact expansion (a double
  // has at most 767 significant digits) says on which side it lies.
  const double a = std::fabs(value);
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.*e", n + 3, a);
  // buf: d.ddd...e[+-]XX
  char all[kMaxDigits + 4];
  all[0] = buf[0];
  const char* p = buf + 2;
  for (int k = 1; k < n + 4; ++k) all[k] = *p++;
  if (all[n] == '5' && all[n + 1] == '0' && all[n + 2] == '0' && all[n + 3] == '0') {
    std::snprintf(buf, sizeof buf, "%.770e", a);
    all[0] = buf[0];
    p = buf + 2;
    for (int k = 1; k <= n; ++k) all[k] = *p++;
  }
  const int exp10 = std::atoi(std::strchr(buf, 'e') + 1);  // value = d.ddd x 10^exp10
  *e = exp10 + 1;
  std::memcpy(digits, all, static_cast<size_t>(n));
  if (all[n] >= '5') {  // at or above the half: away from zero
    int i = n - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {  // 9.99... carried into a new leading digit
      digits[0] = '1';
      ++*e;
    }
  }
}

// 1PE form of value without a field: s gets the characters, the count is
// returned (at most 40). REQUIRES: value finite, 0 <= d < kMaxDigits.
int Scientific(double value, int d, char* s) {
  char dig[kMaxDigits];
  int e = 1;  // zero is written 0.000...E+00
  if (value == 0) {
    std::memset(dig, '0', sizeof dig);
  } else {
    RoundDigits(value, d + 1, dig, &e);
  }
  int n = 0;
  if (value < 0) s[n++] = '-';
  s[n++] = dig[0];
  s[n++] = '.';
  std::memcpy(s + n, dig + 1, static_cast<size_t>(d));
  n += d;
  const int x = e - 1;  // one digit before the point
  n += std::snprintf(s + n, 8, "E%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  return n;
}

}  // namespace

std::string Scientific(double value, int d) {
  char s[48];
  return std::string(s, static_cast<size_t>(Scientific(value, d, s)));
}

void Fmt::Append(std::string_view s) {
  for (size_t i = 0; i < s.size() && len_ < kRecordMax; ++i) rec_[len_++] = s[i];
}

void Fmt::Blanks(int n) {
  for (int i = 0; i < n && len_ < kRecordMax; ++i) rec_[len_++] = ' ';
}

void Fmt::Stars(int w) {
  for (int i = 0; i < w && len_ < kRecordMax; ++i) rec_[len_++] = '*';
}

void Fmt::Field(int w, const char* s, int n) {
  if (n > w) {
    Stars(w);
  } else {
    Blanks(w - n);
    Append(std::string_view(s, static_cast<size_t>(n)));
  }
}

Fmt& Fmt::T(std::string_view text) {
  Append(text);
  return *this;
}

Fmt& Fmt::I(int w, long value) {
  char s[32];
  const int n = std::snprintf(s, sizeof s, "%ld", value);
  Field(w, s, n);
  return *this;
}

Fmt& Fmt::A(int w, std::string_view value) {
  if (w <= 0) return *this;
  const size_t uw = static_cast<size_t>(w);
  if (uw <= value.size()) {
    Append(value.substr(0, uw));
  } else {
    Blanks(w - static_cast<int>(value.size()));
    Append(value);
  }
  return *this;
}

Fmt& Fmt::X(int n) {
  Blanks(n);
  return *this;
}

Fmt& Fmt::E(int w, int d, float value) {
  if (!std::isfinite(value) || d < 0 || d + 1 > kMaxDigits) {
    Stars(w);
    return *this;
  }
  char s[48];
  const int n = Scientific(value, d, s);
  Field(w, s, n);
  return *this;
}

Fmt& Fmt::PG(int w, int d, float value) {
  if (!std::isfinite(value) || d < 1 || d > kMaxDigits) {
    Stars(w);
    return *this;
  }
  char s[48];
  int n = 0;
  if (value == 0) {
    s[n++] = '.';
    std::memset(s + n, '0', static_cast<size_t>(d));
    n += d;
  } else {
    // Rounded to d digits, the value has e digits before the point exactly
    // when it lies in the fixed-form range; a carry (99999.5) moves it out.
    char dig[kMaxDigits];
    int e;
    RoundDigits(value, d, dig, &e);
    if (e < 0 || e > d) return E(w, d, value);
    if (value < 0) s[n++] = '-';
    std::memcpy(s + n, dig, static_cast<size_t>(e));
    n += e;
    s[n++] = '.';
    std::memcpy(s + n, dig + e, static_cast<size_t>(d - e));
    n += d - e;
  }
  if (n > w - 4) {
    Stars(w);
  } else {
    Field(w - 4, s, n);
    Blanks(4);
  }
  return *this;
}

}  // namespace velto
