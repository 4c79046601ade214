// SPDX-License-Identifier: MIT
// The extended-precision fit of a given list of terms (ext_fit.h) over rows
// that arrive in pieces, in memory independent of the number of rows: for
// reading a stream once.
//
//   ExtFitStream s(terms, ycol, weighted, workers);
//   s.Add(rows, weights);   // as often as there are rows, in their order
//   ExtFit fit = s.Finish();
//
// Add(rows, weights): the next rows.points rows, in order. rows holds at
// least the terms' columns and ycol, numbered as in the table (TableQ);
// other columns are ignored. weights: one for each row when the stream is
// weighted (ignored otherwise). A piece of 0 rows is allowed. Rows are
// buffered up to a few hundred blocks of the fit (ext_fit_blocks.h), whose
// triangles are then formed on the workers' threads and merged into one
// triangle per level as they arrive.
// Finish(): the fit of every row added. It is the same, bit for bit, as
// FitTermsQ (ext_fit.h) of all the rows held at once with the same weights,
// for any cutting of the rows into pieces and any number of threads, except
// the figures of each point, which need a second pass over the rows: press,
// r2_predicted, max_leverage and max_cook are NaN, their points 0 and
// has_point_figures false. The statuses are FitTermsQ's: kBadInput for
// invalid terms, no rows, a piece that lacks a column the fit needs, a
// weighted piece without one weight per row, or a weight not above 0 or not
// finite; kTooFewPoints; kNotFinite; kSingular. Finish is called once; Add
// after Finish is not allowed.
// workers: the threads for the blocks (null: the calling thread alone);
// it must outlive the stream.
#ifndef VELTO_ENGINE_EXT_STREAM_H_
#define VELTO_ENGINE_EXT_STREAM_H_

#include <memory>
#include <vector>

#include "engine/ext_fit.h"
#include "engine/ext_fit_blocks.h"
#include "engine/formula.h"
#include "engine/parallel.h"
#include "engine/quad.h"
#include "engine/table_q.h"

namespace velto::engine {

class ExtFitStream {
 public:
  ExtFitStream(std::vector<FormulaTerm> terms, int ycol, bool weighted, Workers* workers);

  void Add(const TableQ& rows, const std::vector<Quad>* weights);
  ExtFit Finish();

 private:
  void FitBuffered(bool all);

  std::vector<FormulaTerm> terms_;
  int ycol_;
  bool weighted_;
  Workers* workers_;
  std::unique_ptr<Workers> own_workers_;  // one thread, when none are given
  bool bad_input_ = false;
  bool bad_weight_ = false;           // a weight not above 0 or not finite
  bool finite_ = true;
  long long points_ = 0;
  std::vector<int> columns_;          // the table's columns the fit needs, y among them
  std::vector<std::vector<Quad>> buffer_;  // buffer_[j]: column columns_[j] of the rows held
  std::vector<Quad> root_;            // the square roots of their weights
  long long held_ = 0;                // rows in the buffer
  Quad total_ = 0;
  Quad shift_ = 0;                    // the first y, the origin of the moments of y
  bool have_shift_ = false;
  Quad log_weights_ = 0;
  ext_fit_detail::NodeStack stack_;
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXT_STREAM_H_
