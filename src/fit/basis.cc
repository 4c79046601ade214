/*
 * Evaluates the suitable functions of each independent variable once per point, so that repeated
 * scoring costs only products with the current residual. FillBasis builds the file-wide table and
 * its sums of squares; ScoreSums reads them and spreads the packed results back over the function
 * numbers. The table is a snapshot: after a change of data or candidates it is stale until
 * FillBasis runs again.
 */
#include "fit/basis.h"

#include <cstdint>

#include "fit/running_sum.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

// For variable j its suitable functions are packed into slots 0..count-1 in
// increasing function number, so that the scoring loop over one point's
// values runs over consecutive storage.
struct Basis {
  // Slots at or beyond count may hold values of an earlier fill and must not be read.
  int count[kMaxIndep];
  int16_t fun[kMaxIndep][kFunctions];
  float sff[kMaxIndep][kFunctions];
  float value[kMaxIndep][kMaxPoints][kFunctions];  // [j][point][slot]
};
Basis basis;

}  // namespace

void FillBasis(const SuitTable& suitab) {
  const int m = G.NPTS;
  for (int j = 0; j < G.NIND; ++j) {
    // ICOL(1) is the dependent variable, so the 0-based j = 0 maps to ICOL(2).
    const int c = G.ICOL(j + 2);
    int count = 0;
    for (int f = 1; f <= kFunctions; ++f) {
      // If only functions 2 and 5 are suitable, they take slots 0 and 1.
      if (!suitab(c, f)) continue;
      basis.fun[j][count] = static_cast<int16_t>(f);
      basis.sff[j][count] = kSffStart;
      ++count;
    }
    basis.count[j] = count;
    float* sff = basis.sff[j];
    const int16_t* fun = basis.fun[j];
    for (int i = 1; i <= m; ++i) {
      const float x = G.DATTAB(c, i);
      float* row = basis.value[j][i - 1];
      for (int s = 0; s < count; ++s) {
        const float v = FOFX(x, fun[s]);
        row[s] = v;
        sff[s] = AddProduct(sff[s], v, v);
      }
    }
  }
}

void ScoreSums(int j, Vec<float, kFunctions>* sf, Vec<float, kFunctions>* sff) {
  VELTO_BOUND(j, kMaxIndep);
  const int m = G.NPTS;
  const int jj = j - 1;
  const int count = basis.count[jj];
  float sum[kFunctions];
  for (int s = 0; s < count; ++s) sum[s] = 0.0f;
  const float* resid = G.RESID.data();
  for (int i = 0; i < m; ++i) {
    const float r = resid[i];
    const float* row = basis.value[jj][i];
    // Points stay in the outer loop so that each slot adds them in order; the float rounding after
    // every addition makes the sum depend on that order.
    for (int s = 0; s < count; ++s) sum[s] = AddProduct(sum[s], r, row[s]);
  }
  // Every function first gets the values of an unsuitable one; the packed slots then overwrite
  // those that were evaluated.
  for (int f = 1; f <= kFunctions; ++f) {
    (*sf)(f) = 0.0f;
    (*sff)(f) = kSffStart;
  }
  for (int s = 0; s < count; ++s) {
    (*sf)(basis.fun[jj][s]) = sum[s];
    (*sff)(basis.fun[jj][s]) = basis.sff[jj][s];
  }
}

}  // namespace velto
