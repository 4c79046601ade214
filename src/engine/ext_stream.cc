// SPDX-License-Identifier: MIT
#include "engine/ext_stream.h"

#include <algorithm>
#include <utility>

#include "engine/parallel_for.h"
#include "engine/quad_math.h"

namespace velto::engine {

using ext_fit_detail::BlockColumns;
using ext_fit_detail::BlockPart;
using ext_fit_detail::Finite;
using ext_fit_detail::kQrBlock;

namespace {

// Blocks buffered before their triangles are formed together: enough for
// every thread, few enough for a few megabytes.
constexpr long long kBufferedBlocks = 64;

}  // namespace

// Reduces the terms and ycol to a sorted list without repeats of the table columns to buffer. A
// bad argument only sets bad_input_ here; Add then buffers nothing and Finish returns kBadInput.
ExtFitStream::ExtFitStream(std::vector<FormulaTerm> terms, int ycol, bool weighted,
                           Workers* workers)
    : terms_(std::move(terms)), ycol_(ycol), weighted_(weighted), workers_(workers) {
  if (workers_ == nullptr) {
    own_workers_ = std::make_unique<Workers>(1);
    workers_ = own_workers_.get();
  }
  if (terms_.empty() || ycol_ < 1 || !ext_fit_detail::TermsValid(terms_)) bad_input_ = true;
  for (const FormulaTerm& term : terms_) {
    // Function 1 is the constant: it reads no data, so its column is neither checked nor buffered,
    // and FitBuffered hands the fit a null pointer for it.
    if (term.function == 1) continue;
    if (term.column < 1) bad_input_ = true;
    columns_.push_back(term.column);
  }
  columns_.push_back(ycol_);
  std::sort(columns_.begin(), columns_.end());
  // Two terms in column 3 with y in column 1 give {1, 3}. FitBuffered finds columns by binary
  // search, so the order must stay ascending.
  columns_.erase(std::unique(columns_.begin(), columns_.end()), columns_.end());
  buffer_.resize(columns_.size());
  const size_t capacity = static_cast<size_t>(kBufferedBlocks * kQrBlock);
  for (std::vector<Quad>& col : buffer_) col.reserve(capacity);
  if (weighted_) root_.reserve(capacity);
}

// Checks a whole piece before buffering any of it, so a rejected piece leaves the buffers, shift_
// and log_weights_ as they were.
void ExtFitStream::Add(const TableQ& rows, const std::vector<Quad>* weights) {
  // Counted ahead of the checks, so the points Finish reports include rows of rejected pieces.
  points_ += rows.points;
  if (bad_input_ || bad_weight_ || rows.points == 0) return;
  for (const int c : columns_) {
    if (!rows.Holds(c)) {
      bad_input_ = true;
      return;
    }
  }
  if (weighted_) {
    if (weights == nullptr || static_cast<long long>(weights->size()) != rows.points) {
      bad_input_ = true;
      return;
    }
    for (const Quad w : *weights) {
      // Written as a negation so that a NaN, which compares false with 0, is refused too.
      if (!(w > 0) || !Finite(w)) {
        bad_weight_ = true;
        return;
      }
    }
  }
  if (!have_shift_) {
    // Set once, from the first accepted row: every block must be formed with the same origin for
    // their parts to be merged.
    shift_ = rows.col[static_cast<size_t>(ycol_)][0];
    have_shift_ = true;
  }
  const long long capacity = kBufferedBlocks * kQrBlock;
  long long from = 0;
  while (from < rows.points) {
    // With room for one more block, a piece of three blocks is taken as one, which fills the
    // buffer and has it fitted, then two.
    const long long take = std::min(rows.points - from, capacity - held_);
    const size_t a = static_cast<size_t>(from);
    const size_t b = static_cast<size_t>(from + take);
    for (size_t j = 0; j < columns_.size(); ++j) {
      const std::vector<Quad>& src = rows.col[static_cast<size_t>(columns_[j])];
      buffer_[j].insert(buffer_[j].end(), src.begin() + static_cast<std::ptrdiff_t>(a),
                        src.begin() + static_cast<std::ptrdiff_t>(b));
    }
    if (weighted_) {
      for (size_t i = a; i < b; ++i) {
        const Quad w = (*weights)[i];
        root_.push_back(sqrtq(w));
        log_weights_ += logq(w);
      }
    }
    held_ += take;
    from += take;
    // The capacity is a multiple of kQrBlock, so this empties the buffer and the next pass has
    // room again.
    if (held_ == capacity) FitBuffered(false);
  }
}

// Forms the triangles of the whole blocks held (all: the last, partial one
// too) and pushes them in order; a partial block stays buffered.
void ExtFitStream::FitBuffered(bool all) {
  const long long whole = held_ / kQrBlock;
  // With two and a half blocks held, whole is 2, and all rounds up to 3.
  const long long blocks = all ? (held_ + kQrBlock - 1) / kQrBlock : whole;
  if (blocks == 0) return;
  BlockColumns cols;
  auto column = [&](int c) {
    const auto at = std::lower_bound(columns_.begin(), columns_.end(), c) - columns_.begin();
    return buffer_[static_cast<size_t>(at)].data();
  };
  for (const FormulaTerm& term : terms_) cols.x.push_back(term.function == 1 ? nullptr : column(term.column));
  cols.y = column(ycol_);
  cols.root = weighted_ ? root_.data() : nullptr;
  std::vector<BlockPart> parts(static_cast<size_t>(blocks));
  // Each task writes only its own element of parts, so the threads need no lock.
  ParallelFor(blocks, *workers_, [&](long long b) {
    parts[static_cast<size_t>(b)] =
        ext_fit_detail::FitBlock(terms_, cols, shift_, b * kQrBlock, std::min(kQrBlock, held_ - b * kQrBlock));
  });
  // Merged on the calling thread in block order, whichever block finished first, because rounding
  // makes the sums depend on the order.
  for (BlockPart& part : parts) {
    if (!part.finite) finite_ = false;
    // After the first block that is not finite nothing more is merged; Finish then returns
    // kNotFinite.
    if (!finite_) continue;
    total_ += part.sum_y2;
    stack_.Push(std::move(part.node));
  }
  // A last partial block ends at held_, short of blocks * kQrBlock.
  const long long used = std::min(held_, blocks * kQrBlock);
  const auto drop = static_cast<std::ptrdiff_t>(used);
  for (std::vector<Quad>& col : buffer_) col.erase(col.begin(), col.begin() + drop);
  if (weighted_) root_.erase(root_.begin(), root_.begin() + drop);
  held_ -= used;
}

// The order of the tests decides the status: too few points is reported ahead of a bad weight.
ExtFit ExtFitStream::Finish() {
  ExtFit fit;
  fit.terms = terms_;
  fit.points = points_;
  fit.has_constant = ext_fit_detail::HasConstant(terms_);
  fit.status = ExtStatus::kBadInput;
  if (bad_input_ || points_ == 0) return fit;
  if (points_ <= static_cast<long long>(terms_.size())) {
    fit.status = ExtStatus::kTooFewPoints;
    return fit;
  }
  if (bad_weight_) return fit;
  if (finite_) FitBuffered(true);
  if (!finite_) {
    fit.status = ExtStatus::kNotFinite;
    return fit;
  }
  return ext_fit_detail::FitFromNode(terms_, points_, weighted_, stack_.Root(), total_,
                                     log_weights_, nullptr, nullptr);
}

}  // namespace velto::engine
