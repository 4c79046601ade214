// SPDX-License-Identifier: MIT
#include "batch/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "format/format.h"

namespace velto::batch {

// Finite doubles go to std::to_chars or the shared Scientific formatter; NaN and infinities are
// caught first and get fixed words, spelled differently by Shortest and Sci.
std::string Shortest(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Sci(double v, int digits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return Scientific(v, digits);
}

std::string SciField(double v, int width, int digits) {
  std::string s = Sci(v, digits);
  // Only pads: a number already wider than the field is kept whole, not cut.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

}  // namespace velto::batch
