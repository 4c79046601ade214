// SPDX-License-Identifier: MIT
#include "console/printer.h"

#include <atomic>
#include <csignal>
#include <string>

#include "console/screen.h"
#include "state/shared_state.h"
#include "platform/env.h"

namespace velto {

namespace {

enum class Dest { kNothing, kPrinter, kScreen, kFile };

Dest dest = Dest::kPrinter;

// The spool file. fd, fill and writing are also read by SpoolEmergencyClose
// from a signal handler, hence sig_atomic_t and the fences around them.
struct SpoolFile {
  char SPLBUF[kSpoolBufLen];
  volatile std::sig_atomic_t fill = 0;     // bytes held in SPLBUF
  volatile std::sig_atomic_t fd = -1;      // the open file, -1 when none
  volatile std::sig_atomic_t writing = 0;  // SPLBUF is on its way to the file
  char name[kSpoolNameMax];                // as shown in the messages
  int name_len = 0;
  // A write has failed (and been told): nothing more goes to the file, so
  // that it plainly ends where the copy was lost.
  volatile std::sig_atomic_t write_failed = 0;
};
SpoolFile spool;

// The spooler's copy, sent to it in blocks of the same size.
struct PrinterJob {
  char buf[kSpoolBufLen];
  int fill = 0;
  bool running = false;  // the spooler was started and not yet ended
  bool failed = false;   // the copy is discarded; the failure has been told
};
PrinterJob printer;

// A message of our own, on a line of its own.
void Tell(std::string_view text) {
  if (ScreenModel().col != 0) TeletypeOut("\r\n");
  TeletypeOut(text);
  TeletypeOut("\r\n");
}

// ---- The spooler ----

void PrinterFails() {
  if (printer.failed) return;
  printer.failed = true;
  Tell("printer not available - printed copy discarded");
}

void PrinterPut(char ch) {
  if (printer.failed) return;
  if (!printer.running) {  // the first character of the copy
    printer.running = CurrentEnv().PrinterStart();
    if (!printer.running) {
      PrinterFails();
      return;
    }
  }
  if (printer.fill == kSpoolBufLen) {
    printer.fill = 0;
    if (!CurrentEnv().PrinterWrite(printer.buf, kSpoolBufLen)) {
      PrinterFails();
      return;
    }
  }
  printer.buf[printer.fill++] = ch;
}

// Ends the copy: the rest goes out, the spooler is waited for.
void PrinterEnd() {
  if (printer.running) {
    bool ok = printer.failed || printer.fill == 0 ||
              CurrentEnv().PrinterWrite(printer.buf, static_cast<size_t>(printer.fill));
    ok = CurrentEnv().PrinterFinish() && ok;
    if (!ok) PrinterFails();
  }
  printer.fill = 0;
  printer.running = false;
  printer.failed = false;
}

// ---- The spool file ----

void SpoolWrite() {
  const int n = spool.fill;
  if (n == 0 || spool.fd < 0) return;
  if (spool.write_failed) {
    spool.fill = 0;
    return;
  }
  spool.writing = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int rc = CurrentEnv().Write(spool.fd, spool.SPLBUF, static_cast<size_t>(n));
  std::atomic_signal_fence(std::memory_order_seq_cst);
  spool.fill = 0;
  spool.writing = 0;
  if (rc != 0) {
    spool.write_failed = 1;
    Tell("spool failure - unable to write file");
  }
}

void SpoolPut(char ch) {
  if (spool.fd < 0) return;  // closed by a signal handler
  if (spool.fill == kSpoolBufLen) SpoolWrite();
  spool.SPLBUF[spool.fill] = ch;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  spool.fill = spool.fill + 1;
}

void SpoolClose() {
  TeletypeOut("printer output terminated to: ");
  TeletypeOut(std::string_view(spool.name, static_cast<size_t>(spool.name_len)));
  TeletypeOut("\r\n");
  SpoolPut(kSpoolEnd);
  SpoolWrite();
  const int fd = spool.fd;
  spool.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (fd >= 0) CurrentEnv().Close(fd);
  spool.fill = 0;
}

// ---- Sending ----

void Send(const char* p, size_t n) {
  switch (dest) {
    case Dest::kNothing:
      return;
    case Dest::kScreen:
      TeletypeOut(std::string_view(p, n));
      return;
    case Dest::kPrinter:
      for (size_t i = 0; i < n; ++i) PrinterPut(p[i]);
      return;
    case Dest::kFile:
      for (size_t i = 0; i < n; ++i) SpoolPut(p[i]);
      return;
  }
}

bool InNameSet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '\\' ||
         c == '.';
}

}  // namespace

