// SPDX-License-Identifier: MIT
// The data file reader from the typed name to the filled table.
//
// BM_Rdfile500x9: a file of 500 points of 9 columns, read and scanned.
// BM_Rdfile100MB: a 100 MB file: 500 points, then text lines to the end,
//   every one of them read and counted; reported in bytes a second, with
//   the peak resident size of the process, which must not grow with the
//   file (the reader holds one block).
// BM_Scanum9: one data line of 9 values scanned.
// BM_PlainRowSingle, BM_PlainRowExtended: velto-fit's one-pass reading of
//   table rows like the comparison's CSV (11 numbers of 7 to 9 significant
//   digits), in values a second; the rows' values stay in cache, so this is
//   the cost of finding the fields and forming the values alone.
// BM_ExactSumsWithSquares: the extended columns' exact sums of those values
//   and of their squares, in values a second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "batch/plain_row.h"
#include "console/face.h"
#include "engine/exact_sum.h"
#include "driver/reset.h"
#include "state/shared_state.h"
#include "input/rdfile.h"
#include "input/scanum.h"
#include "platform/posix_env.h"

namespace velto {
namespace {

// Answers the file name and the column count; files are the real ones;
// what is shown is dropped.
class BenchEnv final : public Env {
 public:
  void Script(std::string name, std::string cols) {
    answers_[0] = std::move(name);
    answers_[1] = std::move(cols);
    next_ = 0;
  }
  ConsoleKind Console() override { return ConsoleKind{}; }
  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    if (next_ == 2) return LineStatus::kEnded;
    *line = answers_[next_++].substr(0, keep);
    return LineStatus::kRead;
  }
  int ReadKeyByte(int) override { return -1; }
  void WriteOut(std::string_view) override {}
  int OpenRead(const std::string& name, int* fd) override { return real_.OpenRead(name, fd); }
  long Read(int fd, char* buf, size_t n) override { return real_.Read(fd, buf, n); }
  void Close(int fd) override { real_.Close(fd); }
  int CreateNew(const std::string&, int*) override { return 1; }
  int Write(int, const char*, size_t) override { return 1; }
  bool PrinterStart() override { return false; }
  bool PrinterWrite(const char*, size_t) override { return false; }
  bool PrinterFinish() override { return false; }

 private:
  PosixEnv real_;
  std::string answers_[2];
  int next_ = 0;
};

BenchEnv& Bench() {
  static BenchEnv* env = [] {
    auto* e = new BenchEnv;
    SetEnv(e);
    return e;
  }();
  return *env;
}

// The files live in a folder of their own, removed at the end of the run.
struct Scratch {
  std::string dir;
  Scratch() {
    char templ[] = "/tmp/velto-bench-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) std::abort();
    dir = made;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const std::string& Folder() {
  static Scratch scratch;
  return scratch.dir;
}

std::string Point(int i) {
  std::string s;
  for (int j = 1; j <= 9; ++j) {
    s += std::to_string(i * 0.37 + j * 1.5e3);
    s += j < 9 ? " " : "\r\n";
  }
  return s;
}

// Writes the file once; returns its name and size.
std::string MakeFile(const std::string& leaf, long text_bytes, long* size) {
  const std::string name = Folder() + "/" + leaf;
  if (!std::filesystem::exists(name)) {
    std::ofstream out(name, std::ios::binary);
    out << "x1 x2 x3 x4 x5 x6 x7 x8 x9\r\n";
    for (int i = 1; i <= 500; ++i) out << Point(i);
    const std::string remark =
        "remark: the rest of this file is text that the reader passes over\r\n";
    for (long n = 0; n < text_bytes; n += static_cast<long>(remark.size())) out << remark;
  }
  *size = static_cast<long>(std::filesystem::file_size(name));
  return name;
}

void ReadOnce(const std::string& name) {
  Bench().Script(name, "9");
  ResetProgram();
  ConsoleStart();
  RDFILE();
  if (G.QUIT || G.NPTS != 500) std::abort();
}

double PeakRssMb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // Linux: kilobytes
}

void BM_Rdfile500x9(benchmark::State& state) {
  long size;
  const std::string name = MakeFile("points.dat", 0, &size);
  for (auto _ : state) ReadOnce(name);
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Rdfile500x9)->Unit(benchmark::kMicrosecond);

void BM_Rdfile100MB(benchmark::State& state) {
  long size;
  const std::string name = MakeFile("large.dat", 100L * 1000 * 1000, &size);
  const double before = PeakRssMb();
  for (auto _ : state) ReadOnce(name);
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["peak_rss_mb"] = PeakRssMb();
  state.counters["rss_growth_mb"] = PeakRssMb() - before;
}
BENCHMARK(BM_Rdfile100MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Scanum9(benchmark::State& state) {
  std::string line = Point(123);
  line.resize(128, ' ');
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  float v[9];
  int16_t npos, ierr;
  for (auto _ : state) {
    SCANUM(line.data(), 128, &npos, v, 9, &ierr);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_Scanum9);

// Rows like bench/fit_data.py's CSV: 11 numbers printed to 9 significant
// digits, of sizes 0.01 to 100, a third of them negative.
std::vector<std::string> CsvRows(int n) {
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    std::string line;
    for (int c = 0; c < 11; ++c) {
      const double scale = c == 5 ? 100.0 : c == 10 ? 0.1 : 10.0;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.9g", (u(rng) < 0.3 ? -scale : scale) * u(rng));
      if (c > 0) line += ',';
      line += buf;
    }
    rows.push_back(line);
  }
  return rows;
}

template <class T>
void PlainRows(benchmark::State& state) {
  const std::vector<std::string> rows = CsvRows(4096);
  std::vector<T> values(rows.size() * 11);
  for (auto _ : state) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (!batch::ReadPlainRow(rows[i], ',', 11, values.data() + i * 11)) std::abort();
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
void BM_PlainRowSingle(benchmark::State& state) { PlainRows<float>(state); }
void BM_PlainRowExtended(benchmark::State& state) { PlainRows<engine::Quad>(state); }
BENCHMARK(BM_PlainRowSingle);
BENCHMARK(BM_PlainRowExtended);

void BM_ExactSumsWithSquares(benchmark::State& state) {
  const std::vector<std::string> rows = CsvRows(4096);
  std::vector<engine::Quad> values(rows.size() * 11);
  for (size_t i = 0; i < rows.size(); ++i)
    if (!batch::ReadPlainRow(rows[i], ',', 11, values.data() + i * 11)) std::abort();
  std::vector<engine::ExactSum> sums(11), squares(11);
  for (auto _ : state) {
    for (size_t i = 0; i < values.size(); ++i)
      sums[i % 11].AddWithSquare(values[i], &squares[i % 11]);
  }
  benchmark::DoNotOptimize(sums[0].Round());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ExactSumsWithSquares);

}  // namespace
}  // namespace velto
