// SPDX-License-Identifier: MIT
// The command line of velto-fit, GNU style (getopt_long): options and the
// one data file, in any order; "--" ends the options.
//
// ParseOptions: kRun with *o filled; kHelp or kVersion when asked for (the
// caller prints UsageText() or the version); kBad with *error the message
// (an unknown option, a missing or bad value, a second data file, none, a
// combination that means nothing, such as --terms with --auto, --code or
// --json with --predict, --predict - with the data from standard input, or
// --plot and --predict naming the data file or each other). A long option
// may be abbreviated to any unique beginning of its name (an ambiguous one
// is refused with the names it may be). Columns and terms are kept as
// written, blanks around them removed: they are resolved against the data
// later.
#ifndef VELTO_BATCH_OPTIONS_H_
#define VELTO_BATCH_OPTIONS_H_

#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "codegen/language.h"

namespace velto::batch {

enum class Selection { kVelto, kBest };

// Beyond this many points (--sample=N) an automatic selection chooses its
// terms on a uniform random sample of that many rows, drawn with the seed
// --seed=S (sample.h), and --terms fits in a stream; --sample=all keeps
// every point.
constexpr long long kDefaultSample = 2000000;
constexpr unsigned long long kDefaultSeed = 19;

struct Options {
  std::string data;            // the data file; "-" standard input
  std::string y;               // -y COL; empty: column 1
  std::vector<std::string> x;  // -x COL,...; empty: every other column
  bool manual = false;         // --terms given
  std::string terms;           // --terms LIST, as written
  int max_terms = 20;          // --auto=N
  Selection select = Selection::kBest;
  bool select_given = false;
  bool trig = false;                      // --trig given
  std::vector<std::string> trig_columns;  // --trig=COL,...; empty: every independent one
  Precision precision = Precision::kExtended;
  bool json = false;
  bool agreement = false;
  std::string predict;  // --predict FILE; empty: none
  bool code = false;    // --code LANG given
  codegen::Language code_language = codegen::Language::kC;
  std::string name;     // --name NAME, valid in code_language; empty: the default
  std::string plot;     // --plot FILE; empty: none
  int threads = 0;      // --threads=N; 0: the machine's cores
  Missing missing = Missing::kLeaveOut;  // --missing=omit|error
  std::string weights;                   // --weights=COL or --sigma=COL; empty: none
  WeightKind weight_kind = WeightKind::kNone;
  double level = 0.95;                   // --level=P of the intervals
  int top = 5;                           // --top=K alternatives
  bool top_given = false;
  bool code_fitted_scale = false;        // --code-scale=fitted
  long long sample = kDefaultSample;     // --sample=N, the most points kept; 0: all
  unsigned long long seed = kDefaultSeed;  // --seed=S of the sampling
};

enum class ParseStatus { kRun, kHelp, kVersion, kBad };

ParseStatus ParseOptions(int argc, char** argv, Options* o, std::string* error);

// The text of --help: every option, the limits and the exit status.
std::string UsageText();

// A comma-separated list split into its items, blanks around them removed.
std::vector<std::string> SplitList(const std::string& list);

}  // namespace velto::batch

#endif  // VELTO_BATCH_OPTIONS_H_
