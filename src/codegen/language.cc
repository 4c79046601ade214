// SPDX-License-Identifier: MIT
#include "codegen/language.h"

#include <cctype>
#include <string>

namespace velto::codegen {

// Converts between a Language and its command-line name, in both directions. ParseLanguage
// compares its input with what LanguageName returns, so the spelling in this switch is both what
// is shown and what is accepted. A value without a case gives an empty name.
std::string_view LanguageName(Language lang) {
  switch (lang) {
    case Language::kF77: return "f77";
    case Language::kF90: return "f90";
    case Language::kC: return "c";
    case Language::kCpp: return "cpp";
    case Language::kPython: return "python";
    case Language::kJs: return "js";
    case Language::kJsClassic: return "js-classic";
    case Language::kR: return "r";
    case Language::kOctave: return "octave";
  }
  return "";
}

std::optional<Language> ParseLanguage(std::string_view name) {
  std::string lower;
  for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The input is already in lower case, so "F77" matches "f77" here, before the aliases are tried.
  for (Language lang : kLanguages)
    if (lower == LanguageName(lang)) return lang;
  struct Alias {
    std::string_view name;
    Language lang;
  };
  // Alias names must be in lower case, since they are compared with the lowered input: "C++"
  // arrives as "c++".
  static constexpr Alias kAliases[] = {
      {"fortran77", Language::kF77}, {"fortran90", Language::kF90},
      {"c99", Language::kC},         {"c++", Language::kCpp},
      {"cxx", Language::kCpp},       {"py", Language::kPython},
      {"python3", Language::kPython}, {"javascript", Language::kJs},
      {"node", Language::kJs},       {"matlab", Language::kOctave},
  };
  for (const Alias& a : kAliases)
    if (lower == a.name) return a.lang;
  return std::nullopt;
}

}  // namespace velto::codegen
