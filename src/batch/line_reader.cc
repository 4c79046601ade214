// SPDX-License-Identifier: MIT
#include "batch/line_reader.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/line_text.h"

namespace velto::batch {

namespace {

constexpr size_t kBlock = size_t{1} << 24;  // the number of bytes read at a time
// The buffer's first size: it doubles at each read until it holds a block,
// so that a small file costs little.
constexpr size_t kFirstBuffer = size_t{1} << 16;

bool Stop(char b) { return engine::kFileBytes.Stop(static_cast<unsigned char>(b)); }

}  // namespace

void FindLines(Chunk chunk, size_t from, size_t to, size_t max_line, LinesFound* found) {
  found->lines.clear();
  found->ended = false;
  found->too_long = false;
  const char* const s = chunk.data();
  const size_t n = chunk.size();
  to = std::min(to, n);
  // The first of ch in [a, z), else z.
  auto first = [s](char ch, size_t a, size_t z) {
    const void* p = a < z ? std::memchr(s + a, ch, z - a) : nullptr;
    return p != nullptr ? static_cast<size_t>(static_cast<const char*>(p) - s) : z;
  };
  size_t b = from;
  if (b > 0 && b < to) {
    // b begins a line when the byte before it ends one, unless b is the
    // LF of a CR LF pair; else the first line of the range begins after
    // the line end that comes next.
    if (s[b - 1] == 26) {
      found->ended = true;
      return;
    }
    if (s[b - 1] == '\r' && s[b] == '\n') {
      ++b;
    } else if (!Stop(s[b - 1])) {
      while (b < n && !Stop(s[b])) ++b;
      if (b == n) return;
      if (s[b] == 26) {
        found->ended = true;
        return;
      }
      b += s[b] == '\r' && b + 1 < n && s[b + 1] == '\n' ? 2 : 1;
    }
  }
  // The first CR and the first byte 26 at or after b, or to if none comes
  // before to.
  size_t cr = first('\r', b, to);
  const size_t sub = first('\x1a', b, to);
  while (b < to) {
    if (cr < b) cr = first('\r', b, to);
    const size_t lf = first('\n', b, n);
    size_t e = std::min({lf, cr, sub});
    if (e >= to) e = std::min({lf, first('\r', to, lf), first('\x1a', to, lf)});
    if (e - b > max_line) {
      found->too_long = true;
      return;
    }
    if (e < n && s[e] == 26) {
      if (e > b) found->lines.emplace_back(s + b, e - b);
      found->ended = true;
      return;
    }
    found->lines.emplace_back(s + b, e - b);
    if (e == n) return;  // the last line, without a line end
    b = e + 1;
    if (s[e] == '\r' && b < n && s[b] == '\n') ++b;
  }
}

LineReader::~LineReader() { Cancel(); }

int LineReader::Open(const std::string& path) {
  int err = 0;
  std::unique_ptr<ByteSource> source = OpenFileSource(path, &err);
  if (!source) return err;
  Open(std::move(source));
  return 0;
}

void LineReader::Open(std::unique_ptr<ByteSource> source) {
  Cancel();
  source_ = std::move(source);
  const long long size = source_->Size();
  ahead_known_ = size >= 0;
  now_ = Filled{};
  // A source of known size within one read (half a block) is read whole
  // into a buffer of its size and one byte more (the read that finds its
  // end): one chunk, nothing read ahead, no second buffer. If it grows
  // meanwhile, the buffer grows when full.
  now_.sized = size >= 0 && static_cast<size_t>(size) < kBlock / 2;
  now_.buf.resize(now_.sized ? static_cast<size_t>(size) + 1 : kFirstBuffer);
  ahead_ = Filled{};
  pos_ = 0;
  lines_ = 0;
  error_ = 0;
  after_cr_ = false;
  too_long_ = false;
}

bool LineReader::ReadMore(ByteSource* source, Filled* f) {
  if (f->ended) return false;
  if (f->sized ? f->fill == f->buf.size() : f->fill + kBlock / 2 > f->buf.size())
    f->buf.resize(std::max(f->buf.size() * 2, kFirstBuffer));
  // Half a block at least, so that a pipe's small reads still give the
  // callers many lines at a time.
  const size_t start = f->fill;
  while (f->fill - start < kBlock / 2 && f->fill < f->buf.size()) {
    const long got = source->Read(f->buf.data() + f->fill, f->buf.size() - f->fill);
    if (got <= 0) {
      if (got < 0) f->error = static_cast<int>(-got);
      f->ended = true;
      break;
    }
    f->fill += static_cast<size_t>(got);
  }
  return f->fill > start;
}

bool LineReader::Fill() {
  Join();
  if (pos_ > 0) {  // keep the unfinished line at the start of the buffer
    std::memmove(now_.buf.data(), now_.buf.data() + pos_, now_.fill - pos_);
    now_.fill -= pos_;
    pos_ = 0;
  }
  const bool more = ReadMore(source_.get(), &now_);
  if (now_.error != 0) error_ = now_.error;
  return more;
}

void LineReader::ReadAhead() {
  if (!ahead_known_ || now_.ended || pending_) return;
  // The unfinished line first, then the next bytes after it.
  const size_t rest = now_.fill - pos_;
  ahead_.fill = rest;
  ahead_.ended = false;
  ahead_.error = 0;
  ahead_.sized = now_.sized;  // the rest of the source fits as well
  if (ahead_.buf.size() < std::max(now_.buf.size(), rest)) ahead_.buf.resize(std::max(now_.buf.size(), rest));
  std::memcpy(ahead_.buf.data(), now_.buf.data() + pos_, rest);
  pending_ = true;
  try {
    reading_ = std::thread([this] { ReadMore(source_.get(), &ahead_); });
  } catch (const std::system_error&) {
    ReadMore(source_.get(), &ahead_);  // no thread to be had: read it now
  }
}

void LineReader::Join() {
  if (!pending_) return;
  if (reading_.joinable()) reading_.join();
  pending_ = false;
  std::swap(now_, ahead_);
  pos_ = 0;
  if (now_.error != 0) error_ = now_.error;
}

void LineReader::Cancel() {
  if (!pending_) return;
  if (reading_.joinable()) reading_.join();
  pending_ = false;
}

bool LineReader::TakeLine(std::string_view* line) {
  if (too_long_) return false;
  const char* const buf = now_.buf.data();
  if (after_cr_ && pos_ < now_.fill) {
    after_cr_ = false;
    if (buf[pos_] == '\n') ++pos_;
  }
  size_t i = pos_;
  while (i < now_.fill && !Stop(buf[i])) ++i;
  if (i == now_.fill) return false;
  if (i - pos_ > max_line_) {
    too_long_ = true;
    return false;
  }
  const char c = buf[i];
  *line = std::string_view(buf + pos_, i - pos_);
  if (c == 26) {
    now_.ended = true;
    now_.fill = pos_ = i;  // nothing after it is read
    if (line->empty()) return false;
  } else {
    after_cr_ = c == '\r';
    pos_ = i + 1;
  }
  ++lines_;
  return true;
}

LineReader::Status LineReader::TakeLast(std::string_view* line) {
  if (after_cr_ && pos_ < now_.fill && now_.buf[pos_] == '\n') ++pos_;
  after_cr_ = false;
  if (error_ != 0) return kError;
  if (pos_ == now_.fill) return kEnd;
  if (Overlong()) return kTooLong;
  *line = std::string_view(now_.buf.data() + pos_, now_.fill - pos_);
  pos_ = now_.fill;
  ++lines_;
  return kLine;
}

LineReader::Status LineReader::Next(std::string_view* line) {
  Join();
  for (;;) {
    if (TakeLine(line)) return kLine;
    if (too_long_ || Overlong()) {
      too_long_ = true;
      return kTooLong;
    }
    if (now_.ended && pos_ == now_.fill) return error_ != 0 ? kError : kEnd;
    if (!Fill()) return TakeLast(line);
  }
}

LineReader::Status LineReader::NextChunk(Chunk* chunk) {
  for (;;) {
    Join();
    if (too_long_) return kTooLong;
    const char* const buf = now_.buf.data();
    if (after_cr_ && pos_ < now_.fill) {
      after_cr_ = false;
      if (buf[pos_] == '\n') ++pos_;
    }
    // Up to the last line end (or byte 26) in the buffer.
    size_t i = now_.fill;
    while (i > pos_ && !Stop(buf[i - 1])) --i;
    if (i > pos_) {
      *chunk = Chunk(buf + pos_, i - pos_);
      after_cr_ = buf[i - 1] == '\r';
      pos_ = i;
      ReadAhead();
      return kLine;
    }
    if (Overlong()) {
      too_long_ = true;
      return kTooLong;
    }
    if (now_.ended) {
      std::string_view last;
      const Status s = TakeLast(&last);
      if (s == kLine) {
        --lines_;  // counted by the caller, through Took
        *chunk = last;
      }
      return s;
    }
    Fill();
  }
}

void LineReader::Took(long long lines, bool ended) {
  lines_ += lines;
  if (!ended) return;
  Cancel();
  now_.ended = true;
  pos_ = now_.fill;  // nothing after the byte 26 is read
}

}  // namespace velto::batch
