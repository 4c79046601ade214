// SPDX-License-Identifier: MIT
#include "console/line_editor.h"

#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/face.h"
#include "console/screen.h"
#include "console/terminal_keys.h"
#include "state/shared_state.h"

namespace velto {

namespace {

constexpr int kMaxLen = kInputLen;
constexpr int kLastCell = kScreenRows * kScreenCols - 1;

// The lines of the run, newest at `newest`.
struct History {
  char text[kHistoryLines][kMaxLen];
  int len[kHistoryLines];
  int count = 0;
  int newest = -1;
};
History history;
bool last_pasted = false;  // the line returned last came from a paste

void Remember(const char* buf, int n) {
  if (n == 0) return;
  history.newest = (history.newest + 1) % kHistoryLines;
  for (int i = 0; i < n; ++i) history.text[history.newest][i] = buf[i];
  history.len[history.newest] = n;
  if (history.count < kHistoryLines) ++history.count;
}

// back: 0 the newest line, 1 the one before ...
const char* Recalled(int back, int* n) {
  const int i = (history.newest - back + kHistoryLines) % kHistoryLines;
  *n = history.len[i];
  return history.text[i];
}

// What a key does to the line.
enum class Act {
  kEnter, kInsert, kBackspace, kErase, kDeleteAt, kLeft, kRight, kHome, kEnd,
  kOlder, kNewer, kBell, kNothing
};

// blank: the line holds nothing but blanks; empty: it holds nothing.
Act Classify(int key, bool pasted, bool blank, bool empty) {
  switch (key) {
    case '\r':
    case '\n':
      return pasted && blank ? Act::kNothing : Act::kEnter;
    case kCtrlD:
      if (pasted) return Act::kNothing;
      return empty ? Act::kEnter : Act::kDeleteAt;
    case 8:
    case 127:
      return pasted ? Act::kNothing : Act::kBackspace;
    case kCtrlU:
      return pasted ? Act::kNothing : Act::kErase;
    case '\t':
      return Act::kInsert;
    case kFnKey + kScanLeft: return Act::kLeft;
    case kFnKey + kScanRight: return Act::kRight;
    case kFnKey + kScanHome: return Act::kHome;
    case kFnKey + kScanEnd: return Act::kEnd;
    case kFnKey + kScanDel: return Act::kDeleteAt;
    case kFnKey + kScanUp: return Act::kOlder;
    case kFnKey + kScanDown: return Act::kNewer;
    default:
      break;
  }
  if (key >= kUtf8Key) return Act::kInsert;          // a character of several bytes
  if (key >= 32 && key <= 255) return Act::kInsert;  // 127 is Backspace above
  if (key >= 0 && key < 32) return Act::kNothing;    // a control character is dropped
  return Act::kBell;                                 // a key without a use here
}

// The bytes a key puts into the line: a tab as a blank, a character typed
// as several bytes as its UTF-8 bytes.
std::string KeyBytes(int key) {
  std::string bytes;
  if (key >= kUtf8Key)
    AppendUtf8(&bytes, static_cast<char32_t>(key - kUtf8Key));
  else
    bytes.push_back(static_cast<char>(key == '\t' ? ' ' : key));
  return bytes;
}

// The bytes of the character (one cell) that begins text[0..n).
int CharBytes(const char* text, int n) {
  char32_t cp;
  const int len = TypedCharAt(std::string_view(text, static_cast<size_t>(n)), &cp);
  return len > 0 ? len : 1;
}

// The longest start of text[0..n) of at most len bytes that cuts no
// character in two.
int FitBytes(const char* text, int n, int len) {
  int i = 0;
  while (i < n) {
    const int l = CharBytes(text + i, n - i);
    if (i + l > len) break;
    i += l;
  }
  return i;
}

// The line being typed and the recall of earlier lines, for both editors.
// The line is bytes, as it is stored; in a UTF-8 locale a character typed
// as several bytes is one cell, and the cursor, Backspace and Del take it
// whole.
class LineBuffer {
 public:
  explicit LineBuffer(int len) : len_(len < 0 ? 0 : (len > kMaxLen ? kMaxLen : len)) {}
  // Where the character at byte i ends; where the one before byte i begins.
  int NextChar(int i) const { return i >= n_ ? n_ : i + CharBytes(buf_ + i, n_ - i); }
  int PrevChar(int i) const {
    int at = 0;
    for (int j = 0; j < i; j = NextChar(j)) at = j;
    return at;
  }
  // The cells the first `upto` bytes show.
  int Cells(int upto) const {
    int c = 0;
    for (int j = 0; j < upto; j = NextChar(j)) c += CharCells(j);
    return c;
  }
  // The cells (1, or 2 for a wide character) of the character at byte i.
  int CharCells(int i) const {
    return TypedCells(std::string_view(buf_ + i, static_cast<size_t>(n_ - i)));
  }
  // Takes bytes [from, to) out of the line.
  void Cut(int from, int to) {
    const int d = to - from;
    for (int j = from; j + d < n_; ++j) buf_[j] = buf_[j + d];
    n_ -= d;
    if (k_ >= to)
      k_ -= d;
    else if (k_ > from)
      k_ = from;
  }
  // Puts bytes in at the cursor; false (nothing put) when they do not fit.
  bool Put(const std::string& bytes) {
    const int m = static_cast<int>(bytes.size());
    if (n_ + m > len_) return false;
    for (int i = n_ - 1; i >= k_; --i) buf_[i + m] = buf_[i];
    for (int i = 0; i < m; ++i) buf_[k_ + i] = bytes[static_cast<size_t>(i)];
    n_ += m;
    k_ += m;
    return true;
  }
  bool Blank() const {
    for (int i = 0; i < n_; ++i)
      if (buf_[i] != ' ') return false;
    return true;
  }
  // Recall: step +1 goes back to an older line, -1 forward to a newer one;
  // false when there is none.
  bool Recall(int step) {
    const int to = back_ + step;
    if (to < -1 || to >= history.count) return false;
    if (back_ == -1) {
      for (int i = 0; i < n_; ++i) draft_[i] = buf_[i];
      draft_n_ = n_;
    }
    back_ = to;
    pasted_ = false;  // a line chosen by a key typed
    int n = draft_n_;
    const char* text = draft_;
    if (to >= 0) text = Recalled(to, &n);
    n = FitBytes(text, n, len_);
    for (int i = 0; i < n; ++i) buf_[i] = text[i];
    n_ = k_ = n;
    return true;
  }

