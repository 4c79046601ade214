// SPDX-License-Identifier: MIT
#include "support/fake_terminal.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/face.h"
#include "driver/reset.h"
#include "support/memory_env.h"

namespace velto {

// Emulates a terminal on a grid of code points, so that console code can be tested without a real
// one. Output enters through WriteOut and is taken apart by Feed, which passes characters to Print
// and control sequences to Sequence; these share the cursor, the scroll region and the pending
// wrap. Input is a queue of key bytes mixed with markers for pauses, stops and size changes, which
// take effect when ReadKeyByte reaches them. Differs compares the grid with the program's screen
// model, and TerminalRun installs the terminal as the environment for the length of a test.
FakeTerminal::FakeTerminal(int rows, int cols, bool utf8, bool plain, bool sized)
    : utf8_(utf8),
      plain_(plain),
      sized_(sized),
      rows_(rows),
      cols_(cols),
      grid_(static_cast<size_t>(rows), std::vector<char32_t>(static_cast<size_t>(cols), U' ')),
      bottom_(rows - 1) {}

void FakeTerminal::Type(std::string_view bytes) {
  // The cast keeps bytes in the range 0 to 255; a signed 0xFF would look like the -1 that
  // ReadKeyByte returns for an empty queue.
  for (char ch : bytes) keys_.push_back(static_cast<unsigned char>(ch));
}
void FakeTerminal::Paste(std::string_view bytes) {
  // The sequences a terminal in bracketed paste mode sends around pasted text.
  Type("\x1b[200~");
  Type(bytes);
  Type("\x1b[201~");
}
void FakeTerminal::Pause() { keys_.push_back(kGap); }
void FakeTerminal::Resume() { keys_.push_back(kResume); }
void FakeTerminal::Resize(int rows, int cols) {
  // Each marker in keys_ belongs to one entry in sizes_, in the same order, so the two have to be
  // added together.
  keys_.push_back(kResize);
  sizes_.emplace_back(rows, cols);
}
void FakeTerminal::ResizeNow(int rows, int cols) {
  ApplySize(rows, cols);
  // The size changes at once, and the next ReadKeyByte reports it ahead of keys already queued.
  resumed_ = true;
}

// As a terminal does: the cells that still fit are kept, the scroll region
// is the whole window again, the cursor stays inside.
void FakeTerminal::ApplySize(int rows, int cols) {
  std::vector<std::vector<char32_t>> grid(static_cast<size_t>(rows),
                                          std::vector<char32_t>(static_cast<size_t>(cols), U' '));
  // rows_ and cols_ still hold the old size here and limit what is copied; they are updated after
  // the copy.
  for (int r = 0; r < rows && r < rows_; ++r)
    for (int c = 0; c < cols && c < cols_; ++c)
      grid[static_cast<size_t>(r)][static_cast<size_t>(c)] =
          grid_[static_cast<size_t>(r)][static_cast<size_t>(c)];
  grid_ = std::move(grid);
  rows_ = rows;
  cols_ = cols;
  top_ = 0;
  bottom_ = rows - 1;
  row = std::min(row, rows - 1);
  col = std::min(col, cols - 1);
  wrap_pending_ = false;
}

ConsoleKind FakeTerminal::Console() {
  ConsoleKind k;
  k.raw_keys = true;
  k.plain = plain_;
  k.utf8 = utf8_;
  return k;
}

bool FakeTerminal::ConsoleSize(int* rows, int* cols) {
  // Without a known size the caller's variables stay untouched.
  if (!sized_) return false;
  *rows = rows_;
  *cols = cols_;
  return true;
}

LineStatus FakeTerminal::ReadInputLine(std::string* line, size_t) {
  line->clear();
  return LineStatus::kEnded;
}

// Returns a key byte, -1 when the queue is empty, or -2 when a pause ends a timed read or a resume
// or size change waits to be noticed. A negative timeout means waiting without limit.
int FakeTerminal::ReadKeyByte(int timeout_ms) {
  if (timeout_ms >= 0) ++timed_reads;
  for (;;) {
    if (resumed_) return -2;  // as the platform does until it is asked
    if (keys_.empty()) return -1;
    const int k = keys_.front();
    if (k == kResume) {
      keys_.pop_front();
      // Goes to Feed and not to WriteOut, because a shell wrote it and not the program: the grid
      // is spoiled, but out and writes do not change.
      Feed("\x1b[r\x1b[H\x1b[2J[1]+  Stopped    velto\r\n$ fg\r\n");
      resumed_ = true;
      stopped_ = true;
      continue;
    }
    if (k == kResize) {
      keys_.pop_front();
      ApplySize(sizes_.front().first, sizes_.front().second);
      sizes_.pop_front();
      resumed_ = true;
      continue;
    }
    if (k == kGap) {
      keys_.pop_front();
      // The gap is used up by one timed read. After an escape byte and Pause, that read gets -2
      // and the next one gets the following key.
      if (timeout_ms >= 0) return -2;
      continue;  // a wait without limit outlasts the gap
    }
    keys_.pop_front();
    return k;
  }
}

// Reports a resume or size change once and clears it, which lets ReadKeyByte deliver keys again.
// was_stopped_ keeps whether the last such event included a stop.
bool FakeTerminal::ConsoleResumed() {
  const bool was = resumed_;
  resumed_ = false;
  if (was) was_stopped_ = stopped_;
  stopped_ = false;
  return was;
}

void FakeTerminal::WriteOut(std::string_view bytes) {
  ++writes;
  out.append(bytes);
  Feed(bytes);
}

std::string FakeTerminal::Row(int r) const {
  std::string s;
  for (char32_t cp : grid_[static_cast<size_t>(r)])
    if (cp != 0) AppendUtf8(&s, cp);  // a wide character's right half: shown with it
  return s;
}

std::string FakeTerminal::Text(int r) const {
  std::string s = Row(r);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Row r of the window is compared with row top + r of the model. An empty result means that text
// and cursor agree; otherwise the first difference is described.
std::string FakeTerminal::Differs(const Screen& s, int top) const {
  const int shown = std::min(rows_, kScreenRows);
  if (cols_ < kScreenCols) return "the window is narrower than the screen";
  for (int r = 0; r < shown; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      std::string want;
      AppendGlyph(&want, s.cell[top + r][c].ch, s.cell[top + r][c].typed, utf8_);
      // Print stores 0 in the right half of a wide character, so the expected text gets a zero
      // byte to match.
      if (s.cell[top + r][c].typed == kRightHalf) want.push_back('\0');
      std::string have;
      AppendUtf8(&have, grid_[static_cast<size_t>(r)][static_cast<size_t>(c)]);
      if (want != have)
        return "row " + std::to_string(r) + " col " + std::to_string(c) + ": terminal '" + have +
               "', model '" + want + "'\nterminal row: " + Row(r);
    }
  }
  // After the last column is filled the model's column can lie one past the end, while the
  // terminal's cursor stays on the last column.
  const int want_col = s.col < kScreenCols ? s.col : kScreenCols - 1;
  if (row != s.row - top || col != want_col)
    return "cursor at " + std::to_string(row) + "," + std::to_string(col) + ", model at " +
           std::to_string(s.row) + "," + std::to_string(want_col) + " from row " +
           std::to_string(top);
  return "";
}

void FakeTerminal::LineFeed() {
  wrap_pending_ = false;
  col = 0;  // the line discipline turns LF into CR LF
  // On the bottom row of the scroll region the region moves up and the cursor stays. Elsewhere the
  // cursor goes down, but not past the last row of the window.
  if (row == bottom_) {
    for (int r = top_; r < bottom_; ++r) grid_[static_cast<size_t>(r)] = grid_[static_cast<size_t>(r) + 1];
    grid_[static_cast<size_t>(bottom_)].assign(static_cast<size_t>(cols_), U' ');
  } else if (row < rows_ - 1) {
    ++row;
  }
}

void FakeTerminal::Print(char32_t cp) {
  // The wrap is delayed: with 80 columns the 80th character leaves the cursor on the last column,
  // and the 81st moves to the next line first. own_wraps counts these wraps, which the program did
  // not ask for with a line feed.
  if (wrap_pending_) {
    ++own_wraps;
    LineFeed();
  }
  grid_[static_cast<size_t>(row)][static_cast<size_t>(col)] = cp;
  // A wide character takes the next column too (0 there: its right half).
  if (WideGlyph(cp) && col < cols_ - 1) grid_[static_cast<size_t>(row)][static_cast<size_t>(++col)] = 0;
  if (col == cols_ - 1)
    wrap_pending_ = true;
  else
    ++col;
}

void FakeTerminal::Sequence(char final, const std::string& params) {
  std::vector<int> n;
  bool priv = !params.empty() && params[0] == '?';
  {
    int v = -1;
    // Running one step past the end closes the last parameter. An empty one is stored as -1, so
    // "5;" gives 5 and -1.
    for (size_t i = priv ? 1 : 0; i <= params.size(); ++i) {
      if (i == params.size() || params[i] == ';') {
        n.push_back(v);
        v = -1;
      } else if (params[i] >= '0' && params[i] <= '9') {
        v = (v < 0 ? 0 : v * 10) + (params[i] - '0');
      }
    }
  }
  // A parameter that is absent, empty or zero takes the default.
  auto arg = [&](size_t i, int dflt) { return i < n.size() && n[i] > 0 ? n[i] : dflt; };
  wrap_pending_ = false;
  if (priv) {
    if ((final == 'l' || final == 'h') && arg(0, 0) == 25) return;  // cursor shown or hidden
    ++unknown_sequences;
    return;
  }
  switch (final) {
    case 'A':
      // Moving up stops at the top of the scroll region, unless the cursor already was above it;
      // then it stops at the window's first row.
      row = std::max(row - arg(0, 1), row >= top_ ? top_ : 0);
      return;
    case 'C':
      col = std::min(col + arg(0, 1), cols_ - 1);
      return;
    case 'K':
      if (arg(0, 0) == 0) {
        for (int c = col; c < cols_; ++c) grid_[static_cast<size_t>(row)][static_cast<size_t>(c)] = U' ';
        return;
      }
      break;
    case 'H':
      // Positions count from 1 and are limited to the window: "5;200" with 80 columns gives row 4,
      // column 79.
      row = std::min(arg(0, 1), rows_) - 1;
      col = std::min(arg(1, 1), cols_) - 1;
      return;
    case 'J':
      if (arg(0, 0) == 2) {
        for (auto& line : grid_) line.assign(static_cast<size_t>(cols_), U' ');
        return;
      }
      if (arg(0, 0) == 0) {
        for (int c = col; c < cols_; ++c) grid_[static_cast<size_t>(row)][static_cast<size_t>(c)] = U' ';
        for (int r = row + 1; r < rows_; ++r)
          grid_[static_cast<size_t>(r)].assign(static_cast<size_t>(cols_), U' ');
        return;
      }
      break;
    case 'r':
      // Without parameters the region is the whole window again. With 24 rows "2;20" gives top_ 1
      // and bottom_ 19. The cursor goes home in either case.
      top_ = arg(0, 1) - 1;
      bottom_ = std::min(arg(1, rows_), rows_) - 1;
      row = 0;
      col = 0;
      return;
    case 'm':
      if (arg(0, 0) == 0) return;
      break;
    default:
      break;
  }
  // Reached by the breaks above, so a sequence or variant not handled here is counted instead of
  // being dropped silently.
  ++unknown_sequences;
}

// The parser's state lives in members, so an escape sequence or a UTF-8 character may be split
// between two writes.
void FakeTerminal::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    switch (parse_) {
      case Parse::kEsc:
        parse_ = Parse::kText;
        if (b == '[') {
          parse_ = Parse::kCsi;
          params_.clear();
        } else if (b == '7') {
          saved_row_ = row;
          saved_col_ = col;
        } else if (b == '8') {
          row = saved_row_;
          col = saved_col_;
          wrap_pending_ = false;
        } else {
          ++unknown_sequences;
        }
        continue;
      case Parse::kCsi:
        // A byte from 0x40 to 0x7E ends a control sequence; what comes before it is collected as
        // parameters.
        if (b >= 0x40 && b <= 0x7E) {
          parse_ = Parse::kText;
          Sequence(static_cast<char>(b), params_);
        } else {
          params_.push_back(static_cast<char>(b));
        }
        continue;
      case Parse::kText:
        break;
    }
    if (utf8_left_ > 0) {
      if ((b & 0xC0) == 0x80) {
        // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 41 = 233, the code point
        // U+00E9.
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
        if (--utf8_left_ == 0) Print(utf8_cp_);
        continue;
      }
      // The character broke off. A replacement character stands for it, and the current byte is
      // then handled as ordinary input below.
      utf8_left_ = 0;
      Print(U'\uFFFD');
    }
    if (b == 27) {
      parse_ = Parse::kEsc;
    } else if (b == '\n') {
      LineFeed();
    } else if (b == '\r') {
      col = 0;
      wrap_pending_ = false;
    } else if (b == '\b') {
      if (col > 0) --col;
      wrap_pending_ = false;
    } else if (b == 7) {
      ++bells;
    } else if (b < 32 || b == 127) {
      ++stray_controls;
    } else if (b < 0x80) {
      Print(b);
    } else if (!utf8_) {
      Print(U'\uFFFD');  // a byte this terminal cannot show
    } else if ((b & 0xE0) == 0xC0) {
      utf8_cp_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_cp_ = b & 0x0F;
      utf8_left_ = 2;
    } else {
      // Also taken by stray continuation bytes and four-byte characters, whose bytes each show as
      // one replacement character.
      Print(U'\uFFFD');
    }
  }
}

TerminalRun::TerminalRun(int rows, int cols, bool utf8, bool plain, bool sized)
    : term(rows, cols, utf8, plain, sized) {
  // The terminal has to be installed before ConsoleStart, which sets the console up from the
  // current environment.
  previous_ = SetEnv(&term);
  ResetProgram();
  ConsoleStart();
}

TerminalRun::~TerminalRun() {
  // Pending changes are written while the terminal is still the environment.
  CurrentFace().Flush(ScreenModel());
  // Back to the stream face without asking the real terminal.
  MemoryEnv inert;
  SetEnv(&inert);
  ConsoleStart();
  // inert ends with this function, so the previous environment must be back before that.
  SetEnv(previous_);
}

}  // namespace velto
