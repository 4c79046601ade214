// SPDX-License-Identifier: MIT
#include "engine/ext_fit.h"

#include "engine/ext_fit_blocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "engine/catalogue_dd.h"
#include "engine/catalogue_formula.h"
#include "engine/cpu_features.h"
#include "engine/dd_lanes.h"
#include "engine/dd_math.h"
#include "engine/double_double.h"
#include "engine/fit.h"
#include "engine/int_power.h"
#include "engine/limits.h"
#include "engine/parallel_for.h"
#include "engine/point_lanes.h"
#include "engine/quad_math.h"
#include "engine/statistics.h"

namespace velto::engine {

using ext_fit_detail::BlockColumns;
using ext_fit_detail::BlockPart;
using ext_fit_detail::Finite;
using ext_fit_detail::kQrBlock;
using ext_fit_detail::Moments;
using ext_fit_detail::Node;
using ext_fit_detail::Triangle;

namespace {

// The most memory the double-doubles kept from the first pass for the
// second may take (beyond it, the second pass forms them again).
constexpr long long kKeptBytes = 512LL << 20;

Quad AbsQ(Quad v) { return v < 0 ? -v : v; }

// The biased exponent field of a quadruple (0 for zero and subnormals,
// 0x7fff for infinities and NaN), read from its bits: cheaper than the
// library's comparisons in the loops over every point.
static_assert(std::endian::native == std::endian::little);
constexpr int kExpBias = 16383;
constexpr int kExpInfNan = 0x7fff;
int ExponentField(Quad v) {
  const auto w = std::bit_cast<std::array<std::uint64_t, 2>>(v);
  return static_cast<int>((w[1] >> 48) & 0x7fff);
}

// The Householder steps on the r x c column-major block a (leading
// dimension ld = r, uc = c columns): R in its upper triangle.
// The start of step k on column ck: the reflection's alpha (the diagonal
// it leaves) and v'v, with v = x - alpha e1 left in ck[k..ld-1]; false,
// with ck unchanged, when the column is zero from row k down (no step).
template <class M>
[[gnu::always_inline]] inline bool BeginStep(DD* ck, size_t k, size_t ld, DD* alpha, DD* vv) {
  DD norm2 = 0.0;
  for (size_t i = k; i < ld; ++i) norm2 += M::Mul(ck[i], ck[i]);
  if (norm2.hi == 0.0) return false;
  const DD norm = Sqrt(norm2);
  *alpha = ck[k].hi > 0.0 ? -norm : norm;
  // v'v = 2 norm (norm + |x0|).
  const DD x0 = ck[k];
  ck[k] -= *alpha;
  *vv = DD(2.0) * norm * (norm + (x0.hi < 0.0 ? -x0 : x0));
  return true;
}

template <class M>
[[gnu::always_inline]] inline void Eliminate(DD* a, size_t ld, size_t uc) {
  const size_t steps = std::min(ld, uc);
  for (size_t k = 0; k < steps; ++k) {
    DD* ck = &a[k * ld];
    DD alpha, vv;
    if (!BeginStep<M>(ck, k, ld, &alpha, &vv)) continue;
    for (size_t j = k + 1; j < uc; ++j) {
      DD* cj = &a[j * ld];
      // Four partial sums, in a fixed pattern of rows, for the pipeline.
      DD d0 = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
      size_t i = k;
      for (; i + 4 <= ld; i += 4) {
        d0 += M::Mul(ck[i], cj[i]);
        d1 += M::Mul(ck[i + 1], cj[i + 1]);
        d2 += M::Mul(ck[i + 2], cj[i + 2]);
        d3 += M::Mul(ck[i + 3], cj[i + 3]);
      }
      for (; i < ld; ++i) d0 += M::Mul(ck[i], cj[i]);
      const DD dot = (d0 + d1) + (d2 + d3);
      const DD f = DD(2.0) * dot / vv;
      for (i = k; i < ld; ++i) cj[i] -= M::Mul(f, ck[i]);
    }
    ck[k] = alpha;
  }
}

void EliminatePlain(DD* a, size_t ld, size_t uc) { Eliminate<PlainMul>(a, ld, uc); }

#ifdef VELTO_CPU_DISPATCH
// Eliminate's steps with four rows at a time in vectors (dd_lanes.h): each
// dot product's four partial sums are the four lanes, over the same rows in
// the same order, and each row's update is its own lane, so the bits are
// Eliminate's. The dot products of a step need only column k, so they are
// all formed before the updates, several columns at a time (independent
// sums, to keep the vector units busy), instead of one column's dot product
// then its update.
[[gnu::target("avx,fma"), gnu::flatten]] void EliminateLanes(DD* a, size_t ld, size_t uc) {
  using namespace dd_lanes;
  constexpr size_t kGroup = 4;  // columns whose dot products run together
  const size_t steps = std::min(ld, uc);
  std::vector<DD> factor(uc);
  for (size_t k = 0; k < steps; ++k) {
    DD* ck = &a[k * ld];
    DD alpha, vv;
    if (!BeginStep<FusedMul>(ck, k, ld, &alpha, &vv)) continue;
    const size_t whole = k + (ld - k) / 4 * 4;  // rows k..whole-1 in fours
    for (size_t j0 = k + 1; j0 < uc; j0 += kGroup) {
      const size_t g = std::min(kGroup, uc - j0);
      DD4 sum[kGroup];
      for (size_t q = 0; q < kGroup; ++q) sum[q] = Zero4();
      for (size_t i = k; i < whole; i += 4) {
        const DD4 x = Load4(&ck[i]);
        for (size_t q = 0; q < g; ++q) sum[q] = Add4(sum[q], Mul4(x, Load4(&a[(j0 + q) * ld + i])));
      }
      for (size_t q = 0; q < g; ++q) {
        const DD* cj = &a[(j0 + q) * ld];
        const std::array<DD, 4> d = Lanes(sum[q]);
        DD d0 = d[0];
        for (size_t i = whole; i < ld; ++i) d0 += FusedMul::Mul(ck[i], cj[i]);
        const DD dot = (d0 + d[1]) + (d[2] + d[3]);
        factor[j0 + q] = DD(2.0) * dot / vv;
      }
    }
    for (size_t j = k + 1; j < uc; ++j) {
      DD* cj = &a[j * ld];
      const DD4 f = Broadcast4(factor[j]);
      size_t i = k;
      for (; i < whole; i += 4) Store4(&cj[i], Add4(Load4(&cj[i]), Neg4(Mul4(f, Load4(&ck[i])))));
      for (; i < ld; ++i) cj[i] -= FusedMul::Mul(factor[j], ck[i]);
    }
    ck[k] = alpha;
  }
}
#endif

}  // namespace

void ext_fit_detail::EliminateDD(DD* a, size_t ld, size_t uc, bool plain) {
#ifdef VELTO_CPU_DISPATCH
  if (!plain && CpuHas(CpuFeature::kAvx) && CpuHas(CpuFeature::kFma)) {
    EliminateLanes(a, ld, uc);
    return;
  }
#endif
  EliminatePlain(a, ld, uc);
}

namespace {

// Householder QR of one block, r x c column-major (leading dimension r),
// in double-double: about 106 bits, several times faster than quadruple
// precision, and enough for a factorisation that is stable in the norm of
// each column. Each column is first scaled by a power of two (exactly) to
// a largest magnitude near 1, so that values of any quadruple-precision
// size fit the doubles; R's column j comes back unscaled by the same power,
// exactly. Values far below a column's largest lose bits to the double's
// range, which is harmless relative to the column's norm.
Triangle HouseholderDD(const std::vector<Quad>& q, long long r, int c) {
  const size_t ld = static_cast<size_t>(r);
  const size_t uc = static_cast<size_t>(c);
  std::vector<DD> a(ld * uc);
  std::vector<int> scale(uc, 0);
  for (size_t j = 0; j < uc; ++j) {
    const Quad* src = &q[j * ld];
    int top = 0;
    for (size_t i = 0; i < ld; ++i) top = std::max(top, ExponentField(src[i]));
    // Columns whose largest magnitude lies within 2^-400..2^400 need no
    // scaling: their products and sums stay far inside the doubles.
    const int e = top == 0 || std::abs(top - kExpBias) <= 400 ? 0 : top - kExpBias;
    scale[j] = e;
    DD* dst = &a[j * ld];
    if (e == 0) {
      for (size_t i = 0; i < ld; ++i) dst[i] = DD::FromQuad(src[i]);
    } else {
      for (size_t i = 0; i < ld; ++i) dst[i] = DD::FromQuad(scalbnq(src[i], -e));
    }
  }
  ext_fit_detail::EliminateDD(a.data(), ld, uc);
  Triangle t;
  t.c = c;
  t.a.assign(uc * uc, 0);
  for (size_t j = 0; j < uc; ++j)
    for (size_t i = 0; i <= std::min(j, ld - 1); ++i)
      t.a[j * uc + i] = scale[j] == 0 ? a[j * ld + i].ToQuad()
                                      : scalbnq(a[j * ld + i].ToQuad(), scale[j]);
  return t;
}


// The triangle of the rows of both: the Householder QR of x stacked on y,
// each step k reaching only the rows where its column can be nonzero (row k
// of x and rows 0..k of y; the others stay zero), in the order of the rows.
Triangle Merge(const Triangle& x, const Triangle& y) {
  const size_t uc = static_cast<size_t>(x.c);
  Triangle t = x;
  std::vector<Quad> b = y.a;
  auto T = [&](size_t i, size_t j) -> Quad& { return t.a[j * uc + i]; };
  auto B = [&](size_t i, size_t j) -> Quad& { return b[j * uc + i]; };
  for (size_t k = 0; k < uc; ++k) {
    const Quad x0 = T(k, k);
    Quad norm2 = MulQ(x0, x0);
    for (size_t i = 0; i <= k; ++i) norm2 += MulQ(B(i, k), B(i, k));
    if (norm2 == 0) continue;
    const Quad norm = sqrtq(norm2);
    const Quad alpha = x0 > 0 ? -norm : norm;
    // v = x - alpha e1: x0 - alpha in row k, then column k of y.
    const Quad v0 = x0 - alpha;
    const Quad vv = MulQ(MulQ(2, norm), norm + AbsQ(x0));
    for (size_t j = k + 1; j < uc; ++j) {
      Quad dot = MulQ(v0, T(k, j));
      for (size_t i = 0; i <= k; ++i) dot += MulQ(B(i, k), B(i, j));
      const Quad f = MulQ(2, dot) / vv;
      T(k, j) -= MulQ(f, v0);
      for (size_t i = 0; i <= k; ++i) B(i, j) -= MulQ(f, B(i, k));
    }
    T(k, k) = alpha;
  }
  return t;
}

// The triangle of the columns keep (in order) of the upper triangle r: the
// Householder QR, in quadruple precision, of those columns of r. As r is
// the design turned by an orthogonal Q, it is the triangle of the design's
// columns keep.
Triangle KeepColumns(const Triangle& r, const std::vector<int>& keep) {
  const size_t rows = static_cast<size_t>(r.c);
  const size_t uc = keep.size();
  std::vector<Quad> a(rows * uc);
  for (size_t j = 0; j < uc; ++j)
    for (size_t i = 0; i < rows; ++i) a[j * rows + i] = r.a[static_cast<size_t>(keep[j]) * rows + i];
  for (size_t k = 0; k < std::min(rows, uc); ++k) {
    Quad* ck = &a[k * rows];
    Quad norm2 = 0;
    for (size_t i = k; i < rows; ++i) norm2 += ck[i] * ck[i];
    if (norm2 == 0) continue;
    const Quad norm = sqrtq(norm2);
    const Quad x0 = ck[k];
    const Quad alpha = x0 > 0 ? -norm : norm;
    ck[k] -= alpha;
    const Quad vv = 2 * norm * (norm + AbsQ(x0));
    for (size_t j = k + 1; j < uc; ++j) {
      Quad* cj = &a[j * rows];
      Quad dot = 0;
      for (size_t i = k; i < rows; ++i) dot += ck[i] * cj[i];
      const Quad f = 2 * dot / vv;
      for (size_t i = k; i < rows; ++i) cj[i] -= f * ck[i];
    }
    ck[k] = alpha;
  }
  Triangle t;
  t.c = static_cast<int>(uc);
  t.a.assign(uc * uc, 0);
  for (size_t j = 0; j < uc; ++j)
    for (size_t i = 0; i <= std::min(j, rows - 1); ++i) t.a[j * uc + i] = a[j * rows + i];
  return t;
}

// The value of a term at x over 2^scale in the arithmetic W of the second
// pass over the points. Double-double: the catalogue's double-double
// kernels where they hold (catalogue_dd.h; the integer powers by repeated
// squaring when 2^-40 <= |x| < 2^40, so that no product leaves the
// doubles' range), otherwise the factorisation's quadruple value rounded
// to a double-double; within about 2^-100 of the quadruple value relative
// to its size (times 1 + |exponent| for the exponentials). Quadruple: the
// factorisation's value.
template <class W>
W PointValue(const FormulaTerm& term, Quad x, int scale);

template <>
DD PointValue<DD>(const FormulaTerm& term, Quad x, int scale) {
  if (term.function == 1) return DD(std::ldexp(1.0, -scale));
  if (scale == 0) {
    const int ex = ExponentField(x) - kExpBias;  // 2^ex <= |x| < 2^(ex + 1)
    const bool moderate = ex >= -40 && ex < 40;
    if (term.function == 0 && moderate) return IntPower(DD::FromQuad(x), term.power);
    DD p;
    if (ext_fit_detail::PowerValueDd(term.function, x, &p)) return p;
    // The logarithms (functions 20 and 21) as LogViaDD forms them.
    if (term.function == 20 && x > 0) return LogDD(x);
    if (term.function == 21 && x > 0) return DD::FromQuad(x) * LogDD(x);
    DD v;
    if (term.function != 0 && FofxDd(x, term.function, &v)) return v;
    return DD::FromQuad(ext_fit_detail::TermValue(term, x));
  }
  return DD::FromQuad(scalbnq(ext_fit_detail::TermValue(term, x), -scale));
}

template <>
Quad PointValue<Quad>(const FormulaTerm& term, Quad x, int scale) {
  const Quad v = term.function == 1 ? Quad(1) : ext_fit_detail::TermValue(term, x);
  return scale == 0 ? v : scalbnq(v, -scale);
}

// One block's part of the figures of each point.
struct PointPart {
  Quad press = 0;  // over s_y^2
  double max_h = -1;
  long long max_h_at = 0;
  double max_cook = -1;
  long long max_cook_at = 0;
};

// A point's leverage and Cook's distance (as doubles) into the block's
// largest ones: the first point of the largest value wins; a NaN Cook's
// distance counts only while no number has been seen.
void TakeLargest(double hd, double ck, long long i, PointPart* part) {
  if (hd > part->max_h) {
    part->max_h = hd;
    part->max_h_at = i;
  }
  if (ck > part->max_cook || (std::isnan(ck) && part->max_cook < 0)) {
    part->max_cook = ck;
    part->max_cook_at = i;
  }
}

// The leverages h_i (the hat matrix's diagonal: the squared length of
// R^-T d_i for the weighted row d_i), PRESS = sum (r_i / (1 - h_i))^2 and
// Cook's distance r_i^2 h_i / (n s^2 (1 - h_i)^2), r_i the weighted
// residual, of points first..last-1. coef and ri (R^-1, column-major) are
// scaled: coef[k] s_k / s_y, and row k of R^-1 times s_k, where s_k =
// 2^scale[k] and s_y = 2^scale_y, so that the scaled values give the fitted
// value over s_y and the leverages unchanged; s2 is s^2 / s_y^2.
//
// In quadruple precision, one point after another (the exact fits, or
// nearly: few, and rare).
PointPart PointFiguresQuad(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                           const std::vector<Quad>& coef, const std::vector<Quad>& ri, Quad s2,
                           const std::vector<int>& scale, int scale_y, const Quad* root,
                           long long first, long long last) {
  PointPart part;
  const size_t n = terms.size();
  const std::vector<Quad>& y = t.col[static_cast<size_t>(ycol)];
  const Quad ns2 = static_cast<Quad>(static_cast<double>(n)) * s2;
  std::vector<Quad> d(n);
  Quad press = 0;
  for (long long i = first; i < last; ++i) {
    const size_t ui = static_cast<size_t>(i);
    Quad fitted = 0;
    for (size_t k = 0; k < n; ++k) {
      const FormulaTerm& term = terms[k];
      const Quad xi = term.function == 1 ? Quad(0) : t.col[static_cast<size_t>(term.column)][ui];
      d[k] = PointValue<Quad>(term, xi, scale[k]);
      fitted += coef[k] * d[k];
    }
    if (root)
      for (size_t k = 0; k < n; ++k) d[k] = d[k] * root[ui];
    Quad h = 0;
    for (size_t j = 0; j < n; ++j) {
      Quad u = 0;
      for (size_t k = 0; k <= j; ++k) u += ri[j * n + k] * d[k];
      h += u * u;
    }
    const Quad yi = scale_y == 0 ? y[ui] : scalbnq(y[ui], -scale_y);
    const Quad e = root ? (yi - fitted) * root[ui] : yi - fitted;
    const Quad out = Quad(1) - h;
    const Quad q = e / out;
    press += q * q;
    const Quad cook = e * e * h / (ns2 * out * out);
    TakeLargest(static_cast<double>(h), static_cast<double>(cook), i, &part);
  }
  part.press = press;
  return part;
}

// The same figures in double-double, the block's points together: their
// basis values a term at a time by the column kernels (the first pass's
// values where it kept them), then the sums over the terms several points
// at a time (point_lanes.h), as kernel forms them (the same bits either
// way). A value is the one PointValue<DD> gives at the point.
//
// kept, when not empty, holds for each term nullptr or the double-doubles
// the first pass kept of it (KeptValue), read in place of forming the same
// values again; the same bits either way.
PointPart PointFiguresDd(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                         const std::vector<DD>& coef, const std::vector<DD>& ri, DD s2,
                         const std::vector<int>& scale, int scale_y, const Quad* root,
                         const std::vector<const DD*>& kept, long long first, long long last,
                         point_lanes::Kernel kernel) {
  using point_lanes::Column;
  using point_lanes::ConstColumn;
  PointPart part;
  const size_t n = terms.size();
  const size_t len = static_cast<size_t>(last - first);
  const size_t stride = point_lanes::Padded(len);
  const size_t at = static_cast<size_t>(first);
  // The block's arrays, split: y, the roots of the weights, the figures,
  // then the n basis columns, then x of each column whose powers are
  // formed. The values past len are set to 1 (harmless to every kernel).
  enum Slot : size_t { kY, kRoot, kH, kQ2, kCook, kSlots };
  std::vector<int> x_columns;  // the columns of the powers, each once
  for (size_t k = 0; k < n; ++k) {
    const int f = terms[k].function;
    if (scale[k] == 0 && (f == 0 || (f >= 2 && f <= 19) || (f >= 22 && f <= 31)) &&
        std::find(x_columns.begin(), x_columns.end(), terms[k].column) == x_columns.end())
      x_columns.push_back(terms[k].column);
  }
  const size_t slots = kSlots + n + x_columns.size();
  thread_local std::vector<double> store;
  if (store.size() < slots * 2 * stride) store.resize(slots * 2 * stride);
  if (stride > len)
    for (size_t s = 0; s < slots; ++s) {
      std::fill(&store[2 * s * stride + len], &store[(2 * s + 1) * stride], 1.0);
      std::fill(&store[(2 * s + 1) * stride + len], &store[(2 * s + 2) * stride], 0.0);
    }
  // Slot s: high parts at store[2 s stride], low parts stride later.
  auto slot = [&](size_t s) { return Column{&store[2 * s * stride], &store[(2 * s + 1) * stride]}; };
  auto put = [](Column c, size_t p, DD v) {
    c.hi[p] = v.hi;
    c.lo[p] = v.lo;
  };
  auto as_const = [](Column c) { return ConstColumn{c.hi, c.lo}; };
  // x of each column of x_columns as a double-double, formed when first
  // needed, with the points outside 2^-40 <= |x| < 2^40 (formed one at a
  // time) and those also at or below 0 (for the real powers).
  struct XColumn {
    bool formed = false;
    bool signs_known = false;
    std::vector<size_t> outside;
    std::vector<size_t> not_positive;
  };
  thread_local std::vector<XColumn> xcols;
  xcols.resize(x_columns.size());
  for (XColumn& xc : xcols) xc.formed = false;
  thread_local std::vector<DD> values;
  thread_local std::vector<Quad> args;
  thread_local std::vector<size_t> where;
  thread_local std::vector<unsigned char> has;
  for (size_t k = 0; k < n; ++k) {
    const FormulaTerm& term = terms[k];
    const Column dk = slot(kSlots + k);
    const int f = term.function;
    const Quad* xs = f == 1 ? nullptr : t.col[static_cast<size_t>(term.column)].data() + at;
    if (f == 1) {
      const DD one = PointValue<DD>(term, 0, scale[k]);
      for (size_t p = 0; p < len; ++p) put(dk, p, one);
      continue;
    }
    if (scale[k] != 0) {
      for (size_t p = 0; p < len; ++p) put(dk, p, PointValue<DD>(term, xs[p], scale[k]));
      continue;
    }
    if (!kept.empty() && kept[k]) {
      // As PointValue forms them: log x, or x log x from it, or the exponential.
      const DD* l = kept[k] + at;
      if (f == 21) {
        for (size_t p = 0; p < len; ++p) put(dk, p, DD::FromQuad(xs[p]) * l[p]);
      } else {
        for (size_t p = 0; p < len; ++p) put(dk, p, l[p]);
      }
      continue;
    }
    const bool power = f == 0 || (f >= 2 && f <= 19);
    const bool real_power = f >= 22 && f <= 31;
    if (power || real_power) {
      // PointValue's IntPower, or FofxDd's real power, of x as a
      // double-double where 2^-40 <= |x| < 2^40 (and x > 0 for the real
      // powers), for the block's points together; the rest one at a time.
      const size_t c = static_cast<size_t>(
          std::find(x_columns.begin(), x_columns.end(), term.column) - x_columns.begin());
      const Column x = slot(kSlots + n + c);
      XColumn& xc = xcols[c];
      if (!xc.formed) {
        xc.formed = true;
        xc.signs_known = false;
        xc.outside.clear();
        xc.not_positive.clear();
        point_lanes::FromQuads(xs, len, x);
        for (size_t p = 0; p < len; ++p) {
          const int ex = ExponentField(xs[p]) - kExpBias;  // 2^ex <= |x| < 2^(ex + 1)
          if (ex < -40 || ex >= 40) [[unlikely]]
            xc.outside.push_back(p);
        }
      }
      if (real_power && !xc.signs_known) {
        // Inside that range the double-double has the sign of x.
        xc.signs_known = true;
        for (size_t p = 0; p < len; ++p)
          if (!(x.hi[p] > 0)) xc.not_positive.push_back(p);
      }
      if (power) {
        const int k_power = f == 0 ? term.power : f <= 10 ? f - 1 : 10 - f;
        point_lanes::Powers(kernel, as_const(x), len, k_power, dk);
      } else {
        point_lanes::Roots(kernel, f, as_const(x), len, dk);
        for (const size_t p : xc.not_positive) put(dk, p, PointValue<DD>(term, xs[p], 0));
      }
      for (const size_t p : xc.outside) put(dk, p, PointValue<DD>(term, xs[p], 0));
      continue;
    }
    if (f == 20 || f == 21) {
      // LogDD of the positive points together (LogDDColumn).
      args.clear();
      where.clear();
      for (size_t p = 0; p < len; ++p) {
        if (xs[p] > 0) {
          args.push_back(xs[p]);
          where.push_back(p);
        } else {
          put(dk, p, PointValue<DD>(term, xs[p], 0));
        }
      }
      values.resize(args.size());
      LogDDColumn(args.data(), args.size(), values.data());
      for (size_t q = 0; q < where.size(); ++q)
        put(dk, where[q], f == 21 ? DD::FromQuad(args[q]) * values[q] : values[q]);
      continue;
    }
    if (f >= 32 && f <= 40) {
      // FofxDd of the block's points together (FofxDdColumn), else
      // TermValue, as PointValue takes them.
      values.resize(len);
      has.resize(len);
      static_assert(sizeof(bool) == sizeof(unsigned char));
      bool* has_value = reinterpret_cast<bool*>(has.data());
      FofxDdColumn(xs, len, f, values.data(), has_value);
      for (size_t p = 0; p < len; ++p)
        put(dk, p, has_value[p] ? values[p] : DD::FromQuad(ext_fit_detail::TermValue(term, xs[p])));
      continue;
    }
    for (size_t p = 0; p < len; ++p) put(dk, p, PointValue<DD>(term, xs[p], 0));
  }
  const std::vector<Quad>& y = t.col[static_cast<size_t>(ycol)];
  const Column yc = slot(kY);
  if (scale_y == 0) {
    point_lanes::FromQuads(&y[at], len, yc);
  } else {
    for (size_t p = 0; p < len; ++p) put(yc, p, DD::FromQuad(scalbnq(y[at + p], -scale_y)));
  }
  const Column rc = slot(kRoot);
  if (root)
    point_lanes::FromQuads(&root[at], len, rc);
  point_lanes::FigureInput in;
  in.n = n;
  in.len = len;
  in.stride = 2 * stride;  // from one term's slot to the next
  in.d = slot(kSlots);
  in.y = as_const(yc);
  if (root) in.root = as_const(rc);
  in.coef = coef.data();
  in.ri = ri.data();
  in.ns2 = DD(static_cast<double>(n)) * s2;
  point_lanes::FigureOutput out;
  out.h = slot(kH).hi;
  out.q2 = slot(kQ2);
  out.cook = slot(kCook).hi;
  point_lanes::Figures(kernel, in, out);
  DD press = 0.0;
  for (size_t p = 0; p < len; ++p) {
    press += DD(out.q2.hi[p], out.q2.lo[p]);
    TakeLargest(out.h[p], out.cook[p], first + static_cast<long long>(p), &part);
  }
  part.press = press.ToQuad();
  return part;
}

// The figures of one block: in quadruple precision as they stand, in
// double-double with the widest kernel the processor has (the same bits).
template <class W>
PointPart BlockPointFigures(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                            const std::vector<W>& coef, const std::vector<W>& ri, W s2,
                            const std::vector<int>& scale, int scale_y, const Quad* root,
                            const std::vector<const DD*>& kept, long long first, long long last) {
  if constexpr (std::is_same_v<W, DD>) {
    return PointFiguresDd(t, ycol, terms, coef, ri, s2, scale, scale_y, root, kept, first, last,
                          point_lanes::BestKernel());
  } else {
    return PointFiguresQuad(t, ycol, terms, coef, ri, s2, scale, scale_y, root, first, last);
  }
}

template <class W>
W FromQuad(Quad v) {
  if constexpr (std::is_same_v<W, DD>) {
    return DD::FromQuad(v);
  } else {
    return v;
  }
}

// The figures of each point of a fit over all blocks, added in their order,
// in the arithmetic W.
template <class W>
std::vector<PointPart> AllPointFigures(const TableQ& t, int ycol, const ExtFit& fit,
                                       const std::vector<Quad>& rinv_q,
                                       const std::vector<int>& scale, int scale_y,
                                       const Quad* root, const std::vector<const DD*>& kept,
                                       Workers& workers) {
  const size_t n = fit.terms.size();
  std::vector<W> coef(n);
  std::vector<W> ri(n * n);
  for (size_t k = 0; k < n; ++k) {
    coef[k] = FromQuad<W>(scalbnq(fit.coef_q[k], scale[k] - scale_y));
    for (size_t j = k; j < n; ++j) ri[j * n + k] = FromQuad<W>(scalbnq(rinv_q[j * n + k], scale[k]));
  }
  const W s2 = FromQuad<W>(scalbnq(fit.residual_q / static_cast<Quad>(fit.dof), -2 * scale_y));
  const long long m = fit.points;
  const long long nblocks = (m + kQrBlock - 1) / kQrBlock;
  std::vector<PointPart> parts(static_cast<size_t>(nblocks));
  ParallelFor(nblocks, workers, [&](long long b) {
    parts[static_cast<size_t>(b)] = BlockPointFigures<W>(t, ycol, fit.terms, coef, ri, s2, scale, scale_y,
                                                         root, kept, b * kQrBlock,
                                                         std::min(m, (b + 1) * kQrBlock));
  });
  return parts;
}

}  // namespace

namespace ext_fit_detail {

Quad TermValue(const FormulaTerm& term, Quad x) {
  if (term.function == 1) return 1;
  // x and x^2 as the catalogue's repeated squaring gives them, less its
  // products by 1 (exact for every value but a NaN, which the fit refuses).
  if (term.function == 2) return x;
  if (term.function == 3) return MulQ(x, x);
  if (term.function == 0) return PowQ(x, term.power);
  // The exponentials in double-double where catalogue_dd.h has them.
  DD v;
  if (term.function >= 32 && term.function <= 40 && FofxDd(x, term.function, &v)) return v.ToQuad();
  return FofxFastQ(x, term.function);
}

namespace {

// The arithmetic of the catalogue's formula for its integer powers alone,
// which use none of the functions below.
struct PowersOnly {
  using T = DD;
  static DD Nan() { return DD(std::numeric_limits<double>::quiet_NaN()); }
  static DD Sqrt(DD) { return Nan(); }
  static DD Cbrt(DD) { return Nan(); }
  static DD Log(DD) { return Nan(); }
  static DD Exp(DD) { return Nan(); }
  static DD Trig(DD, DD, bool) { return Nan(); }
};

}  // namespace

bool PowerValueDd(int function, Quad x, DD* value) {
  if (function < 1 || function > 19) return false;
  const int ex = ExponentField(x) - kExpBias;  // 2^ex <= |x| < 2^(ex + 1)
  if (ex < -40 || ex >= 40) return false;
  *value = CatalogueFormula<PowersOnly>(DD::FromQuad(x), function);
  return true;
}

bool Keepable(const FormulaTerm& term) {
  return term.function == 20 || term.function == 21 || (term.function >= 32 && term.function <= 40);
}

Quad KeptValue(const FormulaTerm& term, Quad x, DD* kept) {
  if (term.function == 20 || term.function == 21) {
    // FofxFastQ's logarithm is LogDD rounded to quadruple where x > 0 is finite.
    if (!(x > 0) || x - x != 0) {
      const Quad v = TermValue(term, x);
      *kept = DD::FromQuad(v);
      return v;
    }
    *kept = LogDD(x);
    const Quad log_x = kept->ToQuad();
    return term.function == 20 ? log_x : x * log_x;
  }
  if (FofxDd(x, term.function, kept)) return kept->ToQuad();
  const Quad v = FofxFastQ(x, term.function);
  *kept = DD::FromQuad(v);
  return v;
}

BlockPart FitBlock(const std::vector<FormulaTerm>& terms, const BlockColumns& cols, Quad shift,
                   long long first, long long rows) {
  BlockPart part;
  const int n = static_cast<int>(terms.size());
  const int c = n + 1;
  const size_t uc = static_cast<size_t>(c);
  const size_t ur = static_cast<size_t>(rows);
  const size_t at = static_cast<size_t>(first);
  const Quad* root = cols.root;
  std::vector<Quad> a(ur * uc);
  std::vector<DD> exps;
  std::unique_ptr<bool[]> has;
  for (int k = 0; k < n; ++k) {
    const FormulaTerm& term = terms[static_cast<size_t>(k)];
    const Quad* x = cols.x[static_cast<size_t>(k)];
    Quad* dst = &a[static_cast<size_t>(k) * ur];
    DD* kept = cols.kept.empty() ? nullptr : cols.kept[static_cast<size_t>(k)];
    if (x && term.function >= 32 && term.function <= 40) {
      // The exponentials of the block's points together (FofxDdColumn),
      // then each value as TermValue and KeptValue give it.
      if (!has) {
        exps.resize(ur);
        has = std::make_unique<bool[]>(ur);
      }
      FofxDdColumn(&x[at], ur, term.function, exps.data(), has.get());
      for (size_t i = 0; i < ur; ++i) {
        const Quad v = has[i] ? exps[i].ToQuad() : FofxFastQ(x[at + i], term.function);
        if (kept) kept[at + i] = has[i] ? exps[i] : DD::FromQuad(v);
        if (ExponentField(v) == kExpInfNan) part.finite = false;
        dst[i] = root ? MulQ(v, root[at + i]) : v;
      }
      continue;
    }
    if (x && (term.function == 20 || term.function == 21)) {
      // The logarithms of the block's positive finite points together
      // (LogDDColumn), each value then as TermValue and KeptValue give it.
      std::vector<Quad> args;
      std::vector<size_t> where;
      for (size_t i = 0; i < ur; ++i) {
        const Quad xi = x[at + i];
        if (xi > 0 && xi - xi == 0) {
          args.push_back(xi);
          where.push_back(i);
        }
      }
      exps.resize(std::max(exps.size(), args.size()));
      LogDDColumn(args.data(), args.size(), exps.data());
      size_t next = 0;
      for (size_t i = 0; i < ur; ++i) {
        Quad v;
        if (next < where.size() && where[next] == i) {
          const DD l = exps[next++];
          const Quad log_x = l.ToQuad();
          v = term.function == 20 ? log_x : MulQ(x[at + i], log_x);
          if (kept) kept[at + i] = l;
        } else {
          v = kept ? KeptValue(term, x[at + i], &kept[at + i]) : TermValue(term, x[at + i]);
        }
        if (ExponentField(v) == kExpInfNan) part.finite = false;
        dst[i] = root ? MulQ(v, root[at + i]) : v;
      }
      continue;
    }
    for (size_t i = 0; i < ur; ++i) {
      const Quad v = !x ? Quad(1) : kept ? KeptValue(term, x[at + i], &kept[at + i]) : TermValue(term, x[at + i]);
      if (ExponentField(v) == kExpInfNan) part.finite = false;
      dst[i] = root ? MulQ(v, root[at + i]) : v;
    }
  }
  Quad* dy = &a[static_cast<size_t>(n) * ur];
  Quad sum_y = 0;
  Quad sum_w = 0;
  // y - shift of each point, formed once for both loops.
  std::vector<Quad> centred(ur);
  // Unweighted, the weights' factors of 1 are left out (exact either way).
  for (size_t i = 0; i < ur; ++i) {
    const Quad v = cols.y[at + i];
    if (ExponentField(v) == kExpInfNan) part.finite = false;
    centred[i] = v - shift;
    if (root) {
      const Quad r = root[at + i];
      dy[i] = MulQ(v, r);
      sum_y += MulQ(MulQ(centred[i], r), r);
      part.sum_y2 += MulQ(dy[i], dy[i]);
      sum_w += MulQ(r, r);
    } else {
      dy[i] = v;
      sum_y += centred[i];
      part.sum_y2 += MulQ(v, v);
    }
  }
  if (!root) sum_w = static_cast<Quad>(rows);
  if (!part.finite) return part;
  // The block's spread about its own mean, from the values it holds.
  Moments& mo = part.node.y;
  mo.weight = sum_w;
  mo.mean = sum_y / sum_w;
  for (size_t i = 0; i < ur; ++i) {
    Quad d = centred[i] - mo.mean;
    if (root) d = MulQ(d, root[at + i]);
    mo.m2 += MulQ(d, d);
  }
  part.node.r = HouseholderDD(a, rows, c);
  return part;
}

// The moments of the union (the pairwise update of Chan, Golub and
// LeVeque): no sum of squares about 0 is ever differenced.
Node MergeNodes(const Node& left, const Node& right) {
  Node out;
  out.r = Merge(left.r, right.r);
  const Moments& a = left.y;
  const Moments& b = right.y;
  const Quad weight = a.weight + b.weight;
  const Quad delta = b.mean - a.mean;
  out.y.weight = weight;
  out.y.mean = a.mean + delta * (b.weight / weight);
  out.y.m2 = a.m2 + b.m2 + delta * delta * (a.weight * (b.weight / weight));
  return out;
}

void NodeStack::Push(Node node) {
  nodes_.push_back(std::move(node));
  levels_.push_back(0);
  while (nodes_.size() >= 2 && levels_[levels_.size() - 1] == levels_[levels_.size() - 2]) {
    Node merged = MergeNodes(nodes_[nodes_.size() - 2], nodes_.back());
    nodes_.pop_back();
    levels_.pop_back();
    nodes_.back() = std::move(merged);
    ++levels_.back();
  }
}

Node NodeStack::Root() {
  // What is left is one node per level, the highest first: the level-wise
  // tree carries the last ones up unmerged until they meet, right to left.
  while (nodes_.size() >= 2) {
    Node merged = MergeNodes(nodes_[nodes_.size() - 2], nodes_.back());
    nodes_.pop_back();
    levels_.pop_back();
    nodes_.back() = std::move(merged);
  }
  Node root = std::move(nodes_.back());
  nodes_.clear();
  levels_.clear();
  return root;
}

bool TermsValid(const std::vector<FormulaTerm>& terms) {
  for (const FormulaTerm& term : terms) {
    if (term.function < 0 || term.function > kFunctions) return false;
    if (term.function == 0 && (term.power < -20 || term.power > 20)) return false;
  }
  return true;
}

bool HasConstant(const std::vector<FormulaTerm>& terms) {
  return std::any_of(terms.begin(), terms.end(),
                     [](const FormulaTerm& term) { return term.function == 1; });
}

ExtFit FitFromNode(const std::vector<FormulaTerm>& all_terms, long long m, bool weighted,
                   const Node& root, Quad total, Quad log_weights, std::vector<Quad>* rinv_q,
                   std::vector<Quad>* column_squares) {
  ExtFit fit;
  fit.terms = all_terms;
  fit.points = m;
  fit.has_constant = HasConstant(all_terms);
  fit.weighted = weighted;
  for (const Quad v : root.r.a) {
    if (!Finite(v)) {
      fit.status = ExtStatus::kNotFinite;
      return fit;
    }
  }
  Triangle r = root.r;
  int n = static_cast<int>(all_terms.size());
  size_t uc = static_cast<size_t>(n + 1);
  auto R = [&](int i, int j) -> Quad {
    return r.a[static_cast<size_t>(j) * uc + static_cast<size_t>(i)];
  };
  // Each term's sum of squares over the points: the squared norm of its
  // column of R, as Q is orthogonal.
  auto squares_of_columns = [&] {
    std::vector<Quad> dd(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k)
      for (int i = 0; i <= k; ++i) dd[static_cast<size_t>(k)] += R(i, k) * R(i, k);
    return dd;
  };
  std::vector<Quad> dd = squares_of_columns();
  // Aliased terms: in the order given, a term whose column keeps at most
  // kAliasTolerance of its length after its projection on the kept terms
  // before it is removed (Gram-Schmidt, twice, on the columns of R, which
  // are the design's columns turned by an orthogonal Q). The rest are
  // fitted, from the triangle of their columns and y.
  {
    std::vector<std::vector<Quad>> basis;
    std::vector<int> keep;
    for (int k = 0; k < n; ++k) {
      std::vector<Quad> v(uc, 0);
      for (int i = 0; i <= k; ++i) v[static_cast<size_t>(i)] = R(i, k);
      const Quad length = sqrtq(dd[static_cast<size_t>(k)]);
      for (int pass = 0; pass < 2; ++pass)
        for (const std::vector<Quad>& q : basis) {
          Quad dot = 0;
          for (size_t i = 0; i < uc; ++i) dot += q[i] * v[i];
          for (size_t i = 0; i < uc; ++i) v[i] -= dot * q[i];
        }
      Quad rest = 0;
      for (const Quad x : v) rest += x * x;
      rest = sqrtq(rest);
      if (length == 0 || rest <= static_cast<Quad>(kAliasTolerance) * length) {
        fit.aliased.push_back(all_terms[static_cast<size_t>(k)]);
        continue;
      }
      for (Quad& x : v) x /= rest;
      basis.push_back(std::move(v));
      keep.push_back(k);
    }
    if (keep.empty()) {
      fit.status = ExtStatus::kSingular;
      fit.aliased.clear();
      return fit;
    }
    if (!fit.aliased.empty()) {
      fit.terms.clear();
      for (const int k : keep) fit.terms.push_back(all_terms[static_cast<size_t>(k)]);
      fit.has_constant = HasConstant(fit.terms);
      keep.push_back(n);  // y
      r = KeepColumns(r, keep);
      n = static_cast<int>(fit.terms.size());
      uc = static_cast<size_t>(n + 1);
      dd = squares_of_columns();
    }
  }

  // Coefficients: R c = Q'y, by back substitution.
  std::vector<Quad> coef(static_cast<size_t>(n));
  for (int k = n - 1; k >= 0; --k) {
    Quad s = R(k, n);
    for (int j = k + 1; j < n; ++j) s -= R(k, j) * coef[static_cast<size_t>(j)];
    coef[static_cast<size_t>(k)] = s / R(k, k);
  }
  // R^-1, column by column (upper triangle), for the covariance.
  std::vector<Quad> rinv(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  auto RI = [&](int i, int j) -> Quad& {
    return rinv[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)];
  };
  for (int j = 0; j < n; ++j) {
    RI(j, j) = 1 / R(j, j);
    for (int i = j - 1; i >= 0; --i) {
      Quad s = 0;
      for (int l = i + 1; l <= j; ++l) s += R(i, l) * RI(l, j);
      RI(i, j) = -s / R(i, i);
    }
  }
  for (const Quad v : coef) {
    if (!Finite(v)) {
      fit.status = ExtStatus::kNotFinite;
      return fit;
    }
  }

  const Quad S = R(n, n) * R(n, n);
  const long long dof = m - n;

  fit.status = ExtStatus::kFit;
  fit.dof = dof;
  fit.coef_q = coef;
  fit.residual_q = S;
  fit.total_q = total;
  fit.residual = static_cast<double>(S);
  fit.total = static_cast<double>(total);
  Quad cq = 0;
  for (int k = 0; k < n; ++k)
    cq += coef[static_cast<size_t>(k)] * coef[static_cast<size_t>(k)] * dd[static_cast<size_t>(k)];
  fit.compactness = total == 0 ? 0.0 : static_cast<double>(cq / total);
  fit.F = S <= static_cast<Quad>(kExactFitRelative) * total
              ? 0.0
              : static_cast<double>(FValue<Quad>(S, total, m, n));
  // The spread of y: about its (weighted) mean with the constant, else T.
  const Quad syy = fit.has_constant ? root.y.m2 : total;
  std::vector<Quad> inverse_diagonal(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    Quad v = 0;
    for (int j = k; j < n; ++j) v += RI(k, j) * RI(k, j);
    inverse_diagonal[static_cast<size_t>(k)] = v;
  }
  const bool exact = S <= static_cast<Quad>(kExactFitRelative) * total;
  const FitStatistics st = StatisticsOf<Quad>(m, n, S, syy, fit.has_constant, exact, coef.data(),
                                              inverse_diagonal.data(), log_weights);
  fit.spread_q = syy;
  // R^-1 rounded to double, for the standard errors of fitted values.
  fit.rinv.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i)
      fit.rinv[static_cast<size_t>(j) * static_cast<size_t>(n) + static_cast<size_t>(i)] =
          static_cast<double>(RI(i, j));
  CopySummary(st, &fit);
  for (int k = 0; k < n; ++k) {
    const TermStatistics& row = st.terms[static_cast<size_t>(k)];
    fit.coef.push_back(static_cast<double>(coef[static_cast<size_t>(k)]));
    fit.std_error.push_back(row.std_error);
    fit.t.push_back(row.t);
    fit.p.push_back(row.p);
    fit.ci95_low.push_back(row.ci95_low);
    fit.ci95_high.push_back(row.ci95_high);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  fit.has_point_figures = false;
  fit.press = fit.r2_predicted = fit.max_leverage = fit.max_cook = nan;
  if (rinv_q) *rinv_q = std::move(rinv);
  if (column_squares) *column_squares = std::move(dd);
  return fit;
}

}  // namespace ext_fit_detail

ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 int threads, const std::vector<Quad>* weights) {
  Workers workers(WorkerThreads(threads));
  return FitTermsQ(t, ycol, terms, workers, weights);
}

