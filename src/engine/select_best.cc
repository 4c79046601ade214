#include "engine/select_best.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <boost/math/distributions/students_t.hpp>

#include "engine/parallel_for.h"
#include "engine/quad.h"

extern "C" {
velto::engine::Quad sqrtq(velto::engine::Quad);
velto::engine::Quad logq(velto::engine::Quad);
}

namespace velto::engine {

namespace {

// ---------------------------------------------------------------------------
// Candidates and their cross products

// Points per pass when the cross products are formed: a fixed size, so that
// the order of every sum is that of the points.
constexpr long long kChunk = 1024;

// A term is passed over when its scaled column lies within about 1E-12 of
// the span of the others (the square of that distance below this): its
// coefficient would be a cancellation of the noise.
const Quad kNearlyDependent = static_cast<Quad>(1.0E-24);

// A residual at or below this fraction of the total is an exact fit.
const Quad kExactFit = static_cast<Quad>(1.0E-30);

using NoThrowPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

Quad TermValue(const FormulaTerm& t, Quad x) {
  return t.function == 1 ? Quad(1) : FofxQ(x, t.function);
}

// The cross products of the candidates' columns and y, both about the means
// (for models with the constant) and about zero (for models without), each
// scaled so that the candidates' columns have unit length.
struct Products {
  int p = 0;                 // candidates besides the constant
  std::vector<Quad> g;       // p x p, g[i * p + j]
  std::vector<Quad> b;       // X'y
  Quad yy = 0;               // y'y
  std::vector<Quad> scale;   // the column of candidate j is scale[j] times its unit column
  std::vector<bool> usable;  // a column of nonzero length
};

struct Sums {
  Products centred;
  Products plain;
  Quad total = 0;  // sum of y squared
};

Sums CrossProducts(const TableQ& t, int ycol, const std::vector<FormulaTerm>& cand,
                   int threads) {
  const int p = static_cast<int>(cand.size());
  const size_t up = static_cast<size_t>(p);
  const size_t w = up + 1;  // the candidates and y
  const long long m = t.points;
  const std::vector<Quad>& y = t.col[static_cast<size_t>(ycol)];
  // Each column is shifted by its value at the first point, which keeps the
  // sums of products small; the means and the products about zero follow
  // exactly from the shifted sums.
  std::vector<Quad> shift(w);
  for (size_t j = 0; j < up; ++j)
    shift[j] = TermValue(cand[j], t.col[static_cast<size_t>(cand[j].column)][0]);
  shift[up] = y[0];
  std::vector<Quad> s1(w, 0);
  std::vector<Quad> s2(w * w, 0);  // lower triangle, s2[i * w + j], j <= i
  std::vector<Quad> v(w * static_cast<size_t>(kChunk));
  for (long long first = 0; first < m; first += kChunk) {
    const long long rows = std::min(kChunk, m - first);
    const size_t ur = static_cast<size_t>(rows);
    ParallelFor(static_cast<long long>(w), threads, [&](long long jj) {
      const size_t j = static_cast<size_t>(jj);
      Quad* dst = &v[j * static_cast<size_t>(kChunk)];
      if (j == up) {
        for (size_t i = 0; i < ur; ++i) dst[i] = y[static_cast<size_t>(first) + i] - shift[j];
      } else {
        const std::vector<Quad>& x = t.col[static_cast<size_t>(cand[j].column)];
        for (size_t i = 0; i < ur; ++i)
          dst[i] = TermValue(cand[j], x[static_cast<size_t>(first) + i]) - shift[j];
      }
      Quad s = 0;
      for (size_t i = 0; i < ur; ++i) s += dst[i];
      s1[j] += s;
    });
    ParallelFor(static_cast<long long>(w), threads, [&](long long ii) {
      const size_t i = static_cast<size_t>(ii);
      const Quad* a = &v[i * static_cast<size_t>(kChunk)];
      for (size_t j = 0; j <= i; ++j) {
        const Quad* c = &v[j * static_cast<size_t>(kChunk)];
        Quad s = 0;
        for (size_t r = 0; r < ur; ++r) s += a[r] * c[r];
        s2[i * w + j] += s;
      }
    });
  }
  const Quad mq = static_cast<Quad>(m);
  auto S2 = [&](size_t i, size_t j) { return i >= j ? s2[i * w + j] : s2[j * w + i]; };
  auto centred = [&](size_t i, size_t j) { return S2(i, j) - s1[i] * s1[j] / mq; };
  auto plain = [&](size_t i, size_t j) {
    return S2(i, j) + shift[i] * s1[j] + shift[j] * s1[i] + mq * shift[i] * shift[j];
  };
  Sums out;
  out.total = plain(up, up);
  for (int kind = 0; kind < 2; ++kind) {
    Products& pr = kind == 0 ? out.centred : out.plain;
    pr.p = p;
    pr.g.assign(up * up, 0);
    pr.b.assign(up, 0);
    pr.scale.assign(up, 0);
    pr.usable.assign(up, false);
    for (size_t j = 0; j < up; ++j) {
      const Quad d = kind == 0 ? centred(j, j) : plain(j, j);
      const Quad whole = plain(j, j);
      // A column whose length about the mean is lost in the rounding of
      // its length about zero is a constant in disguise.
      if (d > 0 && d > static_cast<Quad>(1.0E-28) * whole) {
        pr.usable[j] = true;
        pr.scale[j] = 1 / sqrtq(d);
      }
    }
    for (size_t i = 0; i < up; ++i) {
      if (!pr.usable[i]) continue;
      for (size_t j = 0; j < up; ++j) {
        if (!pr.usable[j]) continue;
        const Quad g = kind == 0 ? centred(i, j) : plain(i, j);
        pr.g[i * up + j] = g * pr.scale[i] * pr.scale[j];
      }
      pr.g[i * up + i] = 1;
      pr.b[i] = (kind == 0 ? centred(i, up) : plain(i, up)) * pr.scale[i];
    }
    pr.yy = kind == 0 ? centred(up, up) : plain(up, up);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Subsets

using Set = std::vector<int>;  // candidate numbers, ascending

struct Scored {
  Quad rss = 0;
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
  void Offer(Quad rss, const Set& set) {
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
    in_.assign(up, false);
    for (size_t j = 0; j < up; ++j) r_[j] = pr.usable[j] ? Quad(1) : Quad(0);
    rss_ = pr.yy;
  }

  Quad rss() const { return rss_; }
  const Set& set() const { return set_; }
  int size() const { return static_cast<int>(set_.size()); }

  // Whether j can join the set.
  bool Open(int j) const {
    const size_t u = static_cast<size_t>(j);
    return !in_[u] && r_[u] > kNearlyDependent;
  }
  // The residual with j added. REQUIRES: Open(j).
  Quad With(int j) const {
    const size_t u = static_cast<size_t>(j);
    return rss_ - c_[u] * c_[u] / r_[u];
  }
  // The candidate whose column is least dependent on the set: r[j].
  Quad Left(int j) const { return r_[static_cast<size_t>(j)]; }

  // Adds j; only the candidates numbered from..to-1 are brought up to date
  // (the rest are left stale: a search that adds only larger numbers passes
  // from = j + 1, one within a column that column's numbers). REQUIRES:
  // Open(j), and j brought up to date by every earlier Add.
  void Add(int j, int from = 0, int to = -1) {
    const Products& pr = *pr_;
    const size_t up = static_cast<size_t>(pr.p);
    const size_t a = static_cast<size_t>(j);
    const size_t level = set_.size();
    const Quad inv = 1 / sqrtq(r_[a]);
    const Quad z = c_[a] * inv;
    w_.resize((level + 1) * up);
    Quad* wl = &w_[level * up];
    const Quad* ga = &pr.g[a * up];
    const size_t end = to < 0 ? up : static_cast<size_t>(to);
    for (size_t u = static_cast<size_t>(from); u < end; ++u) {
      if (in_[u] || !pr.usable[u]) {
        wl[u] = 0;
        continue;
      }
      Quad s = ga[u];
      for (size_t t = 0; t < level; ++t) s -= w_[t * up + a] * w_[t * up + u];
      const Quad wu = s * inv;
      wl[u] = wu;
      r_[u] -= wu * wu;
      c_[u] -= wu * z;
    }
    wl[a] = 1 / inv;
    rss_ -= z * z;
    in_[a] = true;
    r_[a] = 0;
    set_.push_back(j);
  }

 private:
  const Products* pr_;
  std::vector<Quad> w_;  // w_[t * p + j]: row of the set's t-th member
  std::vector<Quad> r_;
  std::vector<Quad> c_;
  std::vector<bool> in_;
  Quad rss_ = 0;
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
void Enumerate(const Projection& base, const std::vector<int>& pool, int depth, size_t keep,
               int threads, std::vector<TopList>* tops) {
  const int np = static_cast<int>(pool.size());
  if (np == 0 || depth < 1) return;
  const int hi = pool.back() + 1;
  std::vector<std::vector<TopList>> parts(pool.size());
  ParallelFor(np, threads, [&](long long first) {
    std::vector<TopList>& mine = parts[static_cast<size_t>(first)];
    mine.assign(static_cast<size_t>(depth) + 1, TopList(keep));
    const int i0 = static_cast<int>(first);
    const int a = pool[static_cast<size_t>(i0)];
    if (!base.Open(a)) return;
    mine[1].Offer(base.With(a), Sorted([&] { Set s = base.set(); s.push_back(a); return s; }()));
    if (depth < 2 || i0 + 1 >= np) return;
    // Depth-first, one projection per level.
    std::vector<Projection> level;
    level.reserve(static_cast<size_t>(depth));
    level.push_back(base);
    level.back().Add(a, pool[static_cast<size_t>(i0) + 1], hi);
    std::vector<int> next{i0 + 1};
    const int base_size = base.size();
    while (!level.empty()) {
      Projection& top = level.back();
      int& i = next.back();
      if (i >= np) {
        level.pop_back();
        next.pop_back();
        continue;
      }
      const int at = i++;
      const int cand = pool[static_cast<size_t>(at)];
      if (!top.Open(cand)) continue;
      const int added = top.size() - base_size + 1;
      Set s = top.set();
      s.push_back(cand);
      mine[static_cast<size_t>(added)].Offer(top.With(cand), Sorted(std::move(s)));
      if (added < depth && at + 1 < np) {
        Projection child = top;
        child.Add(cand, pool[static_cast<size_t>(at) + 1], hi);
        level.push_back(std::move(child));
        next.push_back(at + 1);
      }
    }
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
  int threads;
};

// A change is taken only when it lowers the residual by more than this
// fraction, so that rounding cannot make the search go round in circles.
const Quad kGain = static_cast<Quad>(1.0E-20);

bool Improves(Quad candidate, Quad current, const Products& pr) {
  return candidate < current - kGain * pr.yy;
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
      const Quad rss = pj.With(j);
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
  ParallelFor(static_cast<long long>(pairs.size()), se.threads, [&](long long pi) {
    const auto [a, b] = pairs[static_cast<size_t>(pi)];
    Set rest;
    for (size_t i = 0; i < k; ++i)
      if (i != a && i != b) rest.push_back(base[i]);
    bool ok;
    const Projection pj = ProjectionOf(pr, rest, &ok);
    if (!ok) return;
    std::vector<std::pair<Quad, int>> firsts;
    for (int j = 0; j < pr.p; ++j)
      if (pj.Open(j)) firsts.push_back({pj.With(j), j});
    std::sort(firsts.begin(), firsts.end());
    if (static_cast<int>(firsts.size()) > width) firsts.resize(static_cast<size_t>(width));
    Scored& best = found[static_cast<size_t>(pi)];
    for (const auto& [unused, j] : firsts) {
      Projection pj2 = pj;
      pj2.Add(j);
      for (int l = 0; l < pr.p; ++l) {
        if (!pj2.Open(l)) continue;
        const Quad rss = pj2.With(l);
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
    Enumerate(pj, mine, count, 1, se.threads, &tops);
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
  const boost::math::students_t_distribution<double, NoThrowPolicy> t(static_cast<double>(dof));
  const double q = boost::math::quantile(
      boost::math::complement(t, kFalseEntry / (2.0 * static_cast<double>(std::max(p, 1)))));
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
// that of term i + 1); minus infinity for an exact fit.
double Criterion(Quad rss, Quad total, long long m, int n, const std::vector<double>& penalty) {
  if (rss <= kExactFit * total) return -std::numeric_limits<double>::infinity();
  double c = static_cast<double>(m) * static_cast<double>(logq(rss));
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
                    int threads, const std::function<void(int, int)>& progress,
                    int progress_max) {
  Branch br;
  br.constant = constant;
  const int extra = constant ? 1 : 0;
  const size_t keep = 40;
  const int depth = std::min(ExhaustiveDepth(pr.p, most), most);
  std::vector<TopList> tops(static_cast<size_t>(most) + 1, TopList(keep));
  tops[0].Offer(pr.yy, {});
  if (progress) progress(extra + 1, progress_max);
  if (depth >= 1) {
    std::vector<int> all;
    for (int j = 0; j < pr.p; ++j) all.push_back(j);
    Enumerate(Projection(pr), all, depth, keep, threads, &tops);
  }
  const Search se{&pr, &group, threads};
  const std::vector<double> penalty = Penalties(m, most + extra, pr.p);
  double lowest = Criterion(pr.yy, pr.yy, m, extra, penalty);
  int best_size = 0;
  int reached = 0;
  for (int k = 1; k <= most; ++k) {
    if (k > depth) {
      if (progress) progress(k + extra, progress_max);
      // Every kept set of one size less, with every candidate added.
      const std::vector<Scored>& seeds = tops[static_cast<size_t>(k) - 1].items();
      std::vector<TopList> grown(seeds.size(), TopList(keep));
      ParallelFor(static_cast<long long>(seeds.size()), threads, [&](long long si) {
        bool ok;
        const Projection pj = ProjectionOf(pr, seeds[static_cast<size_t>(si)].set, &ok);
        if (!ok) return;
        for (int j = 0; j < pr.p; ++j) {
          if (!pj.Open(j)) continue;
          Set s = pj.set();
          s.push_back(j);
          grown[static_cast<size_t>(si)].Offer(pj.With(j), Sorted(s));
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
    const double crit = Criterion(here.items().front().rss, pr.yy, m, k + extra, penalty);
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
      const double crit = Criterion(sc.rss, pr.yy, m, k + extra, penalty);
      if (crit <= lowest + kTie && Simpler(sc, pick, cand)) pick = sc;
    }
  br.chosen = pick.set;
  br.criterion = Criterion(pick.rss, pr.yy, m, static_cast<int>(pick.set.size()) + extra, penalty);
  return br;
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
    for (int n = 2; n <= (trig ? 60 : 40); ++n) {
      if (!SuitQ(r.min, r.max, n)) continue;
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
  const int threads = ThreadCount(options.threads);
  const Sums sums = CrossProducts(t, ycol, cand, threads);

  const int p = static_cast<int>(cand.size());
  Branch with = SearchBranch(sums.centred, cand, group, true, m, std::min(max_terms - 1, p),
                             threads, options.progress, max_terms);
  // A formula through the origin is the exception: models without the
  // constant are searched only when leaving the constant out of the model
  // chosen with it lowers the criterion (the constant is not worth its
  // penalty). A formula through the origin of n terms also fits as those
  // terms and a constant of no weight, which the search above then found at
  // n + 1 terms or fewer, so no more terms than that are tried.
  Branch br = with;
  if (!with.chosen.empty()) {
    const int n = static_cast<int>(with.chosen.size());
    bool ok;
    const Projection drop = ProjectionOf(sums.plain, with.chosen, &ok);
    const double crit_drop =
        ok ? Criterion(drop.rss(), sums.plain.yy, m, n, Penalties(m, n, p))
           : std::numeric_limits<double>::infinity();
    if (crit_drop < with.criterion) {
      br.constant = false;
      br.chosen = with.chosen;
      br.criterion = crit_drop;
      const Branch without = SearchBranch(sums.plain, cand, group, false, m,
                                          std::min({max_terms, p, n + 1}), threads,
                                          options.progress, max_terms);
      if (without.criterion < crit_drop && !without.chosen.empty()) br = without;
    }
  }
  std::vector<FormulaTerm> terms;
  if (br.constant) terms.push_back({0, 1, 0});
  for (int j : br.chosen) terms.push_back(cand[static_cast<size_t>(j)]);
  if (terms.empty()) terms.push_back({0, 1, 0});
  std::sort(terms.begin(), terms.end(), [](const FormulaTerm& a, const FormulaTerm& b) {
    const int ca = a.function == 1 ? 0 : a.column;
    const int cb = b.function == 1 ? 0 : b.column;
    return ca != cb ? ca < cb : a.function < b.function;
  });

  res.fit = FitTermsQ(t, ycol, terms, threads);
  res.status = res.fit.status;
  if (res.status != ExtStatus::kFit) return res;
  res.terms = terms;

  // The steps: a forward pass over the chosen terms, by the sums about zero
  // with the constant as a column of its own.
  {
    std::vector<int> index;  // into the plain products; -1 the constant
    for (const FormulaTerm& term : terms) {
      if (term.function == 1) {
        index.push_back(-1);
        continue;
      }
      for (int j = 0; j < p; ++j)
        if (cand[static_cast<size_t>(j)].column == term.column &&
            cand[static_cast<size_t>(j)].function == term.function)
          index.push_back(j);
    }
    std::vector<bool> taken(terms.size(), false);
    std::vector<FormulaTerm> prefix;
    for (size_t row = 0; row < terms.size(); ++row) {
      size_t pick = terms.size();
      double best = std::numeric_limits<double>::infinity();
      ExtFit pick_fit;
      for (size_t k = 0; k < terms.size(); ++k) {
        if (taken[k]) continue;
        std::vector<FormulaTerm> trial = prefix;
        trial.push_back(terms[k]);
        if (row + 1 == terms.size()) {
          pick = k;
          break;
        }
        const ExtFit f = FitTermsQ(t, ycol, trial, threads);
        const double s = f.status == ExtStatus::kFit ? f.residual : std::numeric_limits<double>::infinity();
        if (pick == terms.size() || s < best) {
          best = s;
          pick = k;
          pick_fit = f;
        }
      }
      taken[pick] = true;
      prefix.push_back(terms[pick]);
      const ExtFit& f = row + 1 == terms.size() ? res.fit : pick_fit;
      SelectStep st;
      st.term = terms[pick];
      st.name = TermName(terms[pick]);
      st.residual = f.residual;
      st.compactness = f.compactness;
      st.F = f.F;
      res.steps.push_back(st);
    }
  }
  return res;
}

}  // namespace velto::engine
