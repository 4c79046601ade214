#include "batch/line_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace velto::batch {

namespace {

constexpr size_t kBlock = size_t{1} << 20;  // bytes asked of the file at a time

// Bytes that end a line or the file.
struct StopTable {
  bool stop[256];
  constexpr StopTable() : stop() {
    stop[13] = stop[10] = stop[26] = true;  // CR, LF, Ctrl-Z
  }
};
constexpr StopTable kStop;

}  // namespace

LineReader::~LineReader() {
  if (own_fd_ && fd_ >= 0) close(fd_);
}

int LineReader::Open(const std::string& path) {
  if (path == "-") {
    fd_ = 0;
    own_fd_ = false;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    own_fd_ = true;
  }
  buf_.resize(kBlock);
  return 0;
}

bool LineReader::Fill() {
  if (ended_) return false;
  if (pos_ > 0) {  // keep the unfinished line at the start of the buffer
    std::memmove(buf_.data(), buf_.data() + pos_, fill_ - pos_);
    fill_ -= pos_;
    pos_ = 0;
  }
  if (fill_ + kBlock / 2 > buf_.size()) buf_.resize(buf_.size() * 2);  // a long line
  for (;;) {
    const ssize_t got = read(fd_, buf_.data() + fill_, buf_.size() - fill_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = errno;
      ended_ = true;
      return false;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    fill_ += static_cast<size_t>(got);
    return true;
  }
}

LineReader::Status LineReader::Next(std::string_view* line) {
  for (;;) {
    if (after_cr_ && pos_ < fill_) {
      after_cr_ = false;
      if (buf_[pos_] == '\n') ++pos_;
    }
    const unsigned char* const base = reinterpret_cast<const unsigned char*>(buf_.data());
    size_t i = pos_;
    while (i < fill_ && !kStop.stop[base[i]]) ++i;
    if (i < fill_) {
      const char c = buf_[i];
      *line = std::string_view(buf_.data() + pos_, i - pos_);
      if (c == 26) {
        ended_ = true;
        fill_ = pos_ = i;  // nothing after it is read
        if (line->empty()) return error_ != 0 ? kError : kEnd;
      } else {
        after_cr_ = c == '\r';
        pos_ = i + 1;
      }
      ++lines_;
      return kLine;
    }
    if (!Fill()) {
      if (after_cr_ && pos_ < fill_ && buf_[pos_] == '\n') ++pos_;
      after_cr_ = false;
      if (error_ != 0) return kError;
      if (pos_ == fill_) return kEnd;
      *line = std::string_view(buf_.data() + pos_, fill_ - pos_);
      pos_ = fill_;
      ++lines_;
      return kLine;
    }
  }
}

}  // namespace velto::batch
