#include "console/key_decoder.h"

#include "platform/env.h"

namespace velto {

namespace {

constexpr int kNone = -3;  // a sequence was read and dropped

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
    default: return kNone;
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
  return kNone;
}

}  // namespace

int KeyDecoder::Take(int timeout_ms) {
  if (pending_ >= 0) {
    const int b = pending_;
    pending_ = -1;
    return b;
  }
  return ENV().ReadKeyByte(timeout_ms);
}

int KeyDecoder::Next() {
  for (;;) {
    const int b = Take(-1);
    if (b == -1) return kKeyEnded;
    if (b < 0) return kKeyResume;
    if (b != 27) return b;
    const int key = AfterEsc();
    if (key != kNone) return key;
  }
}

int KeyDecoder::AfterEsc() {
  const int b = Take(kEscWaitMs);
  if (b < 0) return 27;  // nothing followed (or the input ended after it)
  if (b == '[') return Csi();
  if (b == 'O') return Ss3();
  if (b == 27) {  // Esc Esc: the first was a lone Esc
    pending_ = b;
    return 27;
  }
  return kNone;  // Alt with a key
}

int KeyDecoder::Csi() {
  int b = Take(kSeqWaitMs);
  if (b == '[') {  // Linux console F1-F5: ESC [ [ A..E
    b = Take(kSeqWaitMs);
    if (b >= 'A' && b <= 'E') return Fn(kScanF1 + (b - 'A'));
    if (b >= 0 && (b < 0x20 || b > 0x7E)) pending_ = b;
    return kNone;
  }
  int param[2] = {-1, -1};  // -1: not given
  int count = 0;            // parameters begun
  bool odd = false;         // private markers, intermediates, extra parameters
  for (;; b = Take(kSeqWaitMs)) {
    if (b < 0) return kNone;  // cut off: dropped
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
      pending_ = b;  // a control or high byte: it starts the next key
      return kNone;
    }
  }
  const bool plain_mod = param[1] < 0 || param[1] == 1;
  if (odd || !plain_mod) return kNone;
  if (b == '~') return TildeKey(param[0]);
  if (param[0] > 1) return kNone;
  return LetterKey(b);
}

int KeyDecoder::Ss3() {
  int b = Take(kSeqWaitMs);
  bool numbers = false;
  while ((b >= '0' && b <= '9') || b == ';') {
    numbers = true;
    b = Take(kSeqWaitMs);
  }
  if (b < 0) return kNone;
  if (!IsFinal(b)) {
    if (b < 0x20 || b > 0x7E) pending_ = b;
    return kNone;
  }
  if (numbers) return kNone;
  return LetterKey(b);
}

}  // namespace velto
