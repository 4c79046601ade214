// SPDX-License-Identifier: MIT
#include "codegen/identifier.h"

#include "codegen/cat.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <string_view>

namespace velto::codegen {

namespace {

// Names no column may take, by language: the reserved words, and the names
// that the written body uses itself (its working variables and the library
// functions it calls), which an argument of that name would hide.
constexpr std::string_view kF77Reserved[] = {"X", "F", "ALOG", "LOG", "EXP", "SIN", "COS"};

constexpr std::string_view kF90Reserved[] = {
    "f", "wp", "sp", "dp", "exp", "log", "sin", "cos", "real", "kind", "selected_real_kind"};

// C and C++: the names of <math.h> (with their float and long double forms,
// see MakeReserved) and its macros, which a parameter or function of the same
// name would hide or clash with.
constexpr std::string_view kMathNames[] = {
    "acos", "asin", "atan", "atan2", "cos", "sin", "tan", "acosh", "asinh", "atanh", "cosh",
    "sinh", "tanh", "exp", "exp2", "expm1", "frexp", "ilogb", "ldexp", "log", "log10", "log1p",
    "log2", "logb", "modf", "scalbn", "scalbln", "cbrt", "fabs", "abs", "hypot", "pow", "sqrt",
    "erf", "erfc", "lgamma", "tgamma", "gamma", "ceil", "floor", "nearbyint", "rint", "lrint",
    "llrint", "round", "lround", "llround", "trunc", "fmod", "remainder", "remquo", "copysign",
    "nan", "nextafter", "nexttoward", "fdim", "fmax", "fmin", "fma", "isnan", "isinf",
    "isfinite", "signbit", "fpclassify", "isnormal", "isgreater", "isless", "isunordered",
    "j0", "j1", "jn", "y0", "y1", "yn", "drem", "significand", "finite", "NAN", "INFINITY",
    "HUGE_VAL", "HUGE_VALF", "HUGE_VALL", "M_E", "M_PI", "errno", "math_errhandling",
    "main", "f", "bool", "true", "false"};

constexpr std::string_view kCKeywords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
    "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
    "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch",
    "typedef", "union", "unsigned", "void", "volatile", "while"};

constexpr std::string_view kCppKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "bitand", "bitor", "catch", "char8_t",
    "char16_t", "char32_t", "class", "compl", "concept", "consteval", "constexpr",
    "constinit", "const_cast", "co_await", "co_return", "co_yield", "decltype", "delete",
    "dynamic_cast", "explicit", "export", "friend", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
    "protected", "public", "reinterpret_cast", "requires", "static_assert", "static_cast",
    "template", "this", "thread_local", "throw", "try", "typeid", "typename", "using",
    "virtual", "wchar_t", "xor", "xor_eq", "std", "add"};

constexpr std::string_view kPythonReserved[] = {
    "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class",
    "continue", "def", "del", "elif", "else", "except", "finally", "for", "from", "global",
    "if", "import", "in", "is", "lambda", "nonlocal", "not", "or", "pass", "raise", "return",
    "try", "while", "with", "yield", "match", "case", "type", "math", "numpy", "m", "pw", "f",
    "hasattr", "any", "float", "series", "next", "isinstance", "list", "tuple"};

constexpr std::string_view kJsReserved[] = {
    "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
    "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if",
    "import", "in", "instanceof", "new", "null", "return", "super", "switch", "this", "throw",
    "true", "try", "typeof", "var", "void", "while", "with", "yield", "let", "static",
    "implements", "interface", "package", "private", "protected", "public", "await",
    "arguments", "eval", "Math", "NaN", "Infinity", "undefined", "f", "globalThis", "window",
    "self", "root", "module"};

constexpr std::string_view kRReserved[] = {
    "if", "else", "repeat", "while", "function", "for", "next", "break", "TRUE", "FALSE",
    "NULL", "Inf", "NaN", "NA", "NA_integer_", "NA_real_", "NA_character_", "NA_complex_",
    "in", "f", "exp", "log", "sin", "cos"};

