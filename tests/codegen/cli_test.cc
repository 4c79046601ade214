// velto-fit's --code and --plot on the command line: what they write, and
// the refusals with status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "codegen/velto_fit_table.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::codegen_test {
namespace {

const std::string kVapour = "-y 3 -x 1 --terms 1,1:11,1:20 '" VELTO_SOURCE_DIR "/examples/vapour.dat'";

TEST(CommandLine, CodeOnStandardOutputOrInTheJson) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::string code, json, log;
  ASSERT_TRUE(RunVeltoFit("--code python " + kVapour, d, &code, &log)) << log;
  EXPECT_EQ(code.rfind("# X3 (column 3)", 0), 0u) << code;
  ASSERT_TRUE(RunVeltoFit("--json --code python " + kVapour, d, &json, &log)) << log;
  const nlohmann::json doc = nlohmann::json::parse(json);
  EXPECT_EQ(doc["code"].get<std::string>(), code);
  EXPECT_TRUE(doc.contains("terms"));
}

TEST(CommandLine, PlotIsWrittenBesideTheReport) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::string out, log;
  ASSERT_TRUE(RunVeltoFit("--plot fit.svg " + kVapour, d, &out, &log)) << log;
  EXPECT_NE(out.find("residual"), std::string::npos);  // the text report as ever
  const std::string svg = ReadWholeFile(dir.path() / "fit.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(CommandLine, Refusals) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--code pascal " + kVapour, "--code is one of f77, f90, c, cpp, python, js, r, octave"},
      {"--code c --predict points.txt " + kVapour, "--code and --predict"},
      {"--code c --agreement " + kVapour, "--agreement needs --json"},
      {"--plot= " + kVapour, "--plot needs a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    const std::string cmd = "cd '" + dir.path().string() + "' && '" VELTO_FIT_BINARY "' " +
                            c.args + " > out 2> err";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
    const std::string err = ReadWholeFile(dir.path() / "err");
    EXPECT_EQ(err.rfind("velto-fit: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(dir.path() / "out"), "");
  }
}

}  // namespace
}  // namespace velto::codegen_test
