// SPDX-License-Identifier: MIT
// The limits of the interactive program: how many points, columns, terms and
// characters its fixed-size data holds. The engine (engine/) has none of
// them; the dialogs keep their input within them. The limits both programs
// share (the catalogue's functions, the independent variables, the points a
// fit needs) are in engine/limits.h.
#ifndef VELTO_STATE_LIMITS_H_
#define VELTO_STATE_LIMITS_H_

namespace velto {

constexpr int kMaxPoints = 500;   // points in DATTAB
constexpr int kMaxCols = 9;       // columns of a point
constexpr int kMinCols = 2;
constexpr int kMaxTerms = 20;     // terms of a fit
constexpr int kInputLen = 128;    // characters of an input line
constexpr int kReportLen = 80;    // characters of a report line

}  // namespace velto

#endif  // VELTO_STATE_LIMITS_H_
