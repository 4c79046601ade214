// SPDX-License-Identifier: MIT
// velto-fit --precision=single gives every fit of the interactive program
// bit for bit: the coefficients, the residual, the compactness and the
// F-value, for every fit of the whole-run cases (tests/e2e/cases) and of
// the examples.
//
// The interactive program runs in this process on a case's answers; each
// time it has finished a fit (it shows the fit figures, or the failure
// message) and asks its next question, the test takes from its program-wide
// data the data table, the model and the exact single values of the fit
// (the coefficients it holds, the figures its fit routine gives). The data
// table is written out as numbers that the scanner reads back to the same
// single values, and velto-fit runs on it with the same model and with
// --json; its numbers must be the same single values. A failed fit must
// fail in velto-fit too, with status 1. Then velto-fit runs again without
// --json: its term table of an automatic selection, its coefficient table
// and its fit figures are the characters the interactive program printed.
// Besides the cases and examples, a run on data whose fit has a coefficient
// that is a tie at six digits (1234565: halves go away from zero).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "driver/driver.h"
#include "state/shared_state.h"
#include "engine/catalogue.h"
#include "fit/termfit.h"
#include "input/scanum.h"
#include "support/forwarding_env.h"
#include "support/memory_env.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One fit as the interactive program made it.
struct InteractiveFit {
  bool ok = false;  // the fit figures were shown
  int npts = 0;
  int ncols = 0;
  std::vector<std::vector<float>> data;  // data[i][j], point i, column j (0-based)
  int y = 0;
  std::vector<int> x;
  bool automatic = false;
  int limit = 0;                // the term limit typed
  std::vector<int> trig;        // columns answered Y at the trig question
  std::vector<int> tcol, tfun;  // the terms, in their order
  std::vector<float> coef;
  float S = 0, C = 0, F = 0;
  std::vector<std::string> rows;  // the term table's rows, as printed
  std::vector<std::string> coef_rows;  // the coefficient table's rows
  std::string figures;                 // the row of residual, compactness, F
};

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The tables both programs print: the term table of an automatic selection
// (without its row 0), the coefficient table and the row of fit figures.
struct Tables {
  std::vector<std::string> steps, coefs;
  std::string figures;
};

Tables ReadTables(const std::vector<std::string>& lines) {
  Tables t;
  std::vector<std::string>* table = nullptr;
  bool figures = false;
  for (const std::string& l : lines) {
    if (figures) {
      t.figures = l;
      figures = false;
    } else if (l.rfind("term variable function        residual", 0) == 0) {
      table = &t.steps;
      table->clear();
    } else if (l.rfind("term variable function      coefficient", 0) == 0) {
      table = &t.coefs;
      table->clear();
    } else if (l.rfind("    residual   compactness    F-value", 0) == 0) {
      figures = true;
    } else if (table) {
      if (l.empty()) {
        table = nullptr;
      } else if (l.rfind("  0 ", 0) != 0) {
        table->push_back(l);
      }
    }
  }
  return t;
}

// What the interactive program showed since its last fit tells what it was
// asked: the term limit typed after its prompt, the trig answers, the rows.
void ReadDialog(const std::string& segment, InteractiveFit* f) {
  const std::vector<std::string> lines = Lines(segment);
  const std::string limit_prompt = "enter maximum number of terms (1 to ";
  const std::string trig_prompt = "use trig functions (SIN/COS) for X";
  for (const std::string& l : lines) {
    if (l.rfind(limit_prompt, 0) == 0) {
      std::string typed = l.substr(l.find(')') + 1);
      typed.resize(128, ' ');
      float v = 0;
      int16_t npos = 0, ierr = 0;
      SCANUM(typed.data(), 128, &npos, &v, 1, &ierr);
      if (ierr == 0) f->limit = NearestInt16(v);
    } else if (l.rfind(trig_prompt, 0) == 0 && l.size() > trig_prompt.size() + 7) {
      const int c = l[trig_prompt.size()] - '0';
      f->trig.erase(std::remove(f->trig.begin(), f->trig.end(), c), f->trig.end());
      if (l.back() == 'Y') f->trig.push_back(c);
    }
  }
  Tables t = ReadTables(lines);
  f->rows = std::move(t.steps);
  f->coef_rows = std::move(t.coefs);
  f->figures = std::move(t.figures);
}

// Watches the interactive program's questions: a question after a fit
// takes the fit from the program-wide data.
class Watcher final : public ForwardingEnv {
 public:
  Watcher(ScriptedRun* run) : ForwardingEnv(&run->env), run_(run) {}
  LineStatus ReadInputLine(std::string* line, size_t keep) override {
    Look();
    return ForwardingEnv::ReadInputLine(line, keep);
  }
  std::vector<InteractiveFit> fits;