  // Follows what the key just read does: a character or a line end from a
  // paste makes the line a pasted one; erasing it makes it typed again.
  void Note(Act act) {
    if (act == Act::kErase) pasted_ = false;
    if ((act == Act::kInsert || act == Act::kEnter) && TerminalKeys().Pasted()) pasted_ = true;
    if (act == Act::kEnter) last_pasted = pasted_;
  }

  // Reads the next key into *key and what it does to the line into *act,
  // noted as above; resume() is called at each resume of the console before
  // it. False when the console input has ended.
  template <class Resume>
  bool NextKey(Resume resume, int* key, Act* act) {
    for (*key = TerminalKeys().Next(); *key == kKeyResume; *key = TerminalKeys().Next()) resume();
    if (*key == kKeyEnded) return false;
    *act = Classify(*key, TerminalKeys().Pasted(), Blank(), n_ == 0);
    Note(*act);
    return true;
  }

  char buf_[kMaxLen];
  bool pasted_ = false;
  int n_ = 0;  // bytes in the line
  int k_ = 0;  // the cursor, 0..n_, where a character begins
  int len_;    // the most bytes the line takes

 private:
  int back_ = -1;  // the recalled line; -1 the line being typed
  char draft_[kMaxLen];
  int draft_n_ = 0;
};

// ---- The editor of the narrow and the drawn face ----

class Editor {
 public:
  explicit Editor(int len);
  ~Editor() { SetConsoleEdit(nullptr); }
  LineStatus Run(std::string* line);

