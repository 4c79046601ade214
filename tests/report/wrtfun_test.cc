// SPDX-License-Identifier: MIT
// The FORTRAN function writer: the lines as the screen and the printed copy
// receive them. (That the lines compile and compute the fit is shown in
// fortran_test.cc.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state/shared_state.h"
#include "report/report_fixture.h"
#include "report/wrtfun.h"
#include "support/memory_env.h"

namespace velto {
namespace {

using report_test::Lines;
using report_test::SetModel;
using report_test::SetTerms;
using report_test::Term;

// The generated lines between the heading and RETURN (the FUNCTION line
// first), as shown on the screen.
std::vector<std::string> Body(ScriptedRun& run) {
  // The frame takes five entries: a blank line and the heading in front; RETURN, END and an empty
  // entry behind. The last one comes from the blank line that closes the screen output.
  std::vector<std::string> lines = Lines(run.Out(), "\n");
  EXPECT_GE(lines.size(), 7u);
  // EXPECT does not leave the function, so this return keeps the checks below from indexing past
  // the end. Callers see an empty body.
  if (lines.size() < 7) return {};
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "this will compile in FORTRAN \"as is\"");
  EXPECT_EQ(lines[lines.size() - 3], "      RETURN");
  EXPECT_EQ(lines[lines.size() - 2], "      END");
  EXPECT_EQ(lines.back(), "");
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 3);
}

const char kImplicit[] = "      IMPLICIT INTEGER*2 (I-N),REAL*4 (A-H,O-Z)";

// A positive coefficient is joined with a plus sign, while a negative one brings its own: "F=F+
// 1.5000" against "F=F  -.25000". The trailing blanks belong to fixed-width fields and count in
// the comparison.
TEST(Wrtfun, WritesTheExampleFunction) {
  ScriptedRun run("");
  SetModel(1, {2, 4});
  SetTerms({{0, 1, 2.0f}, {2, 2, 1.5f}, {4, 20, -0.25f}});
  WRTFUN();
  EXPECT_EQ(run.Out(),
            "\n"
            "this will compile in FORTRAN \"as is\"\n"
            "      FUNCTION X1(X2,X4)\n"
            "      IMPLICIT INTEGER*2 (I-N),REAL*4 (A-H,O-Z)\n"
            "      F=  2.0000    \n"
            "      X=X2\n"
            "      F=F+  1.5000    *X           \n"
            "      X=X4\n"
            "      F=F  -.25000    *ALOG(X)     \n"
            "      X1=F\n"
            "      RETURN\n"
            "      END\n"
            "\n");
}

