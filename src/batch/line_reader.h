// SPDX-License-Identifier: MIT
// The lines of a data file or of standard input, read in large blocks
// without a copy per line.
//
// A line ends at a CR, at a LF or at a CR LF pair (one line end); the file
// ends at its physical end or at its first byte 26; a last line without a
// line end is still a line. Lines are handed out as they stand, every other
// byte kept: the callers clean them (data_reader.h). A line longer than
// max_line() bytes (kMaxLineBytes unless set) is not handed out: the
// reader stops with kTooLong, line_number() + 1 being that line's number.
// Open: 0, or the errno value of the refused open ("-" is standard input);
// or the bytes of any source (byte_source.h).
// Next: kLine with the line in *line (valid until the next call), kEnd,
// kTooLong, or kError with error() the errno value of the failed read.
// NextChunk: the same for all the whole lines the buffer holds, at least
// one, as bytes that the caller cuts into lines (FindLines), so that many
// threads can find the lines of one chunk side by side: kLine with
// *chunk, valid until the next call. The caller then says with Took how
// many lines the chunk held up to where it stopped, and whether a byte 26
// ended the file there. The chunk of a source of known size (a file) is
// handed out while the next one is read on another thread.
#ifndef VELTO_BATCH_LINE_READER_H_
#define VELTO_BATCH_LINE_READER_H_

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/byte_source.h"

namespace velto::batch {

// The longest line velto-fit reads: 64 MiB.
constexpr size_t kMaxLineBytes = size_t{64} << 20;

// Bytes that hold whole lines: they begin where a line begins and end just
// after a line end or a byte 26, or, at the end of the data, with the last
// byte of a last line without a line end. A LF that completes a CR LF pair
// begun in the chunk before is not in the chunk; what follows a byte 26 in
// a chunk is no part of the file.
using Chunk = std::string_view;

// The lines that begin in bytes [from, to) of a chunk, in their order (the
// last of them may end beyond to), found by the rules above: cutting a
// chunk anywhere into ranges and joining the ranges' lines in order gives
// the lines of the whole chunk. The search ends at a byte 26 (ended, no
// line after it, a line before it only if not empty) or at the first line
// longer than max_line (too_long, not in lines).
struct LinesFound {
  std::vector<std::string_view> lines;
  bool ended = false;
  bool too_long = false;
};
void FindLines(Chunk chunk, size_t from, size_t to, size_t max_line, LinesFound* found);

class LineReader {
 public:
  enum Status { kLine, kEnd, kError, kTooLong };

  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  int Open(const std::string& path);
  void Open(std::unique_ptr<ByteSource> source);
  void set_max_line(size_t bytes) { max_line_ = bytes; }
  size_t max_line() const { return max_line_; }

  Status Next(std::string_view* line);
  Status NextChunk(Chunk* chunk);
  // After NextChunk: the chunk held `lines` lines up to where its reading
  // stopped (all of them, unless a line was too long or a byte 26 came);
  // ended: a byte 26 ended the file.
  void Took(long long lines, bool ended);
  long long line_number() const { return lines_; }  // lines handed out
  // The source's bytes in all, when known (ByteSource::Size), else -1.
  long long size_hint() const { return source_ ? source_->Size() : -1; }
  int error() const { return error_; }

 private:
  // The buffer's bytes are left as they are when it grows (no zeros
  // written), so a small file touches only the pages it fills.
  template <class T>
  struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
  };
  using Buffer = std::vector<char, Uninitialised<char>>;
  // A buffer, the bytes it holds, and what its last read met.
  struct Filled {
    Buffer buf;
    size_t fill = 0;
    bool ended = false;  // the end of the source, or a failed read
    int error = 0;
    bool sized = false;  // made for all of a source of known size: grown only when full
  };
  // More bytes from the source into f after its first f->fill; false when
  // none came.
  static bool ReadMore(ByteSource* source, Filled* f);

  bool Fill();  // more bytes into buf_; false at the end or on an error
  // The next whole line in the buffer, if there is one.
  bool TakeLine(std::string_view* line);
  // The last line, without a line end, once the file has ended.
  Status TakeLast(std::string_view* line);
  // True when the line begun at pos_ is already longer than max_line_.
  bool Overlong() const { return now_.fill - pos_ > max_line_; }
  // The next bytes read on another thread into ahead_, after the bytes of
  // now_ from pos_; Join waits for them and makes them now_.
  void ReadAhead();
  void Join();
  void Cancel();  // no more reading ahead: its bytes are thrown away

  std::unique_ptr<ByteSource> source_;
  size_t max_line_ = kMaxLineBytes;
  bool after_cr_ = false;  // the last line ended at a CR: a LF next belongs to it
  bool too_long_ = false;  // a line longer than max_line_ was met
  int error_ = 0;
  long long lines_ = 0;
  Filled now_;          // the buffer the lines are handed out of
  size_t pos_ = 0;      // first byte of now_ not yet handed out
  Filled ahead_;        // the next bytes, while reading_ reads them
  bool ahead_known_ = false;  // the source's size is known: it is read ahead
  bool pending_ = false;      // ahead_ is being filled (or was, without a thread)
  std::thread reading_;
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_LINE_READER_H_
