// SPDX-License-Identifier: MIT
// The points of a read kept in memory up to a number, and beyond it a
// uniform random sample of that many: reservoir sampling in one pass.
//
// PointSample(size, seed): Add gives it the read's blocks in their order
// (data_reader.h, BlockSink). While at most `size` points have come, it
// keeps every one in its order, so that a read of no more points is the
// same as a whole read. Point i (from 0) beyond them takes the place of
// kept point j when j, drawn uniformly from 0..i, is below size (Vitter's
// algorithm R): every point ends in the sample with the same chance, size
// over the points seen.
// The draws come from SplitMix64 (Steele, Lea and Flood, 2014): state +=
// 0x9E3779B97F4A7C15, then z = state, z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9,
// z = (z ^ z >> 27) * 0x94D049BB133111EB, z ^ z >> 31; the first state is
// the seed. A number below k is the high 64 bits of z * k in 128 bits,
// drawn again while the low 64 bits fall below 2^64 mod k (Lemire's
// unbiased form). Only 64-bit integer arithmetic: the same seed gives the
// same sample on every machine and compiler.
#ifndef VELTO_BATCH_SAMPLE_H_
#define VELTO_BATCH_SAMPLE_H_

#include <cstdint>

#include "batch/data_reader.h"

namespace velto::batch {

// SplitMix64, as above.
class SampleDraws {
 public:
  explicit SampleDraws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A number from 0 to below - 1, below >= 1.
  std::uint64_t Below(std::uint64_t below);

 private:
  std::uint64_t state_;
};

class PointSample {
 public:
  PointSample(long long size, std::uint64_t seed) : size_(size), draws_(seed) {}
  void Add(DataSet* block);
  // Whether the points of a block of `points` would all be kept.
  bool Keeps(long long points) const { return seen_ + points <= size_; }
  long long seen() const { return seen_; }
  bool sampled() const { return seen_ > size_; }
  // The points kept: every point while seen() <= size, else the sample.
  DataSet& kept() { return kept_; }

 private:
  // The points a column is made for at first: beyond, it grows as it fills.
  static constexpr long long kReserved = 1LL << 22;
  long long size_;
  SampleDraws draws_;
  long long seen_ = 0;
  DataSet kept_;
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_SAMPLE_H_
