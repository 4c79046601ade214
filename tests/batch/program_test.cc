// SPDX-License-Identifier: MIT
// velto-fit as a whole, run as a script runs it: the forms of data, the
// reports, the predictions and every refusal with its exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "batch/program.h"
#include "engine/catalogue.h"
#include "engine/parallel_for.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using nlohmann::json;

// Runs whole fits through RunFit, each test in its own temporary folder, and checks exit status,
// standard output and standard error together. Numbers are mostly read back from the --json report
// and compared with known solutions; kVapour and ExactCsv supply data whose answers are known
// beforehand. The refusals use status 2 for a bad command line or unreadable data and 1 for data
// that cannot be fitted. Two tests leave this path: one sends the output to a full device through
// the shell, and one calls the engine inside this process and must put its stop handler back.
const std::string kVapour = Source("examples/vapour.dat").string();

// y = 1 + 2 x1 - 3 / x2, exactly, on a small grid.
std::string ExactCsv() {
  // The quoted name with a blank in it makes the reader take off the quotes and keep the blank; a
  // later test selects the column as: the y.
  std::string s = "\"the y\",x1,x2\n";
  for (int i = 1; i <= 12; ++i) {
    const double x1 = i;
    // x2 runs through 2, 3, 4, 1 and so is never 0, which the term in 1 / x2 needs.
    const double x2 = 1 + (i % 4);
    // std::to_string keeps six decimals, which loses nothing here because 3 / x2 is 3, 1.5, 1 or
    // 0.75. For i = 3, x2 is 4 and y is 1 + 6 - 0.75 = 6.25.
    s += std::to_string(1 + 2 * x1 - 3 / x2) + "," + std::to_string(i) + "," +
         std::to_string(1 + (i % 4)) + "\n";
  }
  return s;
}

TEST(Program, VapourFitInBothPrecisions) {
  TempDir dir;
  const std::vector<std::string> model = {
      "-y", "3", "-x", "1", "--terms", "1,1:X**(-1),1:ALOG(X)", "--json", kVapour};
  std::vector<std::string> single = model;
  single.push_back("--precision=single");
  const FitRun s = RunFit(dir.path(), single);
  // No --precision is given here, so this run also shows that extended is the default.
  const FitRun e = RunFit(dir.path(), model);
  ASSERT_EQ(s.status, 0) << s.err;
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(s.err, "");  // no progress when standard error is no terminal
  const json js = json::parse(s.out);
  const json je = json::parse(e.out);
  EXPECT_EQ(js["precision"], "single");
  EXPECT_EQ(je["precision"], "extended");
  // The interactive program's arithmetic, and the least-squares solution.
  EXPECT_NEAR(js["terms"][0]["coefficient"].get<double>(), 45.49, 0.01);
  EXPECT_NEAR(js["terms"][1]["coefficient"].get<double>(), -6289.7, 0.1);
  // The two arithmetics give clearly different fits of the same model: this residual is about 33
  // times the extended one of 5.95e-5. The tolerances are narrow enough that neither run could
  // pass for the other.
  EXPECT_NEAR(js["fit"]["residual"].get<double>(), 1.99e-3, 0.01e-3);
  EXPECT_NEAR(je["terms"][0]["coefficient"].get<double>(), 58.2607, 0.001);
  EXPECT_NEAR(je["terms"][1]["coefficient"].get<double>(), -6911.93, 0.01);
  EXPECT_NEAR(je["terms"][2]["coefficient"].get<double>(), -5.33872, 0.0001);
  EXPECT_NEAR(je["fit"]["residual"].get<double>(), 5.95e-5, 0.01e-5);
  // Single coefficients are single values.
  for (const json& t : js["terms"]) {
    const double c = t["coefficient"].get<double>();
    // The trip through float changes nothing only if the number was a float value to begin with;
    // the double nearest to 0.1, for example, would come back different.
    EXPECT_EQ(static_cast<double>(static_cast<float>(c)), c);
  }
}

