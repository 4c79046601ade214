// SPDX-License-Identifier: MIT
// The languages the fitted formula is written in, and their names on the
// command line: f77, f90, c, cpp, python, js (an ES module), js-classic (a
// classic script or CommonJS file), r, octave (lower case as listed; a few
// common spellings are accepted, see ParseLanguage).
#ifndef VELTO_CODEGEN_LANGUAGE_H_
#define VELTO_CODEGEN_LANGUAGE_H_

#include <array>
#include <optional>
#include <string_view>

namespace velto::codegen {

enum class Language { kF77, kF90, kC, kCpp, kPython, kJs, kJsClassic, kR, kOctave };

inline constexpr std::array<Language, 9> kLanguages = {
    Language::kF77, Language::kF90,       Language::kC, Language::kCpp,   Language::kPython,
    Language::kJs,  Language::kJsClassic, Language::kR, Language::kOctave};

// The name as the command line takes it and the manual lists it: "f77".
std::string_view LanguageName(Language lang);

// The language of a name: one of the names above, or fortran77, fortran90,
// c99, c++, cxx, py, python3, javascript, node, matlab; letters in any case.
// Nothing for any other name.
std::optional<Language> ParseLanguage(std::string_view name);

}  // namespace velto::codegen

#endif  // VELTO_CODEGEN_LANGUAGE_H_
