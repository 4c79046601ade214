// SPDX-License-Identifier: MIT
#include "batch/line_reader.h"

#include <cstring>

#include "engine/line_text.h"

namespace velto::batch {

namespace {

constexpr size_t kBlock = size_t{1} << 25;  // the number of bytes read at a time
// The buffer's first size: it doubles at each read until it holds a block,
// so that a small file costs little.
constexpr size_t kFirstBuffer = size_t{1} << 16;

}  // namespace

int LineReader::Open(const std::string& path) {
  int err = 0;
  std::unique_ptr<ByteSource> source = OpenFileSource(path, &err);
  if (!source) return err;
  Open(std::move(source));
  return 0;
}

void LineReader::Open(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  buf_.resize(kFirstBuffer);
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
    const long got = source_->Read(buf_.data() + fill_, buf_.size() - fill_);
    if (got <= 0) {
      if (got < 0) error_ = static_cast<int>(-got);
      ended_ = true;
      break;
    }
    fill_ += static_cast<size_t>(got);
  }
  // Most files end their lines with LF alone: then the lines are found by
  // memchr.
  plain_ = std::memchr(buf_.data() + pos_, '\r', fill_ - pos_) == nullptr &&
           std::memchr(buf_.data() + pos_, 26, fill_ - pos_) == nullptr;
  return fill_ > start;
}

bool LineReader::TakeLine(std::string_view* line) {
  if (too_long_) return false;
  if (after_cr_ && pos_ < fill_) {
    after_cr_ = false;
    if (buf_[pos_] == '\n') ++pos_;
  }
  size_t i = pos_;
  if (plain_) {
    const void* nl = std::memchr(buf_.data() + pos_, '\n', fill_ - pos_);
    if (nl == nullptr) return false;
    i = static_cast<size_t>(static_cast<const char*>(nl) - buf_.data());
  } else {
    const unsigned char* const base = reinterpret_cast<const unsigned char*>(buf_.data());
    while (i < fill_ && !engine::kFileBytes.Stop(base[i])) ++i;
    if (i == fill_) return false;
  }
  if (i - pos_ > max_line_) {
    too_long_ = true;
    return false;
  }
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
  if (Overlong()) return kTooLong;
  *line = std::string_view(buf_.data() + pos_, fill_ - pos_);
  pos_ = fill_;
  ++lines_;
  return kLine;
}

LineReader::Status LineReader::Next(std::string_view* line) {
  for (;;) {
    if (TakeLine(line)) return kLine;
    if (too_long_ || Overlong()) {
      too_long_ = true;
      return kTooLong;
    }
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
    if (too_long_ || Overlong()) {
      too_long_ = true;
      return kTooLong;
    }
    if (ended_ && pos_ == fill_) return error_ != 0 ? kError : kEnd;
    if (!Fill()) {
      const Status s = TakeLast(&line);
      if (s == kLine) lines->push_back(line);
      return s;
    }
  }
}

}  // namespace velto::batch
