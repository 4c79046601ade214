#include "batch/line_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace velto::batch {

namespace {

constexpr size_t kBlock = size_t{1} << 22;  // bytes asked of the file at a time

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
  // Half a block at least, so that a pipe's small reads still give the
  // callers many lines at a time.
  const size_t start = fill_;
  while (fill_ - start < kBlock / 2 && fill_ < buf_.size()) {
    const ssize_t got = read(fd_, buf_.data() + fill_, buf_.size() - fill_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error_ = errno;
      ended_ = true;
      break;
    }
    fill_ += static_cast<size_t>(got);
  }
  return fill_ > start;
}

bool LineReader::TakeLine(std::string_view* line) {
  if (after_cr_ && pos_ < fill_) {
    after_cr_ = false;
    if (buf_[pos_] == '\n') ++pos_;
  }
  const unsigned char* const base = reinterpret_cast<const unsigned char*>(buf_.data());
  size_t i = pos_;
  while (i < fill_ && !kStop.stop[base[i]]) ++i;
  if (i == fill_) return false;
  const char c = buf_[i];
  *line = std::string_view(buf_.data() + pos_, i - pos_);
  if (c == 26) {
    ended_ = true;
    fill_ = pos_ = i;  // nothing after it is read
    if (line->empty()) return false;
  } else {
    after_cr_ = c == '\r';
    pos_ = i + 1;
  }
  ++lines_;
  return true;
}

LineReader::Status LineReader::TakeLast(std::string_view* line) {
  if (after_cr_ && pos_ < fill_ && buf_[pos_] == '\n') ++pos_;
  after_cr_ = false;
  if (error_ != 0) return kError;
  if (pos_ == fill_) return kEnd;
  *line = std::string_view(buf_.data() + pos_, fill_ - pos_);
  pos_ = fill_;
  ++lines_;
  return kLine;
}

LineReader::Status LineReader::Next(std::string_view* line) {
  for (;;) {
    if (TakeLine(line)) return kLine;
    if (ended_ && pos_ == fill_) return error_ != 0 ? kError : kEnd;
    if (!Fill()) return TakeLast(line);
  }
}

LineReader::Status LineReader::NextBlock(std::vector<std::string_view>* lines) {
  lines->clear();
  std::string_view line;
  for (;;) {
    while (TakeLine(&line)) lines->push_back(line);
    if (!lines->empty()) return kLine;
    if (ended_ && pos_ == fill_) return error_ != 0 ? kError : kEnd;
    if (!Fill()) {
      const Status s = TakeLast(&line);
      if (s == kLine) lines->push_back(line);
      return s;
    }
  }
}

}  // namespace velto::batch
