// SPDX-License-Identifier: MIT
#include "batch/sample.h"

#include <algorithm>

namespace velto::batch {

std::uint64_t SampleDraws::Next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

__extension__ typedef unsigned __int128 U128;

std::uint64_t SampleDraws::Below(std::uint64_t below) {
  const std::uint64_t floor = (0 - below) % below;  // 2^64 mod below
  for (;;) {
    const U128 m = static_cast<U128>(Next()) * below;
    if (static_cast<std::uint64_t>(m) >= floor) return static_cast<std::uint64_t>(m >> 64);
  }
}

void PointSample::Add(DataSet* block) {
  const long long room = std::max(0LL, std::min(size_ - seen_, block->points));
  // The first points fill the sample, its columns made once at their full
  // size (pages not yet written take no memory), so that they never grow by
  // copying; each later point may take a place.
  auto fill = [&](auto& from, auto& to) {
    if (to.empty()) {
      to.resize(from.size());
      for (size_t c = 0; c < from.size(); ++c)
        if (!from[c].empty()) to[c].reserve(static_cast<size_t>(std::min(size_, kReserved)));
    }
    for (size_t c = 0; c < from.size() && c < to.size(); ++c) {
      if (from[c].empty()) continue;
      to[c].insert(to[c].end(), from[c].begin(), from[c].begin() + room);
    }
  };
  if (kept_.points == 0 && kept_.single.empty() && kept_.wide.col.empty()) {
    kept_.columns = block->columns;
    kept_.names = block->names;
    kept_.named = block->named;
  }
  fill(block->single, kept_.single);
  fill(block->wide.col, kept_.wide.col);
  kept_.points += room;
  kept_.wide.points = kept_.points;
  seen_ += room;
  for (long long p = room; p < block->points; ++p) {
    const std::uint64_t j = draws_.Below(static_cast<std::uint64_t>(seen_) + 1);
    ++seen_;
    if (j >= static_cast<std::uint64_t>(size_)) continue;
    for (size_t c = 0; c < block->single.size(); ++c)
      if (!block->single[c].empty())
        kept_.single[c][j] = block->single[c][static_cast<size_t>(p)];
    for (size_t c = 0; c < block->wide.col.size(); ++c)
      if (!block->wide.col[c].empty())
        kept_.wide.col[c][j] = block->wide.col[c][static_cast<size_t>(p)];
  }
}

}  // namespace velto::batch
