// SPDX-License-Identifier: MIT
// The key decoder: bytes from the terminal to key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/face.h"
#include "console/key_decoder.h"
#include "console/keys.h"
#include "state/shared_state.h"
#include "support/fake_terminal.h"

namespace velto {
namespace {

constexpr int F(int scan) { return kFnKey + scan; }
constexpr int U = kKeyUnknown;

// A gap in the typing: "|" in the case strings below (there is no '|' key
// in any case).
struct DecodeCase {
  const char* bytes;
  std::vector<int> keys;
};

void TypeWithPauses(FakeTerminal* term, const char* bytes) {
  for (const char* p = bytes; *p; ++p) {
    if (*p == '|')
      term->Pause();
    else
      term->Type(std::string_view(p, 1));
  }
}

TEST(KeyDecoder, SequencesToKeys) {
  const std::vector<DecodeCase> cases = {
      {"a", {'a'}},
      {"\r", {13}},
      {"\x7f\b", {127, 8}},
      {"\xbb", {0xbb}},
      // CSI cursor keys, with and without the leading 1
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {F(72), F(80), F(77), F(75)}},
      {"\x1b[H\x1b[F\x1b[1;1A", {F(71), F(79), F(72)}},
      // SS3
      {"\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {F(72), F(80), F(77), F(75), F(71), F(79)}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {F(59), F(60), F(61), F(62)}},
      // Linux console F1-F5
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(59), F(60), F(61), F(62), F(63)}},
      // ESC [ n ~
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F(59), F(60), F(61), F(62), F(63)}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(64), F(65), F(66), F(67), F(68)}},
      {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
       {F(71), F(82), F(83), F(79), F(73), F(81), F(71), F(79)}},
      {"\x1b[P", {F(59)}},
      // a lone Esc: nothing follows it in time
      {"\x1b|", {27}},
      {"\x1b|x", {27, 'x'}},
      {"\x1b\x1b[A", {27, F(72)}},
      {"\x1b", {27}},  // and then the input ends
      // Esc and a key after it at once are two keys (no sequence begins so)
      {"\x1by", {27, 'y'}},
      {"\x1b\r", {27, 13}},
      // sequences that are no PC key are one key each, read whole
      {"\x1b[23~x", {U, 'x'}},           // F11
      {"\x1b[24~", {U}},                 // F12
      {"\x1b[1;5Ax", {U, 'x'}},          // Ctrl-Up
      {"\x1b[15;2~x", {U, 'x'}},         // Shift-F5
      {"\x1b[?1;2cz", {U, 'z'}},         // a private report
      {"\x1b[2Ax", {U, 'x'}},
      {"\x1b[Ex", {U, 'x'}},
      {"\x1bOMx", {U, 'x'}},
      {"\x1bO2Px", {U, 'x'}},
      {"\x1b[[Zx", {U, 'x'}},
      {"\x1b[99999999999~x", {U, 'x'}},  // a number past any key
      // a control byte cuts a sequence short and is the next key
      {"\x1b[1\r", {U, 13}},
      {"\x1b[\x1b[B", {U, F(80)}},
      {"\x1bO\r", {U, 13}},
      // a sequence cut off by a gap is one key, what follows another
      {"\x1b[1|~", {U, '~'}},
      // a LF there at once after a CR is part of that line end
      {"1\r\n2\r\n", {'1', 13, '2', 13}},
      {"\r\r\n\n", {13, 13, '\n'}},
      {"\r|\n", {13, '\n'}},  // typed later: a key of its own
      {"\n\r", {'\n', 13}},
      // the marks of a paste are no keys
      {"\x1b[200~ab\x1b[201~c", {'a', 'b', 'c'}},
  };
  for (const DecodeCase& c : cases) {
    std::string shown;
    for (const char* p = c.bytes; *p; ++p) {
      const unsigned char b = static_cast<unsigned char>(*p);
      char hex[8];
      std::snprintf(hex, sizeof hex, b < 32 || b > 126 ? "\\x%02x" : "%c", b);
      shown += hex;
    }
    SCOPED_TRACE(shown);
    TerminalRun run;
    TypeWithPauses(&run.term, c.bytes);
    KeyDecoder decoder;
    std::vector<int> got;
    for (int k = decoder.Next(); k != kKeyEnded; k = decoder.Next()) {
      ASSERT_NE(k, kKeyResume);
      got.push_back(k);
      ASSERT_LT(got.size(), 20u);
    }
    EXPECT_EQ(got, c.keys);
  }
}

// Which keys came inside a paste, and that a paste whose end mark never
// comes ends when its bytes stop.
TEST(KeyDecoder, PastedKeys) {
  TerminalRun run;
  run.term.Type("a");
  run.term.Paste("b\r");
  run.term.Type("c\x1b[200~d");
  run.term.Pause();
  run.term.Type("e");
  KeyDecoder decoder;
  std::vector<std::pair<int, bool>> got;
  for (int k = decoder.Next(); k != kKeyEnded; k = decoder.Next())
    got.emplace_back(k, decoder.Pasted());
  const std::vector<std::pair<int, bool>> want = {
      {'a', false}, {'b', true}, {13, true}, {'c', false}, {'d', true}, {'e', false}};
  EXPECT_EQ(got, want);
}

