// SPDX-License-Identifier: MIT
// The written source, run by each language's own toolchain over the table of
// fits, gives the fit's own evaluation: within 1e-13 relative in extended
// precision; in single precision bit for bit where the language has floats
// (c, cpp, f90), the formula of the single coefficients within 1e-13 where
// it has doubles only (python, js, r, octave), and the interactive
// program's listing (coefficients to 5 digits) in f77. No toolchain may
// warn about the source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "codegen/fit_table.h"
#include "codegen/identifier.h"
#include "codegen/source.h"
#include "codegen/toolchain_support.h"
#include "codegen/velto_fit_table.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::codegen_test {
namespace {

using codegen::Language;

// The terms' magnitudes at x: the scale of the rounding in a sum of them.
double TermScale(const engine::Formula& f, const std::vector<double>& x) {
  // Each term is evaluated alone, with its coefficient made positive, and the magnitudes are
  // added, so terms that cancel in f still count in full. For values 100 and -99 the fit is 1 but
  // the scale is 199. Clearing single keeps the scale itself in double.
  double scale = 0.0;
  for (size_t k = 0; k < f.terms.size(); ++k) {
    engine::Formula one = f;
    one.single = false;
    one.terms = {f.terms[k]};
    one.coef = {std::fabs(f.coef[k])};
    scale += std::fabs(engine::EvaluateFormula(one, x));
  }
  return scale;
}

// What the language's value must be at x, or why it is not.
std::string Check(Language lang, const engine::Formula& f, const std::vector<double>& x,
                  double fit, double value) {
  // Shared by the lambda and the cases below. Each return turns it into a std::string, so the text
  // is copied out before buf goes.
  char buf[200];
  auto relative = [&](double want) -> std::string {
    // The bound scales with want: for 2.0 the value may be off by 2e-13. A want of 0 asks for
    // exactly 0. The test is written so that NaN on either side makes the comparison false and is
    // reported, and two equal infinities fail as well, since their difference is NaN; the table's
    // points therefore need finite values.
    if (std::fabs(value - want) <= 1e-13 * std::fabs(want)) return "";
    std::snprintf(buf, sizeof buf, "%.17g, want %.17g (relative error %.3g)", value, want,
                  std::fabs(value - want) / std::fabs(want));
    return buf;
  };
  // An extended fit is held to the same bound in every language; the switch is reached by single
  // fits only.
  if (!f.single) return relative(fit);
  switch (lang) {
    case Language::kC:
    case Language::kCpp:
    case Language::kF90:
      // The float comes back as a double without loss, so plain equality is enough. Nine
      // significant digits in the message tell any two floats apart.
      if (value == fit) return "";
      std::snprintf(buf, sizeof buf, "%.9g, want %.9g bit for bit", value, fit);
      return buf;
    // Rounding a coefficient to 5 significant digits moves it by at most 5e-5 of itself (1.00005
    // against 1.0000 or 1.0001), and the rest of 6e-5 is left for the float arithmetic. The bound
    // goes by the terms, not by the fit, because cancellation keeps the errors while it shrinks
    // the sum: with terms 100 and -99 the slack is 6e-5 * 199 = 0.01194 although the fit is only
    // 1.
    case Language::kF77: {
      // Coefficients to 5 significant digits, the sum in float.
      const double slack = 6e-5 * TermScale(f, x);
      if (std::fabs(value - fit) <= slack) return "";
      std::snprintf(buf, sizeof buf, "%.9g, want %.9g within %.3g", value, fit, slack);
      return buf;
    }
    // These languages compute the single coefficients in double, so the float result in fit is not
    // the value to meet. The same formula is evaluated again with single off and the tight
    // relative bound applies to that.
    default: {
      engine::Formula doubles = f;
      doubles.single = false;
      return relative(engine::EvaluateFormula(doubles, x));
    }
  }
}

// The fixture holds no state. The language is the parameter, so a missing toolchain skips that
// language's test alone and the others still run.
class Toolchains : public ::testing::TestWithParam<Language> {};

TEST_P(Toolchains, SourceRunsAndGivesTheFitsValues) {
  const Language lang = GetParam();
  if (Toolchain(lang).empty()) GTEST_SKIP() << "no toolchain for " << codegen::LanguageName(lang);
  // Not const: VeltoFitTable gets the table by pointer before RunToolchain reads it, and both work
  // in the same temporary folder. Keep the two calls in this order, so that the toolchain is given
  // the table as VeltoFitTable leaves it.
  std::vector<Fit> fits = FitTable();
  TempDir dir;
  std::string log;
  ASSERT_TRUE(VeltoFitTable(dir.path().string(), lang, &fits, &log)) << log;
  const Outcome out = RunToolchain(lang, fits, dir.path().string());
  ASSERT_TRUE(out.ran) << out.log;
  for (size_t k = 0; k < fits.size(); ++k) {
    const Fit& fit = fits[k];
    SCOPED_TRACE(fit.name);
    int wrong = 0;
    std::string first;
    for (size_t p = 0; p < fit.points.size(); ++p) {
      // velto-fit's own value, which its formula gives back exactly.
      const double own = engine::EvaluateFormula(fit.formula, fit.points[p]);
      // The expected values are optional, but when present there must be one for each point. A
      // difference here means that the reference itself is in doubt, so the remaining points of
      // this fit are left out; mismatches counted so far are still reported after the loop.
      if (!fit.expected.empty() && !(fit.expected[p] == own)) {
        ADD_FAILURE() << "point " << p << ": velto-fit predicts " << fit.expected[p]
                      << ", its formula gives " << own;
        break;
      }
      // The same checks serve both result sets, and the pointer later tells which one failed. An
      // empty row is passed over, as arrays is where a language has no array call; any other row
      // needs a value for every point, because the index p is not checked.
      for (const std::vector<double>* values : {&out.values[k], &out.arrays[k]}) {
        if (values->empty()) continue;
        const std::string why = Check(lang, fit.formula, fit.points[p], own, (*values)[p]);
        if (why.empty()) continue;
        // Only the first mismatch is described while all are counted, so a fit wrong at every
        // point gives one failure and not a page of them.
        if (wrong++ == 0)
          first = "point " + std::to_string(p) + (values == &out.arrays[k] ? " (arrays)" : "") +
                  ": " + why;
      }
    }
    // The failure shows the source text for the language: the fit's own entry, indexed by the
    // Language value, or what WriteSource gives when the fit has none.
    EXPECT_EQ(wrong, 0) << first << "\n"
                        << (fit.source.empty() ? codegen::WriteSource(fit.formula, lang)
                                               : fit.source[static_cast<size_t>(lang)]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, Toolchains, ::testing::ValuesIn(codegen::kLanguages),
                         [](const ::testing::TestParamInfo<Language>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so a hyphen in a language's name has to be
                           // replaced.
                           std::string name(codegen::LanguageName(param_info.param));
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// Outside the data range a term can be undefined; each language's source
// gives there what its header comment says: the fit's own value (NaN or an
// infinity), except that Python on numbers raises the math module's errors.
TEST(UndefinedValues, AsEachLanguageDocumentsThem) {
  // The argument is kept as text because it is pasted into the driver's code and also parsed with
  // strtod for the wanted value, so both sides start from the same number.
  struct Term {
    std::string name;
    int function;
    std::string x;
    const char* python;  // what Python raises for the number x
  };
  // Each name serves as column name, function name and file name at once, and the drivers call it
  // without asking MakeNames. A new entry therefore needs a distinct name that is already a valid
  // identifier in all of these languages.
  const std::vector<Term> terms = {
      {"ulogneg", 20, "-1.0", "ValueError"},     {"ulogzero", 20, "0.0", "ValueError"},
      {"urootneg", 24, "-1.0", "ValueError"},    {"urecip", 11, "0.0", "ZeroDivisionError"},
      {"uexpinv", 35, "0.0", "ZeroDivisionError"}, {"uxlogx", 21, "0.0", "ValueError"},
  };
  // Runs parallel to terms: index k means the same entry in both, here and when the output is read
  // back.
  std::vector<engine::Formula> formulas;
  for (const Term& t : terms) {
    engine::Formula f;
    f.y_column = 2;
    f.names = {"", "x", t.name};
    f.terms = {{1, t.function, 0}};
    // One term with coefficient 1 and no constant, so the result is the bare term and its NaN or
    // infinity comes through unaltered.
    f.coef = {1.0};
    formulas.push_back(f);
  }

  // A driver is head, then call for each term in table order, then tail. Each call must print
  // exactly one line, or two for Python, because the reading loop below pairs lines with terms by
  // position alone.
  struct Script {
    Language lang;
    std::string extension;
    std::string command;
    std::function<std::string(const Term&)> call;  // one evaluation in the driver
    std::string head, tail;                        // of the driver
  };
  const std::vector<Script> scripts = {
      {Language::kC, ".c", "gcc -std=c99 -Wall -Wextra -Werror -o run *.c -lm && ./run",
       [](const Term& t) {
         // The block declares the function itself, so the driver needs no header for it, and the
         // *.c in the command links driver.c with the term files.
         return "    { double " + t.name + "(double); printf(\"%.17g\\n\", " + t.name + "(" +
                t.x + ")); }\n";
       },
       "#include <stdio.h>\nint main(void) {\n", "    return 0;\n}\n"},
      {Language::kJs, ".mjs", "node driver.mjs",
       [](const Term& t) {
         // Imports may stand between statements because a module's imports are resolved before its
         // body runs. String gives NaN, Infinity or -Infinity, which strtod reads.
         return "import { " + t.name + " } from \"./" + t.name + ".mjs\";\nconsole.log(String(" +
                t.name + "(" + t.x + ")));\n";
       },
       "", ""},
      {Language::kR, ".R", "Rscript --vanilla driver.R",
       [](const Term& t) {
         // R warns on standard error when a function produces NaN, and Step takes anything written
         // there as a failure, hence suppressWarnings.
         return "source(\"" + t.name + ".R\")\ncat(sprintf(\"%.17g\", suppressWarnings(" +
                t.name + "(" + t.x + "))), sep = \"\\n\")\n";
       },
       "", ""},
      {Language::kOctave, ".m", "octave-cli -q --norc --no-history --no-window-system driver.m",
       [](const Term& t) {
         // Octave's own log and sqrt turn complex for a negative argument. The assertion stops the
         // driver in that case, so that a complex result cannot pass for the real value that is
         // wanted.
         return "v = " + t.name + " (" + t.x + "); assert (isreal (v)); printf (\"%.17g\\n\", v);\n";
       },
       "", ""},
      {Language::kPython, ".py", Toolchain(Language::kPython) + " driver.py",
       [](const Term& t) {
         // Prints two lines for a term: first the type of the exception raised for the plain
         // number (or the value, if nothing is raised, which then fails the comparison), then the
         // result for a one-element array. Without errstate numpy would warn on standard error and
         // Step would fail.
         return "import " + t.name + "\ntry:\n    print(" + t.name + "." + t.name + "(" + t.x +
                "))\nexcept Exception as e:\n    print(type(e).__name__)\n"
                "with numpy.errstate(all=\"ignore\"):\n    print(float(" + t.name + "." +
                t.name + "(numpy.array([" + t.x + "]))[0]))\n";
       },
       "import numpy\n", ""},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(codegen::LanguageName(s.lang));
    if (Toolchain(s.lang).empty()) continue;
    TempDir dir;
    std::string driver = s.head;
    for (size_t k = 0; k < terms.size(); ++k) {
      dir.Write(terms[k].name + s.extension, codegen::WriteSource(formulas[k], s.lang));
      driver += s.call(terms[k]);
    }
    dir.Write("driver" + s.extension, driver + s.tail);
    std::string log;
    // Standard output carries the values here, so it is not required to be empty; only standard
    // error and the exit status decide.
    ASSERT_TRUE(Step(s.command, dir.path().string(), dir.path().string() + "/out.txt", false,
                     &log))
        << log << driver;
    std::istringstream out(ReadWholeFile(dir.path() / "out.txt"));
    for (size_t k = 0; k < terms.size(); ++k) {
      SCOPED_TRACE(terms[k].name);
      const double want =
          engine::EvaluateFormula(formulas[k], {0.0, std::strtod(terms[k].x.c_str(), nullptr)});
      // The line is read before the language is looked at. For Python this first line is the
      // exception's name, and the second read replaces it with the array result, so the number
      // parsed below is the numpy one.
      std::string line;
      ASSERT_TRUE(std::getline(out, line));
      if (s.lang == Language::kPython) {
        EXPECT_EQ(line, terms[k].python);
        ASSERT_TRUE(std::getline(out, line));  // with numpy, the fit's value
      }
      const double got = std::strtod(line.c_str(), nullptr);
      // NaN equals nothing, itself included, so it needs its own test. Infinities compare with ==,
      // which also checks the sign: -inf does not pass for inf.
      EXPECT_TRUE((std::isnan(got) && std::isnan(want)) || got == want) << line << ", want " << want;
    }
  }
}

}  // namespace
}  // namespace velto::codegen_test

namespace velto::codegen_test {
namespace {

// The chromium command for a page: headless, a fresh profile in dir, no
// network or updates; pages of files may load modules of files beside
// them. The sandbox cannot run as root.
std::string Chromium(const std::string& dir, const std::string& page) {
  // The parentheses make one command of it, with its own redirection inside, so Step finds
  // standard error empty and judges by the exit status. A browser that hangs is ended after 120
  // seconds and timeout then exits with a nonzero status. The folder stands in single quotes and
  // goes into the URL as it is, so its path must hold no quote and nothing that a URL would need
  // escaped.
  std::string cmd =
      "(timeout 120 chromium --headless --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--allow-file-access-from-files --user-data-dir='" + dir + "/profile'";
  if (geteuid() == 0) cmd += " --no-sandbox";
  // Its own messages (about the system bus and the like) go nowhere.
  return cmd + " --dump-dom 'file://" + dir + "/" + page + "' 2> /dev/null)";
}

bool HaveChromium() { return std::system("command -v chromium > /dev/null 2>&1") == 0; }

// What a page wrote between BEGIN and END in its element "out".
std::string PageResult(const std::string& dom) {
  // The dumped page also contains the script's text, but there the line break is spelled as a
  // backslash and an n, so only the written result matches. An empty result reads BEGIN, two line
  // breaks, END: b is 0, e is 6, and substr(6, 0) gives an empty string. A page whose script
  // failed returns the whole dump instead, which no caller takes for a result.
  const size_t b = dom.find("BEGIN\n");
  const size_t e = dom.find("\nEND");
  if (b == std::string::npos || e == std::string::npos || e < b) return "no result: " + dom;
  return dom.substr(b + 6, e - b - 6);
}

// The names are indexed by column, with slot 0 unused, and a term's first number is its column, 0
// for the one that uses none. All three coefficients are exact in binary, so the single variant
// needs no rounding to float, unlike LongHeaders.
engine::Formula OneVariable(const std::string& y, const std::string& x, bool single = false) {
  engine::Formula f;
  f.y_column = 2;
  f.names = {"", x, y};
  f.terms = {{0, 1, 0}, {1, 2, 0}, {1, 20, 0}};
  f.coef = {1.5, 0.25, -2.0};
  f.single = single;
  f.points = 10;
  return f;
}

// Splits at any run of blanks or line breaks, so the header lists can be wrapped freely and padded
// Fortran output needs no trimming.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Column names that are names of a language's library or base environment,
// and some that become one once made identifiers.
const char* const kNastyNames[] = {
    "length", "c", "T", "sum", "print", "t", "time", "exit", "signal", "read", "index", "rand",
    "system", "load", "error", "disp", "input", "SIGNAL", "TIME", "RAND", "I", "errno", "stdin",
    "max", "abs", "class", "function", "module", "require", "window", "name", "status", "open",
    "close", "list", "str", "id", "type", "int", "mean", "q", "pi", "e", "Inf", "NaN", "NA",
    "sqrt", "gamma", "real", "size", "end", "ans", "F", "TRUE", "data", "df", "matrix", "plot",
    "main", "std", "vector", "string", "count", "distance", "printf", "f", "m", "pw", "series",
    "root", "self", "log10", "min", "alert", "fetch", "process", "Buffer", "console", "Date",
    "Math", "Object", "Array", "double", "float", "format", "sin(x)", "log (x)", "exp.", "y",
    "tanh", "floor", "round", "date", "clock", "version", "numel", "zeros", "ones", "rep",
    "seq", "table", "factor", "levels", "names", "dim", "nrow", "sd", "var", "median", "range",
    "optim", "lm", "glm", "predict", "fit", "getenv", "kill", "fork", "pipe", "stat", "link",
    "sleep", "alarm", "abort", "atoi", "strlen", "memcpy", "select", "poll", "socket", "accept",
    "bind", "connect", "listen", "send", "recv", "shutdown", "sync", "truncate", "umask",
    "environ", "optarg", "timezone", "daylight", "tzname", "signgam", "EOF", "NULL", "FILE",
    "BUFSIZ", "SIGINT", "RAND_MAX", "setenv", "DATE", "IRAND", "SECNDS", "ETIME", "HOSTNM",
    "chdir", "sizeof", "bool", "complex", "imag", "conj", "new", "delete", "this", "arguments",
    "eval", "undefined", "Infinity", "globalThis", "location", "history", "navigator", "top",
    "parent", "frames", "event", "screen", "length_fit"};

// The nasty names' default function names in lang, each once (a language
// without case makes some the same), with the formulas that give them: the
// dependent column named by one nasty name, the argument by the next.
std::vector<engine::Formula> NastyFormulas(Language lang, bool single) {
  // The argument's index wraps round, so the last name, length_fit, takes length as its argument
  // and every entry is tried in both roles. Duplicates have to go because the callers put all the
  // functions into one program or session, where a second definition would itself be an error or
  // hide the first. The set compares names in upper case for the Fortrans only.
  std::vector<engine::Formula> formulas;
  std::set<std::string> seen;
  const size_t n = std::size(kNastyNames);
  for (size_t k = 0; k < n; ++k) {
    engine::Formula f = OneVariable(kNastyNames[k], kNastyNames[(k + 1) % n], single);
    std::string key = codegen::MakeNames(f, lang).function;
    if (lang == Language::kF77 || lang == Language::kF90)
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!seen.insert(key).second) continue;
    formulas.push_back(f);
  }
  return formulas;
}

std::string Function(const engine::Formula& f, Language lang) {
  return codegen::MakeNames(f, lang).function;
}

// The separator goes in front of every entry but the first. With quotes and a comma, functions a
// and b give "a", "b"; with open " + ", close "(x)" and no separator they give + a(x) + b(x),
// which can follow a leading 0.0.
std::string Joined(const std::vector<engine::Formula>& formulas, Language lang,
                   const std::string& open, const std::string& close, const std::string& sep) {
  std::string out;
  for (const engine::Formula& f : formulas)
    out += (out.empty() ? "" : sep) + open + Function(f, lang) + close;
  return out;
}

// No default name made from the table of nasty column names is a name of
// the language's library, as each toolchain itself says; the sources of
// all of them compile side by side with every standard header (C, C++),
// with GNU Fortran's intrinsic-shadow warning an error, and load in a
// fresh R session without touching what it had.
TEST(NastyNames, NoDefaultNameIsALibraryName) {
  struct Query {
    Language lang;
    std::string tool;  // on the path, or the test is skipped for it
    std::function<std::string(const std::vector<engine::Formula>&, const std::string&)> files;
    // Holds the name of the file that the text from files is written to. The shell command that is
    // run comes from the switch in the loop below.
    std::string command;  // prints the names that clash, nothing when none does
  };
  // Stems only: the C query adds .h to each, while the C++ list further down is used as it stands.
  const std::string c_headers =
      "assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal "
      "stdalign stdarg stdbool stddef stdint stdio stdlib stdnoreturn string tgmath threads "
      "time uchar wchar wctype aio arpa/inet cpio dirent dlfcn fcntl fmtmsg fnmatch ftw glob "
      "grp iconv langinfo libgen monetary mqueue net/if netdb netinet/in netinet/tcp nl_types "
      "poll pthread pwd regex sched search semaphore spawn strings sys/ipc sys/mman sys/msg "
      "sys/resource sys/select sys/sem sys/shm sys/socket sys/stat sys/statvfs sys/time "
      "sys/times sys/types sys/uio sys/un sys/utsname sys/wait syslog tar termios ulimit unistd "
      "utime utmpx wordexp";
  const std::string cpp_headers =
      "algorithm any array atomic bit bitset charconv chrono codecvt compare complex concepts "
      "condition_variable coroutine deque exception filesystem forward_list fstream functional "
      "future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list "
      "locale map memory memory_resource mutex new numbers numeric optional ostream queue "
      "random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location "
      "span sstream stack stdexcept stop_token streambuf string string_view syncstream "
      "system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set "
      "utility valarray variant vector version cassert cctype cerrno cfenv cfloat cinttypes "
      "climits clocale cmath csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring "
      "ctime cuchar cwchar cwctype";
  const std::vector<Query> queries = {
      {Language::kPython, Toolchain(Language::kPython),
       [](const std::vector<engine::Formula>& fs, const std::string&) {
         // A clash shows as output: the query prints the name, and Step, told to expect a silent
         // standard output, then fails. The R, Octave and JavaScript queries report in the same
         // way.
         return "import builtins, keyword\nfor n in [" + Joined(fs, Language::kPython, "\"", "\"", ", ") +
                "]:\n    if n in dir(builtins) or keyword.iskeyword(n) or "
                "keyword.issoftkeyword(n):\n        print(n)\n";
       },
       "query.py"},
      {Language::kR, "Rscript",
       [](const std::vector<engine::Formula>& fs, const std::string& dir) {
         // A fresh session: nothing of the names exists; sourcing every
         // file defines those functions and nothing else, masks nothing and
         // leaves the search path as it was.
         std::string q = "n <- c(" + Joined(fs, Language::kR, "\"", "\"", ", ") + ")\n"
                         "for (x in n) if (exists(x)) cat(x, \"\\n\")\n"
                         "before <- search()\n";
         // The sources are loaded only after the exists loop has run; the other way round every
         // name would be found.
         for (size_t k = 0; k < fs.size(); ++k) {
           const std::string file = "fit_" + std::to_string(k) + ".R";
           std::ofstream(dir + "/" + file) << codegen::WriteSource(fs[k], Language::kR);
           q += "source(\"" + file + "\")\n";
         }
         // The loop variable x stays behind in R's global environment, as do n and before, so all
         // three belong to the expected set. This comparison has to come ahead of the assignment
         // to masked, which would add one more object to the listing.
         q += "if (!identical(sort(ls(all.names = TRUE)), sort(c(\"n\", \"x\", \"before\", n))))\n"
              "  cat(\"defined:\", setdiff(ls(all.names = TRUE), c(\"n\", \"x\", \"before\", n)), "
              "\"\\n\")\n"
              "if (!identical(search(), before)) cat(\"search path changed\\n\")\n"
              "masked <- conflicts(detail = TRUE)$.GlobalEnv\n"
              "if (length(setdiff(masked, c(\"n\", \"x\", \"before\"))) > 0) cat(\"masks:\", masked, "
              "\"\\n\")\n";
         return q;
       },
       "query.R"},
      {Language::kOctave, "octave-cli",
       [](const std::vector<engine::Formula>& fs, const std::string&) {
         // For Octave's exist any nonzero answer counts, be it a variable, a file or a built-in
         // function. Keywords need their own question.
         return "n = {" + Joined(fs, Language::kOctave, "\"", "\"", ", ") + "};\n"
                "for k = 1:numel (n)\n"
                "  if (exist (n{k}) || iskeyword (n{k})) printf (\"%s\\n\", n{k}); end\n"
                "end\n";
       },
       "query.m"},
      {Language::kJs, "node",
       [](const std::vector<engine::Formula>& fs, const std::string&) {
         // The in operator follows the prototype chain, so inherited names such as toString count
         // as taken too.
         return "for (const n of [" + Joined(fs, Language::kJs, "\"", "\"", ", ") +
                "]) if (n in globalThis) console.log(n);\n";
       },
       "query.mjs"},
      {Language::kC, "gcc",
       [&](const std::vector<engine::Formula>& fs, const std::string& dir) {
         // This must precede the first include, since the system headers look at it when they are
         // first read. With -std=c99 alone they would declare far fewer names, and a clash with a
         // POSIX or GNU function would go unseen. The sources are then included in the same unit,
         // so a function that differs from a library declaration is a compile error.
         std::string q = "#define _GNU_SOURCE 1\n";
         for (const std::string& h : Words(c_headers)) q += "#include <" + h + ".h>\n";
         for (size_t k = 0; k < fs.size(); ++k) {
           const std::string file = "fit_" + std::to_string(k) + ".c";
           std::ofstream(dir + "/" + file) << codegen::WriteSource(fs[k], Language::kC);
           q += "#include \"" + file + "\"\n";
         }
         return q;
       },
       "query.c"},
      {Language::kCpp, "g++",
       [&](const std::vector<engine::Formula>& fs, const std::string& dir) {
         std::string q;
         for (const std::string& h : Words(cpp_headers)) q += "#include <" + h + ">\n";
         // Opened before the sources are included, so their bodies are compiled with the library's
         // names visible as well.
         q += "using namespace std;\n";
         for (size_t k = 0; k < fs.size(); ++k) {
           const std::string file = "fit_" + std::to_string(k) + ".hpp";
           std::ofstream(dir + "/" + file) << codegen::WriteSource(fs[k], Language::kCpp);
           q += "#include \"" + file + "\"\n";
         }
         // Called unqualified with both namespaces open: no name is ambiguous.
         q += "using namespace velto_fit;\ndouble CallAll(double x);\ndouble CallAll(double x) {\n"
              "    return 0.0" + Joined(fs, Language::kCpp, " + ", "(x)", "") + ";\n}\n";
         return q;
       },
       "query.cpp"},
      {Language::kF90, "gfortran",
       [](const std::vector<engine::Formula>& fs, const std::string& dir) {
         // All functions go into one file and the returned text is empty, so no query file is
         // written: the compiler's warning about shadowed intrinsics, made an error, is the whole
         // check.
         std::string all;
         for (const engine::Formula& f : fs) all += codegen::WriteSource(f, Language::kF90);
         std::ofstream(dir + "/fits.f90") << all;
         return std::string();
       },
       "fits.f90"},
      {Language::kF77, "gfortran",
       [](const std::vector<engine::Formula>& fs, const std::string& dir) {
         std::string all;
         for (const engine::Formula& f : fs) all += codegen::WriteSource(f, Language::kF77);
         std::ofstream(dir + "/fits.f") << all;
         return std::string();
       },
       "fits.f"},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(codegen::LanguageName(q.lang));
    // The empty test comes first because Toolchain can give an empty name, and a lookup without a
    // name would answer nothing useful.
    if (q.tool.empty() || std::system(("command -v " + q.tool + " > /dev/null 2>&1").c_str()) != 0)
      continue;
    // The single sources are compiled too in the languages that Check compares bit for bit; the
    // others go through once.
    for (bool single : {false, true}) {
      if (single && !(q.lang == Language::kC || q.lang == Language::kCpp || q.lang == Language::kF90))
        continue;
      // A new folder for each pass, since both passes write the same file names.
      TempDir dir;
      const std::string d = dir.path().string();
      const std::vector<engine::Formula> formulas = NastyFormulas(q.lang, single);
      const std::string text = q.files(formulas, d);
      if (!text.empty()) dir.Write(q.command, text);
      std::string run;
      switch (q.lang) {
        case Language::kPython: run = q.tool + " query.py"; break;
        case Language::kR: run = "Rscript --vanilla query.R"; break;
        case Language::kOctave:
          // In a folder of its own: exist also finds files.
          run = "mkdir empty && cd empty && octave-cli -q --norc --no-history --no-window-system "
                "../query.m";
          break;
        case Language::kJs: run = "node query.mjs"; break;
        case Language::kC:
          // Conflicting declarations are found without generating code, so no object file is
          // needed and the functions are never linked or run.
          run = "gcc -std=c99 -Wall -Wextra -Wshadow -Werror -pedantic -fsyntax-only query.c";
          break;
        case Language::kCpp:
          run = "g++ -std=c++20 -Wall -Wextra -Wshadow -Werror -pedantic -fsyntax-only query.cpp";
          break;
        case Language::kF90:
          // With -std=gnu the GNU intrinsics count as intrinsics as well; a strict standard would
          // leave them out and the shadow warning would miss them.
          run = "gfortran -std=gnu -Wall -Wextra -Wintrinsic-shadow -Werror -c fits.f90";
          break;
        case Language::kF77:
          run = "gfortran -std=legacy -Wall -Wextra -Wintrinsic-shadow -Werror -c fits.f";
          break;
        default: break;
      }
      std::string log;
      // An expectation, not an assertion, so one language's clash does not keep the later ones
      // from being tried.
      EXPECT_TRUE(Step(run, d, d + "/clashes.txt", true, &log))
          << log << "(" << formulas.size() << " names)";
    }
  }
  // A browser window's globals too.
  if (HaveChromium()) {
    // The classic form is used because its function becomes a property of window. The script
    // follows the pre element in the page, as the element must exist by the time the result is
    // written into it.
    TempDir dir;
    const std::string d = dir.path().string();
    const std::vector<engine::Formula> formulas = NastyFormulas(Language::kJsClassic, false);
    dir.Write("names.html",
              "<!DOCTYPE html><html><body><pre id=\"out\"></pre><script>\n"
              "const clash = [" + Joined(formulas, Language::kJsClassic, "\"", "\"", ", ") +
                  "].filter((n) => n in window);\n"
                  "document.getElementById(\"out\").textContent = \"BEGIN\\n\" + clash.join(\" \") + "
                  "\"\\nEND\";\n</script></body></html>\n");
    std::string log;
    ASSERT_TRUE(Step(Chromium(d, "names.html"), d, d + "/dom.html", false, &log)) << log;
    EXPECT_EQ(PageResult(ReadWholeFile(dir.path() / "dom.html")), "");
  }
}


// Eight variables whose header names are long descriptions with units.
engine::Formula LongHeaders(bool single) {
  // Terms and coef run in parallel, nine of each: one term for every column from 1 to 8 and one
  // without a column. Column 9 is the dependent one.
  engine::Formula f;
  f.y_column = 9;
  f.names = {"",
             "inlet temperature of the secondary loop [K]",
             "outlet temperature of the secondary loop [K]",
             "absolute pressure at the inlet flange [kPa]",
             "volumetric flow through the bypass valve [m3/h]",
             "relative humidity of the intake air [%]",
             "rotational speed of the circulation pump [rpm]",
             "mass of the refrigerant charge in the circuit [kg]",
             "ambient temperature beside the cabinet [degC]",
             "heat flow delivered to the secondary loop [kW]"};
  f.terms = {{1, 20, 0}, {2, 11, 0}, {3, 2, 0}, {4, 24, 0}, {5, 3, 0},
             {6, 32, 0}, {7, 29, 0}, {8, 2, 0},  {0, 1, 0}};
  f.coef = {0.75, 1.25, -0.5, 2.0, 0.3, 1e-3, 0.4, -0.25, 3.0};
  // A single fit's coefficients must be values that a float holds, so each goes through float and
  // back: 0.3 becomes 0.300000011920929.
  if (single)
    for (double& c : f.coef) c = static_cast<double>(static_cast<float>(c));
  f.single = single;
  f.points = 40;
  return f;
}

// Fortran 90: descriptive headers make long lines, every one continued; the
// function is elemental (called here with arrays) and its kind is public.
TEST(Placements, Fortran90LongHeadersElementalPublicKind) {
  if (Toolchain(Language::kF90).empty()) GTEST_SKIP() << "no gfortran";
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single" : "extended");
    const engine::Formula f = LongHeaders(single);
    const codegen::Names n = codegen::MakeNames(f, Language::kF90);
    const std::string source = codegen::WriteSource(f, Language::kF90);
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
    // The driver below always passes eight columns, so fewer arguments would only show as a
    // confusing compiler error.
    ASSERT_GT(n.arguments.size(), 7u);
    const std::vector<std::vector<double>> points =
        TablePoints({0, 1, 1, 2, 0.5, 1, -1, 0.5, 0.5}, {0, 2, 3, 4, 2.5, 5, 1, 1.5, 1.5}, 6,
                    single, 7);
    // The driver imports the kind by name from the module, so a kind that is not public stops the
    // build.
    const std::string kind = single ? "sp" : "wp";
    std::string d = "program check\n  use " + n.module + ", only: " + n.function + ", " + kind +
                    "\n  implicit none\n";
    d += "  real(kind=" + kind + ") :: x(" + std::to_string(points.size()) + ", 8), v(" +
         std::to_string(points.size()) + ")\n  integer :: i\n";
    // The points arrive one to a line and are read row by row, while the call below passes whole
    // columns. Only an elemental function accepts arrays for scalar arguments and returns one
    // value for each row.
    d += "  read (*, *) (x(i, :), i = 1, size(x, 1))\n";
    d += "  v = " + n.function + "(";
    for (size_t j = 0; j < 8; ++j) d += (j == 0 ? "" : ", ") + std::string("x(:, ") + std::to_string(j + 1) + ")";
    // The result is widened to double before printing, which loses nothing from a float, and 18
    // significant digits bring a double back exactly through strtod. Three exponent digits cover
    // its whole range.
    d += ")\n  print '(es25.17e3)', real(v, kind(1.0d0))\nend program check\n";
    std::string text;
    char buf[40];
    for (const std::vector<double>& x : points) {
      for (size_t c = 1; c <= 8; ++c) {
        std::snprintf(buf, sizeof buf, " %.17e", x[c]);
        text += buf;
      }
      text += "\n";
    }
    TempDir dir;
    const std::string dd = dir.path().string();
    dir.Write("fit.f90", source);
    dir.Write("main.f90", d);
    dir.Write("points.txt", text);
    std::string log;
    // fit.f90 stands first because main.f90 uses the module that compiling it creates. The build
    // must be silent, while the run's output is the result; && keeps the run from starting after a
    // failed build.
    ASSERT_TRUE(Step("gfortran -std=f2008 -Wall -Wextra -Werror -o check fit.f90 main.f90", dd,
                     dd + "/build.txt", true, &log) &&
                Step("./check < points.txt", dd, dd + "/values.txt", false, &log))
        << log << source;
    const std::vector<std::string> values = Words(ReadWholeFile(dir.path() / "values.txt"));
    // Checked before the loop, which indexes values by point.
    ASSERT_EQ(values.size(), points.size());
    for (size_t p = 0; p < points.size(); ++p) {
      const double own = engine::EvaluateFormula(f, points[p]);
      EXPECT_EQ(Check(Language::kF90, f, points[p], own, std::strtod(values[p].c_str(), nullptr)),
                "")
          << "point " << p;
    }
  }
}

// C and C++ keep to 80 columns however long the headers: the signature and
// the statements are broken at blanks (the comment too, unless one word of
// it is longer).
TEST(Placements, CAndCppWithin80Columns) {
  for (bool single : {false, true})
    for (Language lang : {Language::kC, Language::kCpp}) {
      SCOPED_TRACE(std::string(codegen::LanguageName(lang)) + (single ? ", single" : ""));
      engine::Formula f = LongHeaders(single);
      // The added term reuses column 1, so the formula has a longer statement but the same
      // arguments. Its coefficient must be pushed along with it.
      f.terms.push_back({1, 37, 0});  // EXP(1./X)/X of a long name
      f.coef.push_back(1e-5);
      const std::string source = codegen::WriteSource(f, lang);
      std::istringstream lines(source);
      for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
      // The width check above needs no compiler and has already run for both languages; only the
      // compile step is skipped.
      if (Toolchain(lang).empty()) continue;
      TempDir dir;
      const std::string d = dir.path().string();
      std::string log;
      if (lang == Language::kC) {
        dir.Write("fit.c", source);
        // The source must pass as C89, bring its own prototype, and in single precision never let
        // a float slip into double, which -Wdouble-promotion reports.
        EXPECT_TRUE(Step("gcc -std=c89 -Wall -Wextra -Werror -pedantic -Wmissing-prototypes "
                         "-Wdouble-promotion -c fit.c",
                         d, d + "/out.txt", true, &log))
            << log << source;
      } else {
        dir.Write("fit.hpp", source);
        // Including the header twice in one file shows that it guards itself; otherwise the second
        // copy would redefine its functions.
        dir.Write("main.cpp", "#include \"fit.hpp\"\n#include \"fit.hpp\"\n");
        EXPECT_TRUE(Step("g++ -std=c++11 -Wall -Wextra -Werror -pedantic -c main.cpp", d,
                         d + "/out.txt", true, &log))
            << log << source;
      }
    }
}

// Python: lists give arrays, a pandas Series gives a Series with its index,
// each value the number's.
TEST(Placements, PythonListsAndPandasSeries) {
  const std::string python = Toolchain(Language::kPython);
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy";
  // Asked separately, because a Python that passes the Toolchain check may still lack pandas.
  if (std::system((python + " -c 'import pandas' > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no pandas";
  engine::Formula f = LongHeaders(false);
  // Only columns 1 and 2 are used by the new terms, so the function takes two arguments, T and P,
  // although the formula still names eight variables.
  f.names[1] = "T";
  f.names[2] = "P";
  f.terms = {{0, 1, 0}, {1, 11, 0}, {1, 20, 0}, {2, 3, 0}, {2, 24, 0}};
  f.coef = {58.26, -6911.9, -5.34, 1e-4, 0.5};
  TempDir dir;
  const std::string d = dir.path().string();
  dir.Write("fit.py", codegen::WriteSource(f, Language::kPython));
  const std::string fn = codegen::MakeNames(f, Language::kPython).function;
  // Array results are compared with plain numbers within 1e-13, because numpy and math may differ
  // in the last bits, but with each other exactly, since tuples, lists and Series should reach the
  // same numpy code. A Series combined with a plain number must keep its index 7, 8, 9, and
  // integer Series must give the values of the equal floats.
  dir.Write("check.py",
            "import pandas, numpy\nfrom fit import " + fn + " as fn\n"
            "T = [280.0, 300.5, 355.25]\nP = [10.0, 42.5, 99.0]\n"
            "numbers = [fn(t, p) for t, p in zip(T, P)]\n"
            "def close(a, b):\n"
            "    # numpy's functions and the math module's agree to the last bits\n"
            "    assert all(abs(x - y) <= 1e-13 * abs(y) for x, y in zip(a, b)) and len(a) == len(b), (a, b)\n"
            "a = fn(T, P)\n"
            "assert isinstance(a, numpy.ndarray) and a.shape == (3,), a\n"
            "close(list(a), numbers)\n"
            "assert list(fn(tuple(T), tuple(P))) == list(a)\n"
            "s = fn(pandas.Series(T, index=['a', 'b', 'c']), pandas.Series(P, index=['a', 'b', 'c']))\n"
            "assert isinstance(s, pandas.Series), type(s)\n"
            "assert list(s.index) == ['a', 'b', 'c'], s.index\n"
            "assert list(s) == list(a), (list(s), list(a))\n"
            "one = fn(pandas.Series(T, index=[7, 8, 9]), 42.5)\n"
            "assert isinstance(one, pandas.Series) and list(one.index) == [7, 8, 9]\n"
            "assert list(one) == list(fn(T, [42.5] * 3))\n"
            "ints = fn(pandas.Series([280, 300, 355]), pandas.Series([10, 42, 99]))\n"
            "assert list(ints) == list(fn([280.0, 300.0, 355.0], [10.0, 42.0, 99.0]))\n");
  std::string log;
  // With -W error any Python warning becomes an exception, so the check fails on it even where the
  // values are right.
  EXPECT_TRUE(Step(python + " -W error check.py", d, d + "/out.txt", true, &log)) << log;
}

// Octave: integer and single arguments give the double arguments' value.
TEST(Placements, OctaveIntegerAndSingleArguments) {
  if (Toolchain(Language::kOctave).empty()) GTEST_SKIP() << "no octave-cli";
  engine::Formula f = OneVariable("ln P", "T");
  f.terms = {{0, 1, 0}, {1, 11, 0}, {1, 20, 0}, {1, 24, 0}};
  f.coef = {58.261224183839839, -6911.8797178237452, -5.3387084015806584, 0.01};
  TempDir dir;
  const std::string d = dir.path().string();
  const std::string fn = codegen::MakeNames(f, Language::kOctave).function;
  // Octave finds a function by its file's name, so the file has to be named after the function.
  dir.Write(fn + ".m", codegen::WriteSource(f, Language::kOctave));
  // In Octave an integer combined with a double gives a rounded, saturating integer: int32(300) *
  // 0.01 is 3, and nothing of type uint8 exceeds 255, which 250 and 251 come close to. The
  // function must therefore convert its argument first. 300.25 is exact in single, so that
  // comparison tests the type and not the rounding. A failed assertion ends the script with an
  // error, which Step reports.
  dir.Write("check.m",
            "assert (strcmp (class (" + fn + " (int32 (300))), \"double\"));\n"
            "assert (" + fn + " (int32 (300)) == " + fn + " (300));\n"
            "assert (" + fn + " (uint8 ([250 251])) == " + fn + " ([250 251]));\n"
            "assert (" + fn + " (int16 (300)) == " + fn + " (300));\n"
            "assert (" + fn + " (single (300.25)) == " + fn + " (double (single (300.25))));\n"
            "printf (\"%.17g\\n\", " + fn + " (int32 (300)));\n");
  std::string log;
  ASSERT_TRUE(Step("octave-cli -q --norc --no-history --no-window-system check.m", d,
                   d + "/out.txt", false, &log))
      << log;
  const double want = engine::EvaluateFormula(f, {0.0, 300.0});
  EXPECT_NEAR(std::strtod(ReadWholeFile(dir.path() / "out.txt").c_str(), nullptr), want,
              1e-13 * std::fabs(want));
}

// JavaScript in a browser: every fit of the table as an ES module imported
// by a module script and as a classic script in a <script> tag, which
// defines its function and nothing else on window.
TEST(Placements, JavaScriptInTheBrowser) {
  if (!HaveChromium()) GTEST_SKIP() << "no chromium";
  std::vector<Fit> fits = FitTable();
  TempDir dir;
  const std::string d = dir.path().string();
  std::string head, module, points;
  for (size_t k = 0; k < fits.size(); ++k) {
    const Fit& fit = fits[k];
    const std::string file = "fit_" + std::to_string(k);
    dir.Write(file + ".mjs", codegen::WriteSource(fit.formula, Language::kJs));
    dir.Write(file + ".js", codegen::WriteSource(fit.formula, Language::kJsClassic));
    // One set of names serves both forms: the page imports the function from the module and also
    // looks it up on window under the same name, so the module and classic names must agree.
    const codegen::Names n = codegen::MakeNames(fit.formula, Language::kJs);
    head += "<script src=\"" + file + ".js\"></script>\n";
    // Each import gets an alias, m0, m1 and so on, so that it cannot be confused with the classic
    // function of the same name on window.
    module += "import { " + n.function + " as m" + std::to_string(k) + " } from \"./" + file +
              ".mjs\";\n";
    std::string rows;
    for (const std::vector<double>& x : fit.points) {
      std::string row;
      char buf[40];
      // Columns gives the data column behind each argument, in the order of the arguments, so a
      // row can be spread straight into the call.
      for (int c : n.columns) {
        std::snprintf(buf, sizeof buf, "%.17g", x[static_cast<size_t>(c)]);
        row += (row.empty() ? "" : ", ") + std::string(buf);
      }
      rows += "[" + row + "], ";
    }
    // One entry for each fit: the module's function, the classic one, its name for the check of
    // the globals, and the rows of arguments.
    points += "  [m" + std::to_string(k) + ", window." + n.function + ", \"" + n.function +
              "\", [" + rows + "]],\n";
  }
  // The list of window's properties is taken before any fit script loads; chkBefore itself is
  // created after the listing and so is excluded by name. The module script is deferred and runs
  // once the classic scripts have defined their functions. Both the count and the names must
  // match, so an extra global fails as surely as a missing one.
  dir.Write("page.html",
            "<!DOCTYPE html><html><head><script>window.chkBefore = Object.keys(window);</script>\n" +
                head +
                "</head><body><pre id=\"out\"></pre>\n<script type=\"module\">\n" + module +
                "const fits = [\n" + points +
                "];\nconst out = [];\n"
                "const added = Object.keys(window).filter((k) => !window.chkBefore.includes(k) && "
                "k !== \"chkBefore\");\n"
                "out.push(added.length === fits.length && fits.every((f) => added.includes(f[2])) "
                "? \"globals ok\" : \"globals \" + added.join(\" \"));\n"
                "for (const [mod, classic, name, rows] of fits)\n"
                "  for (const r of rows) out.push(String(mod(...r)) + \" \" + String(classic(...r)));\n"
                "document.getElementById(\"out\").textContent = \"BEGIN\\n\" + out.join(\"\\n\") + "
                "\"\\nEND\";\n</script></body></html>\n");
  std::string log;
  ASSERT_TRUE(Step(Chromium(d, "page.html"), d, d + "/dom.html", false, &log)) << log;
  // The first line reports the globals; after it comes one line for each point, fit by fit in
  // table order, which the loops below must follow exactly.
  std::istringstream result(PageResult(ReadWholeFile(dir.path() / "dom.html")));
  std::string line;
  ASSERT_TRUE(std::getline(result, line));
  EXPECT_EQ(line, "globals ok");
  for (const Fit& fit : fits) {
    SCOPED_TRACE(fit.name);
    int wrong = 0;
    for (const std::vector<double>& x : fit.points) {
      ASSERT_TRUE(std::getline(result, line)) << "too few values";
      const double own = engine::EvaluateFormula(fit.formula, x);
      const size_t blank = line.find(' ');
      // The module's value stands before the blank and the classic one after it, and both are
      // checked. Without a blank npos + 1 wraps to 0, so the whole line is taken twice. String
      // prints enough digits for strtod to return the same double. The counter moves only on a
      // mismatch, so each fit reports its first one alone.
      for (const std::string& v : {line.substr(0, blank), line.substr(blank + 1)})
        if (!Check(Language::kJs, fit.formula, x, own, std::strtod(v.c_str(), nullptr)).empty() &&
            wrong++ == 0)
          ADD_FAILURE() << line << ", want " << own;
    }
  }
}

}  // namespace
}  // namespace velto::codegen_test
