// SPDX-License-Identifier: MIT
// velto-fit's statistics against R's lm on the same data: R's F about the
// mean with its p value, the edge figures (an exact fit, a constant y, the
// constant alone), a transformed y, run as a script runs velto-fit and R.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using nlohmann::json;

// R's figures of one lm fit, by name; a vector figure as name.k.
using RFigures = std::map<std::string, double>;

// Runs R on d.csv in dir with the model formula (and the R expression of
// the weights, or "") and reads back its figures.
RFigures RunR(const TempDir& dir, const std::string& formula, const std::string& weights) {
  // RunFit's argument order has no part here: the formula alone fixes the order of R's
  // coefficients. The caller must therefore list its --terms in the same order, since the figures
  // are matched by position.
  std::string script = "d <- read.csv('d.csv')\n";
  script += weights.empty() ? "m <- lm(" + formula + ", data = d)\n"
                            : "m <- lm(" + formula + ", data = d, weights = " + weights + ")\n";
  // The names printed here are the keys of velto-fit's JSON, with k - 1 turning R's row numbers
  // from 1 into the JSON's from 0. The name of a figure of the whole fit must hold no dot, because
  // Figure takes a dot as the mark of a term. R has no fstatistic for a constant alone, so the F
  // lines are then missing and go uncompared. %.17g lets the doubles come back unchanged.
  script +=
      "s <- summary(m)\n"
      "out <- function(name, v) cat(paste0(name, ' ', sprintf('%.17g', v), '\\n'), sep = '')\n"
      "cf <- coef(s)\n"
      "for (k in seq_len(nrow(cf))) {\n"
      "  out(paste0('coefficient.', k - 1), cf[k, 1]); out(paste0('std_error.', k - 1), cf[k, 2])\n"
      "  out(paste0('t.', k - 1), cf[k, 3]); out(paste0('p.', k - 1), cf[k, 4])\n"
      "  ci <- confint(m)\n"
      "  out(paste0('ci95_low.', k - 1), ci[k, 1]); out(paste0('ci95_high.', k - 1), ci[k, 2])\n"
      "}\n"
      "out('residual_sd', s$sigma); out('r2', s$r.squared); out('r2_adjusted', s$adj.r.squared)\n"
      "out('aic', AIC(m)); out('bic', BIC(m)); out('residual', deviance(m))\n"
      "if (!is.null(s$fstatistic)) { f <- s$fstatistic; out('F_statistic', f[1])\n"
      "  out('F_p', pf(f[1], f[2], f[3], lower.tail = FALSE)) }\n"
      "h <- hatvalues(m); cd <- cooks.distance(m)\n"
      "out('press', sum((weighted.residuals(m) / (1 - h))^2))\n"
      "out('max_leverage', max(h)); out('max_leverage_point', which.max(h))\n"
      "if (all(is.finite(cd))) { out('max_cook', max(cd)); out('max_cook_point', which.max(cd)) }\n";
  // fit.R, r.txt and r.err are written anew by each call, so one folder serves many cases, one
  // after the other. The data must already be in d.csv, whatever file velto-fit itself was given.
  dir.Write("fit.R", script);
  // The cd lets the script and its data go by bare names. --vanilla keeps the user's profile and
  // saved workspace out of the fit. R's messages go to r.err, so they cannot mix with the figures
  // in r.txt.
  const std::string command =
      "cd '" + dir.path().string() + "' && Rscript --vanilla fit.R > r.txt 2> r.err";
  // EXPECT and not ASSERT, as ASSERT can stand only in a function returning void. The run goes on
  // after a failure here; if R printed nothing, the empty map is caught in ExpectAsR.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir.path() / "r.err");
  RFigures figures;
  std::istringstream in(ReadWholeFile(dir.path() / "r.txt"));
  std::string name;
  double v = 0;
  while (in >> name >> v) figures[name] = v;
  return figures;
}

// A figure of velto-fit's JSON by R's name.
const json& Figure(const json& doc, const std::string& name) {
  // "std_error.1" becomes doc["terms"][1]["std_error"], and "r2", without a dot, becomes
  // doc["fit"]["r2"]. The result refers into doc, which must outlive it. The key has to be there:
  // operator[] on a const json does not add a missing one, and its behaviour is then undefined.
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return doc["fit"][name];
  return doc["terms"][std::stoul(name.substr(dot + 1))][name.substr(0, dot)];
}

// Every figure R gave agrees to rel relative.
void ExpectAsR(const json& doc, const RFigures& want, double rel, const std::string& label) {
  // With an empty map the loop below would compare nothing and the test would pass. An ASSERT in
  // this helper ends the helper, not the test that called it.
  ASSERT_FALSE(want.empty()) << label;
  for (const auto& [name, value] : want) {
    const json& got = Figure(doc, name);
    // An undefined figure is null in the JSON, and get<double> on null would throw, so a null
    // where R has a number is reported here by name.
    ASSERT_TRUE(got.is_number()) << label << " " << name << " is " << got;
    // With rel 1e-9 and R's value 2.5 the tolerance is 2.5e-9. The added 1e-300 counts when R's
    // value is 0, such as R² of the constant alone: the relative part is then 0 too.
    const double g = got.get<double>();
    // A figure near 0 (a p value of 1e-300, a coefficient R makes 1e-17)
    // is compared absolutely at the figure's own scale.
    EXPECT_NEAR(g, value, rel * std::fabs(value) + 1e-300) << label << " " << name;
  }
}

