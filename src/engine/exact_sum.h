// SPDX-License-Identifier: MIT
// The exact sum of quadruple-precision numbers, and of their squares, over
// any number of them: one fixed-point integer spanning every finite value's
// bits (and every square's), added to without rounding, so the order of the
// additions and any split into parts merged later leave it unchanged.
// Round() gives the sum rounded once to quadruple precision (to nearest,
// ties to even; an exact zero is +0).
//
// ExactSum s; s.Add(x) adds a finite x, s.AddSquare(x) adds x*x exactly,
// s.AddWithSquare(x, &q) is s.Add(x) and q.AddSquare(x) with x taken apart
// once (AddBitsWithSquare: x given by its bits); s.Merge(t) adds the sum of
// t; s.Clear() starts again at 0. The integer is kept in 64-bit digits,
// each held in a 128-bit signed word that absorbs 2^63 additions without a
// carry, and the carries are taken only when the sum is rounded. The
// values of a column mostly share a few binary exponents: near the first
// value's exponent the significands (or the squares) are first added
// unshifted in one slot per exponent, and the slots are shifted into the
// integer every kPending additions and before a Merge or a Round, so the
// integer is the same.
#ifndef VELTO_ENGINE_EXACT_SUM_H_
#define VELTO_ENGINE_EXACT_SUM_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/quad_math.h"

namespace velto::engine {

class ExactSum {
 public:
  ExactSum() : words_(kWords, 0) {}

  void Add(Quad x) {
    const U128 b = Bits(x);
    U128 m = 0;
    const int e = Unpack(b, &m);  // x = m * 2^e, m < 2^113
    AddParts(m, e, (b >> 127) != 0);
  }

  void AddSquare(Quad x) {
    U128 m = 0;
    const int e = Unpack(Bits(x), &m);
    AddSquareParts(m, e);
  }

  // Add(x) here and squares->AddSquare(x), with x taken apart once.
  void AddWithSquare(Quad x, ExactSum* squares) { AddBitsWithSquare(Bits(x), squares); }

  // The same for the number whose bits (as memcpy gives them) are b: a
  // caller that holds the bits need not pass them through a floating-point
  // register.
  __extension__ void AddBitsWithSquare(unsigned __int128 b, ExactSum* squares) {
    U128 m = 0;
    const int e = Unpack(b, &m);
    AddParts(m, e, (b >> 127) != 0);
    squares->AddSquareParts(m, e);
  }

  void Merge(const ExactSum& t) {
    Flush();
    t.Flush();
    for (size_t k = 0; k < words_.size(); ++k) words_[k] += t.words_[k];
  }

  void Clear() {
    std::fill(words_.begin(), words_.end(), 0);
    std::memset(pending_sum_, 0, sizeof pending_sum_);
    std::memset(pending_squares_, 0, sizeof pending_squares_);
    count_ = 0;
    base_ = kNoBase;
  }