 private:
  void Look() {
    const std::string& out = run_->Out();
    const std::string segment = out.substr(seen_);
    const bool ok = segment.find("    residual   compactness    F-value\n") != std::string::npos;
    const bool failed =
        segment.find("an error occurred while determining coefficients") != std::string::npos;
    if (!ok && !failed) return;
    InteractiveFit f;
    f.ok = ok;
    f.npts = G.NPTS;
    f.ncols = G.NCOLS;
    for (int i = 1; i <= G.NPTS; ++i) {
      f.data.emplace_back();
      for (int j = 1; j <= G.NCOLS; ++j) f.data.back().push_back(G.DATTAB(j, i));
    }
    f.y = G.ICOL(1);
    for (int j = 1; j <= G.NIND; ++j) f.x.push_back(G.ICOL(j + 1));
    f.automatic = G.AUTO;
    ReadDialog(segment, &f);
    for (int k = 1; k <= G.NTERM; ++k) {
      f.tcol.push_back(G.TCOL(k));
      f.tfun.push_back(G.TFUN(k));
      f.coef.push_back(G.COEF(k));
    }
    if (ok) {
      const Figures fig = FITSTA();  // the same figures again, from the same arrays
      f.S = fig.S;
      f.C = fig.C;
      f.F = fig.F;
    }
    fits.push_back(f);
    seen_ = out.size();
  }

  ScriptedRun* run_;
  size_t seen_ = 0;
};

// A decimal that the scanner reads back as exactly v.
std::string Exact(float v) {
  std::vector<std::string> tries;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  tries.emplace_back(buf, r.ptr);
  for (int p = 6; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
    tries.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "%.*e", p, static_cast<double>(v));
    tries.emplace_back(buf);
  }
  // The scanner adds fraction digits one by one: the text a file had may be
  // a decimal next to the nearest one, in plain notation.
  for (int d = 0; d <= 10; ++d) {
    const double scaled = std::fabs(static_cast<double>(v)) * std::pow(10.0, d);
    if (scaled > 1e15) break;
    const long long base = std::llround(scaled);
    for (long long n = std::max(0LL, base - 3); n <= base + 3; ++n) {
      std::string digits = std::to_string(n);
      const size_t frac = static_cast<size_t>(d);
      if (digits.size() <= frac) digits = std::string(frac + 1 - digits.size(), '0') + digits;
      std::string text = std::signbit(v) ? "-" : "";
      text.append(digits, 0, digits.size() - frac);
      if (frac > 0) text.append(".").append(digits, digits.size() - frac, frac);
      tries.push_back(text);
    }
  }
  for (const std::string& t : tries) {
    std::string line = t;
    line.resize(128, ' ');
    float got = 0;
    int16_t npos = 0, ierr = 0;
    SCANUM(line.data(), 128, &npos, &got, 1, &ierr);
    if (ierr == 0 && std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(v)) return t;
  }
  ADD_FAILURE() << "no decimal reads back as " << v;
  return tries[0];
}

std::vector<std::string> VeltoFitArgs(const InteractiveFit& f) {
  std::vector<std::string> args = {"--precision=single", "--json", "-y", std::to_string(f.y)};
  std::string x;
  for (const int c : f.x) {
    if (!x.empty()) x += ',';
    x += std::to_string(c);
  }
  args.insert(args.end(), {"-x", x});
  if (f.automatic) {
    args.push_back("--select=velto");
    args.push_back("--auto=");
    args.back() += std::to_string(f.limit);
    if (!f.trig.empty()) {
      std::string t;
      for (const int c : f.trig) {
        if (!t.empty()) t += ',';
        t += std::to_string(c);
      }
      args.push_back("--trig=");
      args.back() += t;
    }
  } else {
    std::string terms;
    for (size_t k = 0; k < f.tcol.size(); ++k) {
      if (k) terms += ',';
      if (f.tfun[k] == 1) {
        terms += '1';
      } else {
        terms += std::to_string(f.tcol[k]);
        terms += ':';
        terms += std::to_string(f.tfun[k]);
      }
    }
    args.insert(args.end(), {"--terms", terms});
  }
  args.push_back("data.txt");
  return args;
}

uint32_t Bits(double v) { return std::bit_cast<uint32_t>(static_cast<float>(v)); }

