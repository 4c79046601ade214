// SPDX-License-Identifier: MIT
// The fitting engine on the worst case of the automatic selection: 500
// points, 8 independent variables with every one of functions 1 to 40
// suitable, a term limit of 20 (tests/fit/fixtures/worst8.dat).
//
// BM_BarePass: every suitable basis function evaluated at every point once
//   (8 x 40 x 500 FOFX calls): the yardstick of the selection.
// BM_SeltrmWorst: the whole selection of 20 terms, dialogue included.
// BM_FinalFit20: FITMOD's final fit of the 20 terms chosen, with its tables.
// BM_SelectionOverBarePass: both timed in turn in the same run; the counter
//   "ratio" is the selection's best time over the bare pass's (target: 3).
// BM_WholeRunWorstCase: the built program (../velto beside this folder) run
//   from start to stop on a script that reads the file, selects 20 terms
//   automatically and ends (target: under 30 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/face.h"
#include "driver/reset.h"
#include "state/shared_state.h"
#include "fit/seltrm.h"
#include "fit/termfit.h"
#include "engine/catalogue.h"
#include "platform/env.h"

extern char** environ;

namespace velto {
namespace {

const char kData[] = VELTO_SOURCE_DIR "/tests/fit/fixtures/worst8.dat";

// Every line typed is the term limit; what is shown is dropped.
class BenchEnv final : public Env {
 public:
  ConsoleKind Console() override { return ConsoleKind{}; }
  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    *line = std::string("20").substr(0, keep);
    return LineStatus::kRead;
  }
  int ReadKeyByte(int) override { return -1; }
  void WriteOut(std::string_view) override {}
  int OpenRead(const std::string&, int*) override { return 1; }
  long Read(int, char*, size_t) override { return -1; }
  void Close(int) override {}
  int CreateNew(const std::string&, int*) override { return 1; }
  int Write(int, const char*, size_t) override { return 1; }
  bool PrinterStart() override { return false; }
  bool PrinterWrite(const char*, size_t) override { return false; }
  bool PrinterFinish() override { return false; }
};

// The worst case in the program-wide data, once.
bool Setup() {
  static const bool ok = [] {
    SetEnv(new BenchEnv);
    ResetProgram();
    ConsoleStart();
    std::ifstream in(kData);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream row(line);
      float v[9];
      int k = 0;
      while (k < 9 && row >> v[k]) ++k;
      if (k != 9) continue;
      ++n;
      for (int j = 1; j <= 9; ++j) G.DATTAB(j, n) = v[j - 1];
    }
    if (n != 500) return false;
    G.NPTS = 500;
    G.NCOLS = 9;
    for (int j = 1; j <= 9; ++j) {
      G.COLMIN(j) = G.COLMAX(j) = G.DATTAB(j, 1);
      for (int i = 2; i <= 500; ++i) {
        if (G.DATTAB(j, i) < G.COLMIN(j)) G.COLMIN(j) = G.DATTAB(j, i);
        if (G.DATTAB(j, i) > G.COLMAX(j)) G.COLMAX(j) = G.DATTAB(j, i);
      }
    }
    G.MAXTRM = 20;
    G.NIND = 8;
    for (int j = 1; j <= 9; ++j) G.ICOL(j) = static_cast<int16_t>(j);
    return true;
  }();
  return ok;
}

float BarePass() {
  float sink = 0.0f;
  for (int j = 1; j <= G.NIND; ++j) {
    const int c = G.ICOL(j + 1);
    int funs[kFunctions];
    int count = 0;
    for (int f = 1; f <= kFunctions; ++f)
      if (SUIT(G.COLMIN(c), G.COLMAX(c), f)) funs[count++] = f;
    for (int i = 1; i <= G.NPTS; ++i) {
      const float x = G.DATTAB(c, i);
      for (int s = 0; s < count; ++s) sink += FOFX(x, funs[s]);
    }
  }
  return sink;
}

void BM_BarePass(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("worst8.dat not read");
  for (auto _ : state) benchmark::DoNotOptimize(BarePass());
}
BENCHMARK(BM_BarePass)->Unit(benchmark::kMillisecond);

void BM_SeltrmWorst(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("worst8.dat not read");
  for (auto _ : state) {
    G.AUTO = true;
    benchmark::DoNotOptimize(SELTRM());
  }
  state.counters["terms"] = G.NTERM;
}
BENCHMARK(BM_SeltrmWorst)->Unit(benchmark::kMillisecond);

void BM_FinalFit20(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("worst8.dat not read");
  G.AUTO = true;
  if (!SELTRM() || G.NTERM != 20) return state.SkipWithError("no 20 terms");
  G.AUTO = false;
  for (auto _ : state) {
    G.IERR = 0;
    FITMOD();
  }
  state.counters["ierr"] = G.IERR;
}
BENCHMARK(BM_FinalFit20)->Unit(benchmark::kMillisecond);

template <class Fn>
double BestSeconds(Fn fn, int rounds) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

void BM_SelectionOverBarePass(benchmark::State& state) {
  if (!Setup()) return state.SkipWithError("worst8.dat not read");
  double bare = 0.0, sel = 0.0;
  for (auto _ : state) {
    bare = BestSeconds([] { benchmark::DoNotOptimize(BarePass()); }, 20);
    sel = BestSeconds([] { benchmark::DoNotOptimize(SELTRM()); }, 20);
  }
  state.counters["bare_ms"] = bare * 1e3;
  state.counters["selection_ms"] = sel * 1e3;
  state.counters["ratio"] = sel / bare;
}
BENCHMARK(BM_SelectionOverBarePass)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- The whole program ----

std::string ProgramPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  path = path.substr(0, path.rfind('/'));
  return path.substr(0, path.rfind('/')) + "/velto";
}

void BM_WholeRunWorstCase(benchmark::State& state) {
  const std::string program = ProgramPath();
  if (access(program.c_str(), X_OK) != 0) return state.SkipWithError("../velto not built");
  // No printed copy; the file; 9 columns; no review; y and the eight
  // variables; automatic, 20 terms; no listing, agreement or evaluation.
  char script[] = "/tmp/velto-fit-bench-XXXXXX";
  const int fd = mkstemp(script);
  if (fd < 0) return state.SkipWithError("no script file");
  const std::string answers = std::string("N\nY\n") + kData +
                              "\n9\nN\n1\n2 3 4 5 6 7 8 9\nA\n20\nN\nN\nN\nN\n";
  if (write(fd, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) {
    close(fd);
    unlink(script);
    return state.SkipWithError("script not written");
  }
  close(fd);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int status = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, script, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &io, nullptr, argv, environ) != 0) {
      posix_spawn_file_actions_destroy(&io);
      state.SkipWithError("program not started");
      break;
    }
    posix_spawn_file_actions_destroy(&io);
    waitpid(pid, &status, 0);
  }
  unlink(script);
  state.counters["exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
BENCHMARK(BM_WholeRunWorstCase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velto
