// SPDX-License-Identifier: MIT
// The free-format scan of one line, value by value: the rules of SCANUM,
// with the text of every number kept for callers that convert it to a
// wider type themselves. SCANUM is this scan storing the single values.
//
// ScanFields(line, len, nmax, store) reads up to nmax values from
// line[0..len) and calls store(k, field) for every value k (1-based) it
// finds, repeats included (a repeat n*x calls it for each of the n values
// with the same field). An empty field between commas, and the values after
// the end of a short line, call nothing: SCANUM leaves them 0.0.
// The result: ierr 0 the line was accepted, 1 not (no first value, a
// character that cannot begin a value, a zero or negative repeat count, an
// exponent above 38); npos the characters consumed; last the index of the
// last value found (0 when none), so a line's trailing empty fields do not
// count. len and nmax are not checked here (SCANUM keeps them to 1..255).
// max_exponent is the largest exponent a number may write: 38, the
// interactive rule, unless a caller that converts the text to a wider type
// asks for more (kWideExponent); the single value of a number beyond the
// single range is an infinity of its sign, or 0 below it.
// REQUIRES: line holds len characters; len >= 0, nmax >= 1,
// 38 <= max_exponent <= kWideExponent.
#ifndef VELTO_INPUT_SCAN_FIELDS_H_
#define VELTO_INPUT_SCAN_FIELDS_H_

#include <cmath>
#include <cstdint>

#include "engine/precision.h"

namespace velto {

// A number as the scan read it.
struct ScanField {
  float value;       // digit by digit in single, the exponent applied once
  bool negative;     // a '-' before the number
  int mant_begin;    // line[mant_begin..mant_end): the mantissa's digits and
  int mant_end;      //   its point; other characters there (blanks, a
                     //   sign or a separator before the first digit) are
                     //   not part of the number
  int exponent;      // the exponent as written (0 when none), at most
                     //   max_exponent in magnitude
};

// The largest exponent a wide caller's scan takes.
inline constexpr int kWideExponent = 99999;

struct ScanResult {
  int ierr = 0;
  int npos = 0;
  int last = 0;
};

namespace scan_detail {

// The scale of the n-th fraction digit: the scale divided by 10 and rounded
// to single precision once per digit, as the scan goes.
struct ScaleTable {
  float s[256];
  constexpr ScaleTable() : s() {
    float x = 1.0f;
    s[0] = x;
    for (int n = 1; n < 256; ++n) {
      x = engine::Round(engine::Widen(x) / 10.0);
      s[n] = x;
    }
  }
};
inline constexpr ScaleTable kScale;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The state of the value being read.
struct Field {
  float value;
  int fraction;      // fraction digits so far
  int digits;        // mantissa digits so far; nonzero once a number has begun
  uint8_t count;     // repeat count from the digits before the point
  int exponent;      // 0..max_exponent
  int mant_begin;    // -1 until a digit or the point
  int mant_end;
  bool point;
  bool sign;         // a sign seen before the number
  bool negative;
  bool exp_letter;
  bool exp_digit;
  bool exp_sign;
  bool exp_negative;

