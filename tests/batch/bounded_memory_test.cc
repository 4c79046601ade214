// SPDX-License-Identifier: MIT
// velto-fit beyond the points it keeps (--sample=N): --terms fitted in a
// stream gives the fit of the points kept in memory, through a pipe and
// from a file; an automatic selection chooses on a sample, repeatably, and
// refuses standard input it cannot keep for the second reading; the
// temporary file is never left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using nlohmann::json;

// y = 1 + 2 x1 + 0.5 x1^2 - 3 / x2 with a little noise, weights in w; a
// row left out for a missing value and one where log(y) is not defined.
// pad: a long text field in a column no model uses, so that few points
// fill many of the reader's blocks.
std::string Fixture(int rows, size_t pad = 0) {
  std::string s = "y,x1,x2,w";
  if (pad > 0) s += ",note";
  s += "\n";
  const std::string note(pad, 'n');
  unsigned state = 7;
  auto next = [&state]() {  // a small fixed generator: the same rows everywhere
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xFFFF) / 65536.0;
  };
  for (int i = 0; i < rows; ++i) {
    const double x1 = 1 + 4 * next();
    const double x2 = 0.5 + 2.5 * next();
    const double y = 1 + 2 * x1 + 0.5 * x1 * x1 - 3 / x2 + 0.1 * (next() - 0.5);
    s += (i == 5 ? std::string("-1") : Number(y)) + "," + (i == 9 ? "NA" : Number(x1)) + "," +
         Number(x2) + "," + Number(0.5 + next());
    if (pad > 0) s += "," + note;
    s += "\n";
  }
  return s;
}

// The text report without the lines of the per-point figures.
std::string WithoutPerPoint(const std::string& text) {
  std::string out;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = text.substr(at, nl - at + 1);
    for (const char* skip : {"PRESS", "predicted R-squared", "largest leverage",
                             "largest Cook's", "points were fitted in a stream"})
      if (line.rfind(skip, 0) == 0) goto next;
    out += line;
  next:;
  }
  return out;
}

TEST(BoundedMemory, StreamedTermsFitAsThePointsKept) {
  TempDir dir;
  dir.Write("small.csv", Fixture(300));
  dir.Write("blocks.csv", Fixture(30000, 1500));  // 45 MB: several blocks
  const std::vector<std::vector<std::string>> models = {
      {"--terms", "1,x1:X,x1:X**2,x2:X**(-1)"},
      {"-y", "log(y)", "--weights=w", "--terms", "1,x1:X,x2:ALOG(X)"},
  };
  for (const char* file : {"small.csv", "blocks.csv"})
    for (const std::vector<std::string>& model : models)
      for (const bool json_report : {false, true})
        for (const bool pipe : {false, true}) {
          SCOPED_TRACE(std::string(file) + " " + model[1] + (json_report ? " json" : "") +
                       (pipe ? " pipe" : ""));
          std::vector<std::string> args = model;
          if (json_report) args.push_back("--json");
          args.push_back(pipe ? "-" : file);
          const std::string input = pipe ? Fixture(file == std::string("small.csv") ? 300 : 30000,
                                                   file == std::string("small.csv") ? 0 : 1500)
                                         : "";
          std::vector<std::string> kept = args, streamed = args;
          kept.insert(kept.begin(), "--sample=all");
          streamed.insert(streamed.begin(), "--sample=50");
          const FitRun k = RunFit(dir.path(), kept, input);
          const FitRun s = RunFit(dir.path(), streamed, input);
          ASSERT_EQ(k.status, 0) << k.err;
          ASSERT_EQ(s.status, 0) << s.err;
          EXPECT_EQ(s.err, k.err);
          if (!json_report) {
            EXPECT_NE(s.out, k.out);
            EXPECT_EQ(WithoutPerPoint(s.out), WithoutPerPoint(k.out));
            EXPECT_NE(s.out.find("not computed"), std::string::npos);
            continue;
          }
          json jk = json::parse(k.out), js = json::parse(s.out);
          EXPECT_TRUE(js["fit"]["press"].is_null());
          EXPECT_TRUE(js["fit"]["max_cook_point"].is_null());
          EXPECT_TRUE(js["fit"]["per_point_note"].is_string());
          for (const char* key : {"press", "r2_predicted", "max_leverage", "max_leverage_point",
                                  "max_cook", "max_cook_point", "per_point_note"}) {
            jk["fit"].erase(key);
            js["fit"].erase(key);
          }
          EXPECT_EQ(js.dump(), jk.dump());
        }
}

TEST(BoundedMemory, AReadErrorInTheStreamRefusesWithItsLine) {
  TempDir dir;
  std::string data = Fixture(200);
  data += "1,abc,2,1\n";
  for (const bool automatic : {false, true}) {
    std::vector<std::string> args = {"--sample=20", "-"};
    if (!automatic) args.insert(args.begin(), {"--terms", "1,x1:X"});
    const FitRun r = RunFit(dir.path(), args, data);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velto-fit: standard input:202: column 2 (x1) is not a number: abc\n");
  }
}

