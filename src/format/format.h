// SPDX-License-Identifier: MIT
// The report-field formatter: one layout, one record.
//
// A layout is built field by field, left to right:
//   T("text")    the characters as written
//   I(w, v)      an integer right-aligned in w columns, '-' when negative
//   A(w, s)      first w characters of s, or s right-aligned in w columns
//   X(n)         n blanks
//   E(w, d, v)   1PEw.d: one digit, '.', d digits, 'E', sign, two digits
//   PG(w, d, v)  1PGw.d: fixed form right-aligned in w-4 columns and four
//                blanks when 0.1-0.5*10^(-d-1) <= |v| < 10^d-0.5 (no zero
//                before the point: .50000), and zero; otherwise as E (P for
//                the scale factor 1P, and no clash with the program-wide G)
//   R(r, fn)     fn(fmt, i) for i = 1..r: a repeat group
// Digits come from the exact decimal value of the number, rounded half away
// from zero; negative zero is written as zero. A value that does not fit,
// infinity and NaN fill the field with '*'. The record is held in fixed
// storage of kRecordMax characters; characters past that are dropped (no
// record of the system is longer than OUTLIN's 80).
#ifndef VELTO_FORMAT_FORMAT_H_
#define VELTO_FORMAT_FORMAT_H_

#include <string>
#include <string_view>

namespace velto {

// value in the E field's form without a field: one digit, '.', d digits,
// 'E', sign and at least two exponent digits, the digits rounded as the
// fields round them (1.23457E+06 for 1234565). Both programs' tables write
// their numbers through it. REQUIRES: value finite, 0 <= d <= 28.
std::string Scientific(double value, int d);

class Fmt {
 public:
  static constexpr int kRecordMax = 160;

  Fmt& T(std::string_view text);
  Fmt& I(int w, long value);
  Fmt& A(int w, std::string_view value);
  Fmt& X(int n);
  Fmt& E(int w, int d, float value);
  Fmt& PG(int w, int d, float value);
  template <class Fn>
  Fmt& R(int r, Fn fn) {
    for (int i = 1; i <= r; ++i) fn(*this, i);
    return *this;
  }

  std::string_view str() const { return std::string_view(rec_, static_cast<size_t>(len_)); }
  // Writes the record into OUTLIN: its first 80 characters, blank-filled.
  void Out() const;

 private:
  // As much of s as the record still has room for.
  void Append(std::string_view s);
  void Blanks(int n);
  void Stars(int w);
  // s (n characters) right-aligned in w columns, or w stars when longer.
  void Field(int w, const char* s, int n);

  char rec_[kRecordMax];
  int len_ = 0;
};

}  // namespace velto

#endif  // VELTO_FORMAT_FORMAT_H_