 private:
  void Insert(int key);
  void DeleteAt(int i);  // the character at byte i
  void Enter();
  // The line into the model's cells from start_, the cursor at k_; then
  // the face shows it.
  void Render(bool first = false);
  void ScrollScreen();  // and the line with it

  LineBuffer b_;
  int start_ = 0;        // screen position (row * 80 + column) of the line
  // A line of n bytes takes at most n cells (a wide character is 3 or 4
  // bytes, and takes 2 cells, 3 with the blank before it at a row's end).
  Cell saved_[kMaxLen];  // the cells under the line before it was typed
  Cell cells_[kMaxLen];  // the cells the line shows
  int shown_n_ = 0;      // cells of the line in the model now
  LineInEdit view_;
};

Editor::Editor(int len) : b_(len) {
  const Screen& s = ScreenModel();
  start_ = s.row * kScreenCols + s.col;
  for (int i = 0; i < b_.len_; ++i) {
    const int pos = start_ + i;
    saved_[i] = pos <= kLastCell ? s.cell[pos / kScreenCols][pos % kScreenCols] : Cell{};
  }
  view_ = LineInEdit{start_, cells_, 0, 0};
  SetConsoleEdit(&view_);
}

LineStatus Editor::Run(std::string* line) {
  Render(true);
  for (;;) {
    int key = 0;
    Act act = Act::kNothing;
    if (!b_.NextKey([this] { Render(); }, &key, &act)) return LineStatus::kEnded;
    switch (act) {
      case Act::kEnter:
        Enter();
        line->assign(b_.buf_, static_cast<size_t>(b_.n_));
        return LineStatus::kRead;
      case Act::kInsert:
        Insert(key);
        continue;
      case Act::kBackspace:
        if (b_.k_ > 0) DeleteAt(b_.PrevChar(b_.k_));
        continue;
      case Act::kDeleteAt:
        if (b_.k_ < b_.n_) DeleteAt(b_.k_);
        continue;
      case Act::kErase: b_.n_ = b_.k_ = 0; break;
      case Act::kLeft: b_.k_ = b_.PrevChar(b_.k_); break;
      case Act::kRight: b_.k_ = b_.NextChar(b_.k_); break;
      case Act::kHome: b_.k_ = 0; break;
      case Act::kEnd: b_.k_ = b_.n_; break;
      case Act::kOlder:
      case Act::kNewer:
        if (!b_.Recall(act == Act::kOlder ? +1 : -1)) continue;
        break;
      case Act::kBell:
        BEEP();
        continue;
      case Act::kNothing:
        continue;
    }
    Render();
  }
}

void Editor::Insert(int key) {
  if (!b_.Put(KeyBytes(key))) {
    BEEP();
    return;
  }
  Render();
}

void Editor::DeleteAt(int i) {
  b_.Cut(i, b_.NextChar(i));
  Render();
}

void Editor::Enter() {
  Remember(b_.buf_, b_.n_);
  const int n = shown_n_;  // the cells as rendered last
  view_ = LineInEdit{start_, cells_, n, n};
  CurrentFace().EndEdit(view_);
  SetConsoleEdit(nullptr);
  Screen& s = ScreenModel();
  const int end_row = (start_ + n) / kScreenCols;
  if (end_row >= kScreenRows - 1) {
    ScrollScreen();
    s.row = kScreenRows - 1;
  } else {
    s.row = end_row + 1;
  }
  s.col = 0;
  CurrentFace().OnNewRow();
  CurrentFace().Flush(s);
}

void Editor::ScrollScreen() {
  ScrollScreenUp();
  start_ -= kScreenCols;
}

void Editor::Render(bool first) {
  Screen& s = ScreenModel();
  int n = 0;  // cells
  int k = 0;  // the cursor's cell
  for (int i = 0; i < b_.n_; ++n) {
    char32_t cp = 0;
    const int len = TypedCharAt(
        std::string_view(b_.buf_ + i, static_cast<size_t>(b_.n_ - i)), &cp);
    const bool wide = len > 0 && WideGlyph(cp);
    // A wide character never begins in a row's last column: a blank there
    // first, as a terminal leaves it.
    if (wide && (start_ + n) % kScreenCols == kScreenCols - 1) cells_[n++] = Cell{};
    if (i == b_.k_) k = n;
    cells_[n] = Cell{static_cast<unsigned char>(b_.buf_[i]), kAttr, len > 0 ? cp : 0};
    if (wide) cells_[++n] = Cell{' ', kAttr, kRightHalf};
    i += len > 0 ? len : 1;
  }
  if (b_.k_ >= b_.n_) k = n;
  // The cursor after the last character must be on the screen, as teletype
  // output would have scrolled for it.
  while (start_ + n > kLastCell) ScrollScreen();
  const int upto = n > shown_n_ ? n : shown_n_;
  for (int i = 0; i < upto; ++i) {
    const int pos = start_ + i;
    if (pos < 0) continue;
    s.cell[pos / kScreenCols][pos % kScreenCols] = i < n ? cells_[i] : saved_[i];
  }
  shown_n_ = n;
  const int cur = start_ + k;
  s.row = cur / kScreenCols;
  s.col = cur % kScreenCols;
  view_ = LineInEdit{start_, cells_, n, k};
  CurrentFace().ShowEdit(view_, first);
}

// ---- The plain editor: the echo of a stream ----

class PlainEditor {
 public:
  explicit PlainEditor(int len) : b_(len) {}
  LineStatus Run(std::string* line);