// The cases fix the order of the output. The constant comes first wherever it stands among the
// terms, and "F=0." replaces it if there is none. Arguments follow the order of the model, but the
// X= lines follow the order of the terms: terms on columns 9 and 3 give the arguments X3,X9 and
// yet X=X9 first.
TEST(Wrtfun, ShapesOfTheFunction) {
  struct Case {
    const char* name;
    int dep;
    std::vector<int> indep;
    std::vector<Term> terms;
    std::vector<std::string> body;  // FUNCTION line to the result line
  };
  const Case cases[] = {
      // A FUNCTION statement needs its parentheses even without arguments.
      {"intercept alone", 3, {1, 2}, {{0, 1, 4.5f}},
       {"      FUNCTION X3()", kImplicit, "      F=  4.5000    ", "      X3=F"}},
      {"no constant term", 2, {1}, {{1, 3, 0.125f}},
       {"      FUNCTION X2(X1)", kImplicit, "      F=0.", "      X=X1",
        "      F=F+  .12500    *X**2        ", "      X2=F"}},
      {"zero coefficient takes the plus sign", 2, {1}, {{1, 41, 0.0f}, {0, 1, -7.0f}},
       {"      FUNCTION X2(X1)", kImplicit, "      F= -7.0000    ", "      X=X1",
        "      F=F+  .00000    *SIN(X)      ", "      X2=F"}},
      {"unused columns are not arguments", 5, {1, 2, 3, 4, 6, 7, 8, 9},
       {{9, 11, 1.0e-5f}, {3, 60, -123456.0f}, {0, 1, 1.0f}},
       {"      FUNCTION X5(X3,X9)", kImplicit, "      F=  1.0000    ", "      X=X9",
        "      F=F+ 1.00000E-05*X**(-1)     ", "      X=X3",
        "      F=F -1.23456E+05*COS(10.*X)  ", "      X5=F"}},
      {"one X= line for consecutive terms, a new one at each change", 1, {2, 3},
       {{2, 2, 1.0f}, {2, 20, 2.0f}, {3, 24, 3.0f}, {2, 32, 4.0f}, {2, 40, 5.0f}},
       {"      FUNCTION X1(X2,X3)", kImplicit, "      F=0.", "      X=X2",
        "      F=F+  1.0000    *X           ", "      F=F+  2.0000    *ALOG(X)     ",
        "      X=X3", "      F=F+  3.0000    *X**(1./2.)  ", "      X=X2",
        "      F=F+  4.0000    *EXP(X)      ", "      F=F+  5.0000    *EXP(-X)/X   ",
        "      X1=F"}},
      {"the first constant term is the constant", 2, {1},
       {{1, 2, 1.0f}, {0, 1, 12345.0f}},
       {"      FUNCTION X2(X1)", kImplicit, "      F=  12345.    ", "      X=X1",
        "      F=F+  1.0000    *X           ", "      X2=F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run("");
    // Sets the dependent column and leaves NIND at 0; the variables come from a vector, which
    // SetModel does not accept, so they are stored directly afterwards.
    SetModel(c.dep, std::initializer_list<int>());
    G.NIND = static_cast<int16_t>(c.indep.size());
    for (size_t v = 0; v < c.indep.size(); ++v)
      G.ICOL(static_cast<int>(v) + 2) = static_cast<int16_t>(c.indep[v]);
    SetTerms(c.terms);
    WRTFUN();
    EXPECT_EQ(Body(run), c.body);
  }
}

TEST(Wrtfun, EightArgumentsStayWithinTheStatementField) {
  ScriptedRun run("");
  SetModel(9, {1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<Term> terms;
  // Eight terms on eight different columns, so that each needs its own X= line. The coefficient is
  // negative and near the largest float, which calls for a sign and a two-digit exponent.
  for (int c = 1; c <= 8; ++c) terms.push_back({c, 20 + c, -3.0e38f});
  SetTerms(terms);
  WRTFUN();
  const std::vector<std::string> body = Body(run);
  // Body returns nothing when the output is too short, and body[0] would then read outside the
  // vector.
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[0], "      FUNCTION X9(X1,X2,X3,X4,X5,X6,X7,X8)");
  // Columns 73 and up are not part of the statement in fixed-form FORTRAN. The FUNCTION line with
  // eight arguments takes 42.
  for (const std::string& line : body) EXPECT_LE(line.size(), 72u) << line;
}

// Compared with the screen, the printed copy ends its lines with CR LF and has no blank line after
// END; the blanks at the ends of lines are kept.
TEST(Wrtfun, PrintedCopyHasTheLinesWithTheirBlanks) {
  ScriptedRun run("");
  G.PRCOPY = true;
  SetModel(1, {2, 4});
  SetTerms({{0, 1, 2.0f}, {2, 2, 1.5f}, {4, 20, -0.25f}});
  WRTFUN();
  EXPECT_EQ(run.Printed(),
            "\r\n"
            "this will compile in FORTRAN \"as is\"\r\n"
            "      FUNCTION X1(X2,X4)\r\n"
            "      IMPLICIT INTEGER*2 (I-N),REAL*4 (A-H,O-Z)\r\n"
            "      F=  2.0000    \r\n"
            "      X=X2\r\n"
            "      F=F+  1.5000    *X           \r\n"
            "      X=X4\r\n"
            "      F=F  -.25000    *ALOG(X)     \r\n"
            "      X1=F\r\n"
            "      RETURN\r\n"
            "      END\r\n");
}

TEST(Wrtfun, ChangesOnlyTheReportAndInputLines) {
  ScriptedRun run("");
  SetModel(1, {2, 4});
  SetTerms({{0, 1, 2.0f}, {2, 2, 1.5f}, {4, 20, -0.25f}});
  static SharedState before, after;
  // Copying bytes instead of assigning carries any padding along, so that memcmp can compare the
  // structures as a whole.
  std::memcpy(&before, &G, sizeof G);
  WRTFUN();
  std::memcpy(&after, &G, sizeof G);
  // The two line buffers may change; making them equal in the copy leaves the comparison to
  // everything else in G.
  after.OUTLIN = before.OUTLIN;
  after.INPLIN = before.INPLIN;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // The FUNCTION statement is still in INPLIN afterwards, closed by a "<" that does not appear in
  // the output. The 25 characters are the 24 of the statement and this mark.
  EXPECT_EQ(std::string(G.INPLIN.data(), 25), "      FUNCTION X1(X2,X4)<");
}

}  // namespace
}  // namespace velto
