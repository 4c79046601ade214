#include "console/face.h"

#include "console/cp437.h"
#include "platform/env.h"

namespace velto {

namespace {
StreamFace stream_face;
Face* face = &stream_face;
bool input_ended = false;
bool raw_keys = false;
}  // namespace

bool ConsoleRawKeys() { return raw_keys; }

void ConsoleStart() {
  ConsoleKind kind = ENV().Console();
  raw_keys = kind.raw_keys;
  input_ended = false;
  stream_face = StreamFace(kind.raw_keys, kind.utf8);
  SCREEN() = Screen{};
  Face* drawn = raw_keys ? TerminalStart(kind) : nullptr;
  face = drawn ? drawn : &stream_face;
}

void ConsoleStop() {
  face->Flush(SCREEN());
  if (raw_keys) TerminalRestore();
}

Face& FACE() { return *face; }

bool ConsoleInputEnded() { return input_ended; }
void MarkConsoleInputEnded() { input_ended = true; }

// ---- The stream face ----

void StreamFace::Emit(char ch) {
  pending_.push_back(ch);
  if (pending_.size() >= 4096) Flush(SCREEN());
}

void StreamFace::OnPut(unsigned char ch) {
  if (glyphs_) {
    AppendGlyph(&pending_, ch, utf8_);
    if (pending_.size() >= 4096) Flush(SCREEN());
  } else {
    Emit(static_cast<char>(ch));
  }
  line_used_ = true;
}

void StreamFace::OnNewRow() {
  Emit('\n');
  line_used_ = false;
}

void StreamFace::OnBell() { Emit('\a'); }

void StreamFace::OnClearRow() {
  if (line_used_) Emit('\n');
  line_used_ = false;
}

void StreamFace::Flush(const Screen&) {
  if (pending_.empty()) return;
  ENV().WriteOut(pending_);
  pending_.clear();
}

}  // namespace velto
