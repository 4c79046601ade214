// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends into key presses.
//
// KeyDecoder::Next reads through CurrentEnv().ReadKeyByte and returns one key:
//   0..255           a byte as it came (Enter is 13, Backspace 8 or 127);
//   27               Esc: a lone Esc, once no byte has followed it within
//                    kEscWaitMs, or an Esc followed by anything but the '['
//                    or 'O' that begins a sequence (Esc then y is two keys);
//   kFnKey + scan    a function or cursor key from its CSI, SS3 or Linux
//                    console (ESC [ [) sequence, by PC scan code: F1-F10
//                    59-68, Home 71, Up 72, PgUp 73, Left 75, Right 77,
//                    End 79, Down 80, PgDn 81, Ins 82, Del 83;
//   kKeyUnknown      any other sequence (F11, F12, keys with Shift, Ctrl or
//                    Alt, a sequence cut short by a pause or by a control
//                    byte), read to its end as one key; a control byte that
//                    cut it short is the next key;
//   kUtf8Key | cp    in a UTF-8 locale (SetUtf8), a character typed as
//                    several bytes (well-formed UTF-8 that came within
//                    kSeqWaitMs a byte), by its code point; the bytes of a
//                    sequence that is not well formed are keys of their own;
//   kKeyEnded        the keyboard input has ended;
//   kKeyResume       a resume cut the wait short (see Env::ConsoleResumed).
// A line feed that is already there when a carriage return has been read
// (the two came in one burst: CR LF) belongs to that line end and is
// dropped. The marks of a bracketed paste (ESC [ 200 ~ and ESC [ 201 ~) are
// no keys: Pasted() tells whether the key just returned came between them,
// and the platform is told where a paste begins and ends
// (Env::ConsolePasteOpen). After DropPaste() the rest of the paste now open
// is read and dropped: its keys answer nothing.
#ifndef VELTO_CONSOLE_KEY_DECODER_H_
#define VELTO_CONSOLE_KEY_DECODER_H_

namespace velto {

constexpr int kFnKey = 0x100;
constexpr int kKeyUnknown = 0x200;
constexpr int kUtf8Key = 0x1000000;  // above every other key
constexpr int kKeyEnded = -1;
constexpr int kKeyResume = -2;
constexpr int kEscWaitMs = 50;   // a lone Esc: nothing follows within this
constexpr int kSeqWaitMs = 100;  // between the bytes of one sequence

// PC scan codes of the keys decoded.
constexpr int kScanF1 = 59;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPgUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPgDn = 81;
constexpr int kScanIns = 82;
constexpr int kScanDel = 83;

class KeyDecoder {
 public:
  int Next();
  // The key Next returned last came inside a bracketed paste.
  bool Pasted() const { return pasted_; }
  // The keys still to come of the paste now open are dropped.
  void DropPaste() { drop_paste_ = in_paste_; }
  // The terminal sends UTF-8: a character of several bytes is one key.
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  void Reset() {
    held_ = 0;
    utf8_ = false;
    in_paste_ = false;
    pasted_ = false;
    drop_paste_ = false;
  }

 private:
  int Take(int timeout_ms);
  int AfterEsc();
  int Csi();
  int Ss3();
  void SetInPaste(bool in);
  int Utf8(int lead);
  void Unread(int b);  // b is read again first
  int held_bytes_[8];  // bytes read that start the next keys, first at the end
  int held_ = 0;
  bool utf8_ = false;
  bool in_paste_ = false;   // between the marks of a bracketed paste
  bool pasted_ = false;
  bool drop_paste_ = false;  // the rest of the open paste answers nothing
};

}  // namespace velto

#endif  // VELTO_CONSOLE_KEY_DECODER_H_