  void Start() {
    value = 0.0f;
    fraction = 0;
    digits = 0;
    count = 0;
    exponent = 0;
    mant_begin = -1;
    mant_end = -1;
    point = sign = negative = false;
    exp_letter = exp_digit = exp_sign = exp_negative = false;
  }
  void Mantissa(int p) {  // line[p - 1] belongs to the mantissa
    if (mant_begin < 0) mant_begin = p - 1;
    mant_end = p;
  }
};

}  // namespace scan_detail

template <class Store>
ScanResult ScanFields(const char* line, int len, int nmax, Store&& store,
                      int max_exponent = 38) {
  using scan_detail::Field;
  ScanResult r;
  bool repeating = false;
  int repeats_left = 0;  // values the repeat still has to store
  int p = 0;             // characters consumed
  char last = 0;         // the last character read
  Field f;
  f.Start();
  ScanField out{};

  for (int k = 1;; ++k) {
    bool separator = false;
    if (!repeating) {
      f.Start();
      // One field; a character that cannot continue it is given back.
      for (;;) {
        if (p == len) break;
        const char c = line[p++];
        last = c;
        // A digit belongs to the number in every state: to the mantissa, or
        // after the exponent letter to the exponent.
        if (scan_detail::IsDigit(c)) {
          const int d = c - '0';
          if (f.exp_letter) {
            if (f.exponent > max_exponent / 10) {
              r.ierr = 1;
              r.npos = p;
              return r;
            }
            f.exponent = f.exponent * 10 + d;
            if (f.exponent > max_exponent) {
              r.ierr = 1;
              r.npos = p;
              return r;
            }
            f.exp_digit = true;
            continue;
          }
          if (f.digits < 255) ++f.digits;
          f.Mantissa(p);
          if (f.point) {
            if (f.fraction < 255) ++f.fraction;
            f.value = engine::Round(engine::Widen(f.value) +
                                    engine::Widen(scan_detail::kScale.s[f.fraction]) * d);
          } else {
            f.value = engine::Round(engine::Widen(f.value) * 10.0 + d);
            if (f.count <= 10) f.count = static_cast<uint8_t>(f.count * 10 + d);
          }
          continue;
        }
        bool bad = false;
        bool number_char = f.digits != 0;
        if (!number_char) {
          if (c == ' ') continue;
          if (c == '-' || c == '+') {
            if (f.sign) {
              bad = true;
            } else {
              f.sign = true;
              if (c == '-') f.negative = true;
              continue;
            }
          } else if (separator) {
            number_char = true;
          } else if (c == ',') {
            if (k == 1) {
              bad = true;
            } else {
              separator = true;
              continue;
            }
          } else if (c == ':' || c == '=' || c == '#') {
            separator = true;
            continue;
          } else {
            number_char = true;
          }
        }
        if (number_char) {
          if (c == '.') {
            if (f.point) {
              bad = true;
            } else {
              f.point = true;
              if (!f.exp_letter) f.Mantissa(p);
              continue;
            }
          } else if (c == 'E' || c == 'e') {
            if (f.exp_letter) bad = true; else { f.exp_letter = true; continue; }
          } else if (c == '-' || c == '+') {
            if (f.exp_letter && !f.exp_sign && !f.exp_digit) {
              f.exp_sign = true;
              if (c == '-') f.exp_negative = true;
              continue;
            }
            bad = true;
          } else if (c == '*') {
            if (nmax == 1 || repeating) {
              bad = true;
            } else {
              if (f.count == 0 || f.negative) {
                r.ierr = 1;
                r.npos = p;
                return r;
              }
              repeating = true;
              repeats_left = f.count;
              f.Start();  // the repeated value follows the '*'
              continue;
            }
          } else {
            bad = true;
          }
        }
        if (bad) {
          --p;  // the character belongs to the next field
          break;
        }
      }

      // End of the field.
      if (f.exp_letter && f.exponent > 0) {
        double x = engine::Widen(f.value);
        // Once 0 or infinite the value stays so: the loop may stop there.
        for (int i = 0; i < f.exponent && x != 0.0 && !std::isinf(x); ++i) {
          if (f.exp_negative) x /= 10.0; else x *= 10.0;
        }
        f.value = engine::Round(x);
      }
      if (f.digits != 0) {
        if (f.negative) f.value = -f.value;
      } else if (last == ',') {
        // An empty field between commas; at the end of the line every
        // field left is empty too.
        if (k == nmax || p == len) break;
        continue;
      } else if (k == 1 || p != len) {
        r.ierr = 1;
        r.npos = p;
        return r;
      } else {
        break;  // the line ended; the values not found stay 0.0
      }
      out.value = f.value;
      out.negative = f.negative;
      out.mant_begin = f.mant_begin;
      out.mant_end = f.mant_end;
      out.exponent = f.exp_letter ? (f.exp_negative ? -f.exponent : f.exponent) : 0;
    }

    store(k, static_cast<const ScanField&>(out));
    r.last = k;
    if (repeating && --repeats_left == 0) repeating = false;
    if (k == nmax) break;
  }
  r.npos = p;
  return r;
}

}  // namespace velto

#endif  // VELTO_INPUT_SCAN_FIELDS_H_
