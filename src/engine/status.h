// SPDX-License-Identifier: MIT
// The outcome of a fit, as the fitting routines report it (the IERR values).
//
// kOk           0  solved.
// kNoTerms      1  no terms (n below 1): nothing was solved.
// kSingular     2  a pivot of the solution fell below the tolerance (or was
//                  NaN): the equations are singular as far as can be told.
// kNoFirstTerm  3  the automatic choice found no candidate that scores above
//                  0.0 in its first step.
// kNotFinite    4  a sum of the normal equations or a coefficient is
//                  infinite or not a number: beyond the range of the
//                  stored type, no fit.
#ifndef VELTO_ENGINE_STATUS_H_
#define VELTO_ENGINE_STATUS_H_

#include <cstdint>

namespace velto::engine {

enum class Status : int16_t {
  kOk = 0,
  kNoTerms = 1,
  kSingular = 2,
  kNoFirstTerm = 3,
  kNotFinite = 4,
};

// The status as the interactive program stores it in IERR.
constexpr int16_t Ierr(Status s) { return static_cast<int16_t>(s); }

}  // namespace velto::engine

#endif  // VELTO_ENGINE_STATUS_H_