// Points of y = 3 + 2 x - 0.5 z with noise of standard deviation s (from
// 0.1 to 2, times noise), x and z in (1, 10); w = 1 / s^2, tiny = 1e-12 w,
// huge = 1e12 w, and some = w with every fifth weight 0.
std::string Table(int points, unsigned seed, double noise) {
  // A fixed seed gives the same table on each run with one standard library. Another library's
  // distributions may draw other values, which does no harm to the comparisons, as R reads the
  // same file.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(1, 10);
  std::uniform_real_distribution<double> sd(0.1, 2);
  std::normal_distribution<double> e(0, 1);
  std::string t = "x,z,y,s,w,tiny,huge,some\n";
  for (int i = 0; i < points; ++i) {
    // One draw to a statement keeps the order x, z, s. Inside one expression the order of the
    // calls would be unspecified, and the table could change with the compiler.
    const double x = u(gen);
    const double z = u(gen);
    const double s = sd(gen);
    // For s = 0.5 this is 4, so tiny is 4e-12, huge is 4e12, and some is 4 or 0.
    const double w = 1 / (s * s);
    // i % 5 == 2 picks i = 2, 7, 12 and so on: of 40 points 8 get the weight 0 and 32 stay in the
    // fit. The noise is scaled by s, so w is the weight that matches it.
    t += Number(x) + "," + Number(z) + "," + Number(3 + 2 * x - 0.5 * z + noise * s * e(gen)) +
         "," + Number(s) + "," + Number(w) + "," + Number(w * 1e-12) + "," + Number(w * 1e12) +
         "," + (i % 5 == 2 ? std::string("0") : Number(w)) + "\n";
  }
  return t;
}

// Both programs fit the same d.csv, and what R prints sets what is compared. A figure added to
// RunR's script is thereby checked in these cases without a change here.
TEST(Model, FigureByFigureAsRsLm) {
  struct Case {
    const char* label;
    std::vector<std::string> args;  // the model of velto-fit
    const char* formula;            // R's
    const char* weights;            // R's, or ""
  };
  // The two sides of a case must state one model with its terms in one order. R puts its constant
  // first, hence the leading 1, and "0 +" takes it away. A square needs I(), since ^ in an R
  // formula means crossing. --sigma=s stands against weights of 1 / s^2.
  const Case cases[] = {
      {"two variables", {"--terms", "1,x:X,z:X"}, "y ~ x + z", ""},
      {"one variable", {"--terms", "1,x:X"}, "y ~ x", ""},
      {"no constant", {"--terms", "x:X,z:X"}, "y ~ 0 + x + z", ""},
      {"a log term", {"--terms", "1,x:ALOG(X),z:X**2"}, "y ~ log(x) + I(z^2)", ""},
      {"weights", {"--terms", "1,x:X,z:X", "--weights=w"}, "y ~ x + z", "w"},
      {"sigma", {"--terms", "1,x:X,z:X", "--sigma=s"}, "y ~ x + z", "1 / s^2"},
      {"tiny weights", {"--terms", "1,x:X,z:X", "--weights=tiny"}, "y ~ x + z", "tiny"},
      {"huge weights", {"--terms", "1,x:X,z:X", "--weights=huge"}, "y ~ x + z", "huge"},
      {"weights of 0", {"--terms", "1,x:X,z:X", "--weights=some"}, "y ~ x + z", "some"},
      {"weighted, one variable, no constant", {"--terms", "x:X", "--weights=w"}, "y ~ 0 + x",
       "w"},
      {"weighted, log y", {"-y", "log(y)", "--terms", "1,x:ALOG(X),z:X", "--weights=w"},
       "log(y) ~ log(x) + z", "w"},
  };
  TempDir dir;
  dir.Write("d.csv", Table(40, 7, 0.8));
  for (const Case& c : cases) {
    // The plain y comes first, so a case names its own -y just when it transforms y.
    std::vector<std::string> args = {"-y", "y"};
    args.insert(args.end(), c.args.begin(), c.args.end());  // a later -y wins
    args.insert(args.end(), {"--json", "d.csv"});
    const FitRun r = RunFit(dir.path(), args);
    ASSERT_EQ(r.status, 0) << c.label << r.err;
    const json doc = json::parse(r.out);
    ExpectAsR(doc, RunR(dir, c.formula, c.weights), 1e-9, c.label);
    // R's weights expression doubles as the flag: its first character is the terminating zero when
    // the case has no weights.
    EXPECT_EQ(doc["weighted"].get<bool>(), *c.weights != '\0') << c.label;
    // The noise in the table keeps the fit from being exact. An exact one would have null t and p,
    // and ExpectAsR would stop at them.
    EXPECT_FALSE(doc["fit"]["perfect_fit"].get<bool>());
    // The note is filled when R² is not defined, as EdgeFigures shows with a constant y.
    EXPECT_TRUE(doc["fit"]["r2_note"].is_null());
  }
}

