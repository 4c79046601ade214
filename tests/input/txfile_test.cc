// SPDX-License-Identifier: MIT
// The data file's line reader: line ends, cleaning, blocks, statuses.
#include "input/txfile.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/read_error_env.h"
#include "input/input_dir.h"
#include "support/txfile_model.h"

namespace velto {
namespace {

// A 64-character name field, blank-filled, as the file reader passes it.
std::string Name(const std::string& s) {
  std::string n = s.substr(0, 64);
  n.resize(64, ' ');
  return n;
}

// Every line the reader hands out for a file, each len characters, and the
// status that ended the reading.
struct Reading {
  std::vector<std::string> lines;
  int16_t status = 0;
};

Reading ReadAll(const std::string& file, int len) {
  Reading r;
  int16_t st;
  TXOPEN(Name(file).data(), -1, &st);
  EXPECT_EQ(st, 0) << file;
  if (st != 0) return r;
  for (;;) {
    std::vector<char> line(static_cast<size_t>(len) + 1, '#');
    int16_t nch, eof;
    TXREAD(line.data(), static_cast<int16_t>(len), &nch, &st, &eof);
    if (st != 0 || eof != 0) break;
    EXPECT_EQ(line[static_cast<size_t>(len)], '#') << "stored past len";
    r.lines.emplace_back(line.data(), static_cast<size_t>(len));
  }
  r.status = st;
  EXPECT_EQ(TXFILE.lines, static_cast<int32_t>(r.lines.size()));
  TXCLOS();
  return r;
}

std::string Padded(const std::string& s, int len) {
  std::string p = s;
  p.resize(static_cast<size_t>(len), ' ');
  return p;
}

TEST(Txread, LineEndsAndCleaning) {
  InputDir dir;
  struct Row {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\n\r\n\r", {"", "", ""}},
      {"no final line end", "a\nlast", {"a", "last"}},
      {"Ctrl-Z ends the file", "a\n\x1a" "b\n", {"a"}},
      {"Ctrl-Z ends a last line", "a\nb\x1a" "c\n", {"a", "b"}},
      {"tab as blank", "1.5\t2.5\n", {"1.5 2.5"}},
      {"control and high bytes dropped", std::string("1\0\x07" "2\x7f\x80\xff" "3\n", 9),
       {"123"}},
      {"only dropped bytes at the end", std::string("a\n\0", 3), {"a", ""}},
      {"empty file", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    dir.Write("f", r.bytes);
    Reading got = ReadAll("f", 16);
    EXPECT_EQ(got.status, 0);
    ASSERT_EQ(got.lines.size(), r.lines.size());
    for (size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(got.lines[i], Padded(r.lines[i], 16));
  }
}

TEST(Txread, LongLinesKeepTheirFirstLenCharacters) {
  InputDir dir;
  dir.Write("f", std::string(200, 'x') + "\n" + std::string(130, 'y'));
  Reading got = ReadAll("f", 128);
  ASSERT_EQ(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[0], std::string(128, 'x'));
  EXPECT_EQ(got.lines[1], std::string(128, 'y'));
  // len 0 stores nothing but still hands out the lines.
  got = ReadAll("f", 0);
  EXPECT_EQ(got.lines.size(), 2u);
}

TEST(Txread, LinesAcrossBlockBoundaries) {
  InputDir dir;
  // A CR as the last byte of a block and its LF as the first of the next.
  std::string bytes(kTxBlock - 1, 'a');
  bytes += "\r\nb\n";
  dir.Write("f", bytes);
  Reading got = ReadAll("f", 8);
  ASSERT_EQ(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[1], Padded("b", 8));

  // Random files of a few blocks against the rules worked out at once.
  std::mt19937 rng(12345);
  const char alphabet[] = {'1', '2', ' ', '.', '\r', '\n', '\t', 'a', '\0', '\xff', 26};
  for (int round = 0; round < 40; ++round) {
    const int size = static_cast<int>(rng() % (3 * kTxBlock));
    const int len = static_cast<int>(rng() % 140);
    std::string f(static_cast<size_t>(size), ' ');
    for (char& c : f) {
      const unsigned pick = static_cast<unsigned>(rng() % 1000);
      // Byte 26 rarely, so that most files run to their physical end.
      c = pick == 0 ? alphabet[10] : alphabet[pick % 10];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    dir.Write("f", f);
    got = ReadAll("f", len);
    const std::vector<std::string> want = ReaderLines(f, len);
    ASSERT_EQ(got.lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got.lines[i], want[i]) << "line " << i;
  }
}

TEST(Txread, EndIsRepeatedAndStatusesAreDefined) {
  InputDir dir;
  dir.Write("f", "1\n");
  int16_t st, nch, eof;
  char line[8];
  TXREAD(line, 8, &nch, &st, &eof);
  EXPECT_EQ(st, 1) << "no file open";

  TXOPEN(Name("f").data(), -1, &st);
  ASSERT_EQ(st, 0);
  TXOPEN(Name("f").data(), -1, &st);
  EXPECT_EQ(st, 1) << "a file is already open";
  TXREAD(line, 256, &nch, &st, &eof);
  EXPECT_EQ(st, 1) << "len above 255";
  TXREAD(line, -1, &nch, &st, &eof);
  EXPECT_EQ(st, 1) << "len below 0";
  TXREAD(line, 8, &nch, &st, &eof);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(eof, 0);
  EXPECT_EQ(nch, 1);
  std::memcpy(line, "unchangd", 8);
  for (int i = 0; i < 3; ++i) {
    TXREAD(line, 8, &nch, &st, &eof);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(eof, 1);
  }
  EXPECT_EQ(std::string(line, 8), "unchangd");
  TXCLOS();
  TXCLOS();  // closing again does nothing
  EXPECT_FALSE(TXFILE.open);
}

TEST(Txopen, Names) {
  InputDir dir;
  dir.Write("data.tex", "1\n");
  dir.Write(std::string(64, 'n'), "1\n");
  std::filesystem::create_directory(dir.path() / "sub");
  struct Row {
    std::string typed;
    int16_t status;
  };
  const std::vector<Row> rows = {
      {"data.tex", 0},
      {"data.tex and more words", 0},  // the name ends at its first blank
      {" data.tex", 1},
      {std::string("\0data.tex", 9), 1},
      {"data.text", ENOENT},  // no extension rules: a different file
      {"sub", EISDIR},
      {"", 1},
      {std::string(64, 'n'), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("'" + r.typed + "'");
    int16_t st;
    TXOPEN(Name(r.typed).data(), -1, &st);
    EXPECT_EQ(st, r.status);
    TXCLOS();
  }
  int16_t st;
  TXOPEN(Name("data.tex").data(), 0, &st);
  EXPECT_EQ(st, 1) << "only reading is a mode";
  EXPECT_FALSE(TXFILE.open);
}

TEST(Txread, AReadErrorEndsTheFileAndDropsTheCutLine) {
  InputDir dir;
  dir.Write("f", "1 2\n3 4\n5 6\n");
  ReadErrorEnv env(&CurrentEnv(), 10);  // the read after 10 bytes fails
  Env* previous = SetEnv(&env);
  Reading got = ReadAll("f", 8);
  SetEnv(previous);
  EXPECT_EQ(got.status, EIO);
  ASSERT_EQ(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[1], Padded("3 4", 8));
}

}  // namespace
}  // namespace velto
