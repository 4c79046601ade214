// SPDX-License-Identifier: MIT
// The toolchain check of the written source: for a table of fits, every
// fit's source in one language goes through that language's own compiler or
// interpreter in one run, a driver evaluating it at each fit's points, and
// the values come back for comparison with the fit's own evaluation.
//
// The functions of one run share a program (or a folder), so the fits of a
// table must give their functions distinct names in every language.
#ifndef VELTO_TESTS_CODEGEN_TOOLCHAIN_SUPPORT_H_
#define VELTO_TESTS_CODEGEN_TOOLCHAIN_SUPPORT_H_

#include <string>
#include <vector>

#include "codegen/language.h"
#include "engine/formula.h"

namespace velto::codegen_test {

struct Fit {
  std::string name;                         // for the failure messages
  engine::Formula formula;
  std::vector<std::string> source;          // by Language; empty: WriteSource
  std::vector<std::vector<double>> points;  // points[p][c]: column c (x[0] unused)
  // The fit's own values at the points as velto-fit gives them (--predict);
  // empty: engine::EvaluateFormula's.
  std::vector<double> expected;
};

struct Outcome {
  bool ran = false;  // compiled and ran, with nothing on standard error
  std::string log;   // the commands and what they wrote, when not
  // values[f][p]: fit f at point p. Python gives each point twice: called
  // with numbers, then (arrays[f][p]) with numpy arrays of all points.
  std::vector<std::vector<double>> values;
  std::vector<std::vector<double>> arrays;
};

// The interpreter or compiler of lang, or empty when this machine has none.
std::string Toolchain(codegen::Language lang);

Outcome RunToolchain(codegen::Language lang, const std::vector<Fit>& fits,
                     const std::string& dir);

// Runs command in dir, its standard output to the file out; true when it
// exits with 0 having written nothing to standard error (nor, when
// quiet_stdout, to standard output). Otherwise *log gets the command and
// what it wrote.
bool Step(const std::string& command, const std::string& dir, const std::string& out,
          bool quiet_stdout, std::string* log);

}  // namespace velto::codegen_test

#endif  // VELTO_TESTS_CODEGEN_TOOLCHAIN_SUPPORT_H_
