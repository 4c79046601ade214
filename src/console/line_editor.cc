#include "console/line_editor.h"

#include "console/face.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "console/terminal_face.h"
#include "driver/shared_state.h"

namespace velto {

namespace {

constexpr int kMaxLen = kInputLen;
constexpr int kLastCell = kScreenRows * kScreenCols - 1;

constexpr int kCtrlD = 4;
constexpr int kCtrlU = 21;

// The lines of the run, newest at `newest`.
struct History {
  char text[kHistoryLines][kMaxLen];
  int len[kHistoryLines];
  int count = 0;
  int newest = -1;
};
History history;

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

bool Printable(int key) { return key == 9 || (key >= 32 && key <= 255 && key != 127); }

class Editor {
 public:
  Editor(int len, bool drawn);
  LineStatus Run(std::string* line);

 private:
  void Insert(unsigned char ch);
  void DeleteAt(int i);
  void Load(const char* text, int n);
  void Recall(int step);
  void Erase();
  void Enter();
  // The drawn line: its cells from start_, the cursor at k_.
  void Render();
  void ScrollScreen();  // and the line with it
  // The stream: count characters off the end of the echo.
  void Unecho(int count);

  char buf_[kMaxLen];
  int n_ = 0;     // characters in the line
  int k_ = 0;     // the cursor, 0..n_
  int len_;       // the most characters the line takes
  bool drawn_;
  int start_ = 0;           // screen position (row * 80 + column) of the line
  Cell saved_[kMaxLen];     // the cells under the line before it was typed
  int shown_n_ = 0;         // characters of the line in the cells now
  int back_ = -1;           // the recalled line; -1 the line being typed
  char draft_[kMaxLen];
  int draft_n_ = 0;
};

Editor::Editor(int len, bool drawn)
    : len_(len < 0 ? 0 : (len > kMaxLen ? kMaxLen : len)), drawn_(drawn) {
  const Screen& s = SCREEN();
  start_ = s.row * kScreenCols + s.col;
  for (int i = 0; i < len_; ++i) {
    const int pos = start_ + i;
    saved_[i] = pos <= kLastCell ? s.cell[pos / kScreenCols][pos % kScreenCols] : Cell{};
  }
}

LineStatus Editor::Run(std::string* line) {
  for (;;) {
    const int key = TerminalKeys().Next();
    if (key == kKeyResume) {
      TerminalRefresh();
      continue;
    }
    if (key == kKeyEnded) return LineStatus::kEnded;
    if (key == kCtrlD && n_ == 0) return LineStatus::kEnded;
    if (key == '\r' || key == '\n') {
      Enter();
      line->assign(buf_, static_cast<size_t>(n_));
      return LineStatus::kRead;
    }
    if (Printable(key)) {
      Insert(static_cast<unsigned char>(key));
    } else if (key == 8 || key == 127) {
      if (k_ > 0) DeleteAt(k_ - 1);
    } else if (key == kCtrlU) {
      Erase();
    } else if (key == kFnKey + kScanUp) {
      Recall(+1);
    } else if (key == kFnKey + kScanDown) {
      Recall(-1);
    } else if (drawn_) {
      if (key == kCtrlD || key == kFnKey + kScanDel) {
        if (k_ < n_) DeleteAt(k_);
      } else if (key == kFnKey + kScanLeft) {
        if (k_ > 0) --k_;
      } else if (key == kFnKey + kScanRight) {
        if (k_ < n_) ++k_;
      } else if (key == kFnKey + kScanHome) {
        k_ = 0;
      } else if (key == kFnKey + kScanEnd) {
        k_ = n_;
      } else {
        continue;
      }
      Render();
    }
  }
}

void Editor::Insert(unsigned char ch) {
  if (n_ >= len_) {
    BEEP();
    return;
  }
  for (int i = n_; i > k_; --i) buf_[i] = buf_[i - 1];
  buf_[k_++] = static_cast<char>(ch);
  ++n_;
  if (drawn_)
    Render();
  else
    TTYOUT(ch);
}

void Editor::DeleteAt(int i) {
  for (int j = i; j < n_ - 1; ++j) buf_[j] = buf_[j + 1];
  --n_;
  if (k_ > i) --k_;
  if (drawn_)
    Render();
  else
    Unecho(1);
}

void Editor::Erase() {
  const int had = n_;
  n_ = k_ = 0;
  if (drawn_)
    Render();
  else
    Unecho(had);
}

void Editor::Load(const char* text, int n) {
  if (n > len_) n = len_;
  if (!drawn_) Unecho(n_);
  for (int i = 0; i < n; ++i) buf_[i] = text[i];
  n_ = k_ = n;
  if (drawn_)
    Render();
  else
    TTYOUT(std::string_view(buf_, static_cast<size_t>(n_)));
}

// step +1 goes back to an older line, -1 forward to a newer one.
void Editor::Recall(int step) {
  const int to = back_ + step;
  if (to < -1 || to >= history.count) return;
  if (back_ == -1) {
    for (int i = 0; i < n_; ++i) draft_[i] = buf_[i];
    draft_n_ = n_;
  }
  back_ = to;
  if (to == -1) {
    Load(draft_, draft_n_);
  } else {
    int n;
    const char* text = Recalled(to, &n);
    Load(text, n);
  }
}

void Editor::Enter() {
  Remember(buf_, n_);
  if (!drawn_) {
    TTYOUT("\r\n");
    return;
  }
  Screen& s = SCREEN();
  const int end_row = (start_ + n_) / kScreenCols;
  if (end_row >= kScreenRows - 1) {
    ScrollScreen();
    s.row = kScreenRows - 1;
  } else {
    s.row = end_row + 1;
  }
  s.col = 0;
  FACE().OnNewRow();
  FACE().Flush(s);
}

void Editor::ScrollScreen() {
  ScrollScreenUp();
  start_ -= kScreenCols;
}

void Editor::Render() {
  Screen& s = SCREEN();
  // The cursor after the last character must be on the screen, as teletype
  // output would have scrolled for it.
  while (start_ + n_ > kLastCell) ScrollScreen();
  const int upto = n_ > shown_n_ ? n_ : shown_n_;
  for (int i = 0; i < upto; ++i) {
    const int pos = start_ + i;
    if (pos < 0) continue;
    s.cell[pos / kScreenCols][pos % kScreenCols] =
        i < n_ ? Cell{static_cast<unsigned char>(buf_[i]), kAttr} : saved_[i];
  }
  shown_n_ = n_;
  const int cur = start_ + k_;
  s.row = cur / kScreenCols;
  s.col = cur % kScreenCols;
  FACE().Flush(s);
}

void Editor::Unecho(int count) {
  Screen& s = SCREEN();
  // Characters before a wrap of the stream cannot be taken back.
  if (count > s.col) count = s.col;
  if (count <= 0) return;
  std::string out;
  for (int i = 0; i < count; ++i) {
    --s.col;
    s.cell[s.row][s.col] = Cell{};
    out += "\b \b";
  }
  FACE().Flush(s);
  ENV().WriteOut(out);
}

}  // namespace

LineStatus EditLine(std::string* line, int len, bool drawn) {
  Editor editor(len, drawn);
  return editor.Run(line);
}

void LineEditorReset() { history = History{}; }

}  // namespace velto