// The JSON numbers read back as the doubles the text report writes with 17
// significant digits.
TEST(Program, JsonNumbersReadBackAsTheSameDoubles) {
  TempDir dir;
  const std::vector<std::string> model = {"-y", "3", "-x", "1", "--terms", "1,1:X**(-1),1:ALOG(X)",
                                          kVapour};
  const FitRun text = RunFit(dir.path(), model);
  std::vector<std::string> as_json = model;
  as_json.push_back("--json");
  const FitRun js = RunFit(dir.path(), as_json);
  ASSERT_EQ(text.status, 0);
  ASSERT_EQ(js.status, 0);
  const json doc = json::parse(js.out);
  for (size_t k = 0; k < 3; ++k) {
    const std::string name = doc["terms"][k]["name"].get<std::string>();
    // The search starts at the "std. error" heading to pass over text above it where the same name
    // may stand. If the heading is missing, the inner find gives npos, the outer one then finds
    // nothing either, and the ASSERT below stops the test.
    const size_t row = text.out.find(" " + name + " ", text.out.find("std. error"));
    ASSERT_NE(row, std::string::npos) << name;
    // row is the blank before the name, so the number is looked for at row + 1 + the name's
    // length; strtod skips the blanks in between and stops after the number.
    const double written = std::strtod(text.out.c_str() + row + 1 + name.size(), nullptr);
    // Exact equality is right here, since 17 significant digits are enough to bring back the same
    // double.
    EXPECT_EQ(doc["terms"][k]["coefficient"].get<double>(), written) << name;
  }
}

TEST(Program, JsonHasEveryNameScriptsRelyOn) {
  TempDir dir;
  // The steps come from the selection and the agreement rows from --agreement, so both options are
  // needed for the names checked below.
  const FitRun r = RunFit(
      dir.path(), {"--json", "--agreement", "--select=velto", "-y", "3", "-x", "1", kVapour});
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  for (const char* k : {"points", "precision", "columns", "steps", "terms", "fit", "agreement"})
    EXPECT_TRUE(doc.contains(k)) << k;
  EXPECT_EQ(doc["points"], 24);
  ASSERT_EQ(doc["columns"].size(), 3u);
  for (const json& c : doc["columns"])
    for (const char* k : {"name", "min", "max", "mean", "sd"}) EXPECT_TRUE(c.contains(k)) << k;
  // The loop below would pass without checking anything if the list were empty.
  ASSERT_FALSE(doc["steps"].empty());
  for (const json& s : doc["steps"])
    for (const char* k : {"column", "function", "name", "residual", "compactness", "F"})
      EXPECT_TRUE(s.contains(k)) << k;
  for (const json& t : doc["terms"])
    for (const char* k : {"column", "column_name", "function", "name", "coefficient", "std_error",
                          "t", "p", "ci95_low", "ci95_high"})
      EXPECT_TRUE(t.contains(k)) << k;
  for (const char* k :
       {"residual", "compactness", "F", "r2", "r2_adjusted", "residual_sd", "dof", "aic", "bic"})
    EXPECT_TRUE(doc["fit"].contains(k)) << k;
  ASSERT_EQ(doc["agreement"].size(), 24u);
  const json& a = doc["agreement"][0];
  for (const char* k : {"point", "x", "y", "fit", "error", "residual", "relative_error"})
    EXPECT_TRUE(a.contains(k)) << k;
  // The residual (data - fit, the plot's sign) is the error (fit - data) negated.
  for (const json& row : doc["agreement"])
    EXPECT_EQ(row["residual"].get<double>(), -row["error"].get<double>());
  EXPECT_EQ(a["point"], 1);
  EXPECT_EQ(a["y"].get<double>(), 3.49225);
  EXPECT_EQ(a["x"][0].get<double>(), 280.0);
  // The subtraction here works on fit and y already rounded to doubles, so it may differ from the
  // written error in the last bits. Near 3.5 neighbouring doubles are about 4.4e-16 apart, and
  // 1e-15 leaves room for two such steps.
  EXPECT_NEAR(a["error"].get<double>(), a["fit"].get<double>() - a["y"].get<double>(), 1e-15);
  // The selection decides how many terms there are, so the expected value is worked out from the
  // report: 24 points less one for each term, the constant included.
  EXPECT_EQ(doc["fit"]["dof"].get<long long>(), 24 - static_cast<long long>(doc["terms"].size()));
}