 private:
  // Count characters off the end of the echo.
  void Unecho(int count);

  LineBuffer b_;
};

LineStatus PlainEditor::Run(std::string* line) {
  for (;;) {
    int key = 0;
    Act act = Act::kNothing;
    if (!b_.NextKey([] { CurrentFace().Flush(ScreenModel()); }, &key, &act))
      return LineStatus::kEnded;
    switch (act) {
      case Act::kEnter:
        Remember(b_.buf_, b_.n_);
        TeletypeOut("\r\n");
        line->assign(b_.buf_, static_cast<size_t>(b_.n_));
        return LineStatus::kRead;
      case Act::kInsert: {
        const std::string bytes = KeyBytes(key);
        if (b_.Put(bytes))
          TypedOut(bytes);
        else
          BEEP();
        break;
      }
      case Act::kBackspace:
        if (b_.n_ > 0) {
          const int at = b_.PrevChar(b_.n_);
          const int cells = b_.CharCells(at);
          b_.Cut(at, b_.n_);
          Unecho(cells);
        }
        break;
      case Act::kErase:
        Unecho(b_.Cells(b_.n_));
        b_.n_ = 0;
        break;
      case Act::kOlder:
      case Act::kNewer: {
        const int had = b_.Cells(b_.n_);
        if (!b_.Recall(act == Act::kOlder ? +1 : -1)) break;
        Unecho(had);
        TypedOut(std::string_view(b_.buf_, static_cast<size_t>(b_.n_)));
        break;
      }
      case Act::kDeleteAt:  // the cursor is always at the end here
      case Act::kNothing:
        break;
      case Act::kLeft:
      case Act::kRight:
      case Act::kHome:
      case Act::kEnd:
      case Act::kBell:
        BEEP();
        break;
    }
    b_.k_ = b_.n_;
  }
}

void PlainEditor::Unecho(int count) {
  Screen& s = ScreenModel();
  // Characters before a wrap of the stream cannot be taken back.
  if (count > s.col) count = s.col;
  if (count <= 0) return;
  std::string out;
  for (int i = 0; i < count; ++i) {
    --s.col;
    s.cell[s.row][s.col] = Cell{};
    out += "\b \b";
  }
  CurrentFace().Flush(s);
  CurrentEnv().WriteOut(out);
}

}  // namespace

LineStatus EditLine(std::string* line, int len) {
  last_pasted = false;
  Editor editor(len);
  return editor.Run(line);
}

LineStatus PlainEditLine(std::string* line, int len) {
  last_pasted = false;
  PlainEditor editor(len);
  return editor.Run(line);
}

bool LastLinePasted() { return last_pasted; }

void LineEditorReset() {
  history = History{};
  last_pasted = false;
}

}  // namespace velto
