// SPDX-License-Identifier: MIT
// The terms of --terms and the columns they name.
#include "batch/terms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/column_ref.h"

namespace velto::batch {
namespace {

using engine::FormulaTerm;

// Runs the parser of term lists, the lookup of columns and the suitability rule on small tables of
// cases, accepted lists apart from refused ones. The tests share these names: entry 0 is a filler
// so that column numbers index the list directly, and column 4 is named "2" on purpose, to clash
// with the number of another column. Column 4 is also the dependent column in the parser's cases.
const std::vector<std::string> kNames = {"", "T", "p", "ln p", "2"};

// Compares in order, so a list with the right terms in another sequence fails.
bool Same(const std::vector<FormulaTerm>& a, const std::vector<FormulaTerm>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].column != b[k].column || a[k].function != b[k].function || a[k].power != b[k].power)
      return false;
  return true;
}

TEST(Terms, EveryWayOfWritingATerm) {
  const struct {
    const char* list;
    // A catalogue term is {column, function, 0} and a power outside the catalogue {column, 0,
    // power}. X**n for n from 1 to 9 is function n + 1, so X**2 gives 3; X**(-n) is function 10 +
    // n, so X**-3 gives 13. From 10 on the power itself is stored. The constant is {0, 1, 0} even
    // when written with a column, as in 1:1.
    std::vector<FormulaTerm> terms;
  } cases[] = {
      {"1", {{0, 1, 0}}},
      {"1, 1:11, 1:20", {{0, 1, 0}, {1, 11, 0}, {1, 20, 0}}},
      {"T:X**(-1),T:ALOG(X)", {{1, 11, 0}, {1, 20, 0}}},
      {"1:alog(x), 1: sin(3.*x)", {{1, 20, 0}, {1, 43, 0}}},
      {"1:X, 1:X**2, 1:X**9", {{1, 2, 0}, {1, 3, 0}, {1, 10, 0}}},
      {"1:X**-3,1:X**(-9)", {{1, 13, 0}, {1, 19, 0}}},
      {"1:X**10,1:X**(-20),1:X**+12", {{1, 0, 10}, {1, 0, -20}, {1, 0, 12}}},
      {"1:1", {{0, 1, 0}}},
      {"2:60", {{2, 60, 0}}},
      {"ln p:X**(1./3.)", {{3, 23, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<FormulaTerm> got;
    std::string error;
    // The first 4 is the number of columns and the second the dependent column. The empty list of
    // independent columns sets no limit.
    ASSERT_TRUE(ParseTerms(c.list, 4, kNames, 4, {}, &got, &error)) << error;
    EXPECT_TRUE(Same(got, c.terms)) << testing::PrintToString(got.size());
  }
}

TEST(Terms, Refusals) {
  const struct {
    const char* list;
    // Left empty, any column but the dependent one may be named; {1, 2} in the last case is what
    // makes column 3 a refusal.
    std::vector<int> allowed;
    const char* error;
  } cases[] = {
      {"1,", {}, "--terms: an empty term in 1,"},
      {"2", {}, "--terms: 2 is neither 1 nor COL:F"},
      {"5:2", {}, "--terms: 5:2: unknown column 5 (the data have 4 columns)"},
      {"q:2", {}, "--terms: q:2: unknown column q"},
      {"1:61", {}, "--terms: 1:61: no catalogue function 61 (1 to 60)"},
      {"1:0", {}, "--terms: 1:0: no catalogue function 0 (1 to 60)"},
      {"1:LOG(X)", {}, "--terms: 1:LOG(X): no catalogue function LOG(X)"},
      {"1:X**21", {}, "--terms: 1:X**21: the power in X**21 is not from -20 to 20"},
      {"1:X**0", {}, "--terms: 1:X**0: the power in X**0 is not from -20 to 20 or is 0"},
      {"4:2", {}, "--terms: 4:2: column 4 is the dependent column"},
      {"1:2,1:X", {}, "--terms: 1:X is given twice"},
      {"1,2:1", {}, "--terms: the constant is given twice"},
      {"3:2", {1, 2}, "--terms: 3:2: column 3 is not among the independent columns of -x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<FormulaTerm> got;
    std::string error;
    EXPECT_FALSE(ParseTerms(c.list, 4, kNames, 4, c.allowed, &got, &error));
    // Only the start of the message is compared, so a case need not spell out its tail.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(Columns, NumbersWinOverNamesAndNamesAreExact) {
  int c = 0;
  std::string error;
  ASSERT_TRUE(ResolveColumn("2", 4, kNames, &c, &error));
  EXPECT_EQ(c, 2);  // the number, not the column named "2"
  ASSERT_TRUE(ResolveColumn("ln p", 4, kNames, &c, &error));
  EXPECT_EQ(c, 3);
  EXPECT_FALSE(ResolveColumn("LN P", 4, kNames, &c, &error));
  // Column numbers begin at 1, so 0 is refused although the list of names has an entry there.
  EXPECT_FALSE(ResolveColumn("0", 4, kNames, &c, &error));
  // A name held by two columns is refused rather than settled in favour of the first.
  const std::vector<std::string> twice = {"", "a", "a"};
  EXPECT_FALSE(ResolveColumn("a", 2, twice, &c, &error));
  EXPECT_EQ(error, "the name a names more than one column (1 and 2): give the number");
}

// The two numbers after the term are the smallest and largest value of its column. Several cases
// sit right on a limit: a minimum of 0 for the logarithm, a maximum of 100 for X**8.
TEST(Terms, SuitabilityFollowsTheCatalogue) {
  using engine::Quad;
  // Single precision: SUIT on the single range, as the interactive program.
  EXPECT_FALSE(Suits({1, 20, 0}, 0, 5, Precision::kSingle));   // ALOG(X) needs XMIN > 0
  EXPECT_TRUE(Suits({1, 22, 0}, 0, 5, Precision::kSingle));    // X**(1./4.) admits 0
  EXPECT_FALSE(Suits({1, 9, 0}, 1, 100, Precision::kSingle));  // X**8 needs M < 100
  // Extended: the quadruple rule, which admits no value below zero.
  EXPECT_FALSE(Suits({1, 20, 0}, static_cast<Quad>(-1e-50), 1, Precision::kExtended));
  EXPECT_TRUE(Suits({1, 20, 0}, static_cast<Quad>(0.5), 1, Precision::kExtended));
  // A power beyond the catalogue: negative ones need one side of zero.
  EXPECT_FALSE(Suits({1, 0, -12}, -1, 1, Precision::kExtended));
  EXPECT_TRUE(Suits({1, 0, -12}, 1, 2, Precision::kExtended));
  // A positive power has no pole, so a range on both sides of zero is accepted.
  EXPECT_TRUE(Suits({1, 0, 12}, -1, 1, Precision::kSingle));
}

}  // namespace
}  // namespace velto::batch
