// SPDX-License-Identifier: MIT
#include "engine/transform.h"

namespace velto::engine {

std::string TransformedName(Transform t, const std::string& label) {
  switch (t) {
    case Transform::kLog:
      return "log(" + label + ")";
    case Transform::kLog10:
      return "log10(" + label + ")";
    case Transform::kSqrt:
      return "sqrt(" + label + ")";
    case Transform::kInverse:
      return "1/" + label;
    // kNone leaves the switch and gets the label unchanged from the final return.
    case Transform::kNone:
      break;
  }
  return label;
}

const char* TransformWord(Transform t) {
  switch (t) {
    case Transform::kLog:
      return "log";
    case Transform::kLog10:
      return "log10";
    case Transform::kSqrt:
      return "sqrt";
    case Transform::kInverse:
      return "inverse";
    case Transform::kNone:
      break;
  }
  return "none";
}

Quad Apply(Transform t, Quad y) {
  switch (t) {
    case Transform::kLog:
      return logq(y);
    case Transform::kLog10:
      // Change of base, all in quadruple precision: y = 100 gives ln 100 / ln 10 = 2, up to
      // rounding.
      return logq(y) / logq(Quad(10));
    case Transform::kSqrt:
      return sqrtq(y);
    case Transform::kInverse:
      return 1 / y;
    case Transform::kNone:
      break;
  }
  return y;
}

// Takes any fitted v, with no check that the transform could have produced it: under kSqrt both -2
// and 2 give 4, and under kInverse a v of 0 gives an infinity.
double Inverse(Transform t, double v) {
  switch (t) {
    case Transform::kLog:
      return std::exp(v);
    case Transform::kLog10:
      return std::pow(10.0, v);
    case Transform::kSqrt:
      return v * v;
    case Transform::kInverse:
      return 1.0 / v;
    case Transform::kNone:
      break;
  }
  return v;
}

Quad Inverse(Transform t, Quad v) {
  switch (t) {
    case Transform::kLog:
      return expq(v);
    case Transform::kLog10:
      // Forms 10^v as e^(v ln 10), the counterpart of the quotient in Apply; v = 2 gives 100, up
      // to rounding.
      return expq(v * logq(Quad(10)));
    case Transform::kSqrt:
      return v * v;
    case Transform::kInverse:
      return 1 / v;
    case Transform::kNone:
      break;
  }
  return v;
}

}  // namespace velto::engine
