// velto-fit's --code and --plot on the command line: what they write, and
// the refusals with status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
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
  EXPECT_EQ(code.rfind("# X3: a formula fitted by velto-fit to column 3", 0), 0u) << code;
  ASSERT_TRUE(RunVeltoFit("--json --code python " + kVapour, d, &json, &log)) << log;
  const nlohmann::json doc = nlohmann::json::parse(json);
  // The same source, its comment quoting the command that made it.
  auto uncommented = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("#", 0) != 0) out += line + "\n";
    return out;
  };
  const std::string in_json = doc["code"].get<std::string>();
  EXPECT_EQ(uncommented(in_json), uncommented(code));
  EXPECT_NE(in_json.find("# Command: velto-fit --json --code python -y 3"), std::string::npos);
  EXPECT_TRUE(doc.contains("terms"));
}

// --name names the function; in C++ it may name the namespace too.
TEST(CommandLine, NameOfTheFunction) {
  TempDir dir;
  const std::string d = dir.path().string();
  struct Case {
    const char* options;
    const char* line;  // a line of the source
  };
  const Case cases[] = {
      {"--code r --name psat_water", "psat_water <- function(X1) {"},
      {"--code cpp --name thermo::water::psat", "namespace thermo {\nnamespace water {"},
      {"--code cpp --name thermo::water::psat", "inline double psat(double X1) {"},
      {"--code f77 --name psat", "      DOUBLE PRECISION FUNCTION PSAT(X1)"},
      {"--code f90 --name psat", "module psat_fit"},
      {"--code js-classic --name psat", "root.psat = psat;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::string code, log;
    ASSERT_TRUE(RunVeltoFit(std::string(c.options) + " " + kVapour, d, &code, &log)) << log;
    EXPECT_NE(code.find(c.line), std::string::npos) << code;
  }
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
      {"--code pascal " + kVapour,
       "--code is one of f77, f90, c, cpp, python, js, js-classic, r, octave"},
      {"--name psat " + kVapour, "--name names the function that --code writes"},
      {"--code r --name length " + kVapour,
       "--name: \"length\" is a name of R's base environment, which the function would "
       "replace or hide in r"},
      {"--code c --name signal " + kVapour, "\"signal\" is a name of the C library or POSIX"},
      {"--code f77 --name INDEX " + kVapour, "makes it an INTEGER by implicit typing"},
      {"--code f77 --name SIGNAL " + kVapour, "a GNU Fortran intrinsic procedure"},
      {"--code python --name 2fit " + kVapour, "\"2fit\" does not begin with a letter"},
      {"--code python --name lambda " + kVapour, "is a reserved word"},
      {"--code js --name 'my fit' " + kVapour, "not ASCII letters, digits and '_' only"},
      {"--code octave --name disp " + kVapour, "an Octave function"},
      {"--code cpp --name 'class::psat' " + kVapour, "the namespace \"class\" is a C++ keyword"},
      {"--code c --name= " + kVapour, "\"\" is empty"},
      {"--code c --predict points.txt " + kVapour, "--code and --predict"},
      {"--code c --agreement " + kVapour, "--agreement needs --json"},
      {"--plot no/such/folder/fit.svg " + kVapour, "--plot: cannot write no/such/folder/fit.svg"},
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
