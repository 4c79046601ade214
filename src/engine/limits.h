// SPDX-License-Identifier: MIT
// The limits both programs share, each defined here once: the catalogue's
// functions and which of them are the sines and cosines, the independent
// variables a model may have, the points a fit needs, and the magnitude from
// which single-precision data is refused because the fit's sums of powers
// would overflow. The interactive program's storage limits (points, columns,
// terms, line lengths) are in state/limits.h.
#ifndef VELTO_ENGINE_LIMITS_H_
#define VELTO_ENGINE_LIMITS_H_

namespace velto::engine {

// Functions in the catalogue, numbered 1..kFunctions.
constexpr int kFunctions = 60;
// SIN(X), the first of the trig functions: SIN(k.*X) is kSine - 1 + k and
// COS(k.*X) is kSine + 9 + k for k = 1..10, up to the last function. They
// share one suitability rule, and the interactive program's trig answer
// chooses between them and the rest.
constexpr int kSine = 41;
constexpr int kCosine = 51;  // COS(X)

constexpr bool IsTrig(int n) { return n >= kSine && n <= kFunctions; }
constexpr bool IsSine(int n) { return n >= kSine && n < kCosine; }
// k of SIN(k.*X) or COS(k.*X). REQUIRES: IsTrig(n).
constexpr int TrigMultiple(int n) { return IsSine(n) ? n - kSine + 1 : n - kCosine + 1; }

// Independent variables of a model (one more column is the dependent one).
constexpr int kMaxIndependent = 8;
// Points needed before a fit.
constexpr int kMinPoints = 3;
// Single-precision values of this magnitude or more are refused.
constexpr float kSingleOverflow = 2.0E+9f;

}  // namespace velto::engine

// The interactive program uses them under its own names.
namespace velto {
using engine::kFunctions;
using engine::kMinPoints;
constexpr int kMaxIndep = engine::kMaxIndependent;
}  // namespace velto

#endif  // VELTO_ENGINE_LIMITS_H_
