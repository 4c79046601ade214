// SPDX-License-Identifier: MIT
// Whole runs of the built program in the stream face, one case a folder of
// tests/e2e/cases/:
//   args      the command line, one word a line (optional)
//   stdin     the answers
//   stdout    the expected standard output
//   files/    files put in the working directory before the run (optional)
//   expect/   files that must be in the working directory after the run,
//             byte for byte (optional; a spool file, an untouched file,
//             printed-by-lp: what the stand-in print spooler received)
//   lp        a stand-in print spooler to use instead (optional)
// VELTO_UPDATE_EXPECTED=1 writes what a run gives into stdout and expect/,
// for review by hand before it is committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "e2e/run_support.h"

namespace velto::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(VELTO_SOURCE_DIR) / "tests" / "e2e" / "cases";

// Every folder of cases/, or only the one named by VELTO_E2E_CASE (as the
// test list made from the source tree runs them).
std::vector<std::string> CaseNames() {
  if (const char* only = std::getenv("VELTO_E2E_CASE")) return {only};
  std::vector<std::string> names;
  if (fs::is_directory(kCases))
    for (const auto& e : fs::directory_iterator(kCases))
      if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Args(const fs::path& c) {
  std::vector<std::string> args;
  if (!fs::exists(c / "args")) return args;
  std::istringstream in(ReadFile(c / "args"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) args.push_back(line);
  return args;
}

std::string LpScript(const fs::path& c) {
  return fs::exists(c / "lp") ? ReadFile(c / "lp") : std::string();
}

void Populate(const fs::path& c, const fs::path& dir) {
  if (fs::is_directory(c / "files"))
    fs::copy(c / "files", dir, fs::copy_options::recursive);
}

class Case : public ::testing::TestWithParam<std::string> {};

TEST_P(Case, OutputAndFilesAsExpected) {
  const fs::path c = kCases / GetParam();
  ASSERT_TRUE(fs::is_regular_file(c / "stdin")) << "no case " << c;
  TempDir tmp;
  Populate(c, tmp.path());
  RunResult r = RunProgram(tmp.path(), Args(c), ReadFile(c / "stdin"), LpScript(c));
  EXPECT_EQ(r.status, 0);
  const bool update = std::getenv("VELTO_UPDATE_EXPECTED") != nullptr;
  if (update) {
    WriteFile(c / "stdout", r.out);
    if (fs::is_directory(c / "expect"))
      for (const auto& e : fs::directory_iterator(c / "expect"))
        WriteFile(e.path(), ReadFile(tmp.path() / e.path().filename()));
  }
  EXPECT_EQ(r.out, ReadFile(c / "stdout"));
  if (fs::is_directory(c / "expect"))
    for (const auto& e : fs::directory_iterator(c / "expect")) {
      SCOPED_TRACE(e.path().filename().string());
      ASSERT_TRUE(fs::exists(tmp.path() / e.path().filename()));
      EXPECT_EQ(ReadFile(tmp.path() / e.path().filename()), ReadFile(e.path()));
    }
}

// The same answers cut after every line: the run still ends by itself with
// the stop message and status 0, and a spool file it made is closed.
TEST_P(Case, EveryPrefixOfTheInputEndsCleanly) {
  const fs::path c = kCases / GetParam();
  ASSERT_TRUE(fs::is_regular_file(c / "stdin")) << "no case " << c;
  const std::string input = ReadFile(c / "stdin");
  std::vector<size_t> cuts = {0};
  for (size_t i = 0; i < input.size(); ++i)
    if (input[i] == '\n') cuts.push_back(i + 1);
  for (size_t cut : cuts) {
    SCOPED_TRACE("input cut after byte " + std::to_string(cut));
    TempDir tmp;
    Populate(c, tmp.path());
    RunResult r = RunProgram(tmp.path(), Args(c), input.substr(0, cut), LpScript(c));
    EXPECT_EQ(r.status, 0);
    const std::string stop = "Stop - Program terminated.\n";
    ASSERT_GE(r.out.size(), stop.size());
    EXPECT_EQ(r.out.substr(r.out.size() - stop.size()), stop);
    if (fs::is_directory(c / "expect"))
      for (const auto& e : fs::directory_iterator(c / "expect")) {
        const fs::path made = tmp.path() / e.path().filename();
        if (fs::exists(c / "files" / e.path().filename())) continue;  // pre-existing
        if (e.path().filename() == "printed-by-lp") continue;  // no closing byte 26
        // The spool file is made before the first answer is read.
        ASSERT_TRUE(fs::exists(made));
        const std::string bytes = ReadFile(made);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\f\r\n\x1a"));
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Case, ::testing::ValuesIn(CaseNames()),
                         [](const auto& test) {
                           std::string n = test.param;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace velto::e2e
