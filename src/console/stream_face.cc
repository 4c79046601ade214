// SPDX-License-Identifier: MIT
#include "console/stream_face.h"

#include "console/cp437.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/rdline.h"
#include "console/terminal_keys.h"
#include "platform/env.h"

namespace velto {

namespace {
// Bytes of a line of standard input read before its control characters are
// dropped.
constexpr size_t kRawLineMax = 4096;
constexpr size_t kSpill = 4096;  // pending bytes that go out at once
}  // namespace

// ---- The writer ----

void StreamWriter::Reset(bool glyphs, bool utf8) {
  pending_.clear();
  blanks_ = 0;
  run_ = 0;
  glyphs_ = glyphs;
  utf8_ = utf8;
}

void StreamWriter::Spill() {
  if (pending_.size() < kSpill) return;
  CurrentEnv().WriteOut(pending_);
  pending_.clear();
}

void StreamWriter::SendBlanks() {
  pending_.append(static_cast<size_t>(blanks_), ' ');
  blanks_ = 0;
}

void StreamWriter::Emit(std::string_view bytes) {
  SendBlanks();
  pending_.append(bytes);
  Spill();
}

void StreamWriter::Put(const Cell& c) {
  ++run_;
  if (c.typed != 0) {
    SendBlanks();
    if (glyphs_)
      AppendGlyph(&pending_, c.ch, c.typed, utf8_);
    else
      AppendUtf8(&pending_, c.typed);  // the bytes as they were typed
  } else if (!glyphs_) {
    pending_.push_back(static_cast<char>(c.ch));
  } else if (c.ch == ' ') {
    ++blanks_;  // sent when a character follows on the row
    return;
  } else {
    SendBlanks();
    AppendGlyph(&pending_, c.ch, utf8_);
  }
  Spill();
}

void StreamWriter::NewRow() {
  blanks_ = 0;  // the row's trailing blanks are not sent
  pending_.push_back('\n');
  run_ = 0;
  Spill();
}

void StreamWriter::Flush() {
  SendBlanks();
  if (pending_.empty()) return;
  CurrentEnv().WriteOut(pending_);
  pending_.clear();
}

// ---- The face ----

void StreamFace::Reset(bool keys, bool utf8) {
  keys_ = keys;
  out_.Reset(keys, utf8);
}

void StreamFace::OnClearRow() {
  if (out_.run() > 0) out_.NewRow();
}

int StreamFace::ReadKey() {
  if (keys_) return TerminalQuestionKey();
  std::string line;
  if (CurrentEnv().ReadInputLine(&line, 1) != LineStatus::kRead) return -1;
  return line.empty() ? kEnter : static_cast<unsigned char>(line[0]);
}

void StreamFace::OnContinued(const Screen& s) {
  if (!keys_) return;
  out_.set_run(0);
  for (int c = 0; c < s.col && c < kScreenCols; ++c) out_.Put(s.cell[s.row][c]);
  out_.Flush();
}

LineStatus StreamFace::ReadLine(std::string* line, int len) {
  if (keys_) return PlainEditLine(line, len);
  const LineStatus st = CurrentEnv().ReadInputLine(line, kRawLineMax);
  if (st != LineStatus::kRead) return st;
  CleanTypedLine(line);
  const size_t keep = static_cast<size_t>(len < 0 ? 0 : len);
  if (line->size() > keep) line->resize(keep);
  TeletypeOut(*line);
  TeletypeOut("\r\n");
  return LineStatus::kRead;
}

}  // namespace velto