// The constant alone: R² 0 (not a rounding's -4.6e-32), no F; an exact
// fit: null t and p and the words; a constant y: a null R² and why.
TEST(Model, EdgeFigures) {
  TempDir dir;
  dir.Write("d.csv", Table(12, 3, 0.5));
  // The figures of the constant alone are first checked by themselves and then against R, because
  // R's list has no F and so cannot show that velto-fit's F is null.
  const FitRun c = RunFit(dir.path(), {"-y", "y", "--terms", "1", "--json", "d.csv"});
  ASSERT_EQ(c.status, 0) << c.err;
  const json jc = json::parse(c.out);
  // An exact comparison on purpose: a tolerance would let through a tiny negative rounding.
  EXPECT_EQ(jc["fit"]["r2"].get<double>(), 0.0);
  EXPECT_EQ(jc["fit"]["r2_adjusted"].get<double>(), 0.0);
  EXPECT_TRUE(jc["fit"]["F_statistic"].is_null());
  EXPECT_TRUE(jc["fit"]["F_p"].is_null());
  RFigures alone = RunR(dir, "y ~ 1", "");
  alone.erase("max_leverage_point");  // every leverage is 1/m: a tie broken by rounding
  ExpectAsR(jc, alone, 1e-9, "constant alone");

  // y = 4 + 3 x runs from 7 to 31 in whole numbers, which single precision holds exactly too, so
  // reading the data adds no error to the exact fit. The column k, 7 in each row, serves as the
  // constant y further down.
  std::string exact = "x,y,k\n";
  for (int i = 1; i <= 9; ++i)
    exact += std::to_string(i) + "," + std::to_string(4 + 3 * i) + ",7\n";
  dir.Write("e.csv", exact);
  // Both arithmetics have to recognise the exact fit, in the JSON and in the text.
  for (const char* precision : {"--precision=extended", "--precision=single"}) {
    const FitRun e =
        RunFit(dir.path(), {"-y", "y", "--terms", "1,x:X", precision, "--json", "e.csv"});
    ASSERT_EQ(e.status, 0) << e.err;
    const json je = json::parse(e.out);
    EXPECT_TRUE(je["fit"]["perfect_fit"].get<bool>()) << precision;
    for (const json& t : je["terms"]) {
      EXPECT_TRUE(t["t"].is_null()) << precision;
      EXPECT_TRUE(t["p"].is_null()) << precision;
    }
    EXPECT_TRUE(je["fit"]["F_statistic"].is_null());
    // The same run without --json. The newlines at both ends of the sentence sought make it a
    // whole line of the text.
    const FitRun text = RunFit(dir.path(), {"-y", "y", "--terms", "1,x:X", precision, "e.csv"});
    EXPECT_NE(text.out.find("\nessentially perfect fit: t and p are not meaningful\n"),
              std::string::npos)
        << text.out;
  }
  // A constant y: R² is not defined.
  const FitRun k = RunFit(dir.path(), {"-y", "k", "--terms", "1,x:X", "--json", "e.csv"});
  // An undefined R² is no failure: the exit status stays 0 and the note carries the reason.
  ASSERT_EQ(k.status, 0) << k.err;
  const json jk = json::parse(k.out);
  EXPECT_TRUE(jk["fit"]["r2"].is_null());
  EXPECT_EQ(jk["fit"]["r2_note"], "R-squared is not defined: the dependent values are all equal");
}

// y = 2.5 x^1.7 z^-0.3 with 1 % noise.
std::string PowerLaw(int points, unsigned seed) {
  // x and z start at 0.5, so their logs are defined and y is above 0, as log(y) needs.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.5, 20);
  std::normal_distribution<double> e(0, 0.01);
  std::string s = "x,z,y\n";
  for (int i = 0; i < points; ++i) {
    // As in Table, separate statements fix the order of the draws.
    const double x = u(gen);
    const double z = u(gen);
    // The noise is a factor exp(e), so log y = log 2.5 + 1.7 log x - 0.3 log z + e: linear in the
    // logs, with noise of the same standard deviation, 0.01, at each point.
    s += Number(x) + "," + Number(z) + "," +
         Number(2.5 * std::pow(x, 1.7) * std::pow(z, -0.3) * std::exp(e(gen))) + "\n";
  }
  return s;
}

