// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <string_view>

#include "console/drawn_face.h"
#include "console/face.h"
#include "console/line_editor.h"
#include "console/narrow_face.h"
#include "console/stream_face.h"
#include "console/terminal_keys.h"
#include "engine/catalogue.h"
#include "platform/env.h"

namespace velto {

namespace {

StreamFace stream_face;
NarrowFace narrow_face;
DrawnFace drawn_face;
Face* face = &stream_face;

ConsoleKind kind;
// The terminal is met as a stream for the whole run: it takes no control
// sequences, or its size could not be told at start.
bool plain = true;
bool input_ended = false;
const LineInEdit* edit = nullptr;

// afresh: the terminal shows something else now (see Face::Enter).
void ChooseFace(bool afresh) {
  int rows = 0;
  int cols = 0;
  Face* next = &stream_face;
  if (!plain) {
    if (CurrentEnv().ConsoleSize(&rows, &cols))
      next = cols >= kScreenCols && rows >= 2 ? static_cast<Face*>(&drawn_face) : &narrow_face;
    else
      next = face;  // the size is not known for now: the face stays
  }
  face = next;
  face->Enter(rows, cols, afresh);
  if (!afresh) return;
  if (edit != nullptr)
    face->DrawEdit(*edit, true);
  else
    face->Draw(ScreenModel());
}

// After a resume or a resize the face is chosen afresh and has shown
// everything; true then.
bool Rechosen() {
  if (!CurrentEnv().ConsoleResumed()) return false;
  ChooseFace(true);
  if (CurrentEnv().ConsoleWasStopped()) face->OnContinued(ScreenModel());
  return true;
}

}  // namespace

void Face::Flush(const Screen& s) {
  if (Rechosen()) return;
  Draw(s);
}

void Face::ShowEdit(const LineInEdit& e, bool first) {
  if (Rechosen()) return;
  DrawEdit(e, first);
}

void ConsoleReset() {
  ScreenModel() = Screen{};
  kind = ConsoleKind{};
  plain = true;
  input_ended = false;
  edit = nullptr;
  stream_face.Reset(false, false);
  narrow_face.Reset(false);
  drawn_face.Reset(false);
  face = &stream_face;
  TerminalKeys().Reset();
  LineEditorReset();
}

void ConsoleStart() {
  kind = CurrentEnv().Console();
  int rows, cols;
  plain = !kind.raw_keys || kind.plain || !CurrentEnv().ConsoleSize(&rows, &cols);
  TerminalKeys().SetUtf8(kind.raw_keys && kind.utf8);
  stream_face.Reset(kind.raw_keys, kind.utf8);
  narrow_face.Reset(kind.utf8);
  drawn_face.Reset(kind.utf8);
  face = &stream_face;
  ChooseFace(false);
  engine::SetConsistencyStop(&ConsistencyStop);
}

void ConsoleStop() {
  face->Flush(ScreenModel());
  if (kind.raw_keys) CurrentEnv().ConsoleRestore();
}

void ConsistencyStop(std::string_view text) {
  CurrentFace().Flush(ScreenModel());
  CurrentEnv().WriteOut(text);
  CurrentEnv().WriteOut("\r\n");
  std::exit(0);
}

Face& CurrentFace() { return *face; }

bool ConsoleUtf8() { return kind.raw_keys && kind.utf8; }

const LineInEdit* ConsoleEdit() { return edit; }
void SetConsoleEdit(const LineInEdit* e) { edit = e; }

bool ConsoleInputEnded() { return input_ended; }
void MarkConsoleInputEnded() { input_ended = true; }

}  // namespace velto