TEST(BoundedMemory, PredictionsStreamInTheirOrder) {
  TempDir dir;
  dir.Write("data.csv", Fixture(100));
  // Many blocks of rows, each row's place kept, the unreadable ones too.
  std::string at = "x1,x2,note\n";
  const std::string note(1500, 'n');
  for (int i = 0; i < 30000; ++i)
    at += (i % 1000 == 7 ? std::string("abc") : std::to_string(1 + i % 4)) + ",2," + note + "\n";
  dir.Write("at.csv", at);
  const FitRun r = RunFit(dir.path(), {"-x", "x1,x2", "--terms", "1,x1:X,x2:X**(-1)",
                                       "--predict", "at.csv", "data.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t a = 0, nl; (nl = r.out.find('\n', a)) != std::string::npos; a = nl + 1)
    lines.push_back(r.out.substr(a, nl - a));
  ASSERT_EQ(lines.size(), 30001u);
  for (int i = 0; i < 30000; ++i) {
    const std::string& l = lines[static_cast<size_t>(i) + 1];
    if (i % 1000 == 7)
      EXPECT_NE(l.find("line " + std::to_string(i + 2) + ": "), std::string::npos) << l;
    else
      EXPECT_EQ(l.rfind(std::to_string(1 + i % 4) + ",2,", 0), 0u) << l;
  }
}

// Runs velto-fit with TMPDIR set.
FitRun RunWithTmp(const TempDir& dir, const std::string& tmp, const std::vector<std::string>& args,
                  const std::string& input) {
  setenv("TMPDIR", tmp.c_str(), 1);
  const FitRun r = RunFit(dir.path(), args, input);
  unsetenv("TMPDIR");
  return r;
}

bool Empty(const std::filesystem::path& p) {
  return std::filesystem::directory_iterator(p) == std::filesystem::directory_iterator();
}

TEST(BoundedMemory, SampledSelectionRepeatsWithItsSeed) {
  TempDir dir;
  TempDir tmp;
  const std::string data = Fixture(400);
  dir.Write("data.csv", data);
  auto run = [&](const std::string& seed, bool pipe) {
    const FitRun r = RunWithTmp(dir, tmp.path().string(),
                                {"-x", "x1,x2", "--sample=40", "--seed=" + seed, "--json",
                                 pipe ? "-" : "data.csv"},
                                pipe ? data : "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Empty(tmp.path()));
    return json::parse(r.out);
  };
  const json a = run("1", true);
  EXPECT_EQ(a["sample"], json({{"rows", 40}, {"of", 399}, {"seed", 1}}));
  EXPECT_TRUE(a["fit"]["press"].is_null());
  EXPECT_EQ(a["points"], 399);
  // The same sample and fit from the file and through the pipe, each time.
  EXPECT_EQ(run("1", false).dump(), a.dump());
  EXPECT_EQ(run("1", true).dump(), a.dump());
  // Another seed, another sample: the steps' figures differ.
  const json b = run("2", true);
  EXPECT_EQ(b["sample"]["seed"], 2);
  EXPECT_NE(b["steps"].dump(), a["steps"].dump());
  // Below the sample's size nothing changes.
  const FitRun whole = RunFit(dir.path(), {"-x", "x1,x2", "--sample=all", "data.csv"});
  const FitRun below = RunFit(dir.path(), {"-x", "x1,x2", "--sample=399", "-"}, data);
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(below.out, whole.out);
  // The text report says the terms were chosen on a sample.
  const FitRun text =
      RunWithTmp(dir, tmp.path().string(), {"-x", "x1,x2", "--sample=40", "-"}, data);
  EXPECT_NE(text.out.find("the terms were chosen on a sample of 40 of 399 rows with seed 19"),
            std::string::npos)
      << text.out;
}

TEST(BoundedMemory, StandardInputThatCannotBeKeptIsRefused) {
  TempDir dir;
  TempDir tmp;
  const std::string data = Fixture(100);
  const FitRun r = RunWithTmp(dir, (tmp.path() / "none").string(), {"--sample=10", "-"}, data);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("velto-fit: standard input holds 99 points, more than --sample's 10"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("/none/velto-fit-XXXXXX: No such file or directory"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("--sample=all"), std::string::npos);
  // Fewer points than the sample: no second reading, no refusal.
  EXPECT_EQ(RunWithTmp(dir, (tmp.path() / "none").string(), {"--sample=100", "-"}, data).status,
            0);
  // A refusal on the way leaves no file behind.
  std::string bad = data + "1,abc,2,1\n";
  EXPECT_EQ(RunWithTmp(dir, tmp.path().string(), {"--sample=10", "-"}, bad).status, 2);
  EXPECT_TRUE(Empty(tmp.path()));
}

}  // namespace
}  // namespace velto::batch_test
