// SPDX-License-Identifier: MIT
// The extended fit of given terms over the points of a read, block by
// block in their order (data_reader.h, BlockSink), in memory independent of
// the number of points: each block prepared as the whole data are
// (PrepareResponse: the transformed y and the weights), then added to the
// engine's stream (engine/ext_stream.h). Finish gives the fit FitTermsQ
// (engine/ext_fit.h) gives of all the points, bit for bit, except the
// per-point figures (PRESS, the predicted R^2, leverage and Cook's
// distance), which need the points again: they are NaN, and their points 0.
#ifndef VELTO_BATCH_STREAM_FIT_H_
#define VELTO_BATCH_STREAM_FIT_H_

#include <utility>
#include <vector>

#include "batch/data_reader.h"
#include "engine/ext_fit.h"
#include "engine/ext_stream.h"
#include "engine/formula.h"
#include "engine/parallel.h"

namespace velto::batch {

class StreamFit {
 public:
  StreamFit(std::vector<engine::FormulaTerm> terms, int ycol, bool weighted,
            engine::Workers* workers)
      : weighted_(weighted), stream_(std::move(terms), ycol, weighted, workers) {}
  // The next points, after PrepareResponse.
  void Add(const DataSet& block) {
    stream_.Add(block.wide, weighted_ ? &block.weights : nullptr);
  }
  engine::ExtFit Finish() { return stream_.Finish(); }

 private:
  bool weighted_;
  engine::ExtFitStream stream_;
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_STREAM_FIT_H_
