// SPDX-License-Identifier: MIT
// The examples of examples/ run as the README shows them, from the top of
// the source tree: `velto < examples/NAME.answers` gives examples/NAME.out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "e2e/run_support.h"

namespace velto::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(VELTO_SOURCE_DIR) / "examples";

// Every example, or only the one named by VELTO_E2E_EXAMPLE (as the test
// list made from the source tree runs them).
std::vector<std::string> ExampleNames() {
  if (const char* only = std::getenv("VELTO_E2E_EXAMPLE")) return {only};
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".answers") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, RunsAsShown) {
  ASSERT_TRUE(fs::is_regular_file(kExamples / (GetParam() + ".answers"))) << "no example " << GetParam();
  TempDir tmp;
  fs::copy(kExamples, tmp.path() / "examples", fs::copy_options::recursive);
  const std::string answers = ReadFile(kExamples / (GetParam() + ".answers"));
  RunResult r = RunProgram(tmp.path(), {}, answers);
  EXPECT_EQ(r.status, 0);
  const fs::path out = kExamples / (GetParam() + ".out");
  if (std::getenv("VELTO_UPDATE_EXPECTED")) WriteFile(out, r.out);
  EXPECT_EQ(r.out, ReadFile(out));
}

// The answers cut after every line: the run still ends by itself with the
// stop message and status 0.
TEST_P(Example, EveryPrefixOfTheAnswersEndsCleanly) {
  ASSERT_TRUE(fs::is_regular_file(kExamples / (GetParam() + ".answers"))) << "no example " << GetParam();
  const std::string answers = ReadFile(kExamples / (GetParam() + ".answers"));
  TempDir tmp;
  fs::copy(kExamples, tmp.path() / "examples", fs::copy_options::recursive);
  const std::string stop = "Stop - Program terminated.\n";
  for (size_t cut = 0; cut <= answers.size(); ++cut) {
    if (cut != 0 && answers[cut - 1] != '\n') continue;
    SCOPED_TRACE("answers cut after byte " + std::to_string(cut));
    RunResult r = RunProgram(tmp.path(), {}, answers.substr(0, cut));
    EXPECT_EQ(r.status, 0);
    ASSERT_GE(r.out.size(), stop.size());
    EXPECT_EQ(r.out.substr(r.out.size() - stop.size()), stop);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(ExampleNames()));

}  // namespace
}  // namespace velto::e2e
