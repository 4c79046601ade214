// SPDX-License-Identifier: MIT
// The command line of velto-fit: what each option sets, and the refusals.
#include "batch/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::batch {
namespace {

// Drives ParseOptions with argument lists built in memory and checks the status it returns, the
// fields of Options it fills and the text of its refusals. Parse puts a program name in front, so
// the arguments under test start at index 1 as in main, and closes argv with a null pointer that
// the count leaves out. Two tests parse into the same Options again and again, so what one command
// line set must not disturb the next.
ParseStatus Parse(std::vector<std::string> args, Options* o, std::string* error) {
  args.insert(args.begin(), "velto-fit");
  std::vector<char*> argv;
  // The pointers are taken after the insert, which may move the strings. They point into this
  // call's own args, so nothing read from Options later may rest on argv's memory.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(args.size()), argv.data(), o, error);
}

TEST(Options, EveryOptionSetsItsField) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({"-y", "3", "-x", "1, 2", "--auto=5", "--select=velto", "--trig=1",
                   "--precision=single", "--agreement", "--predict", "p.csv",
                   "--threads=3", "--sample=1000", "--seed=7", "data.txt"},
                  &o, &error),
            ParseStatus::kRun)
      << error;
  EXPECT_EQ(o.y, "3");
  EXPECT_EQ(o.x, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(o.max_terms, 5);
  EXPECT_EQ(o.select, Selection::kVelto);
  EXPECT_TRUE(o.trig);
  // --trig=1 sets the switch and names a column; the bare --trig of the next test leaves this list
  // empty.
  EXPECT_EQ(o.trig_columns, (std::vector<std::string>{"1"}));
  EXPECT_EQ(o.precision, Precision::kSingle);
  EXPECT_FALSE(o.json);
  EXPECT_TRUE(o.agreement);
  EXPECT_EQ(o.predict, "p.csv");
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.sample, 1000);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.data, "data.txt");
  EXPECT_FALSE(o.manual);
  ASSERT_EQ(Parse({"--sample=all", "d"}, &o, &error), ParseStatus::kRun);
  // The word all is stored as 0, in place of the 1000 left in o by the parse above.
  EXPECT_EQ(o.sample, 0);
}

TEST(Options, DefaultsAndStandardInput) {
  Options o;
  std::string error;
  ASSERT_EQ(Parse({"-", "--auto", "--trig"}, &o, &error), ParseStatus::kRun) << error;
  EXPECT_EQ(o.data, "-");
  EXPECT_EQ(o.max_terms, 20);
  EXPECT_EQ(o.select, Selection::kBest);
  EXPECT_EQ(o.precision, Precision::kExtended);
  EXPECT_TRUE(o.trig);
  EXPECT_TRUE(o.trig_columns.empty());
  ASSERT_EQ(Parse({"--terms", "1,2:ALOG(X)", "d"}, &o, &error), ParseStatus::kRun);
  EXPECT_TRUE(o.manual);
  EXPECT_EQ(o.terms, "1,2:ALOG(X)");
  // "--auto 5": the optional value must be attached; 5 is the data file.
  ASSERT_EQ(Parse({"--auto", "5"}, &o, &error), ParseStatus::kRun);
  // o was last filled by a --terms run, and --terms with --auto is a refusal, so this parse
  // succeeds only if the earlier terms no longer count.
  EXPECT_EQ(o.data, "5");
  EXPECT_EQ(o.max_terms, 20);
  // --help does not end the reading of the arguments: an unknown option after it still makes the
  // command line bad.
  EXPECT_EQ(Parse({"--help", "--bogus"}, &o, &error), ParseStatus::kBad);
  EXPECT_EQ(Parse({"--help"}, &o, &error), ParseStatus::kHelp);
  EXPECT_EQ(Parse({"-V"}, &o, &error), ParseStatus::kVersion);
}

