// SPDX-License-Identifier: MIT
// The time of velto-fit's reading alone: read_speed FILE PRECISION THREADS
// [COLUMNS [all]] opens FILE (a table or a free-format file of numbers
// between blanks, as velto-fit tells them apart) with the data reader and
// reads every point, keeping the columns 1..COLUMNS (default 9) in
// PRECISION ("single" or "extended") with THREADS threads (0 for the
// machine's), as a fit would, and prints nothing but the number of points and a checksum of the
// statistics and of the first and last point, so that a time taken around
// it is the reading's and two builds can be checked to read the same
// values. With "all" the checksum takes every kept value, in the order of
// the points, instead of the first and last: a check, not a time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "engine/parallel.h"

namespace {

// A running hash of the bytes of a value (FNV-1a).
struct Checksum {
  uint64_t h = 1469598103934665603ull;
  template <typename T>
  void Add(const T& v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  }
};

}  // namespace

int main(int argc, char** argv) {
  using velto::batch::Precision;
  if (argc < 4 || argc > 6 || (argc == 6 && std::strcmp(argv[5], "all") != 0)) {
    std::fprintf(stderr, "usage: read_speed FILE single|extended THREADS [COLUMNS [all]]\n");
    return 2;
  }
  const std::string how = argv[2];
  if (how != "single" && how != "extended") {
    std::fprintf(stderr, "read_speed: the precision is single or extended\n");
    return 2;
  }
  const Precision precision = how == "single" ? Precision::kSingle : Precision::kExtended;
  const int threads = velto::engine::WorkerThreads(std::atoi(argv[3]));
  const int wanted = argc >= 5 ? std::atoi(argv[4]) : 9;
  const bool every = argc == 6;

  velto::batch::DataReader reader;
  reader.set_precision(precision);
  std::string error;
  if (!reader.Open(argv[1], &error)) {
    std::fprintf(stderr, "read_speed: %s\n", error.c_str());
    return 1;
  }
  std::vector<int> keep;
  for (int c = 1; c <= wanted && c <= reader.columns(); ++c) keep.push_back(c);
  velto::batch::DataSet data;
  if (!reader.Read(keep, precision, threads, nullptr, &data, &error)) {
    std::fprintf(stderr, "read_speed: %s\n", error.c_str());
    return 1;
  }
  Checksum sum;
  for (size_t c = 1; c < data.stats.size(); ++c) {
    const velto::batch::ColumnStats& s = data.stats[c];
    sum.Add(s.min);
    sum.Add(s.max);
    sum.Add(s.mean);
    sum.Add(s.sd);
  }
  if (data.points > 0) {
    const size_t last = static_cast<size_t>(data.points - 1);
    for (const int c : keep) {
      const size_t k = static_cast<size_t>(c);
      auto add = [&](size_t i) {
        if (precision == Precision::kSingle)
          sum.Add(data.single[k][i]);
        else
          sum.Add(data.wide.col[k][i]);
      };
      if (every) {
        for (size_t i = 0; i <= last; ++i) add(i);
      } else {
        add(0);
        add(last);
      }
    }
  }
  std::printf("%lld points, checksum %016llx\n", data.points,
              static_cast<unsigned long long>(sum.h));
  return 0;
}
