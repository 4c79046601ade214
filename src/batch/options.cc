// SPDX-License-Identifier: MIT
#include "batch/options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "batch/plot_output.h"

#include "codegen/identifier.h"
#include "engine/limits.h"

namespace velto::batch {

namespace {

using engine::kMaxIndependent;

// Turns the command line into one Options value, or into a status with a message saying why it is
// refused. ParseOptions runs getopt_long over the short letters and the kLong table, checks each
// value as it is met with small helpers, and stops at the first refusal. Only when the whole line
// is read does it pick the data file and test options against one another, since they may come in
// any order. The long options' numbers begin at 256, above the character codes, so one switch
// serves both kinds and optopt tells them apart.
enum LongOnly {
  kTerms = 256,
  kAuto,
  kSelect,
  kTrig,
  kPrecision,
  kJson,
  kAgreement,
  kPredict,
  kCode,
  kName,
  kPlot,
  kThreads,
  kMissing,
  kWeights,
  kSigma,
  kLevel,
  kTop,
  kCodeScale,
  kSample,
  kSeed,
  kHelp,
  kVersion,
};

// The null third member makes getopt_long return the number in the fourth. An optional_argument
// value counts only when joined by an equals sign: --auto=5 sets 5, while in "--auto 5" the 5 is
// taken for a data file. The all-null entry ends the table both for getopt_long and for the loop
// in LongOptionError.
const option kLong[] = {
    {"terms", required_argument, nullptr, kTerms},
    {"auto", optional_argument, nullptr, kAuto},
    {"select", required_argument, nullptr, kSelect},
    {"trig", optional_argument, nullptr, kTrig},
    {"precision", required_argument, nullptr, kPrecision},
    {"json", no_argument, nullptr, kJson},
    {"agreement", no_argument, nullptr, kAgreement},
    {"predict", required_argument, nullptr, kPredict},
    {"code", required_argument, nullptr, kCode},
    {"name", required_argument, nullptr, kName},
    {"plot", required_argument, nullptr, kPlot},
    {"threads", required_argument, nullptr, kThreads},
    {"missing", required_argument, nullptr, kMissing},
    {"weights", required_argument, nullptr, kWeights},
    {"sigma", required_argument, nullptr, kSigma},
    {"level", required_argument, nullptr, kLevel},
    {"top", required_argument, nullptr, kTop},
    {"code-scale", required_argument, nullptr, kCodeScale},
    {"sample", required_argument, nullptr, kSample},
    {"seed", required_argument, nullptr, kSeed},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// A whole number from lo to hi, written in full.
bool WholeNumber(const char* text, int lo, int hi, int* out) {
  // strtol reads an empty text as 0 with end already at the terminator, so without this test
  // "--top=" would pass as 0.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtol sets errno only on failure and never clears it; a value left by an earlier call would
  // refuse a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // With "12x" end stops at the x, so the text is refused rather than read as 12. The range test
  // is made on the long, before the cast, so the cast cannot change the value. On a refusal *out
  // keeps what it had, here the option's default.
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// The value of an option that is one of two words: *out the meaning of the
// word given, or false with *error "OPTION is A or B, not VALUE".
template <class T>
bool OneOf(const char* option, const std::string& value, const std::array<const char*, 2>& words,
           const std::array<T, 2>& meanings, T* out, std::string* error) {
  // words and meanings are matched by index, so the two lists of a call must be in the same order.
  // The comparison is exact, case included, and *out is left alone when neither word fits.
  for (size_t i = 0; i < words.size(); ++i)
    if (value == words[i]) {
      *out = meanings[i];
      return true;
    }
  *error = std::string(option) + " is " + words[0] + " or " + words[1] + ", not " + value;
  return false;
}

// The text without the blanks around it.
std::string Trimmed(const std::string& text) {
  // Only spaces are trimmed, not tabs. In " a b " the first kept character is at 1 and the last at
  // 3, so 3 characters are taken: "a b". A text that is blank or empty finds no position at all
  // and gives an empty string, which callers use to detect a missing column.
  const size_t b = text.find_first_not_of(' ');
  const size_t e = text.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// The message for a long option that getopt_long refused: given a value it
// takes none, an abbreviation of more than one option, or no option at all.
// arg is the argument as written ("--json=1", "--p", "--bogus").
std::string LongOptionError(const std::string& arg) {
  // The name lies between the two dashes and the equals sign: in "--json=1" that sign is at 6, so
  // 4 characters from position 2 give "json". The argument must begin with two dashes, which the
  // caller has tested.
  const size_t eq = arg.find('=');
  const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  std::vector<const option*> matches;
  for (const option* o = kLong; o->name != nullptr; ++o) {
    const std::string full = o->name;
    // A full name wins over abbreviations: "code" is an option and also the beginning of
    // "code-scale". assign drops the prefix matches gathered so far, and the break keeps later
    // ones out.
    if (full == name) {
      matches.assign(1, o);
      break;
    }
    // An empty name, as in "--=x", is a prefix of every option; without the first test the message
    // would list the whole table as candidates.
    if (!name.empty() && full.compare(0, name.size(), name) == 0) matches.push_back(o);
  }
  // Abbreviations come here too: "--js=1" matches json alone, and the message gives the full name,
  // "--json takes no value".
  if (matches.size() == 1 && eq != std::string::npos && matches[0]->has_arg == no_argument)
    return "--" + std::string(matches[0]->name) + " takes no value";
  // For "--p" the list is "--precision, --predict, --plot", in the table's order.
  if (matches.size() > 1) {
    std::string list;
    for (const option* o : matches) list += (list.empty() ? "--" : ", --") + std::string(o->name);
    return "option --" + name + " is ambiguous: it may be " + list;
  }
  return "unknown option --" + name;
}

// Whether the paths a and b name one file: the same name, or both exist and
// are the same file.
bool SameFile(const std::string& a, const std::string& b) {
  // Equal names count as one file even when nothing of that name exists yet.
  if (a == b) return true;
  struct stat sa;
  struct stat sb;
  // Device and inode together identify a file, so "d.csv", "./d.csv" and a link to it are found to
  // be the same. If either stat fails the answer is false, and a path that cannot be opened is
  // left for its reader to report.
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

// Empty items are kept, so that callers can refuse them: "a,,b" gives "a", "" and "b". An empty
// list gives one empty item, never an empty vector, and n commas give n + 1 items. Blanks around
// an item are dropped, so "3, 1" is "3" and "1".
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    items.push_back(Trimmed(item));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// *o is reset first, so nothing survives from an earlier call. After kBad, *error holds the
// message and *o only what was read before the refusal. An option given twice usually takes its
// last value; the weights are the exception.
ParseStatus ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  *o = Options{};
  // These flags record that an option was written at all, which *o cannot always show: a bare
  // --auto changes no field, yet it must still clash with --terms.
  bool auto_given = false;
  bool trig_given = false;
  bool name_given = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  optind = 0;  // a fresh scan, also when called again
  opterr = 0;  // the messages are ours
  for (;;) {
    // The leading colon makes getopt_long return ':' for a missing value, apart from '?' for an
    // unknown option, so each gets its own message. By default it also moves the other arguments
    // behind the options, which lets the data file stand anywhere on the line.
    const int c = getopt_long(argc, argv, ":y:x:hV", kLong, nullptr);
    if (c == -1) break;
    // The option just read (for the messages).
    const std::string opt = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
    switch (c) {
      case 'y':
        o->y = Trimmed(optarg);  // as each column of -x
        if (o->y.empty()) {
          *error = "-y needs a column";
          return ParseStatus::kBad;
        }
        break;
      case 'x': {
        // A second -x replaces the whole list instead of adding to it. An empty item, as in
        // "2,,3", refuses the line rather than being skipped.
        o->x = SplitList(optarg);
        for (const std::string& item : o->x)
          if (item.empty()) {
            *error = "-x needs columns separated by commas: " + std::string(optarg);
            return ParseStatus::kBad;
          }
        if (o->x.size() > kMaxIndependent) {
          *error = "at most 8 independent columns (-x)";
          return ParseStatus::kBad;
        }
        break;
      }
      case kTerms:
        // The list is stored as written, neither split nor checked here. manual is what the later
        // test against the selection options looks at.
        o->manual = true;
        o->terms = optarg;
        break;
      case kAuto:
        auto_given = true;
        // optarg is null for a bare --auto, which leaves max_terms at its default.
        if (optarg != nullptr && !WholeNumber(optarg, 1, INT_MAX, &o->max_terms)) {
          *error = "--auto=N needs a whole number of terms, 1 or more: " + std::string(optarg);
          return ParseStatus::kBad;
        }
        break;
      case kSelect:
        // Kept apart from the rule itself, because naming the default rule must still count as
        // having given --select.
        o->select_given = true;
        if (!OneOf("--select", optarg, {"velto", "best"}, {Selection::kVelto, Selection::kBest},
                   &o->select, error))
          return ParseStatus::kBad;
        break;
      case kTrig:
        trig_given = true;
        o->trig = true;
        // A bare --trig only sets trig and names no columns; the usage text gives that the meaning
        // of every independent column.
        if (optarg != nullptr) {
          o->trig_columns = SplitList(optarg);
          for (const std::string& item : o->trig_columns)
            if (item.empty()) {
              *error = "--trig=COL,... needs columns separated by commas: " + std::string(optarg);
              return ParseStatus::kBad;
            }
        }
        break;
      case kPrecision:
        if (!OneOf("--precision", optarg, {"single", "extended"},
                   {Precision::kSingle, Precision::kExtended}, &o->precision, error))
          return ParseStatus::kBad;
        break;
      case kMissing:
        if (!OneOf("--missing", optarg, {"omit", "error"}, {Missing::kLeaveOut, Missing::kRefuse},
                   &o->missing, error))
          return ParseStatus::kBad;
        break;
      case kWeights:
      case kSigma:
        // Both options fill the same field, so a non-empty one shows that either has been given
        // already: --weights twice is refused just like --weights with --sigma.
        if (!o->weights.empty()) {
          *error = "give one of --weights and --sigma, once";
          return ParseStatus::kBad;
        }
        o->weights = optarg;
        o->weight_kind = c == kWeights ? WeightKind::kWeight : WeightKind::kSigma;
        // An empty column would also look like "not given" to the test above and to the later
        // ones. The name is cut at the equals sign, so "--sigma=" is reported as "--sigma".
        if (o->weights.empty()) {
          *error = opt.substr(0, opt.find('=')) + " needs a column";
          return ParseStatus::kBad;
        }
        break;
      case kLevel: {
        char* end = nullptr;
        const double v = std::strtod(optarg, &end);
        // Written as a negated range so that NaN, which strtod accepts as "nan", fails both
        // comparisons and is refused. A percentage such as 95 is refused as well; 0.95 is the form
        // expected.
        if (*optarg == '\0' || *end != '\0' || !(v > 0.0 && v < 1.0)) {
          *error = "--level=P needs a probability between 0 and 1, such as 0.99: " +
                   std::string(optarg);
          return ParseStatus::kBad;
        }
        o->level = v;
        break;
      }
      case kTop:
        // 0 is allowed here, unlike for --auto and --threads. top_given is set only after a good
        // value and tells an explicit K from the default, which the usage text makes different for
        // text and JSON.
        if (!WholeNumber(optarg, 0, INT_MAX, &o->top)) {
          *error = "--top=K needs a whole number, 0 or more: " + std::string(optarg);
          return ParseStatus::kBad;
        }
        o->top_given = true;
        break;
      case kCodeScale: {
        const std::string v = optarg;
        if (v == "data") {
          o->code_fitted_scale = false;
        } else if (v == "fitted") {
          o->code_fitted_scale = true;
        } else {
          *error = "--code-scale is data or fitted, not " + v;
          return ParseStatus::kBad;
        }
        break;
      }
      case kSample: {
        const std::string v = optarg;
        char* end = nullptr;
        errno = 0;
        // "all" is stored as 0, which no number can produce because those below 2 are refused. In
        // that case strtoll is not called and end stays null.
        const long long n = v == "all" ? 0 : std::strtoll(optarg, &end, 10);
        // The test for "all" must come first: it keeps *end from being read through the null
        // pointer. errno catches numbers too large for a long long.
        if (v != "all" && (v.empty() || *end != '\0' || errno != 0 || n < 2)) {
          *error = "--sample=N needs a whole number, 2 or more, or all: " + v;
          return ParseStatus::kBad;
        }
        o->sample = n;
        break;
      }
      case kSeed: {
        char* end = nullptr;
        errno = 0;
        const unsigned long long s = std::strtoull(optarg, &end, 10);
        // strtoull accepts a minus sign and wraps, so "-1" would become 18446744073709551615.
        // Asking for a digit first refuses that, and also a plus sign, a leading blank and an
        // empty text; errno catches anything above the largest value.
        if (*optarg < '0' || *optarg > '9' || *end != '\0' || errno != 0) {
          *error = "--seed=S needs a whole number from 0 to 18446744073709551615: " +
                   std::string(optarg);
          return ParseStatus::kBad;
        }
        o->seed = s;
        break;
      }
      case kJson:
        o->json = true;
        break;
      case kAgreement:
        o->agreement = true;
        break;
      case kPredict:
        o->predict = optarg;
        // An empty predict means "not given" in the tests after the loop, so an empty name must
        // not get through.
        if (o->predict.empty()) {
          *error = "--predict needs a file";
          return ParseStatus::kBad;
        }
        break;
      case kCode: {
        const std::optional<codegen::Language> lang = codegen::ParseLanguage(optarg);
        // The names in the message come from kLanguages, so a language added there appears in it
        // without a change here.
        if (!lang) {
          std::string names;
          for (codegen::Language l : codegen::kLanguages)
            names += (names.empty() ? "" : ", ") + std::string(codegen::LanguageName(l));
          *error = "--code is one of " + names + ", not " + std::string(optarg);
          return ParseStatus::kBad;
        }
        o->code = true;
        o->code_language = *lang;
        break;
      }
      case kName:
        // The name is only stored: whether it is valid depends on the language, and --code may
        // still follow.
        name_given = true;
        o->name = optarg;
        break;
      case kPlot:
        o->plot = optarg;
        if (o->plot.empty()) {
          *error = "--plot needs a file";
          return ParseStatus::kBad;
        }
        // Only the check matters here and the format itself is dropped; a file name with no usable
        // format is refused before any data is read.
        if (PlotFormat format; !PlotFormatOf(o->plot, &format, error)) return ParseStatus::kBad;
        break;
      case kThreads:
        if (!WholeNumber(optarg, 1, 1024, &o->threads)) {
          *error = "--threads=N needs a whole number from 1 to 1024: " + std::string(optarg);
          return ParseStatus::kBad;
        }
        break;
      case 'h':
      case kHelp:
        // Only noted, and the scan goes on: a bad option after -h still returns kBad.
        help = true;
        break;
      case 'V':
      case kVersion:
        version = true;
        break;
      // A missing value leaves the option's number in optopt. For -y that is the letter itself;
      // for --terms it is 256, not a character, so the name is taken from the argument as written.
      case ':':
        *error = "option " +
                 (optopt > 0 && optopt < 256 ? "-" + std::string(1, static_cast<char>(optopt))
                                             : opt.substr(0, opt.find('='))) +
                 " needs a value";
        return ParseStatus::kBad;
      default:
        // An unknown letter, as in -q, is left in optopt. An unknown or ambiguous long option
        // leaves 0 there, and a known one given an unwanted value leaves its number from 256 up;
        // both go on to LongOptionError.
        if (optopt != 0 && optopt < 256)
          *error = "unknown option -" + std::string(1, static_cast<char>(optopt));
        else if (opt.rfind("--", 0) == 0)
          *error = LongOptionError(opt);
        else
          *error = "unknown option " + opt.substr(0, opt.find('='));
        return ParseStatus::kBad;
    }
  }
  // Answered before the data file is asked for, so "velto-fit -h" works alone. Help wins when both
  // are given, whatever their order.
  if (help) return ParseStatus::kHelp;
  if (version) return ParseStatus::kVersion;
  // What is left from optind on are the arguments that are not options, including those after a
  // bare "--".
  for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);
  if (files.empty()) {
    *error = "no data file (give one, or - for standard input)";
    return ParseStatus::kBad;
  }
  if (files.size() > 1) {
    *error = "one data file only, not " + files[1] + " as well";
    return ParseStatus::kBad;
  }
  o->data = files[0];
  // When several of the three are given, the message names the first in this fixed order, not the
  // first on the command line.
  if (o->manual && (auto_given || o->select_given || trig_given)) {
    *error = std::string("--terms gives the model: ") +
             (auto_given        ? "--auto"
              : o->select_given ? "--select"
                                : "--trig") +
             " is for the automatic selection";
    return ParseStatus::kBad;
  }
  // Tested here rather than at --weights, because --precision may come after it.
  if (!o->weights.empty() && o->precision == Precision::kSingle) {
    *error = "--precision=single has no weights: the interactive program's arithmetic weighs "
             "every point alike (use --precision=extended)";
    return ParseStatus::kBad;
  }
  if (o->code && !o->predict.empty()) {
    *error = "--code and --predict both write standard output: give one";
    return ParseStatus::kBad;
  }
  if (!o->predict.empty() && o->json) {
    *error = "--predict writes its rows as CSV: --json cannot be given with it";
    return ParseStatus::kBad;
  }
  // Standard input can be read through only once, so the data and the rows to predict cannot both
  // come from it.
  if (o->predict == "-" && o->data == "-") {
    *error = "--predict - and the data file - would both read standard input: give a file for one";
    return ParseStatus::kBad;
  }
  // "-" is left out on both sides because it stands for a stream: SameFile would look for a file
  // with that name.
  if (!o->predict.empty() && o->predict != "-" && o->data != "-" && SameFile(o->predict, o->data)) {
    *error = "--predict " + o->predict + " is the data file: give the rows to predict in another";
    return ParseStatus::kBad;
  }
  // With --json the source becomes a string inside the document, which still has room for the
  // agreement; without it the source is all that is written.
  if (o->code && o->agreement && !o->json) {
    *error = "--code writes the formula instead of the report: --agreement needs --json with it";
    return ParseStatus::kBad;
  }
  // An empty name given on purpose also comes here, since the flag and not the text decides.
  if (name_given) {
    std::string why;
    if (!o->code) {
      *error = "--name names the function that --code writes: give --code as well";
      return ParseStatus::kBad;
    }
    if (!codegen::ValidFunctionName(o->name, o->code_language, &why)) {
      *error = "--name: " + why + " in " + std::string(codegen::LanguageName(o->code_language));
      return ParseStatus::kBad;
    }
  }
  // Left to the end because it needs the data and predict paths, which are settled only now.
  if (!o->plot.empty() && !PlotSparesInputs(o->plot, o->data, o->predict, error))
    return ParseStatus::kBad;
  return ParseStatus::kRun;
}

// The text is a raw string: quotes and line breaks stand as typed, but a closing parenthesis
// directly followed by a quote would end it. Limits and defaults, such as 8 columns or 20 terms,
// are typed out and not taken from the constants, so a change to one of those has to be made here
// too.
std::string UsageText() {
  return R"(Usage: velto-fit [OPTIONS] DATAFILE
Fits an empirical formula to one column of a table of numbers by least
squares over terms of a catalogue of 60 functions, chosen automatically or
given by hand. DATAFILE - reads standard input.

Model:
  -y COL             the dependent column (default 1); or log(COL),
                     log10(COL), sqrt(COL), 1/COL: fit that transform of it
  --weights=COL      weighted least squares with the weights of COL
  --sigma=COL        weighted least squares with weights 1/sigma^2, sigma
                     the uncertainties in COL
  -x COL[,COL...]    the independent columns, at most 8 (default: every
                     other column); a column is a number from 1 or a name
                     from the header line
  --terms LIST       the terms, comma-separated: 1 (the constant) or COL:F,
                     F a catalogue number 1..60, a catalogue name such as
                     X**(-1), ALOG(X), SIN(3.*X), or X**k for k in -20..20
  --auto[=N]         automatic selection of at most N terms (default 20,
                     never more than the points less one); the default
                     when --terms is not given
  --select=RULE      velto: the interactive program's forward rules;
                     best (default): the better search of the manual page
  --trig[=COL,...]   let the sines and cosines into the automatic selection
                     for these columns (default: every independent column);
                     with --select=velto, as answering Y to the interactive
                     program's trig question: only they and the constant
Arithmetic:
  --precision=P      single: the interactive program's arithmetic, bit for
                     bit; extended (default): quadruple precision, exact to
                     the last digit of a double
  --threads=N        threads for the reading, the selection and the fit
                     (default: the machine's hardware threads); the result
                     is the same for every N
  --sample=N         beyond N points (default 2000000): an automatic
                     selection chooses its terms on a uniform random sample
                     of N rows, then fits them on every row in a second
                     pass (a file is read twice, standard input is kept in
                     a temporary file in $TMPDIR); --terms fits the points
                     in a stream, in memory independent of their number,
                     without PRESS, leverage and Cook's distance; all:
                     every point kept in memory, as --plot, --agreement
                     and --precision=single always do
  --seed=S           the seed of the sample (default 19): the same data,
                     N and S give the same sample on every machine
Data:
  --missing=WHAT     omit (default): a table's rows with a missing value
                     (empty, NA, NaN, N/A, null or ., any case) in a column
                     the model uses are left out and counted; error: such a
                     row refuses the file
Output (standard output):
  --json             the report as one JSON document instead of text
  --agreement        add the point-by-point agreement of data and fit
  --predict FILE     instead of the report, the rows of FILE (values of the
                     independent columns in the order of -x) as CSV with
                     the fitted value, its standard error and its
                     confidence and prediction limits
  --level=P          the level of the intervals (default 0.95)
  --top=K            the K best models of the search (default 5 in the
                     text report, all in JSON); with --select=velto,
                     the K best candidates of the last step
  --code-scale=S     data (default): the source gives y on the data's own
                     scale; fitted: the transformed y that was fitted
  --code LANG        instead of the report, the formula as one function in
                     LANG: f77, f90, c, cpp, python, js (an ES module),
                     js-classic (a script or CommonJS file), r or octave
                     (with --json, as the document's "code" string)
  --name NAME        the function's name in --code (default: made from the
                     dependent column, never a name of the language's
                     library); cpp takes NAMESPACE::NAME
  --plot FILE        also write a picture of the fit to FILE, 800 x 600
                     (data and curve, or fit against data, and the
                     residuals): FILE.svg an SVG document, FILE.png a PNG
  -h, --help         this text;  -V, --version  the version

Data: the interactive program's free format (lines of numbers are points,
other lines are passed over and counted) or a CSV or tab-separated table
whose first line names the columns. Lines end at CR, LF or CR LF.

Limits and their reasons:
  points             any number with --terms, --predict and the automatic
                     selections in extended precision (beyond --sample's
                     N they take memory independent of the points);
                     otherwise as many as memory holds: 4 bytes a value of
                     each used column in single precision, 16 in extended
  columns            none
  lines              64 MiB each: a longer line is refused with its number
  values             in single precision, the single range (exponents up
                     to 38); in extended, the double range, to
                     1.7976931348623157E+308
  independent        8 columns: each term is a function of one of them, and
                     every one multiplies the selection's work by the 60
                     catalogue functions
  terms              at most the points less one: a fit needs at least one
                     degree of freedom for its statistics
  powers X**k        k from -20 to 20: beyond, the terms' values span more
                     than a double holds over ordinary data ranges
  single precision   values below 2.0E+9 in magnitude in the columns used:
                     beyond, the single-precision sums overflow

Exit status: 0 a fit; 1 the model cannot be fitted (too few points, a
singular or non-finite system, an unsuitable term, nothing suitable for the
selection); 2 bad input or options (the message names the file and line).
)";
}

}  // namespace velto::batch
