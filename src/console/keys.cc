// SPDX-License-Identifier: MIT
#include "console/keys.h"

#include <string>

#include "console/cp437.h"
#include "console/face.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "state/shared_state.h"

namespace velto {

// Reads single keys for prompts: GETKEY fetches, folds and echoes one key, and AskKey repeats its
// question until a key in the accepted set arrives or the input ends.
bool GETKEY(char* key) {
  if (ConsoleInputEnded()) return false;
  int code = CurrentFace().ReadKey();
  if (code < 0) {
    MarkConsoleInputEnded();
    return false;
  }
  if (code >= kUtf8Key) {
    // One key, shown as the one character it is; its first byte is stored.
    std::string bytes;
    AppendUtf8(&bytes, static_cast<char32_t>(code - kUtf8Key));
    *key = bytes[0];
    TypedOut(bytes);
    return true;
  }
  // Folded before the store and the echo ('a', 97, becomes 'A', 65), so AskKey's accepted set must
  // list letters in upper case.
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  *key = static_cast<char>(code);
  TeletypeOut(static_cast<unsigned char>(code));
  return true;
}

char AskKey(std::string_view prompt, std::string_view accepted) {
  for (;;) {
    SCRTXT(prompt);
    // When this fails ANSKEY(1) still holds the previous answer, so callers must test the returned
    // 0.
    if (!GETKEY(&G.ANSKEY(1))) return 0;
    const char k = G.ANSKEY(1);
    if (accepted.find(k) != std::string_view::npos) return k;
    BEEP();
    SCRLIN();
  }
}

}  // namespace velto
