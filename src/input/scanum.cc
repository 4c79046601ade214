#include "input/scanum.h"

#include <cmath>

#include "engine/precision.h"

namespace velto {

using engine::Round;
using engine::Widen;

namespace {

// The scale of the n-th fraction digit: the scale divided by 10 and rounded
// to single precision once per digit, as the scan goes.
struct ScaleTable {
  float s[256];
  constexpr ScaleTable() : s() {
    float x = 1.0f;
    s[0] = x;
    for (int n = 1; n < 256; ++n) {
      x = Round(Widen(x) / 10.0);
      s[n] = x;
    }
  }
};
constexpr ScaleTable kScale;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The state of the value being read.
struct Field {
  float value;
  int fraction;      // fraction digits so far
  int digits;        // mantissa digits so far; nonzero once a number has begun
  uint8_t count;     // repeat count from the digits before the point
  int exponent;      // 0..38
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
    point = sign = negative = false;
    exp_letter = exp_digit = exp_sign = exp_negative = false;
  }
};

}  // namespace

void SCANUM(const char* line, int16_t len, int16_t* npos, float* values,
            int16_t nmax, int16_t* ierr) {
  *ierr = 0;
  *npos = 0;
  if (nmax < 1 || nmax > 255 || len < 1 || len > 255) {
    *ierr = 1;
    return;
  }
  for (int i = 0; i < nmax; ++i) values[i] = 0.0f;

  bool repeating = false;
  int repeats_left = 0;  // values the repeat still has to store
  int p = 0;             // characters consumed
  char last = 0;         // the last character read
  Field f;
  f.Start();

  for (int k = 1;; ++k) {
    bool separator = false;
    if (!repeating) {
      f.Start();
      // One field; a character that cannot continue it is given back.
      for (;;) {
        if (p == len) break;
        const char c = line[p++];
        last = c;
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
            if (f.point) bad = true; else { f.point = true; continue; }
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
                *ierr = 1;
                *npos = static_cast<int16_t>(p);
                return;
              }
              repeating = true;
              repeats_left = f.count;
              f.Start();  // the repeated value follows the '*'
              continue;
            }
          } else if (IsDigit(c) && f.exp_letter) {
            if (f.exponent > 3) {
              *ierr = 1;
              *npos = static_cast<int16_t>(p);
              return;
            }
            f.exponent = f.exponent * 10 + (c - '0');
            if (f.exponent > 38) {
              *ierr = 1;
              *npos = static_cast<int16_t>(p);
              return;
            }
            f.exp_digit = true;
            continue;
          } else if (IsDigit(c)) {
            const int d = c - '0';
            if (f.digits < 255) ++f.digits;
            if (f.point) {
              if (f.fraction < 255) ++f.fraction;
              f.value = Round(Widen(f.value) + Widen(kScale.s[f.fraction]) * d);
            } else {
              f.value = Round(Widen(f.value) * 10.0 + d);
              if (f.count <= 10) f.count = static_cast<uint8_t>(f.count * 10 + d);
            }
            continue;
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
        double x = Widen(f.value);
        for (int i = 0; i < f.exponent; ++i) {
          if (f.exp_negative) x /= 10.0; else x *= 10.0;
        }
        f.value = Round(x);
      }
      if (f.digits != 0) {
        if (f.negative) f.value = -f.value;
      } else if (last == ',') {
        // An empty field between commas: values(k) stays 0.0.
        if (k == nmax) break;
        continue;
      } else if (k == 1 || p != len) {
        *ierr = 1;
        *npos = static_cast<int16_t>(p);
        return;
      } else {
        break;  // the line ended; the values not found stay 0.0
      }
    }

    values[k - 1] = f.value;
    if (repeating && --repeats_left == 0) repeating = false;
    if (k == nmax) break;
  }
  *npos = static_cast<int16_t>(p);
}

int16_t LASTNB(const char* text, int n) {
  for (int i = n; i >= 1; --i)
    if (text[i - 1] != ' ' && text[i - 1] != '\0') return static_cast<int16_t>(i);
  return 0;
}

void CHCOPY(char* to, const char* from, int n) {
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

void CHFILL(char* text, int n, char c) {
  for (int i = 0; i < n; ++i) text[i] = c;
}

int16_t NearestInt16(float v) {
  if (std::isnan(v)) return 32767;
  const double r = std::round(Widen(v));  // halves away from zero
  if (r >= 32767.0) return 32767;
  if (r <= -32768.0) return -32768;
  return static_cast<int16_t>(r);
}

}  // namespace velto