TEST(Program, NamedTableByNameFromStandardInput) {
  TempDir dir;
  // The -x list names x2 before x1 while --terms names x1 first; the checks below expect the terms
  // in the order of --terms.
  const FitRun r = RunFit(
      dir.path(), {"-y", "the y", "-x", "x2,x1", "--terms", "1,x1:X,x2:X**(-1)", "--json", "-"},
      ExactCsv());
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["dependent"]["name"], "the y");
  ASSERT_EQ(doc["terms"].size(), 3u);
  EXPECT_EQ(doc["terms"][1]["column_name"], "x1");
  // The three expected values are the 1, 2 and -3 of the formula behind ExactCsv.
  EXPECT_NEAR(doc["terms"][0]["coefficient"].get<double>(), 1.0, 1e-5);
  EXPECT_NEAR(doc["terms"][1]["coefficient"].get<double>(), 2.0, 1e-6);
  EXPECT_NEAR(doc["terms"][2]["coefficient"].get<double>(), -3.0, 1e-5);
}

TEST(Program, TextReportHasTheTablesAndTheStatistics) {
  TempDir dir;
  const FitRun r =
      RunFit(dir.path(), {"--select=velto", "--agreement", "-y", "3", "-x", "1", kVapour});
  ASSERT_EQ(r.status, 0) << r.err;
  // The headings are matched with their inner blanks, so a change of column widths fails here as
  // well as a change of words. Their order in the report is not checked.
  for (const char* heading :
       {"col    minimum      maximum      average     std. dev.",
        "term variable function        residual   compactness    F-value",
        "  0    none   none          1.07851E+03  1.00000E+00  0.00000E+00",
        "term variable function      coefficient", "    residual   compactness    F-value",
        "std. error", "R-squared", "adjusted R-squared", "residual std. dev.", "degrees of freedom",
        "AIC", "BIC", "average error =", "relative error="})
    EXPECT_NE(r.out.find(heading), std::string::npos) << heading;
}

