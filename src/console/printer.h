// SPDX-License-Identifier: MIT
// The printed copy: a destination for report lines beside the screen.
//
// Destinations, chosen by name in SPOOL: "NUL" nothing, "PRN" the print
// spooler (CurrentEnv().Printer*, started at the first character printed and ended
// at the next SPOOL), "CON" the screen by teletype output, any other name a
// new spool file written through the 512-byte buffer SPLBUF and closed with
// byte 26. The printer is the destination at program start and after every
// SPOOL that closes a spool file. Reads PRCOPY (SHOWLN).
//
// SPOOL status: 0 set; 1 "spool failure - syntax error" (more than 128 name
// characters); 2 "spool failure - unable to create/open new file" (an
// existing name or link, or creation failed). Its messages go by teletype
// output. Two faults are told once each, on a line of their own: a spooler
// that cannot be started or fails ("printer not available - printed copy
// discarded": the rest of that copy is dropped) and a failed write of the
// spool buffer ("spool failure - unable to write file": the run goes on, and
// nothing more goes to that file, not even its closing bytes, so that it
// plainly ends where the copy was lost).
#ifndef VELTO_CONSOLE_PRINTER_H_
#define VELTO_CONSOLE_PRINTER_H_

#include <cstdint>
#include <string_view>

namespace velto {

constexpr int kSpoolBufLen = 512;   // bytes of SPLBUF
constexpr int kSpoolNameMax = 128;  // characters of a spool file name
constexpr char kSpoolEnd = 26;      // closes a spool file (control-Z)

// Closes an open spool file (or ends the spooler's copy), then sets the
// destination from name: its characters upper-cased, up to the first one
// outside A-Z 0-9 ':' '\' '.'; a backslash separates directories.
void SPOOL(std::string_view name, int16_t* status);
// Sends text to the destination up to its first marker: '<' sends CR LF,
// '_' ends without a line end.
void PRTTXT(std::string_view text);
// Sends text to the destination as it stands: none of its characters is a
// marker. For what the user typed (a file name, values), which is printed
// as typed and never ends or cuts a line.
void PrintAsTyped(std::string_view text);
// Form feed, carriage return, line feed.
void PRTPAG();
// SCRTXT(text); then PRTTXT(text) while PRCOPY is on.
void SHOWLN(std::string_view text);

// Writes out what the spool buffer holds and closes the spool file, without
// the closing byte, and says so on standard error ("printed copy NAME cut
// short"). SPOOL sets it as the platform's fatal-signal hook
// (Env::SetFatalSignalHook) when it opens a spool file; async-signal-safe:
// one write and one close on fixed storage, one write to standard error.
// Printing after it is discarded.
void SpoolEmergencyClose();

// Puts the printed copy back to its state at program start: the destination
// the print spooler, SPLBUF and the spooler's buffer empty, no failure told.
// An open spool file is closed as it stands (no message, no closing byte);
// a copy the spooler was given is dropped without being ended.
void PrinterReset();

}  // namespace velto

#endif  // VELTO_CONSOLE_PRINTER_H_
