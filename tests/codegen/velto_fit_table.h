// SPDX-License-Identifier: MIT
// Fits made by velto-fit itself, for the toolchain tests: each model run
// with --json --code LANG (the formula and its source) and with --predict
// (velto-fit's own values at the data points and 100 points inside the data
// range). Manual models, the forward rules and the best-subset search, one
// and two variables, both precisions.
#ifndef VELTO_TESTS_CODEGEN_VELTO_FIT_TABLE_H_
#define VELTO_TESTS_CODEGEN_VELTO_FIT_TABLE_H_

#include <string>
#include <vector>

#include "codegen/toolchain_support.h"

namespace velto::codegen_test {

// The fits, made in dir, with their source in lang; false with *log saying
// which run failed.
bool VeltoFitTable(const std::string& dir, codegen::Language lang, std::vector<Fit>* fits,
                   std::string* log);

// Runs velto-fit with args (a shell command line's words, quoted as
// needed); its standard output, or false with *log.
bool RunVeltoFit(const std::string& args, const std::string& dir, std::string* out,
                 std::string* log);

}  // namespace velto::codegen_test

#endif  // VELTO_TESTS_CODEGEN_VELTO_FIT_TABLE_H_
