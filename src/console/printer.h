// The printed copy: a destination for report lines beside the screen.
//
// Destinations, chosen by name in SPOOL: "NUL" nothing, "PRN" the print
// spooler (`lp`), "CON" the screen by teletype output, any other name a new
// spool file written through a 512-byte buffer SPLBUF and closed with byte 26.
// The printer is the destination at program start and after every close.
//
// SPOOL status: 0 set; 1 "spool failure - syntax error" (more than 128 name
// characters); 2 "spool failure - unable to create/open new file" (an
// existing name, or creation failed). Its messages go by teletype output.
#ifndef VELTO_CONSOLE_PRINTER_H_
#define VELTO_CONSOLE_PRINTER_H_

#include <cstdint>
#include <string_view>

namespace velto {

// Closes an open spool file, then sets the destination from name.
void SPOOL(std::string_view name, int16_t* status);
// Sends text to the destination up to its first marker: '<' sends CR LF,
// '_' ends without a line end.
void PRTTXT(std::string_view text);
// Form feed, carriage return, line feed.
void PRTPAG();
// SCRTXT(text); then PRTTXT(text) while PRCOPY is on.
void SHOWLN(std::string_view text);

// Writes out what a spool file holds and closes it, without a message; for
// the signal handlers (async-signal-safe: write and close only).
void SpoolEmergencyClose();

}  // namespace velto

#endif  // VELTO_CONSOLE_PRINTER_H_