// The fit is checked three ways: against the constants the data were made from, loosely because of
// the noise; against R at 1e-9; and against what the search finds when no terms are given.
TEST(Model, PowerLawInLogY) {
  TempDir dir;
  dir.Write("d.csv", PowerLaw(60, 5));
  const FitRun r = RunFit(dir.path(), {"-y", "log(y)", "--terms", "1,x:ALOG(X),z:ALOG(X)",
                                       "--json", "d.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["dependent"]["name"], "y");
  EXPECT_EQ(doc["dependent"]["transform"], "log");
  EXPECT_EQ(doc["dependent"]["fitted"], "log(y)");
  // The constant of the fit is on the log scale, near log 2.5 = 0.916, so it takes exp to compare
  // it with the factor 2.5. The powers of x and z are the other two coefficients as they stand.
  EXPECT_NEAR(std::exp(doc["terms"][0]["coefficient"].get<double>()), 2.5, 0.05);
  EXPECT_NEAR(doc["terms"][1]["coefficient"].get<double>(), 1.7, 0.01);
  EXPECT_NEAR(doc["terms"][2]["coefficient"].get<double>(), -0.3, 0.01);
  ExpectAsR(doc, RunR(dir, "log(y) ~ log(x) + log(z)", ""), 1e-9, "log y");
  // The best search on log y finds those terms and no others.
  const FitRun b = RunFit(dir.path(), {"-y", "log(y)", "--json", "d.csv"});
  ASSERT_EQ(b.status, 0) << b.err;
  const json best = json::parse(b.out);
  // ASSERT, since the lines below index three terms.
  ASSERT_EQ(best["terms"].size(), 3u) << b.out;
  // The JSON writes the constant's name as "1.", while --terms takes it as "1".
  EXPECT_EQ(best["terms"][0]["name"], "1.");
  // This also fixes the order of the terms found: x before z.
  for (const size_t k : {size_t{1}, size_t{2}}) {
    EXPECT_EQ(best["terms"][k]["name"], "ALOG(X)");
    EXPECT_EQ(best["terms"][k]["column_name"], k == 1 ? "x" : "z");
  }
}

// Where the transform is not defined the row is left out and counted (or
// refused with --missing=error); the agreement, the predictions and the
// source give y on its own scale.
TEST(Model, TransformedYOnTheDataScale) {
  // y is both the value of -y and the wording expected in the messages, so the two must be spelled
  // alike. The inverse takes a value of the fit back to the scale of the data.
  struct Case {
    const char* y;
    const char* undefined;  // a y value where the transform is not defined
    double (*inverse)(double);
  };
  // The lambdas capture nothing, which is what lets them convert to plain function pointers.
  const Case cases[] = {
      {"log(y)", "0", [](double v) { return std::exp(v); }},
      {"log10(y)", "-2", [](double v) { return std::pow(10.0, v); }},
      {"sqrt(y)", "-1", [](double v) { return v * v; }},
      {"1/y", "0", [](double v) { return 1 / v; }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string data = "x,y\n";
    for (int i = 1; i <= 12; ++i)
      data += std::to_string(i) + "," + (i == 5 ? std::string(c.undefined)
                                               : Number(2 + 0.3 * i + 0.01 * (i % 3))) + "\n";
    dir.Write("t.csv", data);
    dir.Write("p.csv", "x\n2.5\n");
    // The options shared by the runs of a case. The lambda adds its own after them and puts the
    // data file last.
    const std::vector<std::string> model = {"-y", c.y, "--terms", "1,x:X"};
    auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = model;
      args.insert(args.end(), more.begin(), more.end());
      args.push_back("t.csv");
      return RunFit(dir.path(), args);
    };
    const FitRun r = run({"--json", "--agreement"});
    ASSERT_EQ(r.status, 0) << c.y << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["rows_used"], 11) << c.y;
    EXPECT_EQ(doc["rows_left_out"], 1) << c.y;
    // The lines count from 1 and include the header, so the fifth data row is 6.
    EXPECT_EQ(doc["rows_left_out_lines"], json::array({6})) << c.y;
    const double c0 = doc["terms"][0]["coefficient"].get<double>();
    const double c1 = doc["terms"][1]["coefficient"].get<double>();
    // The first point is i = 1, with x = 1, so its fitted value is the inverse of c0 + c1.
    const json& first = doc["agreement"][0];
    // Passing the expected value through Number and back is what the data file did to it, so the
    // two can be compared exactly.
    EXPECT_EQ(first["y"].get<double>(), std::stod(Number(2 + 0.3 + 0.01))) << c.y;  // not t(y)
    EXPECT_NEAR(first["fit"].get<double>(), c.inverse(c0 + c1), 1e-13) << c.y;

    const FitRun text = run({});
    EXPECT_NE(text.out.find("1 row left out where " + std::string(c.y) +
                            " is not defined, at line 6\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("the fit and its statistics are of " + std::string(c.y)),
              std::string::npos);
    // With --missing=error the same row ends the run with status 2, and the whole of standard
    // error is this one message, giving the file, the line and the value as it was written.
    const FitRun refused = run({"--missing=error"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "velto-fit: t.csv:6: " + std::string(c.y) + " is not defined at " +
                               c.undefined + " and --missing=error refuses it\n");

    const FitRun p = run({"--predict", "p.csv"});
    ASSERT_EQ(p.status, 0) << p.err;
    // rfind from position 0 can match only at the start, so this tests the prefix of the header.
    EXPECT_EQ(p.out.rfind("x,y,", 0), 0u) << p.out;
    // "\n2.5," has 5 characters, so the number read starts right after the x value, at y. stod
    // stops at the comma that follows.
    const double predicted = std::stod(p.out.substr(p.out.find("\n2.5,") + 5));
    EXPECT_NEAR(predicted, c.inverse(c0 + 2.5 * c1), 1e-13 * std::fabs(predicted)) << c.y;

    // The source, run by Python, on the data's scale by default.
    for (const char* scale : {"--code-scale=data", "--code-scale=fitted"}) {
      const FitRun code = run({"--code", "python", scale});
      ASSERT_EQ(code.status, 0) << code.err;
      // The generated source is saved under the module name that the command below imports.
      dir.Write("fit_y.py", code.out);
      // An empty name stands for the fitted scale, and the comparison below picks its expected
      // value by it.
      const std::string name = std::string(scale) == "--code-scale=data" ? "y" : "";
      // With -c Python looks for modules in the current folder, hence the cd. The function is
      // taken as the first callable of the module, so the test does not depend on its name. repr
      // prints enough digits to give back the same double.
      const std::string command = "cd '" + dir.path().string() +
                                  "' && python3 -c 'import fit_y as m; f = [v for k, v in "
                                  "vars(m).items() if callable(v) and k != \"math\"][0]; "
                                  "print(repr(f(2.5)))' > py.txt";
      ASSERT_EQ(std::system(command.c_str()), 0);
      const double got = std::stod(ReadWholeFile(dir.path() / "py.txt"));
      const double fitted = c0 + 2.5 * c1;
      // On the fitted scale the function returns c0 + 2.5 c1 itself; on the data scale, the
      // inverse of that.
      EXPECT_NEAR(got, name.empty() ? fitted : c.inverse(fitted), 1e-13 * std::fabs(got))
          << c.y << " " << scale;
    }
  }
}

// The standard error of the fitted value and the confidence and prediction
// limits of --predict and of the agreement in JSON, against R's predict.lm.
TEST(Model, IntervalsAsRsPredict) {
  // The level appears twice in a case, as an option in args and as R's level, and the two must
  // agree. A case without --level relies on velto-fit's default being 0.95.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* formula;
    const char* weights;
    const char* level;
  };
  const Case cases[] = {
      {"two variables", {"--terms", "1,x:X,z:X"}, "y ~ x + z", "", "0.95"},
      {"no constant, 99 %", {"--terms", "x:X,z:X", "--level=0.99"}, "y ~ 0 + x + z", "", "0.99"},
      {"weighted", {"--terms", "1,x:X,z:X", "--weights=w"}, "y ~ x + z", "w", "0.95"},
      {"huge weights, one variable", {"--terms", "1,x:ALOG(X)", "--weights=huge"},
       "y ~ log(x)", "huge", "0.95"},
      {"tiny weights, 80 %", {"--terms", "1,x:X,z:X**2", "--weights=tiny", "--level=0.8"},
       "y ~ x + I(z^2)", "tiny", "0.8"},
  };
  TempDir dir;
  dir.Write("d.csv", Table(30, 11, 1.0));
  // new.csv has both x and z for each case; a model in x alone passes over z, and its output has
  // no z column.
  dir.Write("new.csv", "x,z\n2,3\n5.5,7\n9.5,1.5\n");
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-y", "y"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> predict = args;
    // Two runs are needed for a case: this one gives the predictions as CSV, the next one the
    // agreement in JSON.
    predict.insert(predict.end(), {"--predict", "new.csv", "d.csv"});
    const FitRun p = RunFit(dir.path(), predict);
    ASSERT_EQ(p.status, 0) << c.label << p.err;
    args.insert(args.end(), {"--json", "--agreement", "d.csv"});
    const FitRun a = RunFit(dir.path(), args);
    ASSERT_EQ(a.status, 0) << c.label << a.err;
    const json doc = json::parse(a.out);

    // The new points come first and the data second, the order in which the figures are read back
    // below. rbind makes one column per point and cat prints column by column, so a point's six
    // figures stand together: fit, se, the two confidence limits, the two prediction limits. The
    // warnings silenced are those predict gives for weighted fits and for predictions on the data
    // themselves.
    std::string script = "d <- read.csv('d.csv'); n <- read.csv('new.csv')\n";
    script += std::string("m <- lm(") + c.formula + ", data = d" +
              (*c.weights ? std::string(", weights = ") + c.weights : std::string()) + ")\n";
    script += std::string("lv <- ") + c.level + "\n" +
              "for (nd in list(n, d)) {\n"
              "  f <- suppressWarnings(predict(m, nd, se.fit = TRUE, interval = 'confidence', "
              "level = lv))\n"
              "  q <- suppressWarnings(predict(m, nd, interval = 'prediction', level = lv))\n"
              "  cat(sprintf('%.17g', rbind(f$fit[, 1], f$se.fit, f$fit[, 2], f$fit[, 3], q[, 2], "
              "q[, 3])), '\\n')\n"
              "}\n";
    dir.Write("p.R", script);
    const std::string command =
        "cd '" + dir.path().string() + "' && Rscript --vanilla p.R > r.txt 2> r.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir.path() / "r.err");
    std::istringstream r(ReadWholeFile(dir.path() / "r.txt"));
    // Each call takes the next number of R's output, so the calls must follow the order R printed
    // in; one call too many or too few shifts the rest. If the output runs out, want stays 0 and
    // so does the tolerance, and a figure other than 0 fails.
    auto near = [&](double got, const std::string& what) {
      double want = 0;
      r >> want;
      EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << c.label << " " << what;
    };
    // The predictions: x, z, y, se, and the four limits.
    std::istringstream lines(p.out);
    std::string line;
    std::getline(lines, line);
    // The number of x columns at the head of a row: 2 for x and z, 1 for the model in x alone.
    const size_t nx = doc["independent"].size();
    EXPECT_EQ(line, std::string(nx == 2 ? "x,z," : "x,") +
                        "y,se,confidence_low,confidence_high,prediction_low,prediction_high,"
                        "reason");
    for (int row = 0; row < 3; ++row) {
      ASSERT_TRUE(std::getline(lines, line));
      std::vector<double> v;
      // The header has nx + 7 names but a row gives nx + 6 values: the reason is empty here, and
      // getline yields no field after a final comma. stod would throw on a reason that was filled.
      std::istringstream fields(line);
      for (std::string f; std::getline(fields, f, ',');) v.push_back(std::stod(f));
      ASSERT_EQ(v.size(), nx + 6) << line;
      // The x values are skipped, as R does not print them and reading one for them would put the
      // two lists out of step.
      for (size_t k = nx; k < nx + 6; ++k) near(v[k], "prediction " + std::to_string(k));
    }
    // The agreement's columns, point by point.
    for (const json& row : doc["agreement"])
      for (const char* f : {"fit", "se", "confidence_low", "confidence_high", "prediction_low",
                            "prediction_high"})
        near(row[f].get<double>(), std::string("agreement ") + f);
  }
}

// Weights that cannot be: refused with the line; a weight of 0 leaves its
// row out and is counted; the options that cannot weigh are refused.
TEST(Model, WeightsRefusedOrLeftOut) {
  TempDir dir;
  const std::string head = "x,y,w,s\n";
  std::string rows;
  for (int i = 1; i <= 8; ++i)
    rows += std::to_string(i) + "," + Number(1 + 2 * i + 0.1 * (i % 3)) + "," +
            (i == 4 ? "0" : "2") + ",0.5\n";
  dir.Write("ok.csv", head + rows);
  dir.Write("neg.csv", head + rows + "9,19,-1,0.5\n");
  dir.Write("na.csv", head + rows + "9,19,NA,0.5\n");
  dir.Write("s0.csv", head + rows + "9,19,1,0\n");
  const FitRun r = RunFit(dir.path(), {"-y", "y", "--terms", "1,x:X", "--weights=w", "--json",
                                       "ok.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  EXPECT_EQ(doc["rows_used"], 7);
  // A weight of 0 has a count of its own, but its line goes into the same rows_left_out_lines as a
  // row where the transform is not defined.
  EXPECT_EQ(doc["rows_left_out_zero_weight"], 1);
  EXPECT_EQ(doc["rows_left_out_lines"], json::array({5}));
  const FitRun t = RunFit(dir.path(), {"-y", "y", "--terms", "1,x:X", "--weights=w", "ok.csv"});
  EXPECT_NE(t.out.find("\n1 row left out for a weight of 0, at line 5\n"), std::string::npos)
      << t.out;
  EXPECT_NE(t.out.find("\nweighted least squares"), std::string::npos);
  // The best search weighs as the fit does: its fit is the weighted fit of its terms.
  const FitRun b = RunFit(dir.path(), {"-y", "y", "-x", "x", "--weights=w", "--json", "ok.csv"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(json::parse(b.out)["weighted"].get<bool>());

  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // Columns are numbered from 1 in the messages, so w is 3 and s is 4. The first three refusals
  // come from a value in the data and name file and line; the others come from the options, and
  // use ok.csv, whose data would pass.
  const std::vector<Refusal> refusals = {
      {{"--weights=w", "neg.csv"},
       "velto-fit: neg.csv:10: the weight -1 of column 3 (w) is negative\n"},
      {{"--weights=w", "na.csv"}, "velto-fit: na.csv:10: column 3 (w) has a missing weight (NA)\n"},
      {{"--sigma=s", "s0.csv"}, "velto-fit: s0.csv:10: the sigma 0 of column 4 (s) is not above 0\n"},
      {{"--weights=w", "--precision=single", "ok.csv"},
       "velto-fit: --precision=single has no weights: the interactive program's arithmetic weighs "
       "every point alike (use --precision=extended) (velto-fit --help lists the options)\n"},
      {{"--weights=y", "ok.csv"}, "velto-fit: --weights: column y is the dependent column\n"},
      {{"--weights=w", "--sigma=s", "ok.csv"},
       "velto-fit: give one of --weights and --sigma, once (velto-fit --help lists the options)\n"},
  };
  for (const Refusal& f : refusals) {
    std::vector<std::string> args = {"-y", "y", "--terms", "1,x:X"};
    args.insert(args.end(), f.args.begin(), f.args.end());
    const FitRun e = RunFit(dir.path(), args);
    EXPECT_EQ(e.status, 2) << f.err;
    // The whole of standard error is compared, so nothing may be printed beside the message.
    EXPECT_EQ(e.err, f.err);
  }
}

// The forward rules with weights: a weight of 2 chooses and fits as the
// row given twice does.
TEST(Model, ForwardRulesWeighted) {
  TempDir dir;
  std::string weighted = "x,y,w\n", twice = "x,y\n";
  // x runs from 0.5 to 6.25, so log(x) is defined. The small sine term stands for noise without a
  // random generator.
  for (int i = 0; i < 24; ++i) {
    const double x = 0.5 + 0.25 * i;
    const std::string row = Number(x) + "," + Number(3 + 2 * x + 0.5 * std::log(x) + 0.01 * std::sin(7.0 * i));
    // 8 of the 24 rows get the weight 2, so t.csv has 32 rows. Both files give the same weighted
    // sums, and so the same residuals and coefficients up to rounding. Standard errors are not
    // compared, since they depend on the number of rows.
    const bool two = i % 3 == 0;
    weighted += row + (two ? ",2\n" : ",1\n");
    twice += row + "\n";
    if (two) twice += row + "\n";
  }
  dir.Write("w.csv", weighted);
  dir.Write("t.csv", twice);
  const FitRun w = RunFit(dir.path(), {"-y", "y", "-x", "x", "--select=velto", "--weights=w",
                                       "--json", "w.csv"});
  const FitRun t = RunFit(dir.path(), {"-y", "y", "-x", "x", "--select=velto", "--json", "t.csv"});
  ASSERT_EQ(w.status, 0) << w.err;
  ASSERT_EQ(t.status, 0) << t.err;
  const json dw = json::parse(w.out), dt = json::parse(t.out);
  EXPECT_TRUE(dw["weighted"].get<bool>());
  // Equal lengths first, since the loop indexes both lists with one k.
  ASSERT_EQ(dw["steps"].size(), dt["steps"].size());
  for (size_t k = 0; k < dw["steps"].size(); ++k) {
    EXPECT_EQ(dw["steps"][k]["name"], dt["steps"][k]["name"]) << k;
    // Relative to the residual, or to the first step's near an exact fit.
    const double r = dt["steps"][k]["residual"].get<double>();
    // Near an exact fit the residual is mostly rounding, and a relative bound alone would be too
    // tight. With a first residual of 100 the second part of the tolerance allows 1e-12.
    const double first = dt["steps"][0]["residual"].get<double>();
    EXPECT_NEAR(dw["steps"][k]["residual"].get<double>(), r, 1e-9 * std::fabs(r) + 1e-14 * first)
        << k;
  }
  ASSERT_EQ(dw["terms"].size(), dt["terms"].size());
  for (size_t k = 0; k < dw["terms"].size(); ++k) {
    EXPECT_EQ(dw["terms"][k]["name"], dt["terms"][k]["name"]);
    const double c = dt["terms"][k]["coefficient"].get<double>();
    EXPECT_NEAR(dw["terms"][k]["coefficient"].get<double>(), c, 1e-9 * std::fabs(c));
  }
}

// Collinear terms: c = 2 b in 17-digit text (collinear in the doubles, not
// in the text) and exactly; the later term is left out and named, as R's
// lm leaves it out (NA), and the rest agree with R.
TEST(Model, AliasedTermsAsR) {
  TempDir dir;
  std::mt19937 gen(4);
  std::uniform_real_distribution<double> u(1, 5);
  std::string text = "a,b,c,y\n", exact = "a,b,c,y\n";
  for (int i = 0; i < 20; ++i) {
    const double a = u(gen), b = u(gen);
    // Doubling a double is exact, so c is 2 b in binary, but each is rounded by itself to 17
    // decimal digits.
    text += Number(a) + "," + Number(b) + "," + Number(2 * b) + "," +
            Number(a + b + 0.1 * u(gen)) + "\n";
    // Here c = 2 b + 1, a combination of the constant and b, in whole numbers that are exact in
    // the text as well.
    exact += std::to_string(i % 7) + "," + std::to_string(i) + "," + std::to_string(2 * i + 1) +
             "," + Number(a + b) + "\n";
  }
  for (const auto& [file, data] : {std::pair{"d.csv", text}, std::pair{"e.csv", exact}}) {
    dir.Write(file, data);
    // RunR reads d.csv whatever file velto-fit was given, so the data go there too. e.csv stays in
    // the folder for the single precision run after the loop.
    dir.Write("d.csv", data);
    const FitRun r = RunFit(dir.path(), {"-y", "y", "--terms", "1,a:X,b:X,c:X", "--json", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // Leaving a term out is a notice: it goes to standard error while the status stays 0 and
    // standard output is still pure JSON.
    EXPECT_EQ(r.err,
              "velto-fit: aliased and left out, each a combination of the terms before it: c:X\n");
    const json doc = json::parse(r.out);
    ASSERT_EQ(doc["aliased"].size(), 1u) << file;
    EXPECT_EQ(doc["aliased"][0]["column_name"], "c");
    ASSERT_EQ(doc["terms"].size(), 3u);
    // R's summary drops the row of the aliased term, but confint keeps it as NA. The two tables
    // still match row by row because c is the last term; one aliased in the middle would shift the
    // limits against the coefficients.
    ExpectAsR(doc, RunR(dir, "y ~ a + b + c", ""), 1e-9, file);
    const FitRun t = RunFit(dir.path(), {"-y", "y", "--terms", "1,a:X,b:X,c:X", file});
    EXPECT_NE(t.out.find("\naliased and left out (each a combination of the terms before it): "
                         "c:X\n"),
              std::string::npos);
  }
  // Single precision has no aliasing: exactly collinear terms are singular.
  const FitRun s = RunFit(dir.path(), {"-y", "y", "--terms", "1,a:X,b:X,c:X",
                                       "--precision=single", "e.csv"});
  // Status 1 is for equations that cannot be solved, as against 2 for the refused options and data
  // above.
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.err.rfind("velto-fit: the equations are singular", 0), 0u) << s.err;
}

// The close alternatives: the chosen model first, the others by the
// search's criterion, each with the figures of the fit of its terms.
TEST(Model, CloseAlternatives) {
  TempDir dir;
  dir.Write("d.csv", PowerLaw(60, 5));
  const FitRun r = RunFit(dir.path(), {"-y", "log(y)", "--json", "d.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json doc = json::parse(r.out);
  const json& alt = doc["alternatives"];
  // The loops below index alternatives 1 to 3, so the list must be long enough first.
  ASSERT_GT(alt.size(), 5u);
  EXPECT_EQ(alt[0]["terms"].size(), doc["terms"].size());
  EXPECT_EQ(alt[0]["residual"], doc["fit"]["residual"]);
  // The order is checked from alternative 1 on: the chosen model holds place 0 as the chosen one,
  // whatever its criterion. A smaller criterion is better here, the reverse of the forward rules'
  // score below.
  for (size_t k = 2; k < alt.size(); ++k)
    EXPECT_LE(alt[k - 1]["criterion"].get<double>(), alt[k]["criterion"].get<double>());
  // The terms of an alternative are turned back into a --terms list and fitted again. Column 0
  // marks the constant, written "1"; another term becomes column:name, so the list reads for
  // example 1,x:ALOG(X),z:ALOG(X).
  for (size_t k = 1; k < 4; ++k) {
    std::string list;
    for (const json& t : alt[k]["terms"]) {
      if (!list.empty()) list.append(",");
      if (t["column"] == 0) {
        list.append("1");
      } else {
        list.append(t["column_name"].get<std::string>());
        list.append(":");
        list.append(t["name"].get<std::string>());
      }
    }
    const FitRun f = RunFit(dir.path(), {"-y", "log(y)", "--terms", list, "--json", "d.csv"});
    ASSERT_EQ(f.status, 0) << list << f.err;
    const json fit = json::parse(f.out)["fit"];
    for (const char* field : {"residual", "r2_adjusted", "residual_sd"})
      EXPECT_NEAR(alt[k][field].get<double>(), fit[field].get<double>(),
                  1e-9 * std::fabs(fit[field].get<double>()))
          << list << " " << field;
  }
  const FitRun two = RunFit(dir.path(), {"-y", "log(y)", "--top=2", "--json", "d.csv"});
  EXPECT_EQ(json::parse(two.out)["alternatives"].size(), 2u);
  const FitRun text = RunFit(dir.path(), {"-y", "log(y)", "--top=3", "d.csv"});
  // The searches for the rows start from this heading, so that numbers earlier in the output do
  // not count. With --top=3 there is a row 3 and no row 4.
  const size_t at = text.out.find("the close alternatives of the best-subset search");
  ASSERT_NE(at, std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n   3 ", at), std::string::npos);
  EXPECT_EQ(text.out.find("\n   4 ", at), std::string::npos);
}

// The forward rules' alternatives, only when --top asks for them: the best
// candidates of the step that added the last term, by the step's score, the
// term chosen first; the choice and every other figure stay as without.
TEST(Model, ForwardRulesBestCandidates) {
  TempDir dir;
  dir.Write("d.csv", PowerLaw(30, 7));
  for (const char* precision : {"--precision=single", "--precision=extended"}) {
    SCOPED_TRACE(precision);
    const FitRun plain = RunFit(dir.path(), {"-y", "y", "--select=velto", precision, "--json", "d.csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    json doc = json::parse(plain.out);
    // Without --top the key is absent, not an empty list.
    EXPECT_FALSE(doc.contains("alternatives"));
    const FitRun top = RunFit(dir.path(), {"-y", "y", "--select=velto", precision, "--top=4",
                                           "--json", "d.csv"});
    ASSERT_EQ(top.status, 0) << top.err;
    json with = json::parse(top.out);
    // A copy, not a reference: the next line erases the key, and the list is still needed after
    // it. What is left must equal the run without --top.
    const json alt = with["alternatives"];
    with.erase("alternatives");
    EXPECT_EQ(with, doc);
    ASSERT_EQ(alt.size(), 4u);
    const size_t n = doc["terms"].size();
    // Terms become a set of column:name, such as 1:ALOG(X), so two models compare equal whatever
    // order their terms are listed in.
    const auto names = [](const json& list) {
      std::set<std::string> out;
      for (const json& t : list) out.insert(std::to_string(t["column"].get<int>()) + ":" +
                                            t["name"].get<std::string>());
      return out;
    };
    EXPECT_EQ(names(alt[0]["terms"]), names(doc["terms"]));
    // The steps count from 0 and add one term each, so step n - 1 is the one that completed the n
    // terms, and its residual is that of the chosen model.
    EXPECT_EQ(alt[0]["residual"], doc["steps"][n - 1]["residual"]);
    std::set<std::set<std::string>> seen;  // the models differ
    for (size_t k = 0; k < alt.size(); ++k) {
      EXPECT_EQ(alt[k]["terms"].size(), n);
      EXPECT_TRUE(alt[k]["r2_adjusted"].is_null());
      EXPECT_TRUE(alt[k]["residual_sd"].is_null());
      // The other candidates were scored but not fitted in full, so they have no residual. The
      // score falls or stays level down the list: here the larger is the better.
      if (k > 0) {
        EXPECT_TRUE(alt[k]["residual"].is_null());
        EXPECT_LE(alt[k]["criterion"].get<double>(), alt[k - 1]["criterion"].get<double>());
      }
      // Each shares the terms before the last step and differs in one.
      std::set<std::string> common;
      // With the chosen terms {A, B, C} and a candidate {A, B, D}, two are shared, which is n - 1.
      // As the models must also differ, a candidate after the first shares exactly that many.
      const std::set<std::string> a = names(alt[k]["terms"]), c = names(doc["terms"]);
      std::set_intersection(a.begin(), a.end(), c.begin(), c.end(),
                            std::inserter(common, common.begin()));
      EXPECT_GE(common.size(), n - 1);
      EXPECT_TRUE(seen.insert(a).second);
    }
    const FitRun text = RunFit(dir.path(), {"-y", "y", "--select=velto", precision, "--top=2", "d.csv"});
    const FitRun none = RunFit(dir.path(), {"-y", "y", "--select=velto", precision, "d.csv"});
    const size_t at = text.out.find("the best candidates of the last step of the forward rules");
    ASSERT_NE(at, std::string::npos) << text.out;
    // --top may only add to the end of the text: what stands before the heading, less the one
    // character in front of it, must equal the output without the option.
    EXPECT_EQ(text.out.substr(0, at - 1), none.out);
    EXPECT_NE(text.out.find("\n   2 ", at), std::string::npos);
    EXPECT_EQ(text.out.find("\n   3 ", at), std::string::npos);
  }
}

// --trig on a column whose range the sines do not suit says which and why.
TEST(Model, TrigThatDoesNotSuitIsSaid) {
  // x runs from 0 to 110, far too wide. t runs from 0.5 to 3.25, with a width of 2.75 and a centre
  // of 1.875, inside both limits, so it must not be named in the message.
  TempDir dir;
  std::string data = "x,t,y\n";
  for (int i = 0; i < 12; ++i)
    data += std::to_string(10 * i) + "," + Number(0.5 + 0.25 * i) + "," +
            Number(1 + 0.1 * i + std::sin(0.5 + 0.25 * i)) + "\n";
  dir.Write("d.csv", data);
  const FitRun r = RunFit(dir.path(), {"-y", "y", "--trig", "--auto=3", "d.csv"});
  // A column that does not suit is a notice and not an error: the search goes on without sines on
  // x.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "velto-fit: --trig: the sines and cosines do not suit column x: its range 0 to 110 "
            "has a width of 110 and a centre of 55, where they need a width from 1.5 to 6.3 and "
            "a centre from 0 to 3.2; they are not tried on it\n");
}

}  // namespace
}  // namespace velto::batch_test
