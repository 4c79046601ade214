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
// NextBlock: the same for every whole line the buffer holds, at least one:
// kLine with the lines in *lines, all valid until the next call.
#ifndef VELTO_BATCH_LINE_READER_H_
#define VELTO_BATCH_LINE_READER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/byte_source.h"

namespace velto::batch {

// The longest line velto-fit reads: 64 MiB.
constexpr size_t kMaxLineBytes = size_t{64} << 20;

class LineReader {
 public:
  enum Status { kLine, kEnd, kError, kTooLong };

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  int Open(const std::string& path);
  void Open(std::unique_ptr<ByteSource> source);
  void set_max_line(size_t bytes) { max_line_ = bytes; }
  size_t max_line() const { return max_line_; }

  Status Next(std::string_view* line);
  Status NextBlock(std::vector<std::string_view>* lines);
  long long line_number() const { return lines_; }  // lines handed out
  // The source's bytes in all, when known (ByteSource::Size), else -1.
  long long size_hint() const { return source_ ? source_->Size() : -1; }
  int error() const { return error_; }

 private:
  bool Fill();  // more bytes into buf_; false at the end or on an error
  // The next whole line in the buffer, if there is one.
  bool TakeLine(std::string_view* line);
  // The last line, without a line end, once the file has ended.
  Status TakeLast(std::string_view* line);
  // True when the line begun at pos_ is already longer than max_line_.
  bool Overlong() const { return fill_ - pos_ > max_line_; }

  std::unique_ptr<ByteSource> source_;
  size_t max_line_ = kMaxLineBytes;
  bool ended_ = false;     // no more bytes to come: the end, a byte 26, an error
  bool after_cr_ = false;  // the last line ended at a CR: a LF next belongs to it
  bool plain_ = false;     // no CR and no byte 26 in buf_ from pos_ to fill_
  bool too_long_ = false;  // a line longer than max_line_ was met
  int error_ = 0;
  long long lines_ = 0;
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
  std::vector<char, Uninitialised<char>> buf_;
  size_t pos_ = 0;   // first byte not yet handed out
  size_t fill_ = 0;  // bytes in buf_
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_LINE_READER_H_