// A unique beginning of a long option's name stands for it; blanks around
// a column are removed from -y as from each column of -x.
TEST(Options, AbbreviationsAndBlanks) {
  Options o;
  std::string error;
  // Close names need enough letters: --pre would fit both --precision and --predict, and --se both
  // --select and --seed.
  ASSERT_EQ(Parse({"--js", "--prec=single", "--sel=velto", "-y", " 2 ", "-x", " 1", "d"}, &o,
                  &error),
            ParseStatus::kRun)
      << error;
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.precision, Precision::kSingle);
  EXPECT_EQ(o.select, Selection::kVelto);
  EXPECT_EQ(o.y, "2");
  EXPECT_EQ(o.x, (std::vector<std::string>{"1"}));
  EXPECT_EQ(Parse({"--vers"}, &o, &error), ParseStatus::kVersion);
}

TEST(Options, Refusals) {
  // Each error is the beginning of the expected message, so an entry may stop before a limit or a
  // list of names. Several values lie just outside their range: nine columns where 8 are allowed,
  // --threads=0 for 1 to 1024, and 18446744073709551616, which is 2 to the power 64, one more than
  // 64 unsigned bits hold.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus", "d"}, "unknown option --bogus"},
      {{"--bogus=1", "d"}, "unknown option --bogus"},
      {{"-q", "d"}, "unknown option -q"},
      {{"d", "-y"}, "option -y needs a value"},
      {{"d", "--terms"}, "option --terms needs a value"},
      {{}, "no data file"},
      {{"a", "b"}, "one data file only, not b as well"},
      {{"--auto=0", "d"}, "--auto=N needs a whole number of terms, 1 or more: 0"},
      {{"--auto=x", "d"}, "--auto=N needs a whole number"},
      {{"--select=fast", "d"}, "--select is velto or best, not fast"},
      {{"--precision=double", "d"}, "--precision is single or extended, not double"},
      {{"-x", "1,,2", "d"}, "-x needs columns separated by commas"},
      {{"-x", "1,2,3,4,5,6,7,8,9", "d"}, "at most 8 independent columns"},
      {{"--terms", "1", "--auto", "d"}, "--terms gives the model: --auto"},
      {{"--terms", "1", "--select=velto", "d"}, "--terms gives the model: --select"},
      {{"--terms", "1", "--trig", "d"}, "--terms gives the model: --trig"},
      {{"--threads=0", "d"}, "--threads=N needs a whole number from 1 to 1024"},
      {{"--json=1", "d"}, "--json takes no value"},
      {{"--agree=yes", "d"}, "--agreement takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--p", "d"}, "option --p is ambiguous: it may be --precision, --predict, --plot"},
      {{"--t=3", "d"}, "option --t is ambiguous: it may be --terms, --trig, --threads"},
      {{"-y", " ", "d"}, "-y needs a column"},
      {{"--predict", "p", "--json", "d"}, "--predict writes its rows as CSV: --json cannot"},
      {{"--predict", "-", "-"}, "--predict - and the data file - would both read standard input"},
      {{"--plot", "d.svg", "d.svg"}, "--plot d.svg is the data file"},
      {{"--predict", "d", "d"}, "--predict d is the data file"},
      {{"--predict", "p.svg", "--plot", "p.svg", "d"}, "--plot p.svg is the --predict file"},
      {{"--sample=1", "d"}, "--sample=N needs a whole number, 2 or more, or all: 1"},
      {{"--sample=some", "d"}, "--sample=N needs a whole number, 2 or more, or all: some"},
      {{"--sample=99999999999999999999", "d"}, "--sample=N needs a whole number"},
      {{"--seed=-1", "d"}, "--seed=S needs a whole number from 0 to"},
      {{"--seed=18446744073709551616", "d"}, "--seed=S needs a whole number from 0 to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Options o;
    std::string error;
    EXPECT_EQ(Parse(c.args, &o, &error), ParseStatus::kBad);
    // rfind from position 0 can match only at the start, so 0 means that the message begins with
    // the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace velto::batch
