#include "console/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/shared_state.h"

namespace velto {

namespace {

// The value rounded half away from zero to n significant digits (1..30):
// digits[0..n) and the exponent e with |value| ~ 0.d1d2... x 10^e.
// REQUIRES: value finite and not zero.
void RoundDigits(float value, int n, char* digits, int* e) {
  // A float's exact decimal expansion has at most 112 significant digits;
  // 120 after the point in %e form holds it exactly.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.120e", std::fabs(static_cast<double>(value)));
  // buf: d.ddd...e[+-]XX
  char all[128];
  int k = 0;
  all[k++] = buf[0];
  const char* p = buf + 2;
  while (*p != 'e' && k < 125) all[k++] = *p++;
  const int exp10 = std::atoi(p + 1);  // value = d.ddd x 10^exp10
  *e = exp10 + 1;
  std::memcpy(digits, all, static_cast<size_t>(n));
  if (all[n] >= '5') {  // exact digits: a tie rounds away from zero
    int i = n - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      for (int j = 1; j < n; ++j) digits[j] = '0';
      ++*e;
    }
  }
}

}  // namespace

Fmt& Fmt::T(std::string_view text) {
  rec_.append(text);
  return *this;
}

void Fmt::Stars(int w) { rec_.append(static_cast<size_t>(w > 0 ? w : 0), '*'); }

Fmt& Fmt::I(int w, long value) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > w) {
    Stars(w);
  } else {
    rec_.append(static_cast<size_t>(w) - s.size(), ' ');
    rec_.append(s);
  }
  return *this;
}

Fmt& Fmt::A(int w, std::string_view value) {
  if (w <= 0) return *this;
  const size_t uw = static_cast<size_t>(w);
  if (uw <= value.size()) {
    rec_.append(value.substr(0, uw));
  } else {
    rec_.append(uw - value.size(), ' ');
    rec_.append(value);
  }
  return *this;
}

Fmt& Fmt::X(int n) {
  rec_.append(static_cast<size_t>(n > 0 ? n : 0), ' ');
  return *this;
}

Fmt& Fmt::E(int w, int d, float value) {
  if (!std::isfinite(value) || d < 0 || d > 28) {
    Stars(w);
    return *this;
  }
  std::string s;
  if (value < 0) s.push_back('-');
  char dig[32];
  int e = 1;
  if (value == 0) {
    std::memset(dig, '0', sizeof dig);
  } else {
    RoundDigits(value, d + 1, dig, &e);
  }
  s.push_back(dig[0]);
  s.push_back('.');
  s.append(dig + 1, static_cast<size_t>(d));
  const int x = value == 0 ? 0 : e - 1;  // one digit before the point
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  s.append(ex);
  if (static_cast<int>(s.size()) > w) {
    Stars(w);
  } else {
    rec_.append(static_cast<size_t>(w) - s.size(), ' ');
    rec_.append(s);
  }
  return *this;
}

Fmt& Fmt::G(int w, int d, float value) {
  if (!std::isfinite(value) || d < 1 || d > 28) {
    Stars(w);
    return *this;
  }
  std::string s;
  if (value == 0) {
    s.push_back('.');
    s.append(static_cast<size_t>(d), '0');
  } else {
    char dig[32];
    int e;
    RoundDigits(value, d, dig, &e);
    if (e < 0 || e > d) return E(w, d, value);
    if (value < 0) s.push_back('-');
    s.append(dig, static_cast<size_t>(e));
    s.push_back('.');
    s.append(dig + e, static_cast<size_t>(d - e));
  }
  const int fw = w - 4;
  if (static_cast<int>(s.size()) > fw) {
    Stars(w);
  } else {
    rec_.append(static_cast<size_t>(fw) - s.size(), ' ');
    rec_.append(s);
    rec_.append(4, ' ');
  }
  return *this;
}

void Fmt::Out() const {
  for (int i = 0; i < kReportLen; ++i)
    velto::G.OUTLIN.c[i] = i < static_cast<int>(rec_.size()) ? rec_[static_cast<size_t>(i)] : ' ';
}

}  // namespace velto
