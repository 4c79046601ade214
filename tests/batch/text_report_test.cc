// SPDX-License-Identifier: MIT
// The report says in which arithmetic each of its tables was formed: the
// best-subset search of a single-precision run works in quadruple precision,
// so its term table's last row (5.95047E-05 on the vapour example) is not
// the single fit's residual (1.98580E-03) printed below it, and the report
// says so; so does the forward selection where its own fit of the terms in
// their order of choice is not the fit of the same terms sorted. Where it
// says nothing, the last row is the fit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/fit_run_support.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using nlohmann::json;

struct PrecisionCase {
  std::vector<std::string> args;
  std::vector<std::string> titles;  // in the text report, in this order
  std::string steps;                // the JSON report's steps_precision
  std::string fit, statistics;      // its fit_precision, statistics_precision
};

TEST(TextReport, EveryTableSaysItsArithmetic) {
  const std::vector<PrecisionCase> cases = {
      {{"--precision=single"},
       {"the columns, in single precision\n",
        "the steps of the best-subset search, in quadruple precision;\n"
        "its last row is the search's own fit, not the single-precision fit below\n",
        "the fit, in single precision\n", "the statistics of the fit, in double precision\n",
        "the agreement of data and fit, in single precision\n"},
       "quadruple", "single", "double"},
      {{"--precision=single", "--select=velto"},
       {"the steps of the forward selection, in single precision;\n"
        "its last row is the selection's own fit, not the fit below of the same terms in "
        "sorted order\n",
        "the fit, in single precision\n"},
       "single", "single", "double"},
      {{"--select=velto"},
       {"the steps of the forward selection, in double precision;\n"
        "its last row is the selection's own fit, not the quadruple-precision fit below\n",
        "the fit, in quadruple precision\n"},
       "double", "quadruple", "quadruple"},
      {{},
       {"the columns, in quadruple precision\n",
        "the steps of the best-subset search, in quadruple precision\nterm variable",
        "the fit, in quadruple precision\n", "the statistics of the fit, in quadruple precision\n",
        "the agreement of data and fit, in quadruple precision\n"},
       "quadruple", "quadruple", "quadruple"},
  };
  TempDir dir;
  const std::string vapour = Source("examples/vapour.dat").string();
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--agreement", "-y", "3", "-x", "1", vapour});
    const FitRun text = RunFit(dir.path(), args);
    ASSERT_EQ(text.status, 0) << text.err;
    size_t at = 0;
    for (const std::string& title : c.titles) {
      const size_t found = text.out.find(title, at);
      EXPECT_NE(found, std::string::npos) << title << "\n" << text.out;
      if (found != std::string::npos) at = found + title.size();
    }
    args.insert(args.begin(), "--json");
    const FitRun js = RunFit(dir.path(), args);
    ASSERT_EQ(js.status, 0) << js.err;
    const json doc = json::parse(js.out);
    EXPECT_EQ(doc["steps_precision"], c.steps);
    EXPECT_EQ(doc["fit_precision"], c.fit);
    EXPECT_EQ(doc["statistics_precision"], c.statistics);
    // The last step is the fit where the report does not say otherwise.
    const bool marked = text.out.find("its last row is the") != std::string::npos;
    EXPECT_EQ(doc["steps"].back()["residual"] != doc["fit"]["residual"], marked);
  }
}

}  // namespace
}  // namespace velto::batch_test
