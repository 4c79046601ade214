// velto-fit's statistics against R's lm on the same data: R's F about the
// mean with its p value, and the edge figures (an exact fit, a constant y,
// the constant alone), run as a script runs velto-fit and R.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using nlohmann::json;

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// R's figures of one lm fit, by name; a vector figure as name.k.
using RFigures = std::map<std::string, double>;

// Runs R on d.csv in dir with the model formula (and the R expression of
// the weights, or "") and reads back its figures.
RFigures RunR(const TempDir& dir, const std::string& formula, const std::string& weights) {
  std::string script = "d <- read.csv('d.csv')\n";
  script += weights.empty() ? "m <- lm(" + formula + ", data = d)\n"
                            : "m <- lm(" + formula + ", data = d, weights = " + weights + ")\n";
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
      "  out('F_p', pf(f[1], f[2], f[3], lower.tail = FALSE)) }\n";
  dir.Write("fit.R", script);
  const std::string command =
      "cd '" + dir.path().string() + "' && Rscript --vanilla fit.R > r.txt 2> r.err";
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
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return doc["fit"][name];
  return doc["terms"][std::stoul(name.substr(dot + 1))][name.substr(0, dot)];
}

// Every figure R gave agrees to rel relative.
void ExpectAsR(const json& doc, const RFigures& want, double rel, const std::string& label) {
  ASSERT_FALSE(want.empty()) << label;
  for (const auto& [name, value] : want) {
    const json& got = Figure(doc, name);
    ASSERT_TRUE(got.is_number()) << label << " " << name << " is " << got;
    const double g = got.get<double>();
    // A figure near 0 (a p value of 1e-300, a coefficient R makes 1e-17)
    // is compared absolutely at the figure's own scale.
    EXPECT_NEAR(g, value, rel * std::fabs(value) + 1e-300) << label << " " << name;
  }
}

// Points of y = 3 + 2 x - 0.5 z with noise, x and z in (1, 10).
std::string Table(int points, unsigned seed, double noise) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(1, 10);
  std::normal_distribution<double> e(0, 1);
  std::string s = "x,z,y\n";
  for (int i = 0; i < points; ++i) {
    const double x = u(gen);
    const double z = u(gen);
    s += Number(x) + "," + Number(z) + "," + Number(3 + 2 * x - 0.5 * z + noise * e(gen)) + "\n";
  }
  return s;
}

TEST(Model, FigureByFigureAsRsLm) {
  struct Case {
    const char* label;
    std::vector<std::string> args;  // the model of velto-fit
    const char* formula;            // R's
  };
  const Case cases[] = {
      {"two variables", {"--terms", "1,x:X,z:X"}, "y ~ x + z"},
      {"one variable", {"--terms", "1,x:X"}, "y ~ x"},
      {"no constant", {"--terms", "x:X,z:X"}, "y ~ 0 + x + z"},
      {"a log term", {"--terms", "1,x:ALOG(X),z:X**2"}, "y ~ log(x) + I(z^2)"},
  };
  TempDir dir;
  dir.Write("d.csv", Table(40, 7, 0.8));
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-y", "y"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--json", "d.csv"});
    const FitRun r = RunFit(dir.path(), args);
    ASSERT_EQ(r.status, 0) << c.label << r.err;
    const json doc = json::parse(r.out);
    ExpectAsR(doc, RunR(dir, c.formula, ""), 1e-9, c.label);
    EXPECT_FALSE(doc["fit"]["perfect_fit"].get<bool>());
    EXPECT_TRUE(doc["fit"]["r2_note"].is_null());
  }
}

// The constant alone: R² 0 (not a rounding's -4.6e-32), no F; an exact
// fit: null t and p and the words; a constant y: a null R² and why.
TEST(Model, EdgeFigures) {
  TempDir dir;
  dir.Write("d.csv", Table(12, 3, 0.5));
  const FitRun c = RunFit(dir.path(), {"-y", "y", "--terms", "1", "--json", "d.csv"});
  ASSERT_EQ(c.status, 0) << c.err;
  const json jc = json::parse(c.out);
  EXPECT_EQ(jc["fit"]["r2"].get<double>(), 0.0);
  EXPECT_EQ(jc["fit"]["r2_adjusted"].get<double>(), 0.0);
  EXPECT_TRUE(jc["fit"]["F_statistic"].is_null());
  EXPECT_TRUE(jc["fit"]["F_p"].is_null());
  ExpectAsR(jc, RunR(dir, "y ~ 1", ""), 1e-9, "constant alone");

  std::string exact = "x,y,k\n";
  for (int i = 1; i <= 9; ++i)
    exact += std::to_string(i) + "," + std::to_string(4 + 3 * i) + ",7\n";
  dir.Write("e.csv", exact);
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
    const FitRun text = RunFit(dir.path(), {"-y", "y", "--terms", "1,x:X", precision, "e.csv"});
    EXPECT_NE(text.out.find("\nessentially perfect fit: t and p are not meaningful\n"),
              std::string::npos)
        << text.out;
  }
  // A constant y: R² is not defined.
  const FitRun k = RunFit(dir.path(), {"-y", "k", "--terms", "1,x:X", "--json", "e.csv"});
  ASSERT_EQ(k.status, 0) << k.err;
  const json jk = json::parse(k.out);
  EXPECT_TRUE(jk["fit"]["r2"].is_null());
  EXPECT_EQ(jk["fit"]["r2_note"], "R-squared is not defined: the dependent values are all equal");
}

}  // namespace
}  // namespace velto::batch_test
