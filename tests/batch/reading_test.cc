// SPDX-License-Identifier: MIT
// velto-fit on real tables, run as a script runs it: rows with missing
// values left out as R's lm(na.action = na.omit) leaves them out, what the
// reading passed over said in the report and the JSON, predictions that
// line up with their rows, and the refusals of reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// A table like R's airquality: ozone from solar radiation, wind and
// temperature, with missing values of every kind in the model's columns
// and in a column the model does not use (month).
std::string AirqualityLike(int* complete) {
  std::mt19937 gen(153);
  std::uniform_real_distribution<double> u(0, 1);
  const char* missing[] = {"NA", "", "nan", ".", "N/A", "null", "NaN"};
  std::string s = "ozone,solar,wind,temp,month\n";
  *complete = 0;
  for (int i = 0; i < 153; ++i) {
    const double solar = std::round(7 + 327 * u(gen));
    const double wind = std::round(10 * (2 + 18 * u(gen))) / 10;
    const double temp = std::round(56 + 41 * u(gen));
    const double ozone = std::round(-60 + 0.06 * solar - 3.3 * wind + 1.6 * temp + 20 * u(gen));
    std::string f[5] = {Number(ozone), Number(solar), Number(wind), Number(temp),
                        Number(5 + i / 31)};
    bool used_missing = false;
    for (int c = 0; c < 5; ++c)
      if (u(gen) < 0.08) {
        f[c] = missing[gen() % std::size(missing)];
        used_missing = used_missing || c < 4;
      }
    if (!used_missing) ++*complete;
    s += f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "\n";
  }
  return s;
}

TEST(Reading, MissingValuesAsRsLmWithNaOmit) {
  TempDir dir;
  int complete = 0;
  dir.Write("air.csv", AirqualityLike(&complete));
  const FitRun r = RunFit(dir.path(), {"-y", "ozone", "--terms", "1,solar:X,wind:X,temp:X",
                                       "--json", "air.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_EQ(j["rows_read"], 153);
  EXPECT_EQ(j["rows_used"], complete);
  EXPECT_EQ(j["points"], complete);
  EXPECT_EQ(j["rows_left_out"], 153 - complete);
  EXPECT_EQ(j["rows_left_out_lines"].size(), static_cast<size_t>(153 - complete));

  dir.Write("fit.R",
            "d <- read.csv('air.csv', na.strings = c('NA', '', 'nan', '.', 'N/A', 'null', "
            "'NaN'))\n"
            "m <- lm(ozone ~ solar + wind + temp, data = d, na.action = na.omit)\n"
            "cat(nobs(m), sprintf('%.17g', coef(m)), sprintf('%.17g', sqrt(diag(vcov(m)))), "
            "sep = '\\n')\n"
            "cat(as.integer(na.action(m)) + 1L, sep = ' ')\n");
  const std::string command =
      "cd '" + dir.path().string() + "' && Rscript --vanilla fit.R > r.txt 2> r.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir.path() / "r.err");
  std::istringstream in(ReadWholeFile(dir.path() / "r.txt"));
  long long nobs = 0;
  in >> nobs;
  EXPECT_EQ(nobs, complete);
  for (const char* field : {"coefficient", "std_error"})
    for (size_t k = 0; k < 4; ++k) {
      double want = 0;
      in >> want;
      const double got = j["terms"][k][field].get<double>();
      EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << field << " " << k;
    }
  // R's left-out rows, as line numbers of the file (the header is line 1).
  std::vector<long long> r_lines;
  for (long long l; in >> l;) r_lines.push_back(l);
  EXPECT_EQ(j["rows_left_out_lines"].get<std::vector<long long>>(), r_lines);

  // The text report says so; --missing=error refuses the file.
  const FitRun t = RunFit(dir.path(), {"-y", "ozone", "--terms", "1,solar:X,wind:X,temp:X",
                                       "air.csv"});
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("\n" + std::to_string(153 - complete) +
                       " rows left out for a missing value in a column the model uses, at "
                       "lines " + std::to_string(r_lines[0]) + ", "),
            std::string::npos)
      << t.out;
  const FitRun e = RunFit(dir.path(), {"-y", "ozone", "--terms", "1,solar:X,wind:X,temp:X",
                                       "--missing=error", "air.csv"});
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.err.rfind("velto-fit: air.csv:" + std::to_string(r_lines[0]) + ": column ", 0), 0u)
      << e.err;
  EXPECT_EQ(RunFit(dir.path(), {"--missing=maybe", "air.csv"}).err,
            "velto-fit: --missing is omit or error, not maybe (velto-fit --help lists the "
            "options)\n");
}

