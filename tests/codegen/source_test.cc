// SPDX-License-Identifier: MIT
// The written source's names, its language names, and the f77 source in
// single precision against the interactive program's own listing. (That
// every language's source runs and gives the fit's values is shown in
// toolchains_test.cc.)
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "codegen/fit_table.h"
#include "codegen/identifier.h"
#include "codegen/language.h"
#include "codegen/math_text.h"
#include "codegen/source.h"
#include "state/shared_state.h"
#include "report/report_fixture.h"
#include "report/wrtfun.h"
#include "support/memory_env.h"

namespace velto::codegen_test {
namespace {

using codegen::Language;

// Each name that LanguageName gives must parse back to the same language, so kLanguages,
// LanguageName and ParseLanguage have to change together.
TEST(Source, LanguageNames) {
  for (Language lang : codegen::kLanguages)
    EXPECT_EQ(codegen::ParseLanguage(codegen::LanguageName(lang)), lang);
  // Spellings beyond those LanguageName gives: "MATLAB" stands for the Octave source, and
  // "javascript" for kJs rather than kJsClassic.
  EXPECT_EQ(codegen::ParseLanguage("C++"), Language::kCpp);
  EXPECT_EQ(codegen::ParseLanguage("Fortran90"), Language::kF90);
  EXPECT_EQ(codegen::ParseLanguage("MATLAB"), Language::kOctave);
  EXPECT_EQ(codegen::ParseLanguage("javascript"), Language::kJs);
  // Matching takes the whole name: the empty string, a bare "fortran" and a name with a space
  // inside give nullopt, not a nearest guess.
  for (const char* bad : {"", "fortran", "c#", "pascal", "f 77"})
    EXPECT_EQ(codegen::ParseLanguage(bad), std::nullopt) << bad;
}

// Each row builds a formula from a header and a list of columns, and checks the names MakeNames
// picks with its default options. The rows show the fallbacks: a name that cannot serve as an
// argument mostly gives way to X<n>, n being the column's number, while a function name that
// clashes with a library gets the suffix _fit where the language allows it.
TEST(Source, NamesOfTheFunctionAndItsArguments) {
  struct Case {
    const char* what;
    Language lang;
    std::vector<std::string> names;  // header names of columns 1..
    int y;
    // In the order of the terms, not of the arguments: the first row lists {2, 1} and still
    // expects X1 before X2, since without a chosen order the arguments go by rising column number.
    std::vector<int> columns;        // the terms' columns
    std::string function;
    std::vector<std::string> arguments;
  };
  // In the row for the f90 module, column 2 makes the function y and so its module y_fit; that is
  // why a column called y_fit falls back to X1.
  const Case cases[] = {
      {"no header names", Language::kC, {}, 3, {2, 1}, "X3", {"X1", "X2"}},
      {"other characters become one _", Language::kPython, {"T (K)", "ln P"}, 2, {1},
       "ln_P", {"T_K"}},
      {"Fortran 77 keeps letters and digits in upper case (LNP would be an integer)",
       Language::kF77, {"T (K)", "ln p"}, 2, {1}, "X2", {"TK"}},
      {"Fortran 77: an initial I-N would be an integer", Language::kF77, {"mass", "force"}, 2,
       {1}, "FORCE", {"X1"}},
      {"Fortran 77: six characters, then equal names serve neither", Language::kF77,
       {"temperature_in", "temperature_out", "y"}, 3, {1, 2}, "Y", {"X1", "X2"}},
      {"31 characters elsewhere", Language::kJs,
       {"a_very_long_column_name_of_forty_characters", "y"}, 2, {1}, "y",
       {"a_very_long_column_name_of_fort"}},
      {"a leading digit", Language::kR, {"2theta", "y"}, 2, {1}, "y", {"X1"}},
      {"reserved words and the body's own names", Language::kPython, {"lambda", "math", "y"},
       3, {1, 2}, "y", {"X1", "X2"}},
      {"C: the maths library's names", Language::kC, {"log", "y1", "sinf"}, 2, {1, 3}, "X2",
       {"X1", "X3"}},
      {"C++ keywords", Language::kCpp, {"class", "speed"}, 2, {1}, "speed", {"X1"}},
      {"Octave: keywords, helpers and shadowed built-ins", Language::kOctave,
       {"end", "real_log", "time", "rate"}, 4, {1, 2, 3}, "rate", {"X1", "X2", "X3"}},
      {"Fortran ignores case", Language::kF90, {"t", "T", "p"}, 3, {1, 2}, "p", {"X1", "X2"}},
      {"C distinguishes case", Language::kC, {"t", "T", "p"}, 3, {1, 2}, "p", {"t", "T"}},
      {"X<digits> of another column", Language::kJs, {"X2", "X1", "y"}, 3, {1, 2}, "y",
       {"X1", "X2"}},
      {"X<digits> of its own column", Language::kJs, {"X1", "b", "y"}, 3, {1, 2}, "y",
       {"X1", "b"}},
      {"f90: the module's name", Language::kF90, {"y_fit", "y"}, 2, {1}, "y", {"X1"}},
      {"the constant alone has no arguments", Language::kOctave, {"y"}, 1, {}, "y", {}},
      {"R: a base function's name gets a suffix, an argument keeps it", Language::kR,
       {"c", "length"}, 2, {1}, "length_fit", {"c"}},
      {"C: a library name gets a suffix, an argument's an underscore", Language::kC,
       {"time", "signal"}, 2, {1}, "signal_fit", {"time_"}},
      {"C++: std names too", Language::kCpp, {"x", "distance"}, 2, {1}, "distance_fit", {"x"}},
      {"Fortran 77 has no underscore: a clash takes X<n>", Language::kF77, {"T", "SIGNAL"}, 2,
       {1}, "X2", {"T"}},
      {"Fortran 90: intrinsics in any case", Language::kF90, {"T", "Time"}, 2, {1}, "Time_fit",
       {"T"}},
      {"Octave: built-in functions", Language::kOctave, {"t", "load"}, 2, {1}, "load_fit", {"t"}},
      {"Python: builtins", Language::kPython, {"t", "print"}, 2, {1}, "print_fit", {"t"}},
      {"JavaScript: globals of node and of a browser", Language::kJsClassic, {"t", "status"},
       2, {1}, "status_fit", {"t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Formula f;
    f.y_column = c.y;
    // Columns count from 1, so slot 0 is filled with an empty name and names[k] belongs to column
    // k. With no header names the vector ends there, shorter than the column numbers in use.
    f.names = {""};
    f.names.insert(f.names.end(), c.names.begin(), c.names.end());
    // Column 0 is the constant term. It takes no argument, which is why the row with no other
    // column expects an empty list.
    f.terms = {{0, 1, 0}};
    // Function 2 is the variable itself, as the table in MathText below shows.
    for (int col : c.columns) f.terms.push_back({col, 2, 0});
    const codegen::Names n = codegen::MakeNames(f, c.lang);
    EXPECT_EQ(n.function, c.function);
    EXPECT_EQ(n.arguments, c.arguments);
  }
}

// --name: the name given, an argument of that name giving way; the order of
// -x, columns it does not list after it.
TEST(Source, NameAndOrderAsTheCommandLineChose) {
  // Three columns in use and y in the fourth, so that a chosen order can leave one of them out.
  engine::Formula f;
  f.y_column = 4;
  f.names = {"", "a", "b", "c", "y"};
  f.terms = {{0, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}};
  // The order {3, 1} puts c and a first and the unlisted column 2 last. That column's own name, b,
  // is now the function's, so its argument becomes X2.
  codegen::Names n = codegen::MakeNames(f, Language::kPython, {"b", {3, 1}});
  EXPECT_EQ(n.function, "b");
  EXPECT_EQ(n.columns, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(n.arguments, (std::vector<std::string>{"c", "a", "X2"}));
  // The last :: parts the namespace from the function; what comes before it stays whole, inner ::
  // included.
  n = codegen::MakeNames(f, Language::kCpp, {"thermo::water::psat", {}});
  EXPECT_EQ(n.name_space, "thermo::water");
  EXPECT_EQ(n.function, "psat");
  n = codegen::MakeNames(f, Language::kF77, {"psat", {}});
  EXPECT_EQ(n.function, "PSAT");
  n = codegen::MakeNames(f, Language::kF90, {"psat", {}});
  // The module needs a name other than the function's, and gets it from the suffix.
  EXPECT_EQ(n.module, "psat_fit");
  std::string why;
  // The same name can be good in one language and bad in another: a dot is part of a name in R but
  // not in Python.
  EXPECT_TRUE(codegen::ValidFunctionName("psat.water", Language::kR, &why)) << why;
  EXPECT_FALSE(codegen::ValidFunctionName("psat.water", Language::kPython, &why));
  EXPECT_FALSE(codegen::ValidFunctionName("a__b", Language::kC, &why));
  EXPECT_FALSE(codegen::ValidFunctionName("abcdefg", Language::kF77, &why));
  // Holds the message of the last call only: seven characters against Fortran 77's six.
  EXPECT_EQ(why, "\"abcdefg\" is longer than 6 characters");
}

// Checks the text of single terms first, then of whole formulas with their coefficients.
TEST(MathText, TermsAndFormulas) {
  struct Case {
    int function;
    int power;
    const char* text;
  };
  // With function 0 the power counts instead: 12 gives T to the twelfth and -13 its reciprocal
  // form. The other rows select by the function's number and leave the power at 0.
  const Case terms[] = {
      {2, 0, "T"},          {3, 0, "T\u00b2"},          {10, 0, "T\u2079"},
      {11, 0, "1/T"},       {13, 0, "1/T\u00b3"},       {20, 0, "ln T"},
      {21, 0, "T ln T"},    {22, 0, "\u221cT"},         {24, 0, "\u221aT"},
      {25, 0, "\u221bT\u00b2"}, {29, 0, "1/\u221aT"}, {32, 0, "exp(T)"},
      {34, 0, "exp(T)/T"},  {35, 0, "exp(1/T)"},         {37, 0, "exp(1/T)/T"},
      {39, 0, "T exp(\u2212T)"}, {41, 0, "sin T"},      {43, 0, "sin(3T)"},
      {60, 0, "cos(10T)"},  {0, 12, "T\u00b9\u00b2"},  {0, -13, "1/T\u00b9\u00b3"},
      {1, 0, "1"},
  };
  for (const Case& c : terms)
    EXPECT_EQ(codegen::MathTerm({1, c.function, c.power}, "T"), c.text) << c.function;

  // Column 2 has an empty name and so prints as X2. Coefficients are rounded to five significant
  // digits without trailing zeros, and a negative one turns the joining sign to minus: -6911.8797
  // becomes "− 6911.9".
  engine::Formula f;
  f.y_column = 3;
  f.names = {"", "T", "", "ln P"};
  f.terms = {{0, 1, 0}, {1, 11, 0}, {1, 20, 0}, {2, 3, 0}, {1, 29, 0}};
  f.coef = {58.261224183839839, -6911.8797178237452, -5.3387084015806584, 1.25e-5, 2.5};
  EXPECT_EQ(codegen::MathFormula(f),
            "58.261 \u2212 6911.9/T \u2212 5.3387 ln T + 1.25\u00d710\u207b\u2075 X2\u00b2 + "
            "2.5/\u221aT");
  // A name that is more than one plain word is put in brackets after ln, and a coefficient of
  // exactly a power of ten loses its leading 1.
  f.names[1] = "T (K)";
  f.terms = {{1, 20, 0}};
  f.coef = {-1.0e300};
  EXPECT_EQ(codegen::MathPieces(f), std::vector<std::string>{"\u221210\u00b3\u2070\u2070 ln [T (K)]"});
  // The coefficient is still there, so this also shows that the terms alone decide what is
  // written.
  f.terms.clear();
  EXPECT_EQ(codegen::MathFormula(f), "0");
}

// The lines the interactive program lists for the fit, FUNCTION to END.
std::vector<std::string> Listing(const engine::Formula& f) {
  // WRTFUN works on the global state G and its output is read back from this object, so it has to
  // live until run.Out() below. Its script is empty: no answers are supplied.
  ScriptedRun run("");
  std::set<int> used;
  for (const engine::FormulaTerm& t : f.terms)
    if (t.column != 0) used.insert(t.column);
  // ICOL(1) is the dependent column and the independent ones follow. The set gives each column
  // once in rising order: y in 3 with terms in 2, 1 and 2 gives ICOL = 3, 1, 2 and NIND = 2.
  G.ICOL(1) = static_cast<int16_t>(f.y_column);
  G.NIND = static_cast<int16_t>(used.size());
  int v = 1;
  for (int c : used) G.ICOL(++v) = static_cast<int16_t>(c);
  std::vector<report_test::Term> terms;
  // The coefficients are narrowed to float, the precision of the source they are compared with. A
  // term's power is not passed on, so the formula may hold only terms with a function number.
  for (size_t k = 0; k < f.terms.size(); ++k)
    terms.push_back({f.terms[k].column, f.terms[k].function, static_cast<float>(f.coef[k])});
  report_test::SetTerms(terms);
  WRTFUN();
  std::vector<std::string> lines = report_test::Lines(run.Out(), "\n");
  // The heading, then FUNCTION to END, then an empty line.
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

// Compares WriteSource with Listing for the fits of the table that both can express.
TEST(Source, Fortran77InSinglePrecisionIsTheInteractiveListing) {
  for (Fit& fit : FitTable()) {
    engine::Formula& f = fit.formula;
    // Single precision is needed, and no term with function 0, since Listing has no way to hand
    // over a power.
    bool catalogue = f.single;
    for (const engine::FormulaTerm& t : f.terms) catalogue = catalogue && t.function != 0;
    if (!catalogue) continue;
    SCOPED_TRACE(fit.name);
    f.names.clear();  // the interactive program's columns have no names
    // Only the comment lines at the top are dropped below. From the first other line on, every
    // line must match, spaces included.
    std::vector<std::string> written = report_test::Lines(WriteSource(f, Language::kF77), "\n");
    while (!written.empty() && written.front().rfind("C ", 0) == 0) written.erase(written.begin());
    EXPECT_EQ(written, Listing(f));
  }
}

}  // namespace
}  // namespace velto::codegen_test
