// SPDX-License-Identifier: MIT
#include "codegen/toolchain_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "codegen/identifier.h"
#include "codegen/source.h"
#include "support/read_file.h"

namespace velto::codegen_test {

using codegen::Language;

namespace {

// Nothing inside is escaped, so a path with a single quote in it would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The shell's own lookup decides, through its exit status; the tool itself is not started.
bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// later command reads it. Binary mode keeps the line ends as they were written.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Runs one command in dir and succeeds only if it exits with 0 and leaves standard error empty, so
// a warning counts as a failure even when the tool itself goes on. With quiet_stdout, anything on
// standard output fails the step too; without it, the output is left in the file out for the
// caller. The log grows only on failure.
bool Step(const std::string& command, const std::string& dir, const std::string& out,
          bool quiet_stdout, std::string* log) {
  // dir and out should be absolute: the shell opens them after its cd, while this process reads
  // them from its own working directory.
  const std::string err = dir + "/step.err";
  // Standard input is the null device unless the command says otherwise:
  // no toolchain may wait for a terminal.
  const std::string input = command.find(" < ") == std::string::npos ? " < /dev/null" : "";
  const int status = std::system(("cd " + Quote(dir) + " && " + command + input + " > " +
                                  Quote(out) + " 2> " + Quote(err))
                                     .c_str());
  // Each step's redirection empties step.err first, so what is read here belongs to this command
  // alone.
  const std::string errors = ReadWholeFile(err);
  const std::string output = quiet_stdout ? ReadWholeFile(out) : "";
  // status is what std::system returned, not decoded. On POSIX systems an exit code of 1 therefore
  // shows in the log as 256.
  if (status == 0 && errors.empty() && output.empty()) return true;
  *log += "$ " + command + "\n(status " + std::to_string(status) + ")\n" + output + errors;
  return false;
}

namespace {

// What a driver needs to call a fit's function: the name to write, the data column behind each
// argument in order, and whether arguments and result are in single precision.
struct Called {
  std::string function;
  std::vector<int> columns;
  bool single;
};

// Names come from MakeNames with its default options. A source supplied ready-made in the fit must
// define its function under that same name, or the driver will not find it.
Called CallOf(const Fit& fit, Language lang) {
  const codegen::Names n = codegen::MakeNames(fit.formula, lang);
  const std::string qualified = n.name_space.empty() ? n.function : n.name_space + "::" + n.function;
  return {qualified, n.columns, fit.formula.single};
}

// The points file: for each fit "n m", then n lines of the m arguments.
std::string PointsText(const std::vector<Fit>& fits, Language lang) {
  // A constant has m = 0 and still gets its n lines, all empty. For the drivers that split at
  // white space they vanish; the Fortran ones do no read per point then, and their next
  // list-directed read skips them.
  std::string text;
  char buf[40];
  for (const Fit& fit : fits) {
    const Called c = CallOf(fit, lang);
    text += std::to_string(fit.points.size()) + " " + std::to_string(c.columns.size()) + "\n";
    for (const std::vector<double>& x : fit.points) {
      std::string line;
      for (int col : c.columns) {
        // x is indexed by column number, not by position among the arguments. 17 decimals make 18
        // significant digits, enough to bring back the same double; the longest text, such as
        // -1.00000000000000000e-300, has 25 characters.
        std::snprintf(buf, sizeof buf, "%.17e", x[static_cast<size_t>(col)]);
        if (!line.empty()) line += ' ';
        line += buf;
      }
      text += line + "\n";
    }
  }
  return text;
}

// Writes the m elements of an array as an argument list. Args("V", 2, 1, "(", ")") gives "V(1),
// V(2)", and "(:, " as the opening picks whole columns in Octave. With m = 0 the list is empty.
std::string Args(const std::string& array, size_t m, int base, const std::string& open = "[",
                 const std::string& close = "]") {
  std::string a;
  for (size_t j = 0; j < m; ++j)
    a += (j == 0 ? "" : ", ") + array + open + std::to_string(static_cast<int>(j) + base) + close;
  return a;
}

// A source held by the fit wins; a missing or empty entry is written afresh from the formula. The
// entries are indexed by the value of the Language enum, so its order matters here.
std::string SourceOf(const Fit& fit, Language lang) {
  const size_t k = static_cast<size_t>(lang);
  if (k < fit.source.size() && !fit.source[k].empty()) return fit.source[k];
  return codegen::WriteSource(fit.formula, lang);
}

// Drivers: read the points file from standard input (or the file named),
// write one value a line with all its digits.

// C++: a second translation unit that includes every header twice and
// calls each function, linked with the driver: the include guard and inline
// hold.
std::string SecondUnit(const std::vector<Fit>& fits) {
  std::string d;
  // The second pass repeats the whole list, so each header comes again after all the others have
  // been seen.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t f = 0; f < fits.size(); ++f) d += "#include \"fit_" + std::to_string(f) + ".hpp\"\n";
  d += "\ndouble Second(double x);\n\ndouble Second(double x) {\n    double sum = 0.0;\n";
  for (const Fit& fit : fits) {
    const Called c = CallOf(fit, Language::kCpp);
    std::string args;
    // Every argument gets the same x. The sum is there to make the calls real, not to check a
    // value.
    for (size_t j = 0; j < c.columns.size(); ++j)
      args += (j == 0 ? "" : ", ") + std::string(c.single ? "static_cast<float>(x)" : "x");
    d += "    sum += static_cast<double>(" + c.function + "(" + args + "));\n";
  }
  return d + "    return sum;\n}\n";
}

// Builds main for both C and C++. It goes through the fits in the order of PointsText and reads
// the counts itself, so the two must keep the same order and layout.
std::string CDriver(const std::vector<Fit>& fits, Language lang, bool cpp) {
  std::string d = "#include <stdio.h>\n";
  if (cpp) d += "double Second(double x);\n";
  for (size_t f = 0; f < fits.size(); ++f) {
    const Called c = CallOf(fits[f], lang);
    if (cpp) {
      d += "#include \"fit_" + std::to_string(f) + ".hpp\"\n";
      continue;
    }
    // In C there is no header to include, so the driver writes the prototypes itself. A function
    // without arguments needs (void), since empty parentheses in C say nothing about the
    // parameters.
    std::string params;
    for (size_t j = 0; j < c.columns.size(); ++j)
      params += (j == 0 ? "" : ", ") + std::string(c.single ? "float" : "double");
    d += std::string(c.single ? "float " : "double ") + c.function + "(" +
         (params.empty() ? "void" : params) + ");\n";
  }
  // The generated Read gives 0 when a number is missing, and main then exits with 1, which fails
  // the step. The array v sets the limit of eight arguments to a fit.
  d += "\nstatic int Read(double* v, int m) {\n"
       "    int j;\n"
       "    for (j = 0; j < m; ++j)\n"
       "        if (scanf(\"%lf\", &v[j]) != 1) return 0;\n"
       "    return 1;\n}\n\n"
       "int main(void) {\n    double v[8];\n    int n, m, i;\n";
  for (size_t f = 0; f < fits.size(); ++f) {
    const Called c = CallOf(fits[f], lang);
    std::string args;
    for (size_t j = 0; j < c.columns.size(); ++j)
      args += (j == 0 ? "" : ", ") + std::string(c.single ? "(float)" : "") + "v[" +
              std::to_string(j) + "]";
    // The cast to double is needed for a float result: passing it to printf as it is would be an
    // implicit promotion, which -Wdouble-promotion with -Werror rejects. 17 significant digits
    // identify a double exactly.
    d += "    if (scanf(\"%d %d\", &n, &m) != 2) return 1;\n"
         "    for (i = 0; i < n; ++i) {\n"
         "        if (!Read(v, m)) return 1;\n"
         "        printf(\"%.17g\\n\", (double)" + c.function + "(" + args + "));\n    }\n";
    if (cpp && fits[f].formula.terms.size() > 0 &&
        SourceOf(fits[f], lang).find("constexpr") != std::string::npos) {
      // A constexpr function must give its value in a constant expression.
      std::string lits;
      // 1.5 is exact in float as well as in double, so the literal suits both precisions.
      for (size_t j = 0; j < c.columns.size(); ++j) lits += (j == 0 ? "" : ", ") + std::string("1.5");
      // Each probe has its own block, so the name can be repeated for every fit, and the cast to
      // void keeps it from being reported as unused.
      d += "    { constexpr double probe = " + c.function + "(" + lits + "); (void)probe; }\n";
    }
  }
  // Calling Second makes the program need the other unit. The comparison is true only for a NaN,
  // and the extra line it prints then makes one value too many for RunToolchain.
  if (cpp) d += "    if (Second(1.5) != Second(1.5)) printf(\"nan\\n\");\n";
  d += "    return 0;\n}\n";
  return d;
}

// Fortran 77: continued lines keep to 72 columns.
std::string F77Driver(const std::vector<Fit>& fits) {
  std::string d = "      PROGRAM CHECK\n";
  bool any_single = false, any_double = false;
  for (const Fit& fit : fits) {
    const Called c = CallOf(fit, Language::kF77);
    // The type has to be declared: by the implicit rules it would follow from the first letter of
    // the name, and never be double precision.
    d += std::string(c.single ? "      REAL " : "      DOUBLE PRECISION ") + c.function + "\n";
    // The arrays are declared only if some fit reads into them, as an unused variable is a warning
    // and -Werror makes it an error.
    if (!c.columns.empty()) (c.single ? any_single : any_double) = true;
  }
  if (any_double) d += "      DOUBLE PRECISION V(8)\n";
  if (any_single) d += "      REAL S(8)\n";
  d += "      INTEGER N, M, I, J\n";
  for (size_t f = 0; f < fits.size(); ++f) {
    const Called c = CallOf(fits[f], Language::kF77);
    // Each loop needs its own label: 10 for the first fit, 20 for the second.
    const std::string label = std::to_string(10 * (f + 1));
    const std::string a = c.single ? "S" : "V";
    d += "      READ(*,*) N, M\n      DO " + label + " I = 1, N\n";
    if (!c.columns.empty()) d += "      READ(*,*) (" + a + "(J), J = 1, M)\n";
    std::string call = c.function + "(" + Args(a, c.columns.size(), 1, "(", ")") + ")";
    // The & stands in column 6, which marks a continued line. The three-digit exponent of the
    // format matters: with the default width a value like 1E-300 is written without its E, and
    // strtod would stop before the exponent. One sign, 18 digits, the point and E-300 fill the 25
    // places.
    d += "      WRITE(*,'(1PE25.17E3)')\n     &  " + call + "\n";
    // The label is set to the right within columns 1 to 5: "10" gets three spaces before it.
    d += std::string(5 - label.size(), ' ') + label + " CONTINUE\n";
  }
  d += "      END\n";
  return d;
}

std::string F90Driver(const std::vector<Fit>& fits) {
  std::string d = "program check\n";
  bool any_single = false, any_double = false;
  for (const Fit& fit : fits) {
    // Called has no module name, so the names are taken from MakeNames directly.
    const codegen::Names n = codegen::MakeNames(fit.formula, Language::kF90);
    d += "  use " + n.module + ", only: " + n.function + "\n";
    if (!n.columns.empty()) (fit.formula.single ? any_single : any_double) = true;
  }
  d += "  implicit none\n";
  d += "  integer, parameter :: wp = selected_real_kind(15, 307)\n";
  // sp is declared only when a single precision fit uses it, to keep the build free of
  // unused-parameter warnings; wp is used by every print statement.
  if (any_single) d += "  integer, parameter :: sp = selected_real_kind(6, 37)\n";
  if (any_double) d += "  real(kind=wp) :: v(8)\n";
  if (any_single) d += "  real(kind=sp) :: s(8)\n";
  d += "  integer :: n, m, i\n";
  for (const Fit& fit : fits) {
    const Called c = CallOf(fit, Language::kF90);
    const std::string a = c.single ? "s" : "v";
    d += "  read (*, *) n, m\n  do i = 1, n\n";
    if (!c.columns.empty()) d += "    read (*, *) " + a + "(1:m)\n";
    // The result is converted to wp, so one format serves both precisions.
    d += "    print '(es25.17e3)', real(" + c.function + "(" +
         Args(a, c.columns.size(), 1, "(", ")") + "), wp)\n  end do\n";
  }
  d += "end program check\n";
  return d;
}

// Each function is called point by point, then, if it has arguments, once with whole numpy
// columns. A fit with arguments thus prints 2n lines, which RunToolchain splits again. Warnings
// are errors, so an overflow that numpy reports ends the run.
std::string PythonDriver(const std::vector<Fit>& fits) {
  std::string d =
      "import sys\nimport warnings\nwarnings.simplefilter(\"error\")\n"
      "sys.path.insert(0, \".\")\nimport numpy\n";
  for (size_t f = 0; f < fits.size(); ++f) d += "import fit_" + std::to_string(f) + "\n";
  d += "with open(sys.argv[1]) as chk_file:\n    chk_tokens = iter(chk_file.read().split())\n"
       "def chk_case(fn):\n"
       "    n, m = int(next(chk_tokens)), int(next(chk_tokens))\n"
       "    rows = [[float(next(chk_tokens)) for j in range(m)] for i in range(n)]\n"
       "    for r in rows:\n        print(repr(float(fn(*r))))\n"
       "    if m > 0:\n"
       "        cols = [numpy.array([r[j] for r in rows]) for j in range(m)]\n"
       "        values = fn(*cols)\n"
       "        assert isinstance(values, numpy.ndarray) and values.shape == (n,)\n"
       "        for v in values:\n            print(repr(float(v)))\n";
  for (size_t f = 0; f < fits.size(); ++f)
    d += "chk_case(fit_" + std::to_string(f) + "." + CallOf(fits[f], Language::kPython).function +
         ")\n";
  return d;
}

// The imported functions share one scope with the driver, so their names must differ from each
// other; the driver's own top-level names start with chk_ to stay clear of them.
std::string JsDriver(const std::vector<Fit>& fits) {
  std::string d = "import { readFileSync } from \"node:fs\";\n";
  for (size_t f = 0; f < fits.size(); ++f)
    d += "import { " + CallOf(fits[f], Language::kJs).function + " } from \"./fit_" +
         std::to_string(f) + ".mjs\";\n";
  // Splitting leaves an empty string after the last line end, and Number would turn it into a 0;
  // filter(Boolean) removes it first.
  d += "const chk_t = readFileSync(process.argv[2], \"utf8\").split(/\\s+/).filter(Boolean).map(Number);\n"
       "let chk_pos = 0;\nconst chk_out = [];\n"
       "function chk_run(fn) {\n"
       "  const n = chk_t[chk_pos++], m = chk_t[chk_pos++];\n"
       "  for (let i = 0; i < n; ++i) {\n"
       "    chk_out.push(String(fn(...chk_t.slice(chk_pos, chk_pos + m))));\n    chk_pos += m;\n  }\n}\n";
  for (const Fit& fit : fits) d += "chk_run(" + CallOf(fit, Language::kJs).function + ");\n";
  d += "process.stdout.write(chk_out.join(\"\\n\") + \"\\n\");\n";
  return d;
}

// The classic files through require, as node's CommonJS loads them.
std::string JsClassicDriver(const std::vector<Fit>& fits) {
  std::string d = "\"use strict\";\nconst fs = require(\"node:fs\");\n";
  d += "const chk_t = fs.readFileSync(process.argv[2], \"utf8\").split(/\\s+/).filter(Boolean).map(Number);\n"
       "let chk_pos = 0;\nconst chk_out = [];\n"
       "function chk_run(fn) {\n"
       "  const n = chk_t[chk_pos++], m = chk_t[chk_pos++];\n"
       "  for (let i = 0; i < n; ++i) {\n"
       "    chk_out.push(String(fn(...chk_t.slice(chk_pos, chk_pos + m))));\n    chk_pos += m;\n  }\n}\n";
  // node keeps a loaded module and returns the same object for each require of the same file, so
  // the comparison by identity below is meaningful.
  for (size_t f = 0; f < fits.size(); ++f) {
    const std::string file = "./fit_" + std::to_string(f) + ".js";
    const std::string fn = CallOf(fits[f], Language::kJsClassic).function;
    // require gives the function, with itself as a property of its name.
    d += "if (require(\"" + file + "\")." + fn + " !== require(\"" + file + "\")) throw new Error(\"" +
         fn + "\");\n";
    d += "chk_run(require(\"" + file + "\"));\n";
  }
  // Runs after every file has been loaded and every function called, so a global created during a
  // call is found as well as one made on loading.
  d += "if (Object.keys(globalThis).some((k) => !(k in chk_seen)))\n"
       "  throw new Error(\"a file defined a global\");\n";
  d += "process.stdout.write(chk_out.join(\"\\n\") + \"\\n\");\n";
  // The snapshot of the global names goes in front of everything else, before any file is loaded;
  // taken later, it would already contain what the check looks for.
  return "const chk_seen = Object.fromEntries(Object.keys(globalThis).map((k) => [k, true]));\n" + d;
}

// The functions are called with whole columns and must return n values. The case m = 0 needs its
// own branch: an R range counts downwards, so with chk_pos at 3 the range 3:2 would give two
// numbers instead of none. <<- moves the position kept outside the function, so the next fit
// starts where this one ended.
std::string RDriver(const std::vector<Fit>& fits) {
  std::string d = "options(warn = 2)\nchk_t <- scan(\"points.txt\", quiet = TRUE)\nchk_pos <- 1\n"
                  "chk_run <- function(fn) {\n"
                  "  n <- chk_t[chk_pos]; m <- chk_t[chk_pos + 1]; chk_pos <<- chk_pos + 2\n"
                  "  if (m == 0) {\n    v <- rep(fn(), n)\n  } else {\n"
                  "    a <- matrix(chk_t[chk_pos:(chk_pos + n * m - 1)], ncol = m, byrow = TRUE)\n"
                  "    chk_pos <<- chk_pos + n * m\n"
                  "    v <- do.call(fn, lapply(seq_len(m), function(j) a[, j]))\n  }\n"
                  "  stopifnot(length(v) == n)\n"
                  "  cat(sprintf(\"%.17g\", v), sep = \"\\n\")\n}\n";
  for (size_t f = 0; f < fits.size(); ++f)
    d += "source(\"fit_" + std::to_string(f) + ".R\")\nchk_run(" +
         CallOf(fits[f], Language::kR).function + ")\n";
  return d;
}

std::string OctaveDriver(const std::vector<Fit>& fits) {
  // Octave cannot make every warning an error: a warning shows on standard
  // error, which fails the run.
  std::string d = "chk_fid = fopen (\"points.txt\"); chk_t = fscanf (chk_fid, \"%f\"); fclose (chk_fid);\n"
                  "chk_pos = 1;\n";
  for (const Fit& fit : fits) {
    const Called c = CallOf(fit, Language::kOctave);
    d += "chk_n = chk_t(chk_pos); chk_m = chk_t(chk_pos + 1); chk_pos += 2;\n";
    if (c.columns.empty()) {
      // A constant's function returns one value, repeated here to the n lines that RunToolchain
      // expects.
      d += "chk_v = repmat (" + c.function + " (), chk_n, 1);\n";
    } else {
      // reshape fills column by column, so the points are first laid out as the columns of an m by
      // n matrix and then transposed. With n = 2 and m = 3 the numbers 1 to 6 become the rows 1 2
      // 3 and 4 5 6.
      d += "chk_a = reshape (chk_t(chk_pos:chk_pos + chk_n * chk_m - 1), chk_m, chk_n)';\n"
           "chk_pos += chk_n * chk_m;\n";
      d += "chk_v = " + c.function + " (" + Args("chk_a", c.columns.size(), 1, "(:, ", ")") +
           ");\n";
    }
    // The result must be a column like the arguments; a row of n values fails although it would
    // print the same.
    d += "assert (size (chk_v), [chk_n, 1]);\nprintf (\"%.17g\\n\", chk_v);\n";
  }
  return d;
}

// strtod reads inf, infinity and nan in any case, so the spellings of the different languages all
// come through. A token that is not a number becomes 0 and still counts as a value.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  for (std::string tok; in >> tok;) v.push_back(std::strtod(tok.c_str(), nullptr));
  return v;
}

}  // namespace

// Gives the command for a language, or an empty string if it is not installed. RunToolchain uses
// the name as it is, so ask here first whether the language can be run.
std::string Toolchain(Language lang) {
  std::string tool;
  switch (lang) {
    case Language::kF77:
    case Language::kF90: tool = "gfortran"; break;
    case Language::kC: tool = "gcc"; break;
    case Language::kCpp: tool = "g++"; break;
    case Language::kPython:
      // The system's interpreter, which has numpy; the first python3 on the
      // path may be another one.
      if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") == 0)
        return "/usr/bin/python3";
      return std::system("python3 -c 'import numpy' > /dev/null 2>&1") == 0 ? "python3" : "";
    case Language::kJs:
    case Language::kJsClassic: tool = "node"; break;
    case Language::kR: tool = "Rscript"; break;
    case Language::kOctave: tool = "octave-cli"; break;
  }
  return OnPath(tool) ? tool : "";
}

// Writes the sources, the points and a driver into dir, builds where the language needs it, runs,
// and deals the printed numbers out to the fits. Only the order ties a number to its fit, so the
// count must come out exactly. ran is set at the very end; on any earlier return the log says why,
// and values may be partly filled.
Outcome RunToolchain(Language lang, const std::vector<Fit>& fits, const std::string& dir) {
  Outcome o;
  const std::string tool = Toolchain(lang);
  // Indexed by the value of the Language enum, so a new language needs its entry at the same
  // place. The endings also steer the tools: gfortran takes .f as fixed form, and node takes .mjs
  // as an ES module.
  static const char* const kExtension[] = {".f", ".f90", ".c", ".hpp", ".py", ".mjs", ".js", ".R", ".m"};
  for (size_t f = 0; f < fits.size(); ++f) {
    std::string file = "fit_" + std::to_string(f);
    if (lang == Language::kOctave) file = CallOf(fits[f], lang).function;  // the file takes the function's name
    WriteFile(dir + "/" + file + kExtension[static_cast<size_t>(lang)], SourceOf(fits[f], lang));
  }
  WriteFile(dir + "/points.txt", PointsText(fits, lang));
  std::string files;
  // Used by the C and Fortran builds only; these names would not fit Octave's files, which are
  // called after their functions.
  for (size_t f = 0; f < fits.size(); ++f)
    files += " fit_" + std::to_string(f) + kExtension[static_cast<size_t>(lang)];
  const std::string out = dir + "/values.txt";
  const std::string build = dir + "/build.out";
  bool ok = false;
  switch (lang) {
    case Language::kC: {
      // C89 and C99, with the warnings a careful C programmer turns on.
      const std::string flags =
          " -Wall -Wextra -Werror -pedantic -Wmissing-prototypes -Wdouble-promotion -O2";
      WriteFile(dir + "/main.c", CDriver(fits, lang, false));
      // The first step compiles the sources alone, without the driver. -Wmissing-prototypes means
      // each source has to declare its function before defining it. -lm comes last, as the linker
      // looks in a library for what the files before it still need.
      ok = Step(tool + " -std=c89" + flags + " -c" + files, dir, build, true, &o.log) &&
           Step(tool + " -std=c99" + flags + " -o check" + files + " main.c -lm", dir, build,
                true, &o.log) &&
           Step("./check < points.txt", dir, out, false, &o.log);
      break;
    }
    case Language::kCpp: {
      // Two translation units, clean in every standard from C++11 to C++20;
      // the program built and run in C++11.
      const std::string flags = " -Wall -Wextra -Werror -pedantic -Wshadow -O2";
      WriteFile(dir + "/main.cpp", CDriver(fits, lang, true));
      WriteFile(dir + "/second.cpp", SecondUnit(fits));
      ok = true;
      // Here the newer standards are only checked, with no program made; the build follows once
      // all of them have passed.
      for (const char* std : {"c++14", "c++17", "c++20"})
        ok = ok && Step(tool + " -std=" + std + flags + " -fsyntax-only main.cpp second.cpp", dir,
                        build, true, &o.log);
      ok = ok &&
           Step(tool + " -std=c++11" + flags + " -o check main.cpp second.cpp", dir, build, true,
                &o.log) &&
           Step("./check < points.txt", dir, out, false, &o.log);
      break;
    }
    case Language::kF77:
      WriteFile(dir + "/main.f", F77Driver(fits));
      ok = Step(tool + " -std=legacy -Wall -Wextra -Werror -O2 -o check" + files + " main.f",
                dir, build, true, &o.log) &&
           Step("./check < points.txt", dir, out, false, &o.log);
      break;
    case Language::kF90:
      WriteFile(dir + "/main.f90", F90Driver(fits));
      // The order of the files counts: each module has to be compiled before main.f90, whose use
      // statements read the module files this leaves in dir.
      ok = Step(tool + " -std=f2008 -Wall -Wextra -Werror -O2 -o check" + files + " main.f90",
                dir, build, true, &o.log) &&
           Step("./check < points.txt", dir, out, false, &o.log);
      break;
    case Language::kPython:
      WriteFile(dir + "/driver.py", PythonDriver(fits));
      // -W error is in force before the driver's first line, so it also covers warnings raised
      // while the driver itself is compiled.
      ok = Step(tool + " -W error driver.py points.txt", dir, out, false, &o.log);
      break;
    case Language::kJs:
      WriteFile(dir + "/driver.mjs", JsDriver(fits));
      ok = Step(tool + " driver.mjs points.txt", dir, out, false, &o.log);
      break;
    case Language::kJsClassic:
      // The folder's own package.json: .js files are CommonJS here, whatever
      // a folder above says.
      WriteFile(dir + "/package.json", "{ \"type\": \"commonjs\" }\n");
      WriteFile(dir + "/driver.js", JsClassicDriver(fits));
      ok = Step(tool + " driver.js points.txt", dir, out, false, &o.log);
      break;
    case Language::kR:
      WriteFile(dir + "/driver.R", RDriver(fits));
      // --vanilla keeps the user's profile and saved workspace out of the run, which could define
      // names of their own.
      ok = Step(tool + " --vanilla driver.R", dir, out, false, &o.log);
      break;
    case Language::kOctave:
      WriteFile(dir + "/driver.m", OctaveDriver(fits));
      // --norc does the same for Octave's start-up files, so the result does not depend on the
      // user's settings.
      ok = Step(tool + " -q --norc --no-history --no-window-system driver.m", dir, out, false,
                &o.log);
      break;
  }
  if (!ok) return o;

  const std::vector<double> all = Numbers(ReadWholeFile(out));
  size_t pos = 0;
  for (const Fit& fit : fits) {
    const size_t n = fit.points.size();
    // Must agree with PythonDriver, which prints the second set only for functions with arguments.
    // For 3 points that makes 6 numbers: the first 3 go to values, the last 3 to arrays.
    const bool arrays = lang == Language::kPython && !CallOf(fit, lang).columns.empty();
    const size_t need = arrays ? 2 * n : n;
    // Checked before the ranges are formed, as they would otherwise run past the end of the list.
    if (pos + need > all.size()) {
      o.log += "too few values: " + std::to_string(all.size()) + "\n";
      return o;
    }
    o.values.emplace_back(all.begin() + static_cast<long>(pos), all.begin() + static_cast<long>(pos + n));
    // Every fit gets an entry, empty if there was no array call, so that arrays and values have
    // the same index as fits.
    o.arrays.emplace_back();
    if (arrays)
      o.arrays.back().assign(all.begin() + static_cast<long>(pos + n),
                             all.begin() + static_cast<long>(pos + 2 * n));
    pos += need;
  }
  // Numbers left over mean that some function or driver printed more than its share, so the
  // division above cannot be relied on.
  if (pos != all.size()) {
    o.log += "too many values: " + std::to_string(all.size()) + "\n";
    return o;
  }
  o.ran = true;
  return o;
}

}  // namespace velto::codegen_test
