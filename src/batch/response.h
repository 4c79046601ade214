// SPDX-License-Identifier: MIT
// What velto-fit fits of the dependent column, and how much each point
// counts: a transform of y (-y 'log(COL)', 'log10(COL)', 'sqrt(COL)',
// '1/COL') and the weights of weighted least squares (--weights=COL, the
// weights w_i; --sigma=COL, the uncertainties sigma_i, weights 1/sigma_i^2).
//
// The fit and its statistics are of the transformed values t(y); the
// agreement, the predictions and the plot show the data's own scale, the
// fitted t turned back (engine/transform.h); the source is of the data's own scale
// unless --code-scale=fitted.
// A row where the transform is not defined is left out as a row with a missing value is
// (refused with --missing=error). A weight must be a number at or above 0
// (a sigma above 0): a zero weight leaves the row out, a negative or
// missing one (a sigma at or below 0) refuses the file at its line.
#ifndef VELTO_BATCH_RESPONSE_H_
#define VELTO_BATCH_RESPONSE_H_

#include <string>

#include "engine/transform.h"

namespace velto::batch {

using engine::Transform;

// How the weight column is read.
enum class WeightKind { kNone, kWeight, kSigma };

// -y as written: "COL" or one of the transforms of a column. *column is
// the column part; false: *error says why (an empty column inside).
bool ParseDependent(const std::string& spec, std::string* column, Transform* t,
                    std::string* error);

// A weight as read: the weight, or 1/sigma^2; a negative value (NaN for a
// sigma at or below 0) is refused by the reader before this.
template <class T>
T WeightOf(WeightKind k, T v) {
  return k == WeightKind::kSigma ? T(1.0f) / (v * v) : v;
}

}  // namespace velto::batch

#endif  // VELTO_BATCH_RESPONSE_H_