// Octave: its keywords, the body's names and its helpers, and the built-in
// functions most likely to be column names, which a function file of the same
// name would shadow.
constexpr std::string_view kOctaveReserved[] = {
    "__FILE__", "__LINE__", "break", "case", "catch", "classdef", "continue", "do", "else",
    "elseif", "end", "end_try_catch", "end_unwind_protect", "endclassdef",
    "endenumeration", "endevents", "endfor", "endfunction", "endif", "endmethods",
    "endparfor", "endproperties", "endspmd", "endswitch", "endwhile", "enumeration",
    "events", "for", "function", "global", "if", "methods", "otherwise", "parfor",
    "persistent", "properties", "return", "spmd", "switch", "try", "until",
    "unwind_protect", "unwind_protect_cleanup", "while", "f", "exp", "log", "sin", "cos",
    "double",
    "abs", "real_log", "real_pow", "NaN", "Inf", "NA", "pi", "e", "i", "j", "eps", "ans",
    "nargin", "nargout", "varargin", "varargout", "time", "date", "clock", "now", "length",
    "size", "sum", "mean", "median", "mode", "max", "min", "sign", "sqrt", "tan", "power",
    "std", "var", "diff", "prod", "line", "text", "title", "figure", "plot", "path",
    "version", "flow", "gamma", "beta", "angle", "real", "imag", "norm", "rank", "trace"};

// The standard library and base environment of each language, as its
// toolchain lists them (make_name_lists.sh): a function of one of these
// names would replace or hide the library's own.
constexpr std::string_view kCLibrary[] = {
#include "codegen/names_c_library.inc"
};
constexpr std::string_view kCppLibrary[] = {
#include "codegen/names_cpp_library.inc"
};
constexpr std::string_view kFortranIntrinsics[] = {
#include "codegen/names_fortran_intrinsics.inc"
};
constexpr std::string_view kPythonBuiltins[] = {
#include "codegen/names_python_builtins.inc"
};
constexpr std::string_view kJsGlobals[] = {
#include "codegen/names_js_globals.inc"
    // The names a CommonJS module and an AMD loader give every file.
    "require", "module", "exports", "define"};
constexpr std::string_view kRBase[] = {
#include "codegen/names_r_base.inc"
};
constexpr std::string_view kOctaveFunctions[] = {
#include "codegen/names_octave_functions.inc"
};

struct Rules {
  size_t max_length;
  bool fortran77;         // letters and digits only, upper case, first A-H or O-Z
  bool case_insensitive;  // Fortran
};

Rules RulesOf(Language lang) {
  switch (lang) {
    case Language::kF77: return {6, true, true};
    // Fortran 90: 31 characters, the module's name <function>_fit among them.
    case Language::kF90: return {27, false, true};
    default: return {31, false, false};
  }
}

// The key under which two names are the same name in the language.
std::string Key(std::string_view name, const Rules& rules) {
  std::string key(name);
  if (rules.case_insensitive)
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return key;
}

bool IsAsciiAlnum(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

std::string Clean(std::string_view header, const Rules& rules) {
  std::string out;
  for (char ch : header) {
    if (IsAsciiAlnum(ch)) {
      out += rules.fortran77 ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch)))
                             : ch;
    } else if (!rules.fortran77 && !out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  if (out.size() > rules.max_length) out.resize(rules.max_length);
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

using NameSet = std::set<std::string>;

NameSet MakeReserved(Language lang, const Rules& rules) {
  NameSet words;
  auto add = [&](const auto& list) {
    for (std::string_view w : list) words.insert(Key(w, rules));
  };
  switch (lang) {
    case Language::kF77: add(kF77Reserved); break;
    case Language::kF90: add(kF90Reserved); break;
    case Language::kC:
    case Language::kCpp:
      add(kCKeywords);
      add(kMathNames);
      for (std::string_view w : kMathNames) {
        words.insert(std::string(w) + "f");
        words.insert(std::string(w) + "l");
      }
      if (lang == Language::kCpp) add(kCppKeywords);
      break;
    case Language::kPython: add(kPythonReserved); break;
    case Language::kJs:
    case Language::kJsClassic: add(kJsReserved); break;
    case Language::kR: add(kRReserved); break;
    case Language::kOctave: add(kOctaveReserved); break;
  }
  return words;
}

NameSet MakeLibrary(Language lang, const Rules& rules) {
  NameSet words;
  auto add = [&](const auto& list) {
    for (std::string_view w : list) words.insert(Key(w, rules));
  };
  switch (lang) {
    case Language::kF77:
    case Language::kF90: add(kFortranIntrinsics); break;
    case Language::kC: add(kCLibrary); break;
    case Language::kCpp:
      add(kCLibrary);
      add(kCppLibrary);
      break;
    case Language::kPython: add(kPythonBuiltins); break;
    case Language::kJs:
    case Language::kJsClassic: add(kJsGlobals); break;
    case Language::kR: add(kRBase); break;
    case Language::kOctave: add(kOctaveFunctions); break;
  }
  return words;
}

// The set make gives for lang, made once for each language and then kept:
// MakeNames and ValidFunctionName look names up in them at every call.
template <NameSet (*make)(Language, const Rules&)>
const NameSet& Kept(Language lang) {
  static std::once_flag made[kLanguages.size()];
  static NameSet sets[kLanguages.size()];
  const size_t i = static_cast<size_t>(lang);
  std::call_once(made[i], [&] { sets[i] = make(lang, RulesOf(lang)); });
  return sets[i];
}

const NameSet& Reserved(Language lang) { return Kept<MakeReserved>(lang); }
const NameSet& Library(Language lang) { return Kept<MakeLibrary>(lang); }

const char* LibraryDescription(Language lang) {
  switch (lang) {
    case Language::kF77:
    case Language::kF90: return "a GNU Fortran intrinsic procedure";
    case Language::kC: return "a name of the C library or POSIX";
    case Language::kCpp: return "a name of the C or C++ standard library";
    case Language::kPython: return "a Python builtin";
    case Language::kJs:
    case Language::kJsClassic: return "a JavaScript global";
    case Language::kR: return "a name of R's base environment";
    case Language::kOctave: return "an Octave function";
  }
  return "";
}

// X<digits>, in any case.
bool LooksLikeColumnName(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'X' && name[0] != 'x')) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; });
}