  Quad Round() const {
    Flush();
    int first = 0;  // the words that are not zero: first..last
    while (first < kWords && words_[static_cast<size_t>(first)] == 0) ++first;
    if (first == kWords) return FromBits(0);
    int last = kWords - 1;
    while (words_[static_cast<size_t>(last)] == 0) --last;
    // The carries taken: the integer in plain 64-bit digits, two's
    // complement, with room above for the last carries.
    const int n = last - first + 4;
    std::vector<uint64_t> d(static_cast<size_t>(n), 0);
    I128 carry = 0;
    for (int k = 0; k < n; ++k) {
      const int at = first + k;
      const I128 v = (at <= last ? words_[static_cast<size_t>(at)] : 0) + carry;
      d[static_cast<size_t>(k)] = static_cast<uint64_t>(v);
      carry = v >> 64;  // arithmetic: the sign goes along
    }
    const bool negative = (d.back() >> 63) != 0;
    if (negative) {  // its magnitude
      bool add = true;
      for (uint64_t& x : d) {
        x = ~x;
        if (add) add = ++x == 0;
      }
    }
    int top = n - 1;
    while (top >= 0 && d[static_cast<size_t>(top)] == 0) --top;
    if (top < 0) return FromBits(0);
    // Bits are counted from the lowest of d; the value is d * 2^base.
    const long base = static_cast<long>(first) * 64 + kLowBit;
    const long high = static_cast<long>(top) * 64 + 63 - __builtin_clzll(d[static_cast<size_t>(top)]);
    // The lowest bit kept: 113 bits from the highest, or the least
    // subnormal's place.
    long low = high - 112;
    if (low + base < kLeastBit) low = kLeastBit - base;
    auto bit = [&d, n](long at) -> U128 {
      if (at < 0 || at >= static_cast<long>(n) * 64) return 0;
      return (d[static_cast<size_t>(at >> 6)] >> (at & 63)) & 1;
    };
    U128 sig = 0;
    for (long at = high; at >= low; --at) sig = (sig << 1) | bit(at);
    const U128 half = low >= 1 ? bit(low - 1) : 0;
    bool sticky = false;
    // (A sum below half the least subnormal has all its bits below low.)
    for (long at = std::min(low - 2, static_cast<long>(n) * 64 - 1); at >= 0 && !sticky; --at) {
      if ((at & 63) == 63 && d[static_cast<size_t>(at >> 6)] == 0) {
        at -= 63;
        continue;
      }
      sticky = bit(at) != 0;
    }
    long exponent = low + base;  // of sig's lowest bit
    if (half != 0 && (sticky || (sig & 1) != 0)) {
      ++sig;
      if (sig >> 113 != 0) {
        sig >>= 1;
        ++exponent;
      }
    }
    const U128 sign = static_cast<U128>(negative) << 127;
    if (sig >> 112 == 0) return FromBits(sign | sig);  // subnormal, exponent field 0
    const long biased = exponent + 112 + kBias;
    if (biased >= 0x7FFF) return FromBits(sign | (static_cast<U128>(0x7FFF) << 112));
    return FromBits(sign | (static_cast<U128>(biased) << 112) | (sig & kFraction));
  }

 private:
  __extension__ typedef unsigned __int128 U128;
  __extension__ typedef __int128 I128;
  static constexpr U128 kOne = 1;
  static constexpr U128 kFraction = (kOne << 112) - 1;
  static constexpr int kBias = 16383;
  // The least subnormal is 2^-16494, the largest finite number below
  // 2^16384: squares span 2^-32988 up to 2^32768, and the sum of 2^63 of
  // them 63 bits more. The integer's lowest bit is 2^kLowBit.
  static constexpr int kLeastBit = -16494;
  static constexpr int kLowBit = -32988 - 36;  // a multiple of 64
  static constexpr int kWords = (32768 + 64 - kLowBit) / 64 + 2;
  // The pending slots: kSlots exponents from base_, each with a signed sum
  // of significands (Add) and the three sums of the parts of squares
  // (AddSquare: m * m for x = m * 2^e stands at 2^(2e)), shifted into the
  // integer after kPending additions at the latest.
  static constexpr unsigned kSlots = 32;
  static constexpr int kPending = 1 << 13;
  static constexpr int kNoBase = 1 << 30;

  // m * m (m < 2^113) in four 64-bit digits, the lowest first.
  static void SquareDigits(U128 m, uint64_t* p) {
    const uint64_t a = static_cast<uint64_t>(m >> 64);  // below 2^49
    const uint64_t b = static_cast<uint64_t>(m);
    const U128 bb = static_cast<U128>(b) * b;
    const U128 ab2 = (static_cast<U128>(a) * b) << 1;  // below 2^114
    const U128 aa = static_cast<U128>(a) * a;          // below 2^98
    const U128 mid = (bb >> 64) + static_cast<uint64_t>(ab2);
    const U128 high = aa + (ab2 >> 64) + (mid >> 64);
    p[0] = static_cast<uint64_t>(bb);
    p[1] = static_cast<uint64_t>(mid);
    p[2] = static_cast<uint64_t>(high);
    p[3] = static_cast<uint64_t>(high >> 64);
  }

  // (-1)^negative * m * 2^e added.
  void AddParts(U128 m, int e, bool negative) {
    const unsigned slot = Slot(e);
    if (slot < kSlots) {
      const I128 v = static_cast<I128>(m);
      pending_sum_[slot] += negative ? -v : v;
      if (++count_ == kPending) Flush();
      return;
    }
    AddShifted(m, negative, e - kLowBit);
  }