ExtFit FitTermsQ(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                 Workers& workers, const std::vector<Quad>* weights) {
  ExtFit fit;
  fit.terms = terms;
  fit.points = t.points;
  fit.has_constant = ext_fit_detail::HasConstant(terms);
  fit.status = ExtStatus::kBadInput;
  if (terms.empty() || !t.Holds(ycol) || !ext_fit_detail::TermsValid(terms)) return fit;
  for (const FormulaTerm& term : terms)
    if (term.function != 1 && !t.Holds(term.column)) return fit;
  const long long m = t.points;
  const int n = static_cast<int>(terms.size());
  if (m <= n) {
    fit.status = ExtStatus::kTooFewPoints;
    return fit;
  }
  const bool weighted = weights != nullptr && !weights->empty();
  if (weighted && static_cast<long long>(weights->size()) != m) return fit;
  // Weighted least squares is least squares of the rows scaled by the
  // square roots of the weights.
  std::vector<Quad> root;
  if (weighted) {
    root.resize(weights->size());
    for (size_t i = 0; i < root.size(); ++i) {
      const Quad w = (*weights)[i];
      if (!(w > 0) || !Finite(w)) return fit;
      root[i] = sqrtq(w);
    }
  }
  BlockColumns cols;
  for (const FormulaTerm& term : terms)
    cols.x.push_back(term.function == 1 ? nullptr : t.col[static_cast<size_t>(term.column)].data());
  cols.y = t.col[static_cast<size_t>(ycol)].data();
  cols.root = weighted ? root.data() : nullptr;
  // The double-double values of the logarithms and exponentials, kept from
  // the first pass for the second (the figures of each point), within
  // kKeptBytes, the terms in their order.
  std::vector<std::vector<DD>> kept_values(terms.size());
  std::vector<const DD*> kept(terms.size(), nullptr);
  {
    long long budget = kKeptBytes / static_cast<long long>(sizeof(DD));
    cols.kept.assign(terms.size(), nullptr);
    for (size_t k = 0; k < terms.size(); ++k) {
      if (!ext_fit_detail::Keepable(terms[k]) || budget < m) continue;
      budget -= m;
      kept_values[k].resize(static_cast<size_t>(m));
      cols.kept[k] = kept_values[k].data();
      kept[k] = kept_values[k].data();
    }
  }

  const long long nblocks = (m + kQrBlock - 1) / kQrBlock;
  std::vector<BlockPart> parts(static_cast<size_t>(nblocks));
  ParallelFor(nblocks, workers, [&](long long b) {
    parts[static_cast<size_t>(b)] =
        ext_fit_detail::FitBlock(terms, cols, cols.y[0], b * kQrBlock, std::min(kQrBlock, m - b * kQrBlock));
  });
  Quad total = 0;
  for (const BlockPart& part : parts) {
    if (!part.finite) {
      fit.status = ExtStatus::kNotFinite;
      return fit;
    }
    total += part.sum_y2;
  }
  // The blocks' nodes, merged pairwise in a fixed tree (ext_fit_blocks.h).
  std::vector<Node> level;
  level.reserve(parts.size());
  for (BlockPart& part : parts) level.push_back(std::move(part.node));
  while (level.size() > 1) {
    std::vector<Node> next((level.size() + 1) / 2);
    ParallelFor(static_cast<long long>(next.size()), workers, [&](long long i) {
      const size_t ui = static_cast<size_t>(i);
      next[ui] = 2 * ui + 1 < level.size() ? ext_fit_detail::MergeNodes(level[2 * ui], level[2 * ui + 1])
                                            : std::move(level[2 * ui]);
    });
    level.swap(next);
  }
  Quad log_weights = 0;
  if (weighted)
    for (const Quad w : *weights) log_weights += logq(w);
  std::vector<Quad> rinv_q;
  std::vector<Quad> column_squares;
  fit = ext_fit_detail::FitFromNode(terms, m, weighted, level[0], total, log_weights, &rinv_q,
                                    &column_squares);
  if (fit.status != ExtStatus::kFit) return fit;

  // The figures of each point (PointFiguresDd), in double-double, which
  // gives them to about 1E-30 relative to the values that form them, far
  // beyond the digits reported, as long as the residuals are not far below
  // the values: when S <= 2^-64 T (an exact fit, or nearly: a residual
  // below about 1E-10 of the values), in quadruple precision. Columns and y
  // of magnitudes beyond the doubles' are scaled by powers of two, as in
  // the factorisation.
  auto scale_of = [&](Quad sum_squares) {
    if (!(sum_squares > 0)) return 0;
    const int e = ExponentField(sqrtq(sum_squares / static_cast<Quad>(m))) - kExpBias;
    return std::abs(e) <= 400 ? 0 : e;
  };
  std::vector<int> scale(fit.terms.size());
  for (size_t k = 0; k < scale.size(); ++k) scale[k] = scale_of(column_squares[k]);
  const int scale_y = scale_of(fit.total_q);
  const Quad* roots = weighted ? root.data() : nullptr;
  // The kept values of the terms fitted (fit.terms, the given ones less the
  // aliased, in their order; a term matched to the first equal one left).
  std::vector<const DD*> kept_fitted(fit.terms.size(), nullptr);
  for (size_t k = 0, g = 0; k < fit.terms.size(); ++k) {
    const FormulaTerm& term = fit.terms[k];
    auto same = [&](const FormulaTerm& o) {
      return o.column == term.column && o.function == term.function && o.power == term.power;
    };
    while (g < terms.size() && !same(terms[g])) ++g;
    if (g < terms.size()) kept_fitted[k] = kept[g++];
  }
  const std::vector<PointPart> checks =
      fit.residual_q <= scalbnq(fit.total_q, -64)
          ? AllPointFigures<Quad>(t, ycol, fit, rinv_q, scale, scale_y, roots, kept_fitted, workers)
          : AllPointFigures<DD>(t, ycol, fit, rinv_q, scale, scale_y, roots, kept_fitted, workers);
  Quad press = 0;
  fit.max_leverage = fit.max_cook = -1;
  for (const PointPart& part : checks) {
    press += part.press;
    if (part.max_h > fit.max_leverage) {
      fit.max_leverage = part.max_h;
      fit.max_leverage_point = part.max_h_at + 1;
    }
    if (part.max_cook > fit.max_cook) {
      fit.max_cook = part.max_cook;
      fit.max_cook_point = part.max_cook_at + 1;
    }
  }
  press = scalbnq(press, 2 * scale_y);
  fit.has_point_figures = true;
  fit.press = static_cast<double>(press);
  fit.r2_predicted = fit.spread_q == 0 ? std::numeric_limits<double>::quiet_NaN()
                                       : static_cast<double>(1 - press / fit.spread_q);
  return fit;
}

}  // namespace velto::engine