TEST(Program, PredictionsOfASmallFile) {
  TempDir dir;
  dir.Write("data.csv", ExactCsv());
  // The points mix the separators, a blank in one row and a comma with a blank in the other, under
  // a line of names.
  dir.Write("at.txt", "x1 x2\n2 3\n0.5, 4\n");
  // The same point as the first row of at.txt, x1 = 2 and x2 = 3, with the columns the other way
  // round.
  dir.Write("named.csv", "x2,x1\n3,2\n");
  for (const char* precision : {"--precision=single", "--precision=extended"}) {
    SCOPED_TRACE(precision);
    const FitRun r = RunFit(dir.path(), {precision, "-x", "x1,x2", "--terms", "1,2:X,3:X**(-1)",
                                         "--predict", "at.txt", "data.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    // Only text that ends in a newline becomes a line, so the count of three also requires the
    // last row to be ended.
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(r.out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0],
              "x1,x2,the y,se,confidence_low,confidence_high,prediction_low,prediction_high,"
              "reason");
    EXPECT_EQ(lines[1].rfind("2,3,", 0), 0u);
    EXPECT_EQ(lines[2].rfind("0.5,4,", 0), 0u);
    // substr(4) passes over "2,3," and stod stops at the next comma. The expected value is 1 + 2 *
    // 2 - 3 / 3 = 4; for the second row it is 1 + 2 * 0.5 - 3 / 4 = 1.25.
    EXPECT_NEAR(std::stod(lines[1].substr(4)), 1 + 4 - 1, 1e-5);
    EXPECT_NEAR(std::stod(lines[2].substr(6)), 1 + 1 - 0.75, 1e-5);
    // A table naming the columns is matched by name.
    const FitRun n = RunFit(dir.path(), {precision, "-x", "x1,x2", "--terms", "1,2:X,3:X**(-1)",
                                         "--predict", "named.csv", "data.csv"});
    ASSERT_EQ(n.status, 0) << n.err;
    // The row begins with x1 although the file has x2 first: the output follows the order of -x,
    // and by position it would have begun with 3,2.
    EXPECT_NE(n.out.find("\n2,3,"), std::string::npos) << n.out;
  }
}

TEST(Program, EveryRefusalHasItsStatusAndOneLine) {
  TempDir dir;
  // Each of these files is made to meet one refusal: two points only, a negative value under a
  // logarithm, two equal columns, a constant column, or values too large.
  dir.Write("two.txt", "1 2\n2 4\n");
  dir.Write("neg.txt", "-1 2\n1 3\n2 5\n3 1\n");
  dir.Write("twins.txt", "1 1 2\n2 2 3\n3 3 5\n4 4 4\n");
  dir.Write("flat.txt", "1 5\n2 5\n3 5\n");
  dir.Write("big.txt", "1 2E9\n2 3\n3 4\n");
  dir.Write("bad.csv", "a,b\n1,2\n3,x\n");
  dir.Write("words.txt", "no numbers here\n");
  dir.Write("huge.txt", "1 -5e12\n2 0\n3 5e12\n4 1e12\n");
  std::string wide;  // 12 columns, 20 points
  // The --terms case takes columns 2 to 11 of this table, 10 independent columns where 8 are
  // allowed, so the table must be wide enough for the column numbers themselves to be valid.
  for (int i = 0; i < 20; ++i) {
    for (int c = 0; c < 12; ++c) wide += std::to_string((i * 7 + c * c * 3) % 11 + c) + " ";
    wide += "\n";
  }
  dir.Write("wide.txt", wide);
  std::filesystem::create_directory(dir.path() / "folder");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;  // the start of the line after "velto-fit: "
  } cases[] = {
      {{"--bogus", kVapour}, 2, "unknown option --bogus"},
      {{"--json=1", kVapour}, 2, "--json takes no value"},
      {{"--terms", "1,2:X,3:X,4:X,5:X,6:X,7:X,8:X,9:X,10:X,11:X", "wide.txt"},
       2,
       "--terms: the terms use 10 independent columns: at most 8, as with -x"},
      {{"-y"}, 2, "option -y needs a value"},
      {{"-y", "9", kVapour}, 2, "-y: unknown column 9 (the data have 3 columns)"},
      {{"-y", "3", "-x", "T", kVapour}, 2, "-x: unknown column T"},
      {{"-y", "1", "-x", "1", kVapour}, 2, "-x: column 1 is the dependent column"},
      {{"--terms", "1,2:LOG(X)", kVapour}, 2, "--terms: 2:LOG(X): no catalogue function LOG(X)"},
      {{"--trig=3", "-y", "1", "-x", "2", kVapour}, 2, "--trig: column 3 is not an independent"},
      {{"nothere.txt"}, 2, "nothere.txt: No such file or directory"},
      {{"folder"}, 2, "folder: Is a directory"},
      {{"bad.csv"}, 2, "bad.csv:3: column 2 (b) is not a number: x"},
      {{"words.txt"}, 2, "words.txt: no points"},
      {{"-y", "2", "two.txt"}, 1, "too few points: 2 (a fit needs at least 3)"},
      {{"-y", "2", "--terms", "1,1:ALOG(X)", "neg.txt"}, 1, "the term X1:ALOG(X) does not suit"},
      {{"-y", "3", "--precision=single", "--terms", "1,1:X,2:X", "twins.txt"},
       1,
       "the equations are singular"},
      {{"-y", "2", "-x", "1", "--terms", "1,1:X,1:X**2,1:X**3", "two.txt"}, 1, "too few points"},
      {{"-y", "1", "flat.txt"}, 1, "column X2 is invariant: every point holds 5"},
      {{"-y", "1", "--precision=single", "big.txt"}, 1, "column X2 is too large for single"},
      {{"-y", "1", "--select=velto", "huge.txt"},
       1,
       "no independent column has a suitable function besides the constant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const FitRun r = RunFit(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // A refusal leaves standard output empty, so a script that reads it never takes part of a
    // report for a result.
    EXPECT_EQ(r.out, "");
    const std::string head = std::string("velto-fit: ") + c.message;
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    // The first newline must be the last character, which makes the message exactly one complete
    // line. An empty text would pass this comparison, as npos equals 0 - 1 in size_t, but the
    // check above has already failed it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// A column name that is not UTF-8 is written in JSON with its bytes as the
// characters U+0080..U+00FF, escaped.
TEST(Program, NamesThatAreNotUtf8InJson) {
  TempDir dir;
  // The byte E9 followed by a newline cannot be UTF-8, where it would have to begin a sequence of
  // three bytes.
  dir.Write("latin.csv", "x,caf\xe9\n1,2\n2,4.1\n3,5.9\n4,8.2\n");
  const FitRun r = RunFit(dir.path(), {"--json", "-y", "2", "--terms", "1,1:X", "latin.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The raw text is searched first because parsing would hide whether the character was written as
  // an escape or as bytes.
  EXPECT_NE(r.out.find("\"name\":\"caf\\u00e9\""), std::string::npos) << r.out;
  EXPECT_EQ(json::parse(r.out)["dependent"]["name"].get<std::string>(), "caf\u00e9");
}

// Standard output that cannot be written is told with the reason.
TEST(Program, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  // Every write to /dev/full fails with "no space left", so the fit itself succeeds and only its
  // output is lost. Standard error goes to a file to be read afterwards.
  const std::string command = std::string(VELTO_FIT_BINARY) + " " + kVapour + " >/dev/full 2>" +
                              (dir.path() / "err").string();
  const int st = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 2);
  std::ifstream f(dir.path() / "err");
  std::string line;
  std::getline(f, line);
  EXPECT_EQ(line, "velto-fit: standard output could not be written: No space left on device");
}

// velto-fit's consistency stop throws, also from a worker thread, so that
// the program's one error barrier ends the run with status 2 and never 0.
TEST(Program, ConsistencyStopThrows) {
  // The handler is shared by the whole process. The old one is kept and put back at the end, since
  // later tests here would otherwise run with the throwing one; the checks in between are EXPECT,
  // which let the test go on to that line after a failure.
  const engine::ConsistencyStop before = engine::SetConsistencyStop(&batch::StopInconsistent);
  EXPECT_THROW(engine::FOFX(1.0f, 61), batch::InternalError);
  engine::Workers workers(3);
  std::vector<float> x(10, 1.0f);
  std::vector<float> out(10);
  EXPECT_THROW(engine::ParallelFor(4, workers,
                                   [&](long long i) {
                                     // Only index 2 passes 0, which sets off the stop; the others
                                     // pass 1. The exception must be carried from the thread that
                                     // ran this piece to the caller of ParallelFor, because one
                                     // that escapes a std::thread ends the process.
                                     engine::FofxColumn(x.data(), 10, i == 2 ? 0 : 1, out.data(),
                                                        1);
                                   }),
               batch::InternalError);
  engine::SetConsistencyStop(before);
}

TEST(Program, HelpAndVersion) {
  TempDir dir;
  const FitRun h = RunFit(dir.path(), {"--help"});
  EXPECT_EQ(h.status, 0);
  for (const char* option : {"-y COL", "-x COL", "--terms LIST", "--auto[=N]",
                             "--select=", "--trig[=COL", "--precision=", "--json", "--agreement",
                             "--predict FILE", "--help", "--version", "Limits", "Exit status"})
    EXPECT_NE(h.out.find(option), std::string::npos) << option;
  const FitRun v = RunFit(dir.path(), {"--version"});
  EXPECT_EQ(v.status, 0);
  // Only the name and the blank are compared, so a new version number needs no change here.
  EXPECT_EQ(v.out.rfind("velto-fit ", 0), 0u);
}

// One data set of the reference collection through the program, with its
// certified model: every coefficient, its standard deviation and the
// residual standard deviation to 12 significant digits or more.
TEST(Program, LongleyToItsCertifiedDigits) {
  TempDir dir;
  const FitRun r = RunFit(dir.path(), {"-y", "1", "--terms", "1,2:X,3:X,4:X,5:X,6:X,7:X", "--json",
                                       Source("tests/fit/fixtures/Longley.dat").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  // One row for each term in the order of --terms, the constant first: the coefficient, then its
  // standard deviation.
  const double certified[7][2] = {
      {-3482258.63459582, 890420.383607373},
      {15.0618722713733, 84.9149257747669},
      {-0.358191792925910E-01, 0.334910077722432E-01},
      {-2.02022980381683, 0.488399681651699},
      {-1.03322686717359, 0.214274163161675},
      {-0.511041056535807E-01, 0.226073200069370},
      {1829.15146461355, 455.478499142212},
  };
  // Counts the matching digits as minus the logarithm of the relative error: an error of 1e-12 of
  // the wanted value gives 12. Equal values would mean the logarithm of 0, so they count as 15.
  // The wanted value must not be 0, and a result that is not a number fails the comparisons below.
  auto digits = [](double got, double want) {
    return got == want ? 15.0 : -std::log10(std::fabs(got - want) / std::fabs(want));
  };
  // The loop indexes the certified table and the terms together, so their sizes must agree first.
  ASSERT_EQ(doc["terms"].size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(digits(doc["terms"][k]["coefficient"].get<double>(), certified[k][0]), 12.0);
    EXPECT_GE(digits(doc["terms"][k]["std_error"].get<double>(), certified[k][1]), 12.0);
  }
  EXPECT_GE(digits(doc["fit"]["residual_sd"].get<double>(), 304.854073561965), 12.0);
  EXPECT_GE(digits(doc["fit"]["r2"].get<double>(), 0.995479004577296), 12.0);
}

}  // namespace
}  // namespace velto::batch_test
