// SPDX-License-Identifier: MIT
#include "console/key_decoder.h"

#include "console/cp437.h"
#include "platform/env.h"

namespace velto {

namespace {

// What a sequence may stand for besides keys.
constexpr int kPasteStart = -10;  // ESC [ 200 ~
constexpr int kPasteEnd = -11;    // ESC [ 201 ~

bool IsFinal(int b) { return b >= 0x40 && b <= 0x7E; }

int Fn(int scan) { return kFnKey + scan; }

// The letter that ends a CSI or SS3 sequence without a number.
int LetterKey(int b) {
  switch (b) {
    case 'A': return Fn(kScanUp);
    case 'B': return Fn(kScanDown);
    case 'C': return Fn(kScanRight);
    case 'D': return Fn(kScanLeft);
    case 'H': return Fn(kScanHome);
    case 'F': return Fn(kScanEnd);
    case 'P': case 'Q': case 'R': case 'S': return Fn(kScanF1 + (b - 'P'));
    default: return kKeyUnknown;
  }
}

// ESC [ n ~
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Fn(kScanHome);
    case 2: return Fn(kScanIns);
    case 3: return Fn(kScanDel);
    case 4: case 8: return Fn(kScanEnd);
    case 5: return Fn(kScanPgUp);
    case 6: return Fn(kScanPgDn);
    default: break;
  }
  if (n >= 11 && n <= 15) return Fn(kScanF1 + (n - 11));      // F1-F5
  if (n >= 17 && n <= 21) return Fn(kScanF1 + 5 + (n - 17));  // F6-F10
  if (n == 200) return kPasteStart;
  if (n == 201) return kPasteEnd;
  return kKeyUnknown;
}

}  // namespace

int KeyDecoder::Take(int timeout_ms) {
  if (held_ > 0) return held_bytes_[--held_];
  return CurrentEnv().ReadKeyByte(timeout_ms);
}

void KeyDecoder::Unread(int b) {
  if (held_ < static_cast<int>(sizeof held_bytes_ / sizeof held_bytes_[0]))
    held_bytes_[held_++] = b;
}

int KeyDecoder::Utf8(int lead) {
  unsigned char seq[4] = {static_cast<unsigned char>(lead), 0, 0, 0};
  const int need = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2);
  int got = 1;
  int other = -1;  // a byte that is no continuation: the next key's
  while (got < need) {
    const int b = Take(kSeqWaitMs);
    if (b < 0) break;  // cut short; an end or a resume is told again
    if ((b & 0xC0) != 0x80) {
      other = b;
      break;
    }
    seq[got++] = static_cast<unsigned char>(b);
  }
  char32_t cp;
  if (got == need && DecodeUtf8(seq, static_cast<size_t>(got), &cp) == need) {
    if (other >= 0) Unread(other);
    return kUtf8Key | static_cast<int>(cp);
  }
  if (other >= 0) Unread(other);
  for (int i = got - 1; i >= 1; --i) Unread(seq[i]);
  return lead;
}

int KeyDecoder::Next() {
  for (;;) {
    int b;
    if (in_paste_ && held_ == 0) {
      b = Take(kPasteGapMs);
      if (b == -2) {  // no end mark came (or a resume cut the wait short)
        SetInPaste(false);
        continue;
      }
    } else {
      b = Take(-1);
    }
    if (b == -1) return kKeyEnded;
    if (b < 0) return kKeyResume;
    int key = b;
    if (b == 27) {
      key = AfterEsc();
      if (key == kPasteStart || key == kPasteEnd) {
        SetInPaste(key == kPasteStart);
        continue;
      }
    } else if (b == '\r') {
      const int next = Take(0);  // there already: the same burst
      if (next >= 0 && next != '\n') Unread(next);
    } else if (utf8_ && b >= 0xC2 && b <= 0xF4) {
      key = Utf8(b);
    }
    pasted_ = in_paste_;
    if (pasted_ && drop_paste_) continue;
    return key;
  }
}

void KeyDecoder::SetInPaste(bool in) {
  in_paste_ = in;
  if (!in) drop_paste_ = false;
  CurrentEnv().ConsolePasteOpen(in);
}

int KeyDecoder::AfterEsc() {
  const int b = Take(kEscWaitMs);
  if (b < 0) return 27;  // nothing followed (or the input ended after it)
  if (b == '[') return Csi();
  if (b == 'O') return Ss3();
  Unread(b);  // Esc and the key after it are two keys
  return 27;
}

int KeyDecoder::Csi() {
  int b = Take(kSeqWaitMs);
  if (b == '[') {  // Linux console F1-F5: ESC [ [ A..E
    b = Take(kSeqWaitMs);
    if (b >= 'A' && b <= 'E') return Fn(kScanF1 + (b - 'A'));
    if (b >= 0 && (b < 0x20 || b > 0x7E)) Unread(b);
    return kKeyUnknown;
  }
  int param[2] = {-1, -1};  // -1: not given
  int count = 0;            // parameters begun
  bool odd = false;         // private markers, intermediates, extra parameters
  for (;; b = Take(kSeqWaitMs)) {
    if (b < 0) return kKeyUnknown;  // cut off
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count <= 2) {
        int& p = param[count - 1];
        p = p < 0 ? 0 : p;
        if (p < 10000) p = p * 10 + (b - '0');
      }
    } else if (b == ';') {
      if (count == 0) count = 1;
      ++count;
      if (count > 2) odd = true;
    } else if ((b >= 0x3A && b <= 0x3F) || (b >= 0x20 && b <= 0x2F)) {
      odd = true;
    } else if (IsFinal(b)) {
      break;
    } else {
      Unread(b);  // a control or high byte: it starts the next key
      return kKeyUnknown;
    }
  }
  const bool plain_mod = param[1] < 0 || param[1] == 1;
  if (odd || !plain_mod) return kKeyUnknown;
  if (b == '~') return TildeKey(param[0]);
  if (param[0] > 1) return kKeyUnknown;
  return LetterKey(b);
}

int KeyDecoder::Ss3() {
  int b = Take(kSeqWaitMs);
  bool numbers = false;
  while ((b >= '0' && b <= '9') || b == ';') {
    numbers = true;
    b = Take(kSeqWaitMs);
  }
  if (b < 0) return kKeyUnknown;
  if (!IsFinal(b)) {
    if (b < 0x20 || b > 0x7E) Unread(b);
    return kKeyUnknown;
  }
  if (numbers) return kKeyUnknown;
  return LetterKey(b);
}

}  // namespace velto
