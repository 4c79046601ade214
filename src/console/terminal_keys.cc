// SPDX-License-Identifier: MIT
#include "console/terminal_keys.h"

#include "console/face.h"
#include "console/keys.h"
#include "console/screen.h"

namespace velto {

namespace {
KeyDecoder decoder;
}  // namespace

KeyDecoder& TerminalKeys() { return decoder; }

int TerminalQuestionKey() {
  for (;;) {
    const int key = decoder.Next();
    if (key == kKeyResume) {
      // A resume is no answer: the screen is flushed and the wait goes on.
      CurrentFace().Flush(ScreenModel());
      continue;
    }
    if (key == kKeyEnded) return -1;
    // Pasted keys are skipped, so they cannot answer the question.
    if (decoder.Pasted()) continue;
    if (key == kCtrlD) return kEnter;
    // Must precede the kFnKey test, which would turn this key into 128 plus an offset.
    if (key >= kUtf8Key) return key;
    if (key == kKeyUnknown) return 0;
    // kFnKey + 59 gives 187.
    if (key >= kFnKey) return 128 + (key - kFnKey);  // every scan code is below 128
    return key;
  }
}

}  // namespace velto
