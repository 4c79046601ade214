// SPDX-License-Identifier: MIT
// velto-fit's --code and --plot on the command line: what they write, and
// the refusals with status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "codegen/velto_fit_table.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::codegen_test {
namespace {

// Runs the velto-fit program through the shell and checks what it writes: the source by searching
// its text and, for Python, by calling it on the rows given to --predict; the plot by its first
// and last tags; bad options by exit status and message. Each run has a temporary directory, where
// the relative file names in the arguments are found. This string is the common tail of most
// commands, with a test's own options put in front; the quotes keep a source path with spaces in
// one piece.
const std::string kVapour = "-y 3 -x 1 --terms 1,1:11,1:20 '" VELTO_SOURCE_DIR "/examples/vapour.dat'";

TEST(CommandLine, CodeOnStandardOutputOrInTheJson) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::string code, json, log;
  ASSERT_TRUE(RunVeltoFit("--code python " + kVapour, d, &code, &log)) << log;
  // rfind from position 0 matches only at the very start, so nothing may come before the comment.
  EXPECT_EQ(code.rfind("# X3: a formula fitted by velto-fit to column 3", 0), 0u) << code;
  ASSERT_TRUE(RunVeltoFit("--json --code python " + kVapour, d, &json, &log)) << log;
  const nlohmann::json doc = nlohmann::json::parse(json);
  // The same source, its comment quoting the command that made it.
  auto uncommented = [](const std::string& text) {
    // Drops only lines with # in the first column, so an indented comment still counts as source.
    // Each kept line gets a newline, so a missing one at the end of either text makes no
    // difference.
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("#", 0) != 0) out += line + "\n";
    return out;
  };
  const std::string in_json = doc["code"].get<std::string>();
  EXPECT_EQ(uncommented(in_json), uncommented(code));
  // The quoted command must be that of this run, with --json in it.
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
  // Options that appear twice check two separate places in the same source. The f77 cases expect
  // the lower-case name in capitals.
  const Case cases[] = {
      {"--code r --name psat_water", "psat_water <- function(X1) {"},
      {"--code cpp --name thermo::water::psat", "namespace thermo {\nnamespace water {"},
      {"--code cpp --name thermo::water::psat", "inline double psat(double X1) {"},
      {"--code f77 --name psat", "      DOUBLE PRECISION FUNCTION PSAT(X1)"},
      {"--code f77 --name psat", "C     The caller declares the function DOUBLE PRECISION PSAT"},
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

// The arguments come in the order of -x, as --predict takes the columns:
// the written function called with --predict's rows gives its values.
TEST(CommandLine, ArgumentsInTheOrderOfX) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::string csv = "Re,Pr,Nu\n", rows;
  for (int i = 0; i < 12; ++i) {
    // Re runs evenly from 1000 to 9250, while (i * 5) % 7 takes 0, 5, 3, 1, 6, 4, 2 and so on,
    // which keeps the two variables from rising together. Pr spans 0.7 to 0.7 + 0.9 * 6 = 6.1, the
    // range looked for in the comment below.
    const double re = 1000.0 + 750.0 * i, pr = 0.7 + 0.9 * ((i * 5) % 7);
    char line[96];
    // The last factor, 1.00 to 1.02, keeps the formula from fitting exactly.
    std::snprintf(line, sizeof line, "%.6g,%.6g,%.6g\n", re, pr,
                  0.023 * std::pow(re, 0.8) * std::pow(pr, 0.4) * (1.0 + 0.01 * (i % 3)));
    csv += line;
    // Pr comes first, as in -x and unlike the file. The shifts of one percent move the rows off
    // the data points; the first is 0.707 and 990.
    std::snprintf(line, sizeof line, "%.6g %.6g\n", pr * 1.01, re * 0.99);
    rows += line;
  }
  dir.Write("flow.csv", csv);
  dir.Write("rows.txt", rows);
  // -x reverses the file's order of Re and Pr, so arguments taken in file order would give other
  // values.
  const std::string model = "-y Nu -x Pr,Re --terms 1,Re:20,Pr:20,Pr:2 flow.csv";
  std::string code, predicted, log;
  ASSERT_TRUE(RunVeltoFit("--code python " + model, d, &code, &log)) << log;
  EXPECT_NE(code.find("def Nu(Pr, Re):"), std::string::npos) << code;
  EXPECT_NE(code.find("#   Pr: column 2 \"Pr\", fitted over 0.7 to 6.1;"), std::string::npos) << code;
  ASSERT_TRUE(RunVeltoFit("--predict rows.txt " + model, d, &predicted, &log)) << log;
  // The script imports this file as the module fit, so its name must stay fit.py.
  dir.Write("fit.py", code);
  // The script finds the Nu column by its heading and allows a relative difference of 1e-13 for
  // rounding. The final assert on the counts is needed because zip stops quietly at the shorter
  // list.
  dir.Write("check.py",
            "from fit import Nu\n"
            "import sys\n"
            "rows = [list(map(float, l.split())) for l in open('rows.txt')]\n"
            "lines = open('predicted.csv').read().split()\n"
            "at = lines[0].split(',').index('Nu')\n"
            "want = [float(l.split(',')[at]) for l in lines[1:]]\n"
            "for r, w in zip(rows, want):\n"
            "    v = Nu(*r)\n"
            "    if abs(v - w) > 1e-13 * abs(w): sys.exit('%r: %r, want %r' % (r, v, w))\n"
            "assert len(rows) == len(want) == 12\n");
  dir.Write("predicted.csv", predicted);
  const std::string python = Toolchain(codegen::Language::kPython);
  // Skipping only here lets the checks on the text run on machines without Python.
  if (python.empty()) GTEST_SKIP() << "no python3";
  // The script opens its files by relative name, hence the cd; its messages go to check.out to be
  // shown on failure.
  const std::string cmd = "cd '" + d + "' && " + python + " check.py > check.out 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadWholeFile(dir.path() / "check.out") << predicted;
}

