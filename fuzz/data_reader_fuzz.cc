// SPDX-License-Identifier: MIT
// Fuzz target for velto-fit's data reader: any bytes as a data file, free
// format or a table with named columns. A file is taken or refused with a
// message; a taken file holds `points` values (none when every row was left
// out for a missing value) in every kept column and the
// statistics of every column; and one thread or two read it alike, the
// same values or the same message.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/data_reader.h"

namespace {

using velto::batch::DataReader;
using velto::batch::DataSet;
using velto::batch::Precision;

char dir[] = "/tmp/velto-fuzz-XXXXXX";
std::string path;

void RemoveDir() {
  unlink(path.c_str());
  rmdir(dir);
}

struct Outcome {
  bool ok = false;
  std::string error;
  DataSet data;
};

Outcome Read(Precision p, int threads) {
  Outcome r;
  DataReader reader;
  if (!reader.Open(path, &r.error)) return r;
  std::vector<int> keep;  // the first nine columns at most
  for (int c = 1; c <= reader.columns() && c <= 9; ++c) keep.push_back(c);
  r.ok = reader.Read(keep, p, threads, nullptr, &r.data, &r.error);
  return r;
}

template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!mkdtemp(dir)) abort();
  path = std::string(dir) + "/data";
  atexit(RemoveDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the precision, and whether the rest is the file
  // or is written 600 times over, enough lines for two threads to share.
  if (size < 1) return 0;
  const Precision p = data[0] & 1 ? Precision::kExtended : Precision::kSingle;
  const size_t times = data[0] & 2 ? std::min<size_t>(600, (size_t{1} << 20) / size) : 1;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  for (size_t i = 0; i < times; ++i)
    if (std::fwrite(data + 1, 1, size - 1, f) != size - 1) abort();
  if (std::fclose(f) != 0) abort();

  const Outcome one = Read(p, 1);
  if (one.ok != one.error.empty()) abort();  // a message exactly when refused
  if (one.ok) {
    // Every row may have been left out for a missing value: no points is
    // then a taken file, and the program says why there are too few.
    const DataSet& d = one.data;
    if (d.points < 0 || d.columns < 1 || d.stats.size() != static_cast<size_t>(d.columns) + 1)
      abort();
    for (int c = 1; c <= d.columns && c <= 9; ++c) {
      const size_t n = p == Precision::kSingle ? d.single.at(static_cast<size_t>(c)).size()
                                               : d.wide.col.at(static_cast<size_t>(c)).size();
      if (n != static_cast<size_t>(d.points)) abort();
    }
  }
  const Outcome two = Read(p, 2);
  if (two.ok != one.ok || two.error != one.error || two.data.points != one.data.points)
    abort();
  for (size_t c = 0; c < one.data.single.size(); ++c)
    if (!Same(one.data.single[c], two.data.single.at(c))) abort();
  for (size_t c = 0; c < one.data.wide.col.size(); ++c)
    if (!Same(one.data.wide.col[c], two.data.wide.col.at(c))) abort();
  return 0;
}
