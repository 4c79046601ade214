// SPDX-License-Identifier: MIT
#include "engine/select_best.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/catalogue_dd.h"
#include "engine/dd_products.h"
#include "engine/double_double.h"
#include "engine/fit.h"
#include "engine/limits.h"
#include "engine/parallel_for.h"
#include "engine/quad.h"
#include "engine/quad_math.h"
#include "engine/statistics.h"

namespace velto::engine {

namespace best_detail {

// u's projection past m formed in doubles, with bounds on how far each
// double lies from the double-double it stands for (every double operation
// and every dropped low part counted at 4.5 units of the last place times
// the number of steps, generously).
double LowerBoundWith(const DD* rows, size_t up, size_t row, size_t m, const DD& g,
                      const DD& r0, const DD& c0, const DD& inv, const DD& z,
                      const DD& rss, size_t u) {
  const double e = 4.5E-16 * static_cast<double>(row + 4);
  double sum = g.hi;
  double size = std::fabs(g.hi);
  for (size_t t = 0; t < row; ++t) {
    const double prod = rows[t * up + m].hi * rows[t * up + u].hi;
    sum -= prod;
    size += std::fabs(prod);
  }
  const double w = sum * inv.hi;
  const double ew = 1.5 * (e * (size + std::fabs(sum)) * std::fabs(inv.hi)) + 1.0E-300;
  const double r1 = r0.hi - w * w;
  const double er = 1.5 * (e * (std::fabs(r0.hi) + w * w) + 2 * std::fabs(w) * ew + ew * ew) + 1.0E-300;
  const double wz = w * z.hi;
  const double c1 = c0.hi - wz;
  const double ec = 1.5 * (e * (std::fabs(c0.hi) + std::fabs(wz)) + ew * std::fabs(z.hi)) + 1.0E-300;
  if (!(r1 - er > 0)) return -std::numeric_limits<double>::infinity();
  const double cu = std::fabs(c1) + ec;
  const double gain = cu * cu / (r1 - er) * (1 + e);
  const double low = rss.hi - std::fabs(rss.lo) - e * std::fabs(rss.hi) - gain * (1 + e);
  return low - e * std::fabs(low) - 1.0E-300;
}

}  // namespace best_detail

namespace {

using best_detail::LowerBoundWith;

// ---------------------------------------------------------------------------
// Candidates and their cross products

// Points per pass when the cross products are formed: a fixed size, so that
// the order of every sum is that of the points.
constexpr long long kChunk = 1024;

// A term is passed over when its scaled column lies within about 1E-12 of
// the span of the others (the square of that distance below this): its
// coefficient would be a cancellation of the noise.
const double kNearlyDependent = 1.0E-24;


// A candidate's value: the catalogue's in double-double (engine/catalogue_dd.h),
// as exact as the double-doubles the sums are formed from.
Quad TermValue(const FormulaTerm& t, Quad x) {
  if (t.function == 1) return 1;
  DD d;
  return FofxDd(x, t.function, &d) ? d.ToQuad() : FofxQ(x, t.function);
}

// The same in full quadruple precision, for the few terms compared last.
Quad TermValueQ(const FormulaTerm& t, Quad x) {
  return t.function == 1 ? Quad(1) : FofxQ(x, t.function);
}

// The cross products of the candidates' columns and y, both about the means
// (for models with the constant) and about zero (for models without), each
// scaled so that the candidates' columns have unit length, kept as
// double-doubles for the search, with y scaled to unit length too (the
// residuals of the search are then fractions of y'y; log_yy gives them back
// their size).
using Real = DD;

struct Products {
  int p = 0;                 // candidates besides the constant
  std::vector<Real> g;       // p x p, g[i * p + j]
  std::vector<Real> b;       // X'y
  Real yy = 0.0;             // y'y: 1, or 0 when y is 0 throughout
  double log_yy = 0.0;       // ln of y'y unscaled
  std::vector<char> usable;  // a column of nonzero length
};

struct Sums {
  Products centred;
  Products plain;
};

// root: the square roots of the weights of a weighted fit, or empty.
Sums CrossProducts(const TableQ& t, int ycol, const std::vector<FormulaTerm>& cand,
                   const std::vector<Quad>& root, Workers& workers,
                   const BestProgressFn& progress) {
  const int p = static_cast<int>(cand.size());
  const size_t up = static_cast<size_t>(p);
  const size_t w = up + 1;  // the candidates and y
  const long long m = t.points;
  const std::vector<Quad>& y = t.col[static_cast<size_t>(ycol)];
  // Each column is shifted by its value at the first point, which keeps the
  // sums of products small; the means and the products about zero follow
  // exactly from the shifted sums.
  // The shifts of the candidates are double-doubles held exactly as
  // quadruples, so that the values shifted in either precision are shifted
  // by the same amount.
  std::vector<Quad> shift(w);
  for (size_t j = 0; j < up; ++j)
    shift[j] = DD::FromQuad(TermValue(cand[j], t.col[static_cast<size_t>(cand[j].column)][0]))
                   .ToQuad();
  shift[up] = y[0];
  std::vector<Quad> s1(w, 0);
  std::vector<Quad> s2(w * w, 0);  // lower triangle, s2[i * w + j], j <= i
  // A chunk's values of each column, formed in quadruple precision, scaled
  // by a power of two to at most 1 and kept as double-doubles point by
  // point (engine/dd_products.h), whose products are summed in double-double
  // within the chunk and added to the quadruple sums once a chunk.
  const size_t cells = DdPanels(static_cast<size_t>(kChunk), w);
  std::vector<double> vhl(cells, 0.0), vss(cells, 0.0);
  std::vector<DD> pairs(w * w);
  std::vector<int> expo(w);
  std::vector<double> smallest(w);  // each column's, for the kernel's choice of form
  // The chunk's x values as double-doubles, formed once for all of a
  // column's candidates: xdd[slot[c]] for column c.
  std::vector<int> columns;
  for (const FormulaTerm& c : cand)
    if (std::find(columns.begin(), columns.end(), c.column) == columns.end())
      columns.push_back(c.column);
  std::vector<size_t> slot(t.col.size(), 0);
  for (size_t k = 0; k < columns.size(); ++k) slot[static_cast<size_t>(columns[k])] = k;
  std::vector<std::vector<DD>> xdd(columns.size(), std::vector<DD>(static_cast<size_t>(kChunk)));
  for (long long first = 0; first < m; first += kChunk) {
    const long long rows = std::min(kChunk, m - first);
    const size_t ur = static_cast<size_t>(rows);
    if (progress) progress({BestProgress::kSums, 0, first, m});
    if (root.empty())
      ParallelFor(static_cast<long long>(columns.size()), workers, [&](long long k) {
        const std::vector<Quad>& x = t.col[static_cast<size_t>(columns[static_cast<size_t>(k)])];
        std::vector<DD>& to = xdd[static_cast<size_t>(k)];
        for (size_t i = 0; i < ur; ++i) to[i] = DD::FromQuad(x[static_cast<size_t>(first) + i]);
      });
    ParallelFor(static_cast<long long>(w), workers, [&](long long jj) {
      const size_t j = static_cast<size_t>(jj);
      // A value in double-double where the catalogue has that form
      // (fast[i]), shifted in double-double; otherwise, and in a weighted
      // fit, in quadruple precision, shifted there (its size may lie beyond
      // a double's).
      std::vector<Quad> q(ur, 0);
      std::vector<DD> d(ur);
      std::vector<char> fast(ur, 0);
      if (j == up) {
        for (size_t i = 0; i < ur; ++i) q[i] = y[static_cast<size_t>(first) + i] - shift[j];
      } else {
        const std::vector<Quad>& x = t.col[static_cast<size_t>(cand[j].column)];
        const std::vector<DD>& xd = xdd[slot[static_cast<size_t>(cand[j].column)]];
        const int f = cand[j].function;
        const DD sd = DD::FromQuad(shift[j]);
        for (size_t i = 0; i < ur; ++i) {
          const Quad xi = x[static_cast<size_t>(first) + i];
          DD v;
          if (root.empty() && f != 1 && FofxDd(xi, xd[i], f, &v)) {
            d[i] = v - sd;
            fast[i] = 1;
          } else {
            q[i] = TermValueQ(cand[j], xi) - shift[j];
          }
        }
      }
      Quad s = 0;
      Quad big = 0;
      DD sfast = 0.0;
      double bigfast = 0.0;
      if (!root.empty()) {
        // Weighted: the sums of w q and of (sqrt(w) q) products.
        for (size_t i = 0; i < ur; ++i) {
          const Quad r = root[static_cast<size_t>(first) + i];
          q[i] *= r;
          s += q[i] * r;
        }
      }
      for (size_t i = 0; i < ur; ++i) {
        if (fast[i]) {
          sfast += d[i];
          bigfast = std::max(bigfast, std::fabs(d[i].hi));
          continue;
        }
        if (root.empty()) s += q[i];
        const Quad a = q[i] < 0 ? -q[i] : q[i];
        if (a > big) big = a;
      }
      s1[j] += s + sfast.ToQuad();
      // A power of two 2^e above every value: the values scaled by 2^-e
      // lie within 1 (an exact scaling, so any such e gives the same sums).
      int e = 0;
      if (big > 0) frexpq(big, &e);
      if (bigfast > 0) {
        int ef = 0;
        std::frexp(bigfast, &ef);
        e = std::max(big > 0 ? e : ef, ef);
      }
      expo[j] = e;
      const Quad down = ldexpq(1, -e);
      // 2^-e as a double where it is one: the product by it is ldexp's
      // correctly rounded value.
      const bool exact = -e >= -1022 && -e <= 1023;
      const double down_d = exact ? std::ldexp(1.0, -e) : 0.0;
      double least = 1.0;  // the smallest nonzero magnitude of a high part
      for (size_t i = 0; i < ur; ++i) {
        const DD v = !fast[i] ? DD::FromQuad(q[i] * down)
                     : exact  ? DD(d[i].hi * down_d, d[i].lo * down_d)
                              : DD(std::ldexp(d[i].hi, -e), std::ldexp(d[i].lo, -e));
        const size_t at = DdAt(ur, i, j);
        vhl[at] = v.hi;
        vhl[at + 4] = v.lo;
        dd_detail::Split(v.hi, &vss[at], &vss[at + 4]);
        if (v.hi != 0.0) least = std::min(least, std::fabs(v.hi));
      }
      smallest[j] = least;
    });
    const DdBlock block{ur, w, vhl.data(), vss.data(),
                        *std::min_element(smallest.begin(), smallest.end())};
    constexpr long long kRowBlock = 4;
    const long long blocks = (static_cast<long long>(w) + kRowBlock - 1) / kRowBlock;
    ParallelFor(blocks, workers, [&](long long bb) {
      // The heavier blocks (the later rows) first.
      const size_t i0 = static_cast<size_t>((blocks - 1 - bb) * kRowBlock);
      const size_t i1 = std::min(w, i0 + static_cast<size_t>(kRowBlock));
      DdCrossProducts(block, i0, i1, pairs.data(), w);
      for (size_t i = i0; i < i1; ++i)
        for (size_t j = 0; j <= i; ++j)
          s2[i * w + j] += ldexpq(pairs[i * w + j].ToQuad(), expo[i] + expo[j]);
    });
  }
  // The points, or the sum of the weights.
  Quad mq = static_cast<Quad>(m);
  if (!root.empty()) {
    mq = 0;
    for (const Quad r : root) mq += r * r;
  }
  auto S2 = [&](size_t i, size_t j) { return i >= j ? s2[i * w + j] : s2[j * w + i]; };
  auto centred = [&](size_t i, size_t j) { return S2(i, j) - s1[i] * s1[j] / mq; };
  auto plain = [&](size_t i, size_t j) {
    return S2(i, j) + shift[i] * s1[j] + shift[j] * s1[i] + mq * shift[i] * shift[j];
  };
  Sums out;
  for (int kind = 0; kind < 2; ++kind) {
    Products& pr = kind == 0 ? out.centred : out.plain;
    auto product = [&](size_t i, size_t j) { return kind == 0 ? centred(i, j) : plain(i, j); };
    pr.p = p;
    pr.g.assign(up * up, Real(0.0));
    pr.b.assign(up, Real(0.0));
    pr.usable.assign(up, 0);
    std::vector<Quad> scale(up, 0);
    for (size_t j = 0; j < up; ++j) {
      const Quad d = product(j, j);
      // A column whose length about the mean is lost in the rounding of
      // its length about zero is a constant in disguise.
      if (d > 0 && d > static_cast<Quad>(1.0E-28) * plain(j, j)) {
        pr.usable[j] = 1;
        scale[j] = 1 / sqrtq(d);
      }
    }
    const Quad yy = product(up, up);
    const Quad ys = yy > 0 ? 1 / sqrtq(yy) : Quad(0);
    pr.yy = Real(yy > 0 ? 1.0 : 0.0);
    pr.log_yy = yy > 0 ? static_cast<double>(logq(yy)) : 0.0;
    for (size_t i = 0; i < up; ++i) {
      if (!pr.usable[i]) continue;
      for (size_t j = 0; j < up; ++j) {
        if (!pr.usable[j]) continue;
        pr.g[i * up + j] = Real::FromQuad(product(i, j) * scale[i] * scale[j]);
      }
      pr.g[i * up + i] = Real(1.0);
      pr.b[i] = Real::FromQuad(product(i, up) * scale[i] * ys);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Subsets

using Set = std::vector<int>;  // candidate numbers, ascending

struct Scored {
  Real rss = 0;
  Set set;
};

bool Better(const Scored& a, const Scored& b) {
  if (a.rss != b.rss) return a.rss < b.rss;
  return a.set < b.set;
}

// The best few sets of one size, without repeats, best first.
class TopList {
 public:
  explicit TopList(size_t capacity = 0) : capacity_(capacity) {}
  void Offer(Real rss, const Set& set) {
    if (capacity_ == 0) return;
    Scored s{rss, set};
    if (items_.size() == capacity_ && !Better(s, items_.back())) return;
    auto at = std::lower_bound(items_.begin(), items_.end(), s, Better);
    if (at != items_.end() && at->set == set) return;
    for (const Scored& it : items_)
      if (it.set == set) return;
    items_.insert(at, std::move(s));
    if (items_.size() > capacity_) items_.pop_back();
  }
  // Whether a set of this residual may enter (ties are decided by Offer).
  bool Accepts(Real rss) const {
    return capacity_ != 0 && (items_.size() < capacity_ || !(items_.back().rss < rss));
  }
  // Whether a set whose residual is about `approx` (in doubles, within
  // `margin` of its value) is sure not to enter: the list is full and its
  // last residual lies below approx - margin.
  bool Refuses(double approx, double margin) const {
    return capacity_ != 0 && items_.size() == capacity_ &&
           items_.back().rss.hi + std::fabs(items_.back().rss.lo) < approx - margin;
  }
  bool Full() const { return capacity_ != 0 && items_.size() == capacity_; }
  void Merge(const TopList& other) {
    for (const Scored& s : other.items_) Offer(s.rss, s.set);
  }
  const std::vector<Scored>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  size_t capacity_;
  std::vector<Scored> items_;
};

// The projection of every candidate and of y on the complement of a set:
// Gram-Schmidt on the cross products. For candidate j, r[j] is the squared
// length of its unit column left after the set's columns are taken out, and
// c[j] the product of what is left of it with what is left of y; rss is
// what is left of y'y. Adding j then leaves rss - c[j]^2 / r[j].
class Projection {
 public:
  explicit Projection(const Products& pr) : pr_(&pr) {
    const size_t up = static_cast<size_t>(pr.p);
    r_.assign(up, 0);
    c_ = pr.b;
    in_.assign(up, 0);
    for (size_t j = 0; j < up; ++j) r_[j] = pr.usable[j] ? Real(1) : Real(0);
    rss_ = pr.yy;
  }

  Real rss() const { return rss_; }
  const Set& set() const { return set_; }
  int size() const { return static_cast<int>(set_.size()); }

  // Whether j can join the set.
  bool Open(int j) const {
    const size_t u = static_cast<size_t>(j);
    return !in_[u] && r_[u] > kNearlyDependent;
  }
  // The residual with j added. REQUIRES: Open(j).
  Real With(int j) const {
    const size_t u = static_cast<size_t>(j);
    return rss_ - c_[u] * c_[u] / r_[u];
  }
  // The residual with j added in doubles, and a bound on its distance from
  // With(j) (the roundings of a few double operations, with room to spare),
  // for the searches that pass over most candidates unseen. REQUIRES: Open(j).
  double WithApprox(int j, double* margin) const {
    const size_t u = static_cast<size_t>(j);
    const double gain = c_[u].hi * c_[u].hi / r_[u].hi;
    *margin = 1.0E-12 * (std::fabs(rss_.hi) + gain) + 1.0E-300;
    return rss_.hi - gain;
  }
  // The candidate whose column is least dependent on the set: r[j].
  Real Left(int j) const { return r_[static_cast<size_t>(j)]; }

  // Adds j; only the candidates numbered from..to-1 are brought up to date
  // (the rest are left stale: a search that adds only larger numbers passes
  // from = j + 1, one within a column that column's numbers). REQUIRES:
  // Open(j), and j brought up to date by every earlier Add.
  void Add(int j, int from = 0, int to = -1) {
    const Products& pr = *pr_;
    const size_t up = static_cast<size_t>(pr.p);
    const size_t a = static_cast<size_t>(j);
    const size_t level = set_.size();
    const Real inv = 1 / Sqrt(r_[a]);
    const Real z = c_[a] * inv;
    w_.resize((level + 1) * up);
    Real* w = w_.data();
    Real* wl = w + level * up;
    Real* r = r_.data();
    Real* c = c_.data();
    const char* in = in_.data();
    const char* usable = pr.usable.data();
    const Real* ga = &pr.g[a * up];
    const size_t end = to < 0 ? up : static_cast<size_t>(to);
    for (size_t u = static_cast<size_t>(from); u < end; ++u) {
      if (in[u] || !usable[u]) {
        wl[u] = 0;
        continue;
      }
      Real sum = ga[u];
      for (size_t t = 0; t < level; ++t) sum -= w[t * up + a] * w[t * up + u];
      const Real wu = sum * inv;
      wl[u] = wu;
      r[u] -= wu * wu;
      c[u] -= wu * z;
    }
    wl[a] = 1 / inv;
    rss_ -= z * z;
    in_[a] = 1;
    r_[a] = 0;
    set_.push_back(j);
  }

  // One more member j, held apart from the projection: the residual with
  // j and then l added is With(l) of the projection after Add(j), bit for
  // bit, formed for one l at a time. REQUIRES: Open(j).
  struct Past {
    int j;
    Real inv, z, rss;
  };
  Past StepPast(int j) const {
    const size_t a = static_cast<size_t>(j);
    const Real inv = 1 / Sqrt(r_[a]);
    const Real z = c_[a] * inv;
    return {j, inv, z, rss_ - z * z};
  }
  // A lower bound on that residual (LowerBoundWith). REQUIRES: l != p.j.
  double LowerPast(const Past& p, int l) const {
    const size_t up = static_cast<size_t>(pr_->p);
    const size_t a = static_cast<size_t>(p.j);
    const size_t u = static_cast<size_t>(l);
    return LowerBoundWith(w_.data(), up, set_.size(), a, pr_->g[a * up + u], r_[u], c_[u], p.inv,
                          p.z, p.rss, u);
  }
  // Whether l can join the set with p.j added, and then its residual.
  bool WithPast(const Past& p, int l, Real* with) const {
    const size_t up = static_cast<size_t>(pr_->p);
    const size_t a = static_cast<size_t>(p.j);
    const size_t u = static_cast<size_t>(l);
    if (l == p.j || in_[u] || !pr_->usable[u]) return false;
    Real sum = pr_->g[a * up + u];
    for (size_t t = 0; t < set_.size(); ++t) sum -= w_[t * up + a] * w_[t * up + u];
    const Real wu = sum * p.inv;
    Real r = r_[u];
    Real c = c_[u];
    r -= wu * wu;
    c -= wu * p.z;
    if (!(r > kNearlyDependent)) return false;
    *with = p.rss - c * c / r;
    return true;
  }

  // For the depth-first search of Enumerate: the rows of the members, and
  // r and c.
  const std::vector<Real>& rows() const { return w_; }
  const std::vector<Real>& r() const { return r_; }
  const std::vector<Real>& c() const { return c_; }

 private:
  const Products* pr_;
  std::vector<Real> w_;  // w_[t * p + j]: row of the set's t-th member
  std::vector<Real> r_;
  std::vector<Real> c_;
  std::vector<char> in_;
  Real rss_ = 0;
  Set set_;
};

Set Sorted(Set s) {
  std::sort(s.begin(), s.end());
  return s;
}

Projection ProjectionOf(const Products& pr, const Set& set, bool* ok) {
  Projection pj(pr);
  *ok = true;
  for (int j : set) {
    if (!pj.Open(j)) {
      *ok = false;
      return pj;
    }
    pj.Add(j);
  }
  return pj;
}

// Every subset of up to `depth` members of `pool` (candidate numbers,
// ascending) added to the set of `base`: the best `keep` of each count of
// added members s in tops[s], as whole sets. The work is split by the
// smallest added member; the candidates between the pool's first and last
// are kept up to date, so a pool of one column's candidates costs no more
// than that column.
//
// The search goes depth-first along one path of added members: the rows of
// the path's members and the r, c of each level are kept in arrays of the
// path, so that going down a level writes one row and one pair of arrays
// and copies nothing.
//
// SubsetsFrom(after, depth): the subsets of up to depth members that begin
// with a given start followed by `after` more candidates, for the progress.
long long SubsetsFrom(int after, int depth) {
  double n = 0.0;
  double choose = 1.0;  // C(after, k)
  for (int k = 0; k < depth && k <= after; ++k) {
    n += choose;
    choose = choose * static_cast<double>(after - k) / static_cast<double>(k + 1);
  }
  return static_cast<long long>(n);
}

// tally, when given, is called as each start is done with the number of
// subsets that begin with it (from any of the workers' threads).
void Enumerate(const Projection& base, const std::vector<int>& pool, int depth, size_t keep,
               const Products& pr, Workers& workers, std::vector<TopList>* tops,
               const std::function<void(long long)>* tally = nullptr) {
  const int np = static_cast<int>(pool.size());
  if (np == 0 || depth < 1) return;
  const size_t up = static_cast<size_t>(pr.p);
  const size_t lo = static_cast<size_t>(pool.front());
  const size_t hi = static_cast<size_t>(pool.back()) + 1;
  const size_t nb = static_cast<size_t>(base.size());
  const size_t ud = static_cast<size_t>(depth);
  std::vector<std::vector<TopList>> parts(pool.size());
  ParallelFor(np, workers, [&](long long first) {
    std::vector<TopList>& mine = parts[static_cast<size_t>(first)];
    mine.assign(ud + 1, TopList(keep));
    // rows: the base's, then one a level; r and c: one pair a level.
    std::vector<Real> rows(base.rows());
    rows.resize((nb + ud) * up);
    std::vector<Real> r((ud + 1) * up), c((ud + 1) * up);
    std::copy(base.r().begin(), base.r().end(), r.begin());
    std::copy(base.c().begin(), base.c().end(), c.begin());
    std::vector<Real> rss(ud + 1);
    rss[0] = base.rss();
    std::vector<int> next(ud + 1);
    Set whole = base.set();
    const char* usable = pr.usable.data();
    auto open = [&](size_t level, size_t u) { return r[level * up + u] > kNearlyDependent; };
    // The member added last on the way to the last level, with the inverse
    // of its length and its part of y.
    size_t last_member = 0;
    Real last_inv = 0;
    Real last_z = 0;
    // Level 0 holds only the one start; deeper levels run over the pool.
    size_t level = 0;
    next[0] = static_cast<int>(first);
    const int stop0 = static_cast<int>(first) + 1;
    for (;;) {
      const int limit = level == 0 ? stop0 : np;
      if (next[level] >= limit) {
        if (level == 0) break;
        --level;
        whole.pop_back();
        continue;
      }
      const int at = next[level]++;
      const size_t u = static_cast<size_t>(pool[static_cast<size_t>(at)]);
      if (!usable[u]) continue;
      TopList& list = mine[level + 1];
      if (level > 0 && level + 1 == ud) {
        // The last level's r and c are formed here, one candidate at a
        // time, and only where a bound in doubles leaves the set a chance.
        const Real* r0 = &r[(level - 1) * up];
        if (!(r0[u] > kNearlyDependent)) continue;
        if (list.Full() &&
            list.Refuses(LowerBoundWith(rows.data(), up, nb + level - 1, last_member,
                                        pr.g[last_member * up + u], r0[u], c[(level - 1) * up + u],
                                        last_inv, last_z, rss[level], u),
                         0.0))
          continue;
        Real sum = pr.g[last_member * up + u];
        for (size_t t = 0; t + 1 < nb + level; ++t) sum -= rows[t * up + last_member] * rows[t * up + u];
        const Real wv = sum * last_inv;
        r[level * up + u] = r0[u] - wv * wv;
        c[level * up + u] = c[(level - 1) * up + u] - wv * last_z;
      }
      if (!open(level, u)) continue;
      const Real rl = r[level * up + u];
      const Real cl = c[level * up + u];
      // Most sets cannot enter a full list: a residual in doubles (within
      // about 1E-15 of its size of the double-double one) tells, and the
      // double-double residual is formed only for the others.
      const double gain = cl.hi * cl.hi / rl.hi;
      const double approx = rss[level].hi - gain;
      const double margin = 1.0E-12 * (std::fabs(rss[level].hi) + gain) + 1.0E-300;
      if (!list.Refuses(approx, margin)) {
        const Real with = rss[level] - cl * cl / rl;
        if (list.Accepts(with)) {
          Set s = whole;
          s.push_back(static_cast<int>(u));
          list.Offer(with, Sorted(std::move(s)));
        }
      }
      if (level + 1 >= ud || at + 1 >= np) continue;
      // Down a level with u added.
      const size_t row = nb + level;
      const Real inv = 1 / Sqrt(rl);
      const Real z = cl * inv;
      Real* wl = &rows[row * up];
      const Real* ga = &pr.g[u * up];
      const Real* r0 = &r[level * up];
      const Real* c0 = &c[level * up];
      Real* r1 = &r[(level + 1) * up];
      Real* c1 = &c[(level + 1) * up];
      rss[level + 1] = rss[level] - z * z;
      whole.push_back(static_cast<int>(u));
      if (level + 2 == ud) {
        // The last level: its r and c are left to the loop above.
        last_member = u;
        last_inv = inv;
        last_z = z;
        ++level;
        next[level] = at + 1;
        continue;
      }
      const size_t from = static_cast<size_t>(pool[static_cast<size_t>(at) + 1]);
      for (size_t v = std::max(from, lo); v < hi; ++v) {
        if (!usable[v] || !(r0[v] > kNearlyDependent)) {
          r1[v] = 0;
          continue;
        }
        Real sum = ga[v];
        for (size_t t = 0; t < row; ++t) sum -= rows[t * up + u] * rows[t * up + v];
        const Real wv = sum * inv;
        wl[v] = wv;
        r1[v] = r0[v] - wv * wv;
        c1[v] = c0[v] - wv * z;
      }
      wl[u] = 1 / inv;
      ++level;
      next[level] = at + 1;
    }
    if (tally) (*tally)(SubsetsFrom(np - 1 - static_cast<int>(first), depth));
  });
  for (const auto& part : parts)
    for (size_t s = 0; s < part.size(); ++s) (*tops)[s].Merge(part[s]);
}

// The subset sizes that can be searched through completely within the work
// budget: the largest depth (at most kDeepest) whose subsets, each weighed
// by the work of reaching it (a projection step of s + 2 products), stay
// below the budget, about a second of one thread.
constexpr double kBudget = 3.0E7;
constexpr int kDeepest = 5;

int ExhaustiveDepth(int p, int most) {
  double work = 0.0;
  double choose = 1.0;
  int depth = 0;
  for (int s = 1; s <= std::min(most, kDeepest) && s <= p; ++s) {
    choose = choose * static_cast<double>(p - s + 1) / static_cast<double>(s);
    work += choose * static_cast<double>(s + 2);
    if (work > kBudget) break;
    depth = s;
  }
  return depth;
}

// ---------------------------------------------------------------------------
// Local search: exchanges until no exchange lowers the residual

struct Search {
  const Products* pr;
  const std::vector<int>* group;  // the column of each candidate
  Workers* workers;
};

// A change is taken only when it lowers the residual by more than this
// fraction, so that rounding cannot make the search go round in circles.
const double kGain = 1.0E-20;

bool Improves(Real candidate, Real current, const Products& pr) {
  return candidate < current - kGain * pr.yy;
}

// Whether a residual of about `approx` (within `margin`) lies surely above
// `current`, so that it cannot improve on it.
bool SurelyAbove(double approx, double margin, Real current) {
  return current.hi + std::fabs(current.lo) < approx - margin;
}

// One member out, one candidate in: the best such exchange.
bool BestSwap(const Search& se, Scored* cur) {
  const Products& pr = *se.pr;
  const Set base = cur->set;
  Scored best = *cur;
  for (size_t out = 0; out < base.size(); ++out) {
    Set rest;
    for (size_t k = 0; k < base.size(); ++k)
      if (k != out) rest.push_back(base[k]);
    bool ok;
    const Projection pj = ProjectionOf(pr, rest, &ok);
    if (!ok) continue;
    for (int j = 0; j < pr.p; ++j) {
      if (j == base[out] || !pj.Open(j)) continue;
      double margin;
      const double approx = pj.WithApprox(j, &margin);
      if (SurelyAbove(approx, margin, best.rss)) continue;  // cannot improve on best
      const Real rss = pj.With(j);
      Set s = rest;
      s.push_back(j);
      s = Sorted(s);
      if (Improves(rss, best.rss, pr)) {
        best.rss = rss;
        best.set = s;
      }
    }
  }
  if (best.set == cur->set) return false;
  *cur = best;
  return true;
}

// Two members out, two candidates in. The first candidate in is one of the
// `width` that lower the residual of the rest most on their own.
bool BestPairSwap(const Search& se, Scored* cur, int width) {
  const Products& pr = *se.pr;
  const Set base = cur->set;
  const size_t k = base.size();
  if (k < 2) return false;
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t a = 0; a < k; ++a)
    for (size_t b = a + 1; b < k; ++b) pairs.push_back({a, b});
  std::vector<Scored> found(pairs.size(), *cur);
  ParallelFor(static_cast<long long>(pairs.size()), *se.workers, [&](long long pi) {
    const auto [a, b] = pairs[static_cast<size_t>(pi)];
    Set rest;
    for (size_t i = 0; i < k; ++i)
      if (i != a && i != b) rest.push_back(base[i]);
    bool ok;
    const Projection pj = ProjectionOf(pr, rest, &ok);
    if (!ok) return;
    std::vector<std::pair<Real, int>> firsts;
    for (int j = 0; j < pr.p; ++j)
      if (pj.Open(j)) firsts.push_back({pj.With(j), j});
    std::sort(firsts.begin(), firsts.end());
    if (static_cast<int>(firsts.size()) > width) firsts.resize(static_cast<size_t>(width));
    Scored& best = found[static_cast<size_t>(pi)];
    for (const auto& [unused, j] : firsts) {
      const Projection::Past past = pj.StepPast(j);
      for (int l = 0; l < pr.p; ++l) {
        if (l == j) continue;
        // Most pairs surely cannot improve on best: a bound in doubles tells.
        if (SurelyAbove(pj.LowerPast(past, l), 0.0, best.rss)) continue;
        Real rss;
        if (!pj.WithPast(past, l, &rss)) continue;
        if (!Improves(rss, best.rss, pr)) continue;
        Set s = rest;
        s.push_back(j);
        s.push_back(l);
        s = Sorted(s);
        if (s == base) continue;
        best.rss = rss;
        best.set = s;
      }
    }
  });
  Scored best = *cur;
  for (const Scored& f : found)
    if (Better(f, best)) best = f;
  if (best.set == cur->set) return false;
  *cur = best;
  return true;
}

// The members on one column, chosen afresh: every subset of that column's
// candidates of the same count, the other members held; where such subsets
// are few enough to go through.
constexpr double kBlockSubsets = 6.0E4;

bool BestBlock(const Search& se, Scored* cur) {
  const Products& pr = *se.pr;
  const std::vector<int>& group = *se.group;
  const Set base = cur->set;
  std::vector<int> columns;
  for (int j : base) columns.push_back(group[static_cast<size_t>(j)]);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  Scored best = *cur;
  for (const int col : columns) {
    Set rest;
    int count = 0;
    for (int j : base) {
      if (group[static_cast<size_t>(j)] == col) ++count;
      else rest.push_back(j);
    }
    std::vector<int> mine;  // one run of numbers: candidates come column by column
    for (int j = 0; j < pr.p; ++j)
      if (group[static_cast<size_t>(j)] == col) mine.push_back(j);
    double n = 1.0;
    for (int k = 1; k <= count; ++k)
      n = n * static_cast<double>(static_cast<int>(mine.size()) - k + 1) / static_cast<double>(k);
    if (count < 2 || n > kBlockSubsets) continue;
    bool ok;
    const Projection pj = ProjectionOf(pr, rest, &ok);
    if (!ok) continue;
    std::vector<TopList> tops(static_cast<size_t>(count) + 1, TopList(1));
    Enumerate(pj, mine, count, 1, pr, *se.workers, &tops);
    const TopList& got = tops[static_cast<size_t>(count)];
    if (!got.empty() && Improves(got.items().front().rss, best.rss, pr) &&
        Better(got.items().front(), best))
      best = got.items().front();
  }
  if (best.set == cur->set) return false;
  *cur = best;
  return true;
}

// Exchanges, the cheapest kind first, until none lowers the residual (or
// a generous cap on rounds is reached: every accepted exchange lowers the
// residual, so the search ends anyway).
void Improve(const Search& se, Scored* cur) {
  for (int round = 0; round < 100; ++round) {
    if (BestSwap(se, cur)) continue;
    if (BestBlock(se, cur)) continue;
    if (BestPairSwap(se, cur, 24)) continue;
    break;
  }
}

// ---------------------------------------------------------------------------
// The size of the model

// The size of a model is chosen by a criterion: m ln(S_n) plus a penalty
// for each term, where the penalty for the (n+1)-th term is what the best
// of p candidates that only fit the noise would gain with probability
// kFalseEntry: a Bonferroni bound on Student's t for one more term with
// m - n - 1 degrees of freedom, t at 1 - kFalseEntry / (2 p), turned into
// the residual's ratio m ln(1 + t^2 / (m - n - 1)). The penalty grows with
// the candidates and falls towards a constant with many points, so a term
// enters when the data leave no reasonable doubt.
constexpr double kFalseEntry = 1.0E-3;

double EntryPenalty(long long m, int n, int p) {
  const long long dof = m - n - 1;
  if (dof < 1) return std::numeric_limits<double>::infinity();
  const double q =
      StudentUpperQuantile(kFalseEntry / (2.0 * static_cast<double>(std::max(p, 1))), dof);
  const double d = static_cast<double>(dof);
  return static_cast<double>(m) * std::log1p(q * q / d);
}

// The penalties of terms 1..n + 1.
std::vector<double> Penalties(long long m, int n, int p) {
  std::vector<double> pen;
  for (int i = 0; i <= n; ++i) pen.push_back(EntryPenalty(m, i, p));
  return pen;
}

// Criterion(S, n) = m ln S + the penalties of terms 1..n (penalty[i] is
// that of term i + 1), S the residual of the search (a fraction of y'y);
// minus infinity for an exact fit.
double Criterion(Real rss, const Products& pr, long long m, int n,
                 const std::vector<double>& penalty) {
  if (!(rss > Real(kExactFitRelative))) return -std::numeric_limits<double>::infinity();
  double c = static_cast<double>(m) * (Log(rss) + pr.log_yy);
  for (int i = 0; i < n; ++i) c += penalty[static_cast<size_t>(i)];
  return c;
}

// Models the data cannot tell apart, their criteria within this of the
// lowest (a likelihood ratio below e), are ranked by simplicity instead.
constexpr double kTie = 2.0;

struct Branch {
  bool constant = false;
  Set chosen;                // the candidates of the model chosen
  double criterion = std::numeric_limits<double>::infinity();
  // Every set kept, with its residual (a fraction of y'y) and criterion.
  struct Kept {
    Set set;
    Real rss = 0;
    double criterion = 0;
  };
  std::vector<Kept> kept;
};

// The simpler of two sets the data cannot tell apart: fewer terms; then the
// functions earlier in the catalogue, whose order runs from the plain
// powers through the logarithm and the roots to the exponentials and the
// sines (the smaller sum of function numbers, then the smaller list); then
// the smaller residual.
bool Simpler(const Scored& a, const Scored& b, const std::vector<FormulaTerm>& cand) {
  if (a.set.size() != b.set.size()) return a.set.size() < b.set.size();
  auto functions = [&](const Set& s) {
    std::vector<int> f;
    for (int j : s) f.push_back(cand[static_cast<size_t>(j)].function);
    std::sort(f.begin(), f.end());
    return f;
  };
  const std::vector<int> fa = functions(a.set), fb = functions(b.set);
  int sa = 0, sb = 0;
  for (int f : fa) sa += f;
  for (int f : fb) sb += f;
  if (sa != sb) return sa < sb;
  if (fa != fb) return fa < fb;
  return Better(a, b);
}

Branch SearchBranch(const Products& pr, const std::vector<FormulaTerm>& cand,
                    const std::vector<int>& group, bool constant, long long m, int most,
                    Workers& workers, const BestProgressFn& progress) {
  Branch br;
  br.constant = constant;
  const int extra = constant ? 1 : 0;
  const size_t keep = 40;
  const int depth = std::min(ExhaustiveDepth(pr.p, most), most);
  std::vector<TopList> tops(static_cast<size_t>(most) + 1, TopList(keep));
  tops[0].Offer(pr.yy, {});
  if (depth >= 1) {
    std::vector<int> all;
    for (int j = 0; j < pr.p; ++j) all.push_back(j);
    long long total = 0;
    for (int first = 0; first < pr.p; ++first) total += SubsetsFrom(pr.p - 1 - first, depth);
    std::atomic<long long> done{0};
    const std::function<void(long long)> tally = [&](long long n) {
      if (progress)
        progress({BestProgress::kExhaustive, depth + extra, done.fetch_add(n) + n, total});
    };
    if (progress) progress({BestProgress::kExhaustive, depth + extra, 0, total});
    Enumerate(Projection(pr), all, depth, keep, pr, workers, &tops, &tally);
  }
  const Search se{&pr, &group, &workers};
  const std::vector<double> penalty = Penalties(m, most + extra, pr.p);
  double lowest = Criterion(pr.yy, pr, m, extra, penalty);
  int best_size = 0;
  int reached = 0;
  for (int k = 1; k <= most; ++k) {
    if (k > depth) {
      // Every kept set of one size less, with every candidate added.
      const std::vector<Scored>& seeds = tops[static_cast<size_t>(k) - 1].items();
      std::vector<TopList> grown(seeds.size(), TopList(keep));
      const long long models = static_cast<long long>(seeds.size()) * pr.p;
      std::atomic<long long> done{0};
      if (progress) progress({BestProgress::kGrow, k + extra, 0, models});
      ParallelFor(static_cast<long long>(seeds.size()), workers, [&](long long si) {
        if (progress)
          progress({BestProgress::kGrow, k + extra, done.fetch_add(pr.p) + pr.p, models});
        bool ok;
        const Projection pj = ProjectionOf(pr, seeds[static_cast<size_t>(si)].set, &ok);
        if (!ok) return;
        TopList& mine = grown[static_cast<size_t>(si)];
        for (int j = 0; j < pr.p; ++j) {
          if (!pj.Open(j)) continue;
          double margin;
          const double approx = pj.WithApprox(j, &margin);
          if (mine.Refuses(approx, margin)) continue;
          Set s = pj.set();
          s.push_back(j);
          mine.Offer(pj.With(j), Sorted(s));
        }
      });
      TopList& here = tops[static_cast<size_t>(k)];
      for (const TopList& g : grown) here.Merge(g);
      if (here.empty()) break;
      // The best few, improved by exchanges.
      const std::vector<Scored> first(here.items().begin(),
                                      here.items().begin() +
                                          static_cast<long>(std::min<size_t>(3, here.items().size())));
      for (Scored sc : first) {
        Improve(se, &sc);
        here.Offer(sc.rss, sc.set);
      }
    }
    const TopList& here = tops[static_cast<size_t>(k)];
    if (here.empty()) break;
    reached = k;
    const double crit = Criterion(here.items().front().rss, pr, m, k + extra, penalty);
    if (crit < lowest) {
      lowest = crit;
      best_size = k;
    }
    if (crit == -std::numeric_limits<double>::infinity()) break;
    if (k >= best_size + 2) break;  // two sizes past the best without a gain
  }
  // The simplest of the kept sets within kTie of the lowest criterion.
  Scored pick = tops[static_cast<size_t>(best_size)].items().front();
  for (int k = 0; k <= reached; ++k)
    for (const Scored& sc : tops[static_cast<size_t>(k)].items()) {
      const double crit = Criterion(sc.rss, pr, m, k + extra, penalty);
      if (crit <= lowest + kTie && Simpler(sc, pick, cand)) pick = sc;
    }
  br.chosen = pick.set;
  br.criterion = Criterion(pick.rss, pr, m, static_cast<int>(pick.set.size()) + extra, penalty);
  for (int k = 0; k <= reached; ++k)
    for (const Scored& sc : tops[static_cast<size_t>(k)].items())
      if (k + extra > 0)
        br.kept.push_back({sc.set, sc.rss, Criterion(sc.rss, pr, m, k + extra, penalty)});
  return br;
}

// ---------------------------------------------------------------------------
// The steps reported

// The cross products of a few terms' columns and y about zero, in
// quadruple precision, in chunks of points summed in order.
struct TermProducts {
  int n = 0;
  std::vector<Quad> g;  // n x n
  std::vector<Quad> b;
  Quad total = 0;
};

TermProducts ProductsOf(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                        const std::vector<Quad>& root, Workers& workers) {
  TermProducts tp;
  tp.n = static_cast<int>(terms.size());
  const size_t n = terms.size();
  const size_t w = n + 1;
  const long long m = t.points;
  const long long chunks = (m + kChunk - 1) / kChunk;
  std::vector<std::vector<Quad>> parts(static_cast<size_t>(chunks));
  const std::vector<Quad>& y = t.col[static_cast<size_t>(ycol)];
  ParallelFor(chunks, workers, [&](long long ch) {
    std::vector<Quad>& sum = parts[static_cast<size_t>(ch)];
    sum.assign(w * w, 0);
    std::vector<Quad> v(w);
    const long long end = std::min(m, (ch + 1) * kChunk);
    for (long long i = ch * kChunk; i < end; ++i) {
      const size_t ui = static_cast<size_t>(i);
      for (size_t k = 0; k < n; ++k)
        v[k] = terms[k].function == 1
                   ? Quad(1)
                   : TermValueQ(terms[k], t.col[static_cast<size_t>(terms[k].column)][ui]);
      v[n] = y[ui];
      if (!root.empty())
        for (size_t k = 0; k <= n; ++k) v[k] *= root[ui];
      for (size_t r = 0; r < w; ++r)
        for (size_t c = 0; c <= r; ++c) sum[r * w + c] += v[r] * v[c];
    }
  });
  std::vector<Quad> sum(w * w, 0);
  for (const auto& part : parts)
    for (size_t k = 0; k < sum.size(); ++k) sum[k] += part[k];
  tp.g.assign(n * n, 0);
  tp.b.assign(n, 0);
  for (size_t r = 0; r < n; ++r) {
    for (size_t c = 0; c <= r; ++c) tp.g[r * n + c] = tp.g[c * n + r] = sum[r * w + c];
    tp.b[r] = sum[n * w + r];
  }
  tp.total = sum[n * w + n];
  return tp;
}

// The least-squares fit of the terms `idx` from their cross products
// (Cholesky in quadruple precision): the residual and the coefficients;
// false when the system is not positive definite.
bool SolveFromProducts(const TermProducts& tp, const std::vector<size_t>& idx, Quad* rss,
                       std::vector<Quad>* coef) {
  const size_t k = idx.size();
  const size_t n = static_cast<size_t>(tp.n);
  std::vector<Quad> l(k * k, 0);
  for (size_t i = 0; i < k; ++i) {
    for (size_t j = 0; j <= i; ++j) {
      Quad sum = tp.g[idx[i] * n + idx[j]];
      for (size_t q = 0; q < j; ++q) sum -= l[i * k + q] * l[j * k + q];
      if (i == j) {
        if (!(sum > 0)) return false;
        l[i * k + i] = sqrtq(sum);
      } else {
        l[i * k + j] = sum / l[j * k + j];
      }
    }
  }
  std::vector<Quad> z(k);
  Quad explained = 0;
  for (size_t i = 0; i < k; ++i) {
    Quad sum = tp.b[idx[i]];
    for (size_t q = 0; q < i; ++q) sum -= l[i * k + q] * z[q];
    z[i] = sum / l[i * k + i];
    explained += z[i] * z[i];
  }
  coef->assign(k, 0);
  for (size_t i = k; i-- > 0;) {
    Quad sum = z[i];
    for (size_t q = i + 1; q < k; ++q) sum -= l[q * k + i] * (*coef)[q];
    (*coef)[i] = sum / l[i * k + i];
  }
  *rss = tp.total - explained;
  if (*rss < 0) *rss = 0;
  return true;
}

// The chosen terms in the order of a forward pass (each row adds the term
// that lowers the residual most), with the figures of each row's fit; the
// last row's are the final fit's.
std::vector<SelectStep> Steps(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                              const ExtFit& fit, const std::vector<Quad>& root,
                              Workers& workers) {
  const TermProducts tp = ProductsOf(t, ycol, terms, root, workers);
  const size_t n = terms.size();
  std::vector<SelectStep> steps;
  std::vector<size_t> prefix;
  std::vector<char> taken(n, 0);
  for (size_t row = 0; row < n; ++row) {
    size_t pick = n;
    Quad best_rss = 0;
    std::vector<Quad> best_coef;
    for (size_t k = 0; k < n; ++k) {
      if (taken[k]) continue;
      std::vector<size_t> trial = prefix;
      trial.push_back(k);
      Quad rss;
      std::vector<Quad> coef;
      if (!SolveFromProducts(tp, trial, &rss, &coef)) continue;
      if (pick == n || rss < best_rss) {
        pick = k;
        best_rss = rss;
        best_coef = coef;
      }
    }
    if (pick == n) {  // what is left depends on the rows so far: in order
      for (size_t k = 0; k < n && pick == n; ++k)
        if (!taken[k]) pick = k;
      best_rss = tp.total;
      best_coef.assign(prefix.size() + 1, 0);
    }
    taken[pick] = 1;
    prefix.push_back(pick);
    SelectStep st;
    st.term = terms[pick];
    st.name = TermName(terms[pick]);
    if (row + 1 == n) {
      st.residual = fit.residual;
      st.compactness = fit.compactness;
      st.F = fit.F;
    } else {
      Quad c = 0;
      for (size_t q = 0; q < prefix.size(); ++q)
        c += best_coef[q] * best_coef[q] * tp.g[prefix[q] * n + prefix[q]];
      st.residual = static_cast<double>(best_rss);
      st.compactness = tp.total == 0 ? 0.0 : static_cast<double>(c / tp.total);
      st.F = best_rss <= static_cast<Quad>(kExactFitRelative) * tp.total
                 ? 0.0
                 : static_cast<double>(FValue<Quad>(best_rss, tp.total, t.points,
                                                     static_cast<long long>(prefix.size())));
    }
    steps.push_back(st);
  }
  return steps;
}

}  // namespace

SelectResult SelectBest(const TableQ& t, int ycol, const std::vector<int>& xcols,
                        const BestOptions& options) {
  SelectResult res;
  res.status = ExtStatus::kBadInput;
  if (!t.Holds(ycol) || xcols.empty()) return res;
  for (size_t i = 0; i < xcols.size(); ++i) {
    if (!t.Holds(xcols[i]) || xcols[i] == ycol) return res;
    for (size_t j = 0; j < i; ++j)
      if (xcols[j] == xcols[i]) return res;
  }
  const long long m = t.points;
  if (m < 3) {
    res.status = ExtStatus::kTooFewPoints;
    return res;
  }
  if (!ColumnRangeQ(t, ycol).finite) {
    res.status = ExtStatus::kNotFinite;
    return res;
  }
  // The candidates, column by column.
  std::vector<FormulaTerm> cand;
  std::vector<int> group;
  for (int c : xcols) {
    const RangeQ r = ColumnRangeQ(t, c);
    if (!r.finite) {
      res.status = ExtStatus::kNotFinite;
      return res;
    }
    if (!(r.min < r.max)) continue;
    const bool trig = std::find(options.trig_columns.begin(), options.trig_columns.end(), c) !=
                      options.trig_columns.end();
    for (int n = 2; n <= kFunctions; ++n) {
      if ((IsTrig(n) && !trig) || !SuitQ(r.min, r.max, n)) continue;
      cand.push_back({c, n, 0});
      group.push_back(c);
    }
  }
  if (cand.empty()) {
    res.status = ExtStatus::kNoCandidates;
    return res;
  }
  const int max_terms =
      static_cast<int>(std::min<long long>(std::max(options.max_terms, 1), m - 1));
  std::optional<Workers> own;  // when the caller hands none
  Workers& workers =
      options.workers != nullptr ? *options.workers : own.emplace(WorkerThreads(options.threads));
  const bool weighted = options.weights != nullptr && !options.weights->empty();
  std::vector<Quad> root;
  if (weighted) {
    if (static_cast<long long>(options.weights->size()) != m) return res;
    for (const Quad w : *options.weights) {
      if (!(w > 0) || w - w != 0) return res;
      root.push_back(sqrtq(w));
    }
  }
  const Sums sums = CrossProducts(t, ycol, cand, root, workers, options.progress);

  const int p = static_cast<int>(cand.size());
  Branch with = SearchBranch(sums.centred, cand, group, true, m, std::min(max_terms - 1, p),
                             workers, options.progress);
  // A formula through the origin is the exception: models without the
  // constant are searched only when leaving the constant out of the model
  // chosen with it lowers the criterion (the constant is not worth its
  // penalty). A formula through the origin of n terms also fits as those
  // terms and a constant of no weight, which the search above then found at
  // n + 1 terms or fewer, so no more terms than that are tried.
  Branch br = with;
  std::vector<Branch::Kept> plain_kept;  // the sets of the search without the constant
  if (!with.chosen.empty()) {
    const int n = static_cast<int>(with.chosen.size());
    bool ok;
    const Projection drop = ProjectionOf(sums.plain, with.chosen, &ok);
    const double crit_drop =
        ok ? Criterion(drop.rss(), sums.plain, m, n, Penalties(m, n, p))
           : std::numeric_limits<double>::infinity();
    if (crit_drop < with.criterion) {
      br.constant = false;
      br.chosen = with.chosen;
      br.criterion = crit_drop;
      const Branch without = SearchBranch(sums.plain, cand, group, false, m,
                                          std::min({max_terms, p, n + 1}), workers,
                                          options.progress);
      plain_kept = without.kept;
      if (without.criterion < crit_drop && !without.chosen.empty()) br = without;
    }
  } else if (max_terms == 1) {
    // One term only: the constant, or the best single term if that scores
    // lower.
    const Branch without =
        SearchBranch(sums.plain, cand, group, false, m, 1, workers, options.progress);
    plain_kept = without.kept;
    if (without.criterion < with.criterion && !without.chosen.empty()) br = without;
  }
  auto terms_of = [&](bool constant, const Set& set) {
    std::vector<FormulaTerm> out;
    if (constant) out.push_back({0, 1, 0});
    for (int j : set) out.push_back(cand[static_cast<size_t>(j)]);
    if (out.empty()) out.push_back({0, 1, 0});
    std::sort(out.begin(), out.end(), [](const FormulaTerm& a, const FormulaTerm& b) {
      const int ca = a.function == 1 ? 0 : a.column;
      const int cb = b.function == 1 ? 0 : b.column;
      return ca != cb ? ca < cb : a.function < b.function;
    });
    return out;
  };
  const std::vector<FormulaTerm> terms = terms_of(br.constant, br.chosen);

  if (options.progress) options.progress({BestProgress::kFinalFit, 0, 0, 0});
  res.fit = FitTermsQ(t, ycol, terms, workers, weighted ? options.weights : nullptr);
  res.status = res.fit.status;
  if (res.status != ExtStatus::kFit) return res;
  res.terms = terms;

  res.steps = Steps(t, ycol, terms, res.fit, root, workers);
  // The alternatives: the chosen model, then the kept sets of both branches
  // searched by criterion.
  {
    struct Entry {
      bool constant;
      const Branch::Kept* kept;
    };
    std::vector<Entry> all;
    for (const Branch::Kept& k : with.kept) all.push_back({true, &k});
    for (const Branch::Kept& k : plain_kept) all.push_back({false, &k});
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
      return a.kept->criterion < b.kept->criterion;
    });
    Alternative chosen;
    chosen.terms = terms;
    chosen.residual = res.fit.residual;
    chosen.criterion = br.criterion;
    chosen.r2_adjusted = res.fit.r2_adjusted;
    chosen.residual_sd = res.fit.residual_sd;
    res.alternatives.push_back(chosen);
    for (const Entry& e : all) {
      if (e.constant == br.constant && e.kept->set == br.chosen) continue;
      const Products& pr = e.constant ? sums.centred : sums.plain;
      Alternative a;
      a.terms = terms_of(e.constant, e.kept->set);
      const long long n = static_cast<long long>(a.terms.size());
      if (n >= m) continue;
      const double fraction = static_cast<double>(e.kept->rss.ToQuad());
      a.residual = fraction * std::exp(pr.log_yy);
      a.criterion = e.kept->criterion;
      const double dof = static_cast<double>(m - n);
      a.residual_sd = std::sqrt(a.residual / dof);
      a.r2_adjusted = 1 - fraction * static_cast<double>(e.constant ? m - 1 : m) / dof;
      res.alternatives.push_back(std::move(a));
    }
  }

  return res;
}

}  // namespace velto::engine
