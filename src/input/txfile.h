// SPDX-License-Identifier: MIT
// The data file's line reader: one file at a time, read in blocks, handed
// out one cleaned line at a time. Reads and writes only TXFILE.
//
// A line ends at a CR, at a LF, or at a CR LF pair (one line end). A tab
// becomes a blank; every other byte below 32 or above 126 is dropped. The
// file ends at its physical end, at its first byte 26 or at a read error; a
// last line without a line end is still a line.
//
// TXOPEN status: 0 opened; 1 a file is already open, the mode is not
//   reading (negative), or the name begins with a blank or a zero character;
//   any other value is the error code of the refused open.
// TXREAD status: 0 read (eof 0: a line is in line(1..len); eof 1: the file
//   has ended and line is unchanged); 1 no file is open or len is outside
//   0..255; any other value is the error code of a failed block read, after
//   which the file counts as ended.
// TXCLOS closes the open file, if any.
#ifndef VELTO_INPUT_TXFILE_H_
#define VELTO_INPUT_TXFILE_H_

#include <cstdint>

namespace velto {

constexpr int kTxBlock = 32768;  // the number of bytes read from the file at a time
constexpr int kNameLen = 64;     // characters of a file name, as typed

struct TxFile {
  int32_t lines;       // lines handed out since the open, stops at INT32_MAX
  bool ended;          // the physical end, a byte 26 or a read error was met
  bool open;           // a file is open
  bool after_cr;       // the last line ended at a CR: a LF next belongs to it
  int32_t pos;         // bytes of buf already taken
  int32_t fill;        // bytes in buf
  int handle;          // the platform's handle of the open file
  char buf[kTxBlock];  // the current block
};

extern TxFile TXFILE;

// name: in, kNameLen characters; opened up to its first blank or zero character.
void TXOPEN(const char* name, int16_t mode, int16_t* status);
// line: out, len characters, blank-filled after the line's characters (the
// first len kept ones; the rest of a longer line is passed over). nch: out,
// the characters put into line.
void TXREAD(char* line, int16_t len, int16_t* nch, int16_t* status, int16_t* eof);
void TXCLOS();
// TXFILE as at program start (an open file is closed first).
void ResetTxFile();

}  // namespace velto

#endif  // VELTO_INPUT_TXFILE_H_
