// SPDX-License-Identifier: MIT
// A transform of the dependent variable: the fit is of t(y), t one of
// log, log10, sqrt and 1/y, and its fitted values are turned back to the
// data's own scale by the inverse (exp, 10^, the square, 1/).
// A transform is defined at y > 0 (log, log10), y >= 0 (sqrt), y != 0
// (1/y). Apply forms t(y) for a single value through double, rounded once,
// and for a quadruple value in quadruple precision; Inverse in double or in
// quadruple precision.
#ifndef VELTO_ENGINE_TRANSFORM_H_
#define VELTO_ENGINE_TRANSFORM_H_

#include <cmath>
#include <string>

#include "engine/quad_math.h"

namespace velto::engine {

enum class Transform { kNone, kLog, kLog10, kSqrt, kInverse };

// "log(y)", "log10(y)", "sqrt(y)", "1/y"; the label alone for kNone.
std::string TransformedName(Transform t, const std::string& label);
// "log", "log10", "sqrt", "inverse"; "none".
const char* TransformWord(Transform t);

template <class T>
bool Defined(Transform t, T y) {
  switch (t) {
    case Transform::kLog:
    case Transform::kLog10:
      return y > T(0.0f);
    case Transform::kSqrt:
      return y >= T(0.0f);
    case Transform::kInverse:
      return y != T(0.0f);
    case Transform::kNone:
      break;
  }
  return true;
}

// t(y), REQUIRES Defined(t, y). Single values through double, rounded once.
inline float Apply(Transform t, float y) {
  const double d = y;
  switch (t) {
    case Transform::kLog:
      return static_cast<float>(std::log(d));
    case Transform::kLog10:
      return static_cast<float>(std::log10(d));
    case Transform::kSqrt:
      return static_cast<float>(std::sqrt(d));
    case Transform::kInverse:
      return static_cast<float>(1.0 / d);
    case Transform::kNone:
      break;
  }
  return y;
}
Quad Apply(Transform t, Quad y);

// The data's own scale of a fitted t: exp, 10^, the square, 1/.
double Inverse(Transform t, double v);
Quad Inverse(Transform t, Quad v);

}  // namespace velto::engine

#endif  // VELTO_ENGINE_TRANSFORM_H_
