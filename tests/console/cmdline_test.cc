// SPDX-License-Identifier: MIT
// The command line: words of the tail after the program's name.
#include "console/cmdline.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

std::string Word(int n) {
  char w[12];
  CMDWRD(w, n);
  return std::string(w, 12);
}

struct WordCase {
  const char* tail;
  int n;
  const char* want;  // 12 characters
};

TEST(Cmdwrd, WordsOfTheTail) {
  const WordCase cases[] = {
      {" SPFILE.OUT", 1, "SPFILE.OUT  "},
      {" SPFILE.OUT", 2, "            "},
      {" A,B", 2, "B           "},
      {" A,B", 1, "A           "},
      {"  X", 1, "            "},  // a second blank: the first word is empty
      {"  X", 2, "X           "},
      {" ABCDEFGHIJKLMNO", 1, "ABCDEFGHIJKL"},  // 15 characters cut to 12
      {" ABCDEFGHIJKLMNO P", 2, "P           "},
      {"", 1, "            "},
      {"", 2, "            "},
      {" ", 1, "            "},
      {" A,,B", 2, "            "},
      {" A,,B", 3, "B           "},
      {" A, B", 3, "B           "},
      {" A\rB", 1, "A           "},  // a carriage return ends the tail
      {" A\rB", 2, "            "},
      {" ONE TWO THREE", 3, "THREE       "},
      {" ONE TWO THREE", 4, "            "},
      {" ONE", 0, "            "},
      {" ONE", -1, "            "},
      {" prn", 1, "prn         "},  // taken as typed; SPOOL upper-cases
      {" \xC4\xE9", 1, "\xC4\xE9          "},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.tail << "\" word " << c.n);
    SetCommandTail(c.tail);
    EXPECT_EQ(Word(c.n), c.want);
  }
}

TEST(Cmdwrd, TailRebuiltFromArguments) {
  const char* argv[] = {"velto", "spfile.out", "second,third"};
  SetCommandTail(3, argv);
  EXPECT_EQ(Word(1), "spfile.out  ");
  EXPECT_EQ(Word(2), "second      ");
  EXPECT_EQ(Word(3), "third       ");

  const char* none[] = {"velto"};
  SetCommandTail(1, none);
  EXPECT_EQ(Word(1), "            ");

  // An empty first argument leaves two blanks in a row: no first word.
  const char* empty_first[] = {"velto", "", "OUT.LST"};
  SetCommandTail(3, empty_first);
  EXPECT_EQ(Word(1), "            ");
  EXPECT_EQ(Word(2), "OUT.LST     ");

  // A blank inside one argument separates words as typed blanks do.
  const char* quoted[] = {"velto", "A B"};
  SetCommandTail(2, quoted);
  EXPECT_EQ(Word(1), "A           ");
}

}  // namespace
}  // namespace velto