void CompareWithVeltoFit(const InteractiveFit& f) {
  TempDir dir;
  std::string file;
  for (const std::vector<float>& point : f.data) {
    for (size_t j = 0; j < point.size(); ++j) {
      if (j) file += ' ';
      file += Exact(point[j]);
    }
    file += "\n";
  }
  dir.Write("data.txt", file);
  const std::vector<std::string> args = VeltoFitArgs(f);
  SCOPED_TRACE(testing::PrintToString(args));
  const FitRun r = RunFit(dir.path(), args);
  if (!f.ok) {
    EXPECT_EQ(r.status, 1) << r.err;
    return;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  ASSERT_EQ(doc["points"].get<int>(), f.npts);
  const json& terms = doc["terms"];
  ASSERT_EQ(terms.size(), f.coef.size());
  for (size_t k = 0; k < f.coef.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(terms[k]["column"].get<int>(), f.tcol[k]);
    EXPECT_EQ(terms[k]["function"].get<int>(), f.tfun[k]);
    EXPECT_EQ(Bits(terms[k]["coefficient"].get<double>()), std::bit_cast<uint32_t>(f.coef[k]));
  }
  EXPECT_EQ(Bits(doc["fit"]["residual"].get<double>()), std::bit_cast<uint32_t>(f.S));
  EXPECT_EQ(Bits(doc["fit"]["compactness"].get<double>()), std::bit_cast<uint32_t>(f.C));
  EXPECT_EQ(Bits(doc["fit"]["F"].get<double>()), std::bit_cast<uint32_t>(f.F));
  if (f.automatic) {
    EXPECT_EQ(doc["steps"].size(), f.rows.size());
  }

  std::vector<std::string> text_args = args;
  text_args.erase(std::find(text_args.begin(), text_args.end(), "--json"));
  const FitRun text = RunFit(dir.path(), text_args);
  ASSERT_EQ(text.status, 0) << text.err;
  const Tables t = ReadTables(Lines(text.out));
  if (f.automatic) {
    EXPECT_EQ(t.steps, f.rows);
  }
  EXPECT_EQ(t.coefs, f.coef_rows);
  EXPECT_EQ(t.figures, f.figures);
}

// The fits of one whole run of the interactive program.
std::vector<InteractiveFit> RunInteractive(const fs::path& setup, const std::string& answers,
                                           const std::string& tail) {
  TempDir dir;
  if (fs::is_directory(setup)) fs::copy(setup, dir.path(), fs::copy_options::recursive);
  dir.Enter();
  ScriptedRun run(answers, tail);
  Watcher watcher(&run);
  Env* installed = SetEnv(&watcher);
  DRIVER();
  SetEnv(installed);
  return watcher.fits;
}

struct CaseRun {
  std::string name;
  fs::path setup;  // copied into the working folder
  std::string answers;
  std::string tail;  // the command line
};

std::vector<CaseRun> Runs() {
  std::vector<CaseRun> runs;
  const fs::path cases = Source("tests/e2e/cases");
  std::vector<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(cases))
    if (e.is_directory()) dirs.push_back(e.path());
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& c : dirs) {
    CaseRun r{c.filename().string(), c / "files", ReadWholeFile(c / "stdin"), ""};
    if (fs::exists(c / "args"))
      for (const std::string& w : Lines(ReadWholeFile(c / "args"))) r.tail += " " + w;
    runs.push_back(r);
  }
  const fs::path examples = Source("examples");
  std::vector<fs::path> answers;
  for (const auto& e : fs::directory_iterator(examples))
    if (e.path().extension() == ".answers") answers.push_back(e.path());
  std::sort(answers.begin(), answers.end());
  for (const fs::path& a : answers) {
    // The examples name their files from the top of the source tree.
    runs.push_back({"example " + a.stem().string(), fs::path(), ReadWholeFile(a), ""});
  }
  // Typed points, fitted by hand with the constant and X: the constant is
  // 1234565 exactly, a tie at six digits.
  runs.push_back({"tie at six digits", fs::path(),
                  "n\nn\n2\n1 1234567\n2 1234569\n3 1234571\n4 1234573\n\nn\n2\n1\nm\n1\n2\n\n"
                  "n\nn\nn\nn\nn\n",
                  ""});
  return runs;
}

TEST(SameAsInteractive, EveryFitOfTheCasesAndExamples) {
  int compared = 0;
  for (const CaseRun& run : Runs()) {
    SCOPED_TRACE(run.name);
    fs::path setup = run.setup;
    TempDir examples;
    if (run.name.rfind("example ", 0) == 0) {
      fs::copy(Source("examples"), examples.path() / "examples", fs::copy_options::recursive);
      setup = examples.path();
    }
    const std::vector<InteractiveFit> fits = RunInteractive(setup, run.answers, run.tail);
    for (size_t k = 0; k < fits.size(); ++k) {
      SCOPED_TRACE(k + 1);
      CompareWithVeltoFit(fits[k]);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace velto::batch_test
