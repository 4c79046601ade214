// SPDX-License-Identifier: MIT
// The stream face: the bytes standard output gets, and answers one a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/face.h"
#include "console/keys.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "support/memory_env.h"

namespace velto {
namespace {

constexpr char kPrompt[] = "do you want a printed copy?(Y/N)_";
const std::string kShown = "do you want a printed copy?(Y/N)";
constexpr char kYesNoEnd[] = "YN \r";

TEST(StreamFace, WrongKeyRingsAndAsksAgainOnAFreshLine) {
  ScriptedRun run("x\nY\n");
  EXPECT_EQ(AskKey(kPrompt, kYesNoEnd), 'Y');
  EXPECT_EQ(run.Out(), kShown + "X\a\n" + kShown + "Y");
}

TEST(StreamFace, LowerCaseIsTakenAndEchoedAsUpperCase) {
  ScriptedRun run("y and the rest of the line\n");
  EXPECT_EQ(AskKey(kPrompt, kYesNoEnd), 'Y');
  EXPECT_EQ(G.ANSKEY(1), 'Y');
  EXPECT_EQ(run.Out(), kShown + "Y");
}

TEST(StreamFace, AnEmptyLineIsEnter) {
  ScriptedRun run("\n");
  EXPECT_EQ(AskKey(kPrompt, kYesNoEnd), '\r');
  EXPECT_EQ(run.Out(), kShown);  // the echo of CR moves the cursor only
}

TEST(StreamFace, AnEscapeSequenceIsNoKeyHere) {
  // The first byte of the line is the key as it stands: Esc, a wrong key.
  ScriptedRun run("\x1bOP\n");
  EXPECT_EQ(AskKey(kPrompt, kYesNoEnd), 0);  // then the input ends
  EXPECT_EQ(run.Out(), kShown + "\x1b\a\n" + kShown);
  EXPECT_NE(G.ANSKEY(1), static_cast<char>(187));
}

TEST(StreamFace, EndOfInputAtAQuestionEndsForGood) {
  ScriptedRun run("");
  EXPECT_EQ(AskKey(kPrompt, kYesNoEnd), 0);
  EXPECT_TRUE(ConsoleInputEnded());
  char key = 0;
  EXPECT_FALSE(GETKEY(&key));
  EXPECT_EQ(RDLINE(G.INPLIN), LineStatus::kEnded);
}

TEST(StreamFace, TypedLineIsEchoedAndPadded) {
  ScriptedRun run("12 34\r\n");
  SCRTXT("enter values _");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(run.Out(), "enter values 12 34\n");
  EXPECT_EQ(std::string(G.INPLIN.view()), "12 34" + std::string(123, ' '));
  EXPECT_EQ(ScreenModel().row, 1);
  EXPECT_EQ(ScreenModel().col, 0);
}

// A tab is a blank and other control characters are dropped, so that the
// line holds (and its echo shows) what a file line of the same bytes would.
TEST(StreamFace, TypedLineTakesTabsAsBlanksAndDropsControls) {
  ScriptedRun run("1\t2\x1a\f3\x1b\x7f" + std::string(130, '4') + "\n");
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  const std::string kept = "1 23" + std::string(124, '4');
  EXPECT_EQ(std::string(G.INPLIN.view()), kept);
  EXPECT_EQ(run.Out(), kept.substr(0, 80) + "\n" + kept.substr(80) + "\n");
}

TEST(StreamFace, TypedLineIsCutToTheCallersLength) {
  ScriptedRun run(std::string(70, 'n') + "\n");
  Text<64> name;
  ASSERT_EQ(RDLINE(name), LineStatus::kRead);
  EXPECT_EQ(std::string(name.view()), std::string(64, 'n'));
  EXPECT_EQ(run.Out(), std::string(64, 'n') + "\n");
}

TEST(StreamFace, EmptyLineGivesBlanks) {
  ScriptedRun run("\n");
  std::fill(G.INPLIN.data(), G.INPLIN.data() + kInputLen, 'q');
  ASSERT_EQ(RDLINE(G.INPLIN), LineStatus::kRead);
  EXPECT_EQ(std::string(G.INPLIN.view()), std::string(128, ' '));
  EXPECT_EQ(run.Out(), "\n");
}

TEST(StreamFace, WrapAfterColumn79) {
  ScriptedRun run("");
  const std::string k80(80, 'x');
  SCRTXT(k80 + "<");  // a full line is not followed by an empty one
  SCRTXT(k80 + "abc<");
  SCRTXT("<");
  EXPECT_EQ(run.Out(), k80 + "\n" + k80 + "\nabc\n\n");
}

TEST(StreamFace, ScrollBeforeATextAtColumn79) {
  ScriptedRun run("");
  SCRTXT(std::string(79, 'x') + "_");
  SCRTXT("next<");
  EXPECT_EQ(run.Out(), std::string(79, 'x') + "\nnext\n");
}

TEST(StreamFace, ScrclrWritesNothingAndScrlinOnlyOnAUsedLine) {
  ScriptedRun run("");
  SCRCLR();
  SCRLIN();
  EXPECT_EQ(run.Out(), "");
  SCRTXT("abc_");
  SCRLIN();
  SCRLIN();
  EXPECT_EQ(run.Out(), "abc\n");
}

TEST(StreamFace, BeepIsBel) {
  ScriptedRun run("");
  BEEP();
  EXPECT_EQ(run.Out(), "\a");
}

TEST(StreamFace, CharactersGoOutAsTheyAre) {
  ScriptedRun run("");
  SCRTXT("\xbb\x1b\x01<");
  EXPECT_EQ(run.Out(), "\xbb\x1b\x01\n");
}

}  // namespace
}  // namespace velto