// The comment says what was fitted, over which range, how well, from which
// data and command, and where the terms are defined; header text with its
// units as written, and nothing in it ends the comment early.
TEST(CommandLine, CommentOfTheFacts) {
  TempDir dir;
  const std::string d = dir.path().string();
  // The second heading holds the two characters that end a C comment; the source is expected to
  // show them apart, as "* /".
  std::string csv = "T [\u00b0C],P */ kPa,ln P\n";
  for (int i = 0; i < 10; ++i) {
    char line[64];
    // T ends at 280 + 12.5 * 9 = 392.5 and P at 10 + 9 * 9 = 91, the limits expected in the
    // comment. Changing the loop changes both.
    const double t = 280.0 + 12.5 * i;
    std::snprintf(line, sizeof line, "%.6g,%.6g,%.6g\n", t, 10.0 + i * i,
                  58.26 - 6911.9 / t - 5.3387 * std::log(t) + 0.001 * (i % 2));
    csv += line;
  }
  dir.Write("vapour data.csv", csv);
  std::string code, log;
  // The space in the file name must be quoted for the shell here and again in the command that the
  // source quotes.
  ASSERT_TRUE(RunVeltoFit("--code c -y 3 -x 1,2 --terms 1,1:11,1:20,2:24 'vapour data.csv'", d,
                          &code, &log))
      << log;
  for (const char* want : {
           "/* ln_P: a formula fitted by velto-fit to column 3 \"ln P\", as a",
           "T_C: column 1 \"T [\u00b0C]\", fitted over 280 to 392.5;",
           "P_kPa: column 2 \"P * / kPa\", fitted over 10 to 91.",
           "10 points, extended precision; residual standard deviation",
           "R^2 0.99999", "Defined for T_C > 0 and P_kPa >= 0.", "Data: vapour data.csv",
           "Command: velto-fit --code c -y 3 -x 1,2 --terms 1,1:11,1:20,2:24",
           "'vapour data.csv' */"})
    EXPECT_NE(code.find(want), std::string::npos) << want << "\n" << code;
  // The first comment end in the source must be the one just before the include; one let through
  // from a heading would be found earlier.
  EXPECT_EQ(code.find("*/"), code.find("*/\n#include <math.h>")) << code;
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
    // Any part of the message will do; the program's prefix is checked for all cases together.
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
      {"--plot= " + kVapour, "--plot needs a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A new directory for each case, so that out and err hold only this run's text.
    TempDir dir;
    const std::string cmd = "cd '" + dir.path().string() + "' && '" VELTO_FIT_BINARY "' " +
                            c.args + " > out 2> err";
    // std::system gives a wait status, from which WEXITSTATUS takes the exit code.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
    const std::string err = ReadWholeFile(dir.path() / "err");
    EXPECT_EQ(err.rfind("velto-fit: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // A refused command writes nothing to standard output, so a redirected source file gets no
    // partial text.
    EXPECT_EQ(ReadWholeFile(dir.path() / "out"), "");
  }
}

}  // namespace
}  // namespace velto::codegen_test