void SPOOL(std::string_view name, int16_t* status) {
  if (dest == Dest::kFile) SpoolClose();
  if (dest == Dest::kPrinter) PrinterEnd();
  dest = Dest::kPrinter;

  char taken[kSpoolNameMax];
  int len = 0;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!InNameSet(c)) break;
    if (len == kSpoolNameMax) {
      TeletypeOut("spool failure - syntax error\r\n");
      *status = 1;
      return;
    }
    taken[len++] = c;
  }
  const std::string_view shown(taken, static_cast<size_t>(len));
  TeletypeOut("printer output spooled to: ");
  TeletypeOut(shown);
  TeletypeOut("\r\n");

  *status = 0;
  if (shown == "NUL") {
    dest = Dest::kNothing;
    return;
  }
  if (shown == "PRN") return;
  if (shown == "CON") {
    dest = Dest::kScreen;
    return;
  }

  // A new file only: the create fails on an existing name, a directory or a
  // link, so nothing that exists is ever written to.
  std::string path(shown);
  for (char& c : path)
    if (c == '\\') c = '/';
  int fd = -1;
  if (len == 0 || CurrentEnv().CreateNew(path, &fd) != 0) {
    TeletypeOut("spool failure - unable to create/open new file\r\n");
    *status = 2;
    return;
  }
  for (int i = 0; i < len; ++i) spool.name[i] = taken[i];
  spool.name_len = len;
  spool.fill = 0;
  spool.writing = 0;
  spool.write_failed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  spool.fd = fd;
  dest = Dest::kFile;
  CurrentEnv().SetFatalSignalHook(&SpoolEmergencyClose);
}

void PRTTXT(std::string_view text) {
  const size_t end = text.find_first_of("<_");
  Send(text.data(), end == std::string_view::npos ? text.size() : end);
  if (end != std::string_view::npos && text[end] == '<') Send("\r\n", 2);
}

void PrintAsTyped(std::string_view text) { Send(text.data(), text.size()); }

void PRTPAG() { Send("\f\r\n", 3); }

void SHOWLN(std::string_view text) {
  SCRTXT(text);
  if (G.PRCOPY) PRTTXT(text);
}

void SpoolEmergencyClose() {
  const int fd = spool.fd;
  if (fd < 0) return;
  spool.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // While a block is being written it counts as written: writing it again
  // would double it in the file.
  if (!spool.writing && !spool.write_failed && spool.fill > 0)
    CurrentEnv().Write(fd, spool.SPLBUF, static_cast<size_t>(spool.fill));
  CurrentEnv().Close(fd);
  // The screen may be gone with the terminal's mode: standard error tells
  // that the file ends where the run was cut.
  char told[sizeof "printed copy " + kSpoolNameMax + sizeof " cut short\n"];
  int n = 0;
  for (const char c : std::string_view("printed copy ")) told[n++] = c;
  for (int i = 0; i < spool.name_len; ++i) told[n++] = spool.name[i];
  for (const char c : std::string_view(" cut short\n")) told[n++] = c;
  CurrentEnv().WriteErr(std::string_view(told, static_cast<size_t>(n)));
}

void PrinterReset() {
  const int fd = spool.fd;
  spool.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (fd >= 0) CurrentEnv().Close(fd);
  spool.fill = 0;
  spool.writing = 0;
  spool.write_failed = 0;
  spool.name_len = 0;
  printer.fill = 0;
  printer.running = false;
  printer.failed = false;
  dest = Dest::kPrinter;
}

}  // namespace velto
