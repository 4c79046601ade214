// SPDX-License-Identifier: MIT
#include "batch/figures_precision.h"

namespace velto::batch {

// Maps a report's precision and selection rule to the arithmetic that formed each group of its
// figures, and that arithmetic to text. One report can give three answers: a single-precision fit
// by the forward rules gives single, double and single, an extended one quadruple, quadruple and
// double. No state is kept between calls.
FiguresPrecision FitPrecision(const FitReport& r) {
  return r.precision == Precision::kSingle ? FiguresPrecision::kSingle
                                           : FiguresPrecision::kQuadruple;
}

FiguresPrecision StatisticsPrecision(const FitReport& r) {
  return r.precision == Precision::kSingle ? FiguresPrecision::kDouble
                                           : FiguresPrecision::kQuadruple;
}

FiguresPrecision StepsPrecision(const FitReport& r) {
  if (r.select == Selection::kBest) return FiguresPrecision::kQuadruple;
  return r.precision == Precision::kSingle ? FiguresPrecision::kSingle
                                           : FiguresPrecision::kDouble;
}

const char* PrecisionName(FiguresPrecision p) {
  switch (p) {
    case FiguresPrecision::kSingle:
      return "single precision";
    case FiguresPrecision::kDouble:
      return "double precision";
    case FiguresPrecision::kQuadruple:
      return "quadruple precision";
  }
  // The switch covers every enumerator, so this is reached only by a value cast from outside them.
  return "";
}

const char* PrecisionWord(FiguresPrecision p) {
  switch (p) {
    case FiguresPrecision::kSingle:
      return "single";
    case FiguresPrecision::kDouble:
      return "double";
    case FiguresPrecision::kQuadruple:
      return "quadruple";
  }
  return "";
}

}  // namespace velto::batch