std::string Fallback(int column) { return Cat("X", std::to_string(column)); }

// Whether name is an identifier of the language by its spelling alone.
bool Spelling(std::string_view name, Language lang, std::string* why) {
  const Rules rules = RulesOf(lang);
  if (name.empty()) {
    *why = "is empty";
    return false;
  }
  const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  if (!letter) {
    *why = "does not begin with a letter";
    return false;
  }
  for (char ch : name) {
    const bool ok = IsAsciiAlnum(ch) || (!rules.fortran77 && ch == '_') ||
                    (lang == Language::kR && ch == '.');
    if (!ok) {
      *why = rules.fortran77 ? "is not letters and digits only"
                             : "is not ASCII letters, digits and '_' only";
      return false;
    }
  }
  if (name.size() > rules.max_length) {
    *why = "is longer than " + std::to_string(rules.max_length) + " characters";
    return false;
  }
  if (rules.fortran77) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (first >= 'I' && first <= 'N') {
      *why = "begins with one of I to N, which makes it an INTEGER by implicit typing";
      return false;
    }
  }
  if ((lang == Language::kC || lang == Language::kCpp) && name.find("__") != std::string::npos) {
    *why = "holds \"__\", which C and C++ reserve";
    return false;
  }
  return true;
}

}  // namespace

bool IsConstant(const engine::FormulaTerm& t) { return t.column == 0 || t.function == 1; }

const std::string& Names::Argument(int c) const {
  for (size_t k = 0; k < columns.size(); ++k)
    if (columns[k] == c) return arguments[k];
  return function;  // not an argument column: no caller asks for one
}

bool ValidFunctionName(std::string_view name, Language lang, std::string* why) {
  std::string_view function = name;
  if (lang == Language::kCpp) {
    // ns::function, the namespaces nested as written.
    size_t start = 0;
    for (size_t colons = name.find("::"); colons != std::string_view::npos;
         colons = name.find("::", start)) {
      const std::string_view space = name.substr(start, colons - start);
      std::string reason;
      if (!Spelling(space, lang, &reason) || Reserved(lang).count(std::string(space))) {
        *why = Cat("the namespace \"", space, "\" ", reason.empty() ? "is a C++ keyword" : reason);
        return false;
      }
      start = colons + 2;
    }
    function = name.substr(start);
  }
  const Rules rules = RulesOf(lang);
  std::string reason;
  if (!Spelling(function, lang, &reason)) {
    *why = Cat("\"", function, "\" ", reason);
    return false;
  }
  if (Reserved(lang).count(Key(function, rules)) != 0) {
    *why = Cat("\"", function,
               "\" is a reserved word of the language or a name the written function uses itself");
    return false;
  }
  if (Library(lang).count(Key(function, rules)) != 0) {
    *why = Cat("\"", function, "\" is ", LibraryDescription(lang),
               ", which the function would replace or hide");
    return false;
  }
  return true;
}

