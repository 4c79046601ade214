// SPDX-License-Identifier: MIT
#include "codegen/number.h"

#include <cstdio>

namespace velto::codegen {

std::string DoubleDigits(double v, char exponent_letter) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16e", v);
  std::string s(buf);
  for (char& ch : s)
    if (ch == 'e') ch = exponent_letter;
  return s;
}

std::string FloatDigits(float v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.8e", static_cast<double>(v));
  return buf;
}

}  // namespace velto::codegen