// Every row of the predict file gives one line, in order.
TEST(Reading, PredictionsLineUpWithTheirRows) {
  TempDir dir;
  dir.Write("d.csv", "y,T\n1,300\n2,310\n3.1,320\n3.9,330\n5.2,340\n");
  dir.Write("p.csv", "T\n300\nabc\n320\n");
  dir.Write("q.csv", "T\n310\n-5\nNA\n");
  const FitRun r = RunFit(dir.path(), {"-y", "y", "--terms", "1,T:X", "--predict", "p.csv",
                                       "d.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 4u) << r.out;
  EXPECT_EQ(got[0],
            "T,y,se,confidence_low,confidence_high,prediction_low,prediction_high,reason");
  EXPECT_EQ(got[1].rfind("300,0.97", 0), 0u);
  EXPECT_EQ(got[2], ",,,,,,,line 3: column 1 (T) is not a number: abc");
  EXPECT_EQ(got[3].rfind("320,3.03", 0), 0u);
  EXPECT_EQ(got[3].back(), ',');
  // Outside the formula's domain, and a missing value.
  const FitRun q = RunFit(dir.path(), {"-y", "y", "--terms", "1,T:ALOG(X)", "--predict", "q.csv",
                                       "d.csv"});
  ASSERT_EQ(q.status, 0) << q.err;
  EXPECT_NE(q.out.find("\n-5,,,,,,,outside the formula's domain\n"), std::string::npos)
      << q.out;
  EXPECT_NE(q.out.find("\n,,,,,,,line 4: column 1 (T) has a missing value (NA)\n"),
            std::string::npos)
      << q.out;
}

// A file of one endless line, and lines passed over in free format.
TEST(Reading, EndlessLinesAndLinesPassedOver) {
  TempDir dir;
  const FitRun z = RunFit(dir.path(), {"/dev/zero"});
  EXPECT_EQ(z.status, 2);
  EXPECT_EQ(z.err,
            "velto-fit: /dev/zero:1: the line is longer than 67108864 bytes, the longest line "
            "velto-fit reads\n");
  std::string file = "x y\n";
  for (int i = 1; i <= 20; ++i)
    file += i == 7 ? "5 1O.3\n" : i == 9 ? "oops\n" : std::to_string(i) + " " + Number(i * 1.5) + "\n";
  dir.Write("f.txt", file);
  const FitRun r = RunFit(dir.path(), {"-y", "2", "--terms", "1,1:X", "f.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n1 line passed over: 10\n1 line read only in part: 8\n"),
            std::string::npos)
      << r.out;
  const FitRun j = RunFit(dir.path(), {"-y", "2", "--terms", "1,1:X", "--json", "f.txt"});
  const json d = json::parse(j.out);
  EXPECT_EQ(d["rows_read"], 20);
  EXPECT_EQ(d["rows_used"], 19);
  EXPECT_EQ(d["rows_left_out_lines"], json::array({10}));
  EXPECT_EQ(d["lines_read_in_part_lines"], json::array({8}));
  // Every row left out: too few points, and why.
  dir.Write("na.csv", "y,x\nNA,1\n2,NA\n3,4\n");
  const FitRun n = RunFit(dir.path(), {"na.csv"});
  EXPECT_EQ(n.status, 1);
  EXPECT_EQ(n.err,
            "velto-fit: too few points: 1 (a fit needs at least 3) (2 rows left out for a "
            "missing value in a column the model uses, at lines 2, 3)\n");
}

}  // namespace
}  // namespace velto::batch_test