Names MakeNames(const engine::Formula& f, Language lang, const NameChoice& choice) {
  const Rules rules = RulesOf(lang);
  Names names;
  std::set<int> used;
  for (const engine::FormulaTerm& t : f.terms)
    if (!IsConstant(t)) used.insert(t.column);
  // The columns of -x first, in its order; any other after them, ascending.
  for (int c : choice.order)
    if (used.count(c) != 0 &&
        std::find(names.columns.begin(), names.columns.end(), c) == names.columns.end())
      names.columns.push_back(c);
  for (int c : used)
    if (std::find(names.columns.begin(), names.columns.end(), c) == names.columns.end())
      names.columns.push_back(c);

  std::vector<int> all = {f.transform != engine::Transform::kNone && f.data_y_column > 0
                              ? f.data_y_column
                              : f.y_column};
  all.insert(all.end(), names.columns.begin(), names.columns.end());
  const NameSet& reserved = Reserved(lang);
  const NameSet& library = Library(lang);
  const bool c_family = lang == Language::kC || lang == Language::kCpp;
  auto usable = [&](const std::string& name, int c) {
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
           !(rules.fortran77 && name[0] >= 'I' && name[0] <= 'N') &&
           reserved.count(Key(name, rules)) == 0 &&
           (!LooksLikeColumnName(name) || Key(name, rules) == Key(Fallback(c), rules));
  };

  std::vector<std::string> chosen;
  for (size_t a = 0; a < all.size(); ++a) {
    const int c = all[a];
    const size_t index = static_cast<size_t>(c);
    std::string name = index < f.names.size() ? Clean(f.names[index], rules) : "";
    if (!usable(name, c)) name.clear();
    // A name of the library: the function's gets "_fit" (f77, which has no
    // '_', takes X<n>); an argument's gets "_" in C and C++, where a macro,
    // type or global variable of that name would break or shadow it (in the
    // other languages an argument hides nothing its body uses).
    if (!name.empty() && library.count(Key(name, rules)) != 0 && (a == 0 || c_family)) {
      if (rules.fortran77) {
        name.clear();
      } else {
        const std::string suffix = a == 0 ? "_fit" : "_";
        name = Cat(name.substr(0, rules.max_length - suffix.size()), suffix);
        if (!usable(name, c) || library.count(Key(name, rules)) != 0) name.clear();
      }
    }
    chosen.push_back(name);
  }
  // A name two columns share serves neither.
  std::vector<bool> shared(chosen.size(), false);
  for (size_t a = 0; a < chosen.size(); ++a)
    for (size_t b = 0; b < chosen.size(); ++b)
      if (a != b && !chosen[a].empty() && Key(chosen[a], rules) == Key(chosen[b], rules))
        shared[a] = true;
  // The X<n> that take their place are distinct, and no name kept has the
  // form X<digits> of another column, so the names are now all different.
  for (size_t a = 0; a < chosen.size(); ++a)
    if (chosen[a].empty() || shared[a]) chosen[a] = Fallback(all[a]);

  names.function = chosen[0];
  names.arguments.assign(chosen.begin() + 1, chosen.end());
  if (lang == Language::kCpp) names.name_space = "velto_fit";
  if (!choice.function.empty()) {
    std::string given = choice.function;
    if (lang == Language::kCpp) {
      const size_t colons = given.rfind("::");
      if (colons != std::string::npos) {
        names.name_space = given.substr(0, colons);
        given = given.substr(colons + 2);
      }
    }
    if (rules.fortran77)
      for (char& ch : given) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    names.function = given;
    // An argument of the same name gives way.
    for (size_t k = 0; k < names.arguments.size(); ++k)
      if (Key(names.arguments[k], rules) == Key(given, rules)) {
        names.arguments[k] = Fallback(names.columns[k]);
        if (Key(names.arguments[k], rules) == Key(given, rules))
          names.arguments[k] = rules.fortran77 ? Cat("A", names.arguments[k].substr(1))
                                               : Cat(names.arguments[k], "_");
      }
  }
  if (lang == Language::kF90) {
    names.module = names.function + "_fit";
    for (size_t k = 0; k < names.arguments.size(); ++k)
      if (Key(names.arguments[k], rules) == Key(names.module, rules))
        names.arguments[k] = Fallback(names.columns[k]);
  }
  return names;
}

}  // namespace velto::codegen