TEST(KeyDecoder, EscWaitsOnlyAShortWhile) {
  TerminalRun run;
  run.term.Type("\x1b");
  run.term.Pause();
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Next(), 27);
  EXPECT_EQ(run.term.timed_reads, 1);
}

TEST(KeyDecoder, PlainKeysWaitWithoutLimit) {
  TerminalRun run;
  run.term.Pause();
  run.term.Type("q");
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Next(), 'q');
  EXPECT_EQ(run.term.timed_reads, 0);
}

TEST(KeyDecoder, ResumeIsReported) {
  TerminalRun run;
  run.term.Resume();
  run.term.Type("q");
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Next(), kKeyResume);
  EXPECT_TRUE(run.term.ConsoleResumed());
  EXPECT_EQ(decoder.Next(), 'q');
}

struct GetkeyCase {
  const char* bytes;
  int key;  // as GETKEY stores it (unsigned)
};

TEST(KeyDecoder, GetkeyMapsToPcCodes) {
  const std::vector<GetkeyCase> cases = {
      {"\x1bOP", 187},  {"\x1b[21~", 196}, {"\x1b[A", 200}, {"\x1b[B", 208},
      {"\x1b[D", 203},  {"\x1b[C", 205},   {"\x1b[H", 199}, {"\x1b[F", 207},
      {"\x1b[5~", 201}, {"\x1b[6~", 209},  {"\x1b[2~", 210}, {"\x1b[3~", 211},
      {"y", 'Y'},       {"z", 'Z'},        {"\r", 13},      {"\x1b[9~q", 0},
      // Ctrl-D is Enter; F11 and Ctrl-Up are no PC keys; a pasted key is
      // passed over
      {"\x04", 13},     {"\x1b[23~", 0},   {"\x1b[1;5A", 0}, {"\x1b[200~\r\ry\x1b[201~n", 'N'},
  };
  for (const GetkeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    TerminalRun run;
    run.term.Type(c.bytes);
    char key = 0;
    ASSERT_TRUE(GETKEY(&key));
    EXPECT_EQ(static_cast<unsigned char>(key), c.key);
  }
}

// In a UTF-8 locale a character of several bytes is one key; bytes that
// are not well-formed UTF-8 (cut short by a pause or another byte, overlong,
// a surrogate) are keys of their own. Without it, every byte is a key.
TEST(KeyDecoder, Utf8CharactersAreOneKey) {
  constexpr int K = kUtf8Key;
  const std::vector<DecodeCase> cases = {
      {"\xc3\xa9", {K | 0xe9}},
      {"\xe2\x82\xacx", {K | 0x20ac, 'x'}},
      {"\xf0\x9f\x98\x80", {K | 0x1f600}},
      {"\xc3x", {0xc3, 'x'}},
      {"\xe2\x82x", {0xe2, 0x82, 'x'}},
      {"\xe2\x82|\xac", {0xe2, 0x82, 0xac}},
      {"\xc0\xaf", {0xc0, 0xaf}},
      {"\xe0\x80\xaf", {0xe0, 0x80, 0xaf}},
      {"\xed\xa0\x80", {0xed, 0xa0, 0x80}},
      {"\xc3\x1b[A", {0xc3, F(72)}},
  };
  for (const DecodeCase& c : cases) {
    TerminalRun run;
    TypeWithPauses(&run.term, c.bytes);
    KeyDecoder decoder;
    decoder.SetUtf8(true);
    std::vector<int> got;
    for (int k = decoder.Next(); k != kKeyEnded; k = decoder.Next()) got.push_back(k);
    EXPECT_EQ(got, c.keys) << c.bytes;
  }
}

// At a question a character typed as several bytes is one wrong key: one
// bell, and it is echoed as the one character it is. Under LANG=C each of
// its bytes is a wrong key.
TEST(KeyDecoder, Utf8AtAQuestionIsOneKey) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "LANG=C");
    TerminalRun run(25, 80, utf8);
    run.term.Type("\xc3\xa9y");
    EXPECT_EQ(AskKey("answer?(Y/N)_", "YN"), 'Y');
    EXPECT_EQ(run.term.bells, utf8 ? 1 : 2);
    EXPECT_EQ(run.term.Text(0), "answer?(Y/N)Y");
    if (utf8) {
      EXPECT_NE(run.term.out.find("\xc3\xa9"), std::string::npos);  // not two glyphs
    }
  }
}

TEST(KeyDecoder, GetkeyAfterTheEnd) {
  TerminalRun run;
  char key = 'q';
  EXPECT_FALSE(GETKEY(&key));
  EXPECT_EQ(key, 'q');
  EXPECT_TRUE(ConsoleInputEnded());
}

}  // namespace
}  // namespace velto