  // (m * 2^e)^2 added. In its slot m = a * 2^57 + b (a, b < 2^57) gives
  // m^2 = a^2 * 2^114 + 2ab * 2^57 + b^2 from three products of 64-bit
  // words, each summed in its own 128-bit word without carries; far from
  // the slots m^2 is shifted into five words of the integer.
  void AddSquareParts(U128 m, int e) {
    const unsigned slot = Slot(e);
    if (slot < kSlots) {
      const uint64_t a = static_cast<uint64_t>(m >> 57);
      const uint64_t b = static_cast<uint64_t>(m) & ((uint64_t{1} << 57) - 1);
      U128* d = pending_squares_[slot];
      d[0] += static_cast<U128>(b) * b;
      d[1] += static_cast<U128>(a) * b;
      d[2] += static_cast<U128>(a) * a;
      if (++count_ == kPending) Flush();
      return;
    }
    uint64_t p[4];
    SquareDigits(m, p);
    const int pos = 2 * e - kLowBit;
    const int i = pos >> 6;
    const int s = pos & 63;
    I128* w = words_.data() + i;
    w[0] += p[0] << s;
    for (int k = 1; k < 4; ++k) w[k] += (p[k] << s) | ((p[k - 1] >> 1) >> (63 - s));
    w[4] += (p[3] >> 1) >> (63 - s);
  }

  // The slot of exponent e, or kSlots and above when it has none (the
  // first value's exponent sets the slots about it).
  unsigned Slot(int e) {
    if (base_ == kNoBase) base_ = e - static_cast<int>(kSlots) / 2;
    return static_cast<unsigned>(e - base_);
  }

  // m * 2^pos (m < 2^128, pos from the integer's lowest bit) added to, or
  // subtracted from, the integer.
  void AddShifted(U128 m, bool negative, int pos) const {
    const int i = pos >> 6;
    const int s = pos & 63;
    const uint64_t m0 = static_cast<uint64_t>(m);
    const uint64_t m1 = static_cast<uint64_t>(m >> 64);
    const uint64_t w0 = m0 << s;
    const uint64_t w1 = (m1 << s) | ((m0 >> 1) >> (63 - s));
    const uint64_t w2 = (m1 >> 1) >> (63 - s);
    I128* w = words_.data() + i;
    if (negative) {
      w[0] -= w0;
      w[1] -= w1;
      w[2] -= w2;
    } else {
      w[0] += w0;
      w[1] += w1;
      w[2] += w2;
    }
  }

  // The pending slots shifted into the integer, and emptied. A slot of
  // significands holds below kPending * 2^113 <= 2^126 in magnitude; the
  // parts of squares below kPending * 2^114 <= 2^127 each.
  void Flush() const {
    if (count_ == 0 || base_ == kNoBase) return;
    for (unsigned k = 0; k < kSlots; ++k) {
      const int e = base_ + static_cast<int>(k);
      I128& v = pending_sum_[k];
      if (v != 0) AddShifted(static_cast<U128>(v < 0 ? -v : v), v < 0, e - kLowBit);
      v = 0;
      U128* d = pending_squares_[k];  // b^2, ab (twice, at 2^57) and a^2 (at 2^114)
      static constexpr int kAt[3] = {0, 58, 114};
      for (int j = 0; j < 3; ++j) {
        if (d[j] != 0) AddShifted(d[j], false, 2 * e + kAt[j] - kLowBit);
        d[j] = 0;
      }
    }
    count_ = 0;
  }

  static U128 Bits(Quad x) {
    U128 b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  }
  static Quad FromBits(U128 b) {
    Quad x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  }
  // x = *m * 2^exponent with *m below 2^113 (a subnormal's exponent is that
  // of the least normal's lowest bit).
  static int Unpack(U128 b, U128* m) {
    int e = static_cast<int>((b >> 112) & 0x7FFF);
    *m = b & kFraction;
    if (e != 0)
      *m |= kOne << 112;
    else
      e = 1;
    return e - kBias - 112;
  }

  mutable std::vector<I128> words_;
  mutable I128 pending_sum_[kSlots] = {};
  mutable U128 pending_squares_[kSlots][3] = {};
  mutable int count_ = 0;
  int base_ = kNoBase;
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_EXACT_SUM_H_
