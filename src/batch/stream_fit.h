// SPDX-License-Identifier: MIT
// The extended fit of given terms over the points of a read, block by
// block in their order (data_reader.h, BlockSink): each block prepared as
// the whole data are (PrepareResponse: the transformed y and the weights),
// then added. Finish gives the fit FitTermsQ (engine/ext_fit.h) gives of
// all the points, except the per-point figures (PRESS, the predicted R^2,
// leverage and Cook's distance), which need the points again: they are
// NaN, and their points 0.
#ifndef VELTO_BATCH_STREAM_FIT_H_
#define VELTO_BATCH_STREAM_FIT_H_

#include <vector>

#include "batch/data_reader.h"
#include "engine/ext_fit.h"
#include "engine/formula.h"
#include "engine/parallel.h"

namespace velto::batch {

class StreamFit {
 public:
  StreamFit(std::vector<engine::FormulaTerm> terms, int ycol, bool weighted,
            engine::Workers* workers);
  // The next points, after PrepareResponse; block may be moved from.
  void Add(DataSet* block);
  engine::ExtFit Finish();

 private:
  std::vector<engine::FormulaTerm> terms_;
  int ycol_;
  bool weighted_;
  engine::Workers* workers_;
  DataSet rows_;  // the points so far (until the engine's stream takes them)
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_STREAM_FIT_H_
