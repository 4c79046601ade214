// SPDX-License-Identifier: MIT
// The definitions of the templates of selection.h, which includes this file.
//
// The basis values of the candidates are kept in groups of kLanes functions
// of one variable, the kLanes values of a point together, so that one pass
// over the points keeps kLanes running sums side by side; a group is one
// task for the workers. The groups that cost most to form keep their values
// while the memory allowed lasts; the others form them afresh at every
// pass, a block of points at a time into a buffer that stays in cache
// (P::Basis is a pure function and the column forms give its bits, so the
// sums are the same). The constant (function 1) is one candidate shared by
// every variable that may take it; its sums are formed once.
//
// The normal equations grow by one row a step: the sums of the earlier rows
// are the same running sums as before (the earlier design columns do not
// change during the selection), so only the new row is summed, and a copy is
// solved. The diagonal sums are the terms' sums of squares of the fit
// figures.
#ifndef VELTO_ENGINE_SELECTION_IMPL_H_
#define VELTO_ENGINE_SELECTION_IMPL_H_

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/kept_memory.h"
#include "engine/parallel.h"
#include "engine/power_sums.h"
#include "engine/score_kernel.h"
#include "engine/shared_sums.h"

namespace velto::engine {
namespace detail {

// Functions of one variable whose values lie together at each point.
constexpr int kLanes = 8;
// Groups a scoring task takes side by side (1 to 5).
constexpr int kTaskGroups = 3;
// Points a task takes in the loops over points.
constexpr Index kScoreBlock = Index{1} << 12;

inline Index Blocks(Index m) { return (m + kScoreBlock - 1) / kScoreBlock; }

// The order in which a variable's functions fill its groups: those that
// share a root, a logarithm or an exponential next to each other, so that a
// group formed afresh takes each of them for as few groups as may be; the
// powers, which share nothing and cost little, after them. Only the speed
// depends on it: every function's sums are the same in any group.
constexpr std::array<int, kFunctions - 1> kGroupOrder = {
    22, 26, 27, 31, 23, 25, 28, 30,      // fourth roots, cube roots
    20, 21, 32, 33, 34, 35, 36, 37,      // log x, exp(x), exp(1/x)
    38, 39, 40, 24, 29,                  // exp(-x), square roots
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60};

// The rough cost of forming function f afresh, in multiplications: the
// groups that cost most are the first to keep their values.
constexpr int FreshCost(int f) {
  if (f == 23 || f == 25 || f == 28 || f == 30) return 40;  // a cube root
  if (f >= 20 && f <= 21) return 20;                         // a logarithm
  if (f >= 32 && f <= 40) return 20;                         // an exponential
  if (f >= 22 && f <= 31) return 8;                          // square roots
  if (f > 40) return 40;                                     // a sine or cosine
  return f >= 11 ? 4 : 1;                                    // a power
}

template <Arithmetic P>
class Basis {
 public:
  using T = typename P::Stored;
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "kept values live in memory from AllocateKept");

  Basis(const Problem<T>& problem, std::size_t budget, Workers& workers)
      : problem_(problem), vars_(problem.x.size()) {
    const Index m = problem.points;
    if constexpr (kFused) {
      fused_ = true;
      for (const Variable<T>& x : problem.x) fused_ = fused_ && x.values.stride == 1;
    }
    int base = 0;
    for (size_t v = 0; v < vars_.size(); ++v) {
      Var& var = vars_[v];
      var.slot.fill(-1);
      var.base = base;
      int count = 0;
      for (const int f : kGroupOrder) {
        if (!problem.x[v].candidates[static_cast<size_t>(f)]) continue;
        if (IsFused(f)) continue;
        var.slot[static_cast<size_t>(f)] = count++;
        if ((count - 1) % kLanes == 0) {
          groups_.emplace_back();
          groups_.back().var = static_cast<int>(v);
          groups_.back().first = base + count - 1;
        }
        Group& g = groups_.back();
        g.fun[static_cast<size_t>(g.count++)] = f;
      }
      base += count;
      if (problem.x[v].candidates[1]) constant_ = true;
    }
    sf_.assign(static_cast<size_t>(base), T(0.0f));
    sff_.assign(static_cast<size_t>(base), T(0.0f));
    std::size_t used = 0;
    if (fused_ && !vars_.empty()) PlanFused(budget, &used, workers);
    const std::size_t bytes = static_cast<std::size_t>(m) * kLanes * sizeof(T);
    std::vector<size_t> by_cost;
    for (size_t g = 0; g < groups_.size(); ++g) by_cost.push_back(g);
    const auto cost = [this](size_t g) {
      int c = 0;
      for (int l = 0; l < groups_[g].count; ++l) c += FreshCost(groups_[g].fun[static_cast<size_t>(l)]);
      return c;
    };
    std::stable_sort(by_cost.begin(), by_cost.end(),
                     [&cost](size_t a, size_t b) { return cost(a) > cost(b); });
    for (const size_t at : by_cost) {
      Group& g = groups_[at];
      if (used + bytes > budget) continue;
      used += bytes;
      // Without the memory the group's values are formed afresh instead.
      g.values.reset(static_cast<T*>(AllocateKept(bytes)));
    }
    // Scoring tasks: up to kTaskGroups kept groups of one variable, or one
    // group formed afresh.
    for (size_t g = 0; g < groups_.size();) {
      Task task{static_cast<int>(g), 1};
      while (groups_[g].values && task.count < kTaskGroups && g + 1 < groups_.size() &&
             groups_[g + 1].var == groups_[g].var && groups_[g + 1].values) {
        ++task.count;
        ++g;
      }
      ++g;
      tasks_.push_back(task);
    }
    if constexpr (kByColumn) {
      // The kept values first, in tasks of one group and one block of
      // points; their sums of squares follow, a group at a time.
      const Index blocks = Blocks(m);
      workers.Run(static_cast<Index>(groups_.size()) * blocks, [this, m, blocks](Index t) {
        const Group& g = groups_[static_cast<size_t>(t / blocks)];
        const Column<T> x = problem_.x[static_cast<size_t>(g.var)].values;
        if (!g.values || x.stride != 1) return;
        const Index start = (t % blocks) * kScoreBlock;
        FillBlock(g, start, std::min(kScoreBlock, m - start), g.values.get() + start * kLanes);
      });
    }
    const Index fused = static_cast<Index>(fused_tasks_.size());
    workers.Run(fused + static_cast<Index>(groups_.size()) + 1, [this, m, fused](Index t) {
      if (t < fused) return FusedSums(fused_tasks_[static_cast<size_t>(t)], nullptr, &fused_sff_);
      t -= fused;
      if (t == static_cast<Index>(groups_.size())) {
        T s(kSffStart);
        for (Index i = 0; i < m; ++i) s = P::AddProduct(s, Scaled(T(1.0f), i), Scaled(T(1.0f), i));
        constant_sff_ = s;
        return;
      }
      Fill(groups_[static_cast<size_t>(t)], m);
    });
  }

  // The sums sf of every candidate against resid.
  void Score(const T* resid, Workers& workers) {
    const Index m = problem_.points;
    const Index fused = static_cast<Index>(fused_tasks_.size());
    workers.Run(fused + static_cast<Index>(tasks_.size()) + 1, [this, m, resid, fused](Index t) {
      if (t < fused) return FusedSums(fused_tasks_[static_cast<size_t>(t)], resid, &fused_sf_);
      t -= fused;
      if (t == static_cast<Index>(tasks_.size())) {
        T s(0.0f);
        if (constant_)
          for (Index i = 0; i < m; ++i) s = P::AddProduct(s, resid[i], Scaled(T(1.0f), i));
        constant_sf_ = s;
        return;
      }
      const Task& task = tasks_[static_cast<size_t>(t)];
      Group* g = &groups_[static_cast<size_t>(task.first)];
      if (!g->values) return ScoreFresh(*g, m, resid);
      switch (task.count) {
        case 1: return ScoreKept<1>(g, m, resid);
        case 2: return ScoreKept<2>(g, m, resid);
        case 3: return ScoreKept<3>(g, m, resid);
        case 4: return ScoreKept<4>(g, m, resid);
        default: return ScoreKept<5>(g, m, resid);
      }
    });
  }

  // sf and sff of function f of variable v (a candidate of it).
  std::pair<T, T> Sums(size_t v, int f) const {
    if (f == 1) return {constant_sf_, constant_sff_};
    if (IsFused(f)) {
      const size_t at = FusedAt(v, f);
      return {fused_sf_[at], fused_sff_[at]};
    }
    const size_t at = static_cast<size_t>(vars_[v].base + vars_[v].slot[static_cast<size_t>(f)]);
    return {sf_[at], sff_[at]};
  }

  // Whether FormColumn takes the values of x: P forms columns and x lies
  // point after point.
  static bool FormsColumns(Column<T> x) { return (kByGroup || kByColumn) && x.stride == 1; }

  // out[i] = P::Basis(x[i], f) for i = 0..len-1, bit for bit, by P's forms
  // of many points at once (the one function as a group of one where P
  // forms groups: its logarithm, root or exponential formed for a block of
  // points together).
  static void FormColumn(const T* x, Index len, int f, T* out) {
    if constexpr (kByGroup) {
      P::BasisGroup(x, len, &f, 1, out, 1);
    } else if constexpr (kByColumn) {
      P::BasisColumn(x, len, f, out, 1);
    } else {
      for (Index i = 0; i < len; ++i) out[i] = P::Basis(x[i], f);
    }
  }

  // The kept values of function f of variable v at point i, with the
  // distance between points, or nullptr when they are not kept.
  const T* Kept(size_t v, int f) const {
    const int slot = vars_[v].slot[static_cast<size_t>(f)];
    if (slot < 0) return nullptr;
    const Group& g = groups_[GroupOf(v, slot)];
    if (!g.values) return nullptr;
    return g.values.get() + (slot % kLanes);
  }

 private:
  struct Var {
    int base = 0;                             // first slot in sf_, sff_
    std::array<int, kFunctions + 1> slot{};   // slot of function f, or -1
  };
  struct Group {
    int var = 0;
    int first = 0;                            // its first slot in sf_, sff_
    int count = 0;                            // 1..kLanes functions
    std::array<int, kLanes> fun{};
    std::unique_ptr<T[], KeptDeleter> values;  // m x kLanes, or none
  };

  struct Task {
    int first;   // its first group
    int count;   // groups, 1..kTaskGroups
  };
  // Four variables of the fused sums: their x interleaved (xq[i * 4 + v],
  // 1 in the lanes beyond the variables), the shared values kept of each
  // family, in the same layout, or none, and for each kind of functions
  // the lanes that take any of it (bit v).
  struct FusedQuad {
    size_t first = 0;
    int lanes = 0;
    std::unique_ptr<T[], KeptDeleter> x;
    std::array<std::unique_ptr<T[], KeptDeleter>, kFamilies> t;
    std::array<unsigned, kFamilies + 3> takes{};
  };
  static constexpr int kPositive = -3;        // functions 2..10, x^1..x^9
  static constexpr int kReciprocalLow = -2;   // functions 11..14, x^-1..x^-4
  static constexpr int kReciprocalHigh = -1;  // functions 15..19, x^-5..x^-9
  static constexpr int kKinds = kFamilies + 3;
  // A task of the fused sums: some kinds of functions of four variables
  // (kPositive, kReciprocalLow, kReciprocalHigh or a Family), taken a block
  // of points at a time, so that the later kinds find the block's x in the
  // cache; the fewer threads, the more kinds a task.
  struct FusedTask {
    int quad = 0;
    int count = 0;
    std::array<int, kKinds> kinds{};
    int cost = 0;
  };
  // Points a fused task takes in one block (the x of four variables: 128 KB).
  static constexpr Index kFusedBlock = Index{1} << 12;

  // Functions 2..40, whose sums P lets PowerSums and SharedSums form.
  bool IsFused(int f) const { return fused_ && f >= 2 && f <= 40; }
  static size_t FusedAt(size_t v, int f) {
    return v * static_cast<size_t>(kFunctions + 1) + static_cast<size_t>(f);
  }
  static int KindOf(int f) {
    return f <= 10 ? kPositive : f <= 14 ? kReciprocalLow : f <= 19 ? kReciprocalHigh : FamilyOf(f);
  }

  // The quads and their tasks, one for each kind any of the four variables
  // takes; the interleaved x of every quad; the shared values kept while
  // the budget lasts, those dearest to form first (cube roots, then the
  // exponentials, then the logarithms). All formed here.
  void PlanFused(std::size_t budget, std::size_t* used, Workers& workers) {
    static_assert(kPowerLanes == kSharedLanes);
    constexpr size_t kQ = kSharedLanes;
    const size_t vars = vars_.size();
    const Index m = problem_.points;
    fused_sf_.assign(vars * static_cast<size_t>(kFunctions + 1), T(0.0f));
    fused_sff_.assign(vars * static_cast<size_t>(kFunctions + 1), T(0.0f));
    const std::size_t bytes = static_cast<std::size_t>(m) * kQ * sizeof(T);
    quads_.resize((vars + kQ - 1) / kQ);
    for (size_t q = 0; q < quads_.size(); ++q) {
      FusedQuad& quad = quads_[q];
      quad.first = q * kQ;
      quad.lanes = static_cast<int>(std::min(kQ, vars - quad.first));
      for (int v = 0; v < quad.lanes; ++v)
        for (int f = 2; f <= 40; ++f)
          if (problem_.x[quad.first + static_cast<size_t>(v)].candidates[static_cast<size_t>(f)])
            quad.takes[static_cast<size_t>(KindOf(f) + 3)] |= 1u << v;
      // The interleaved x are needed whatever the budget; they count in it.
      quad.x.reset(static_cast<T*>(AllocateKept(bytes)));
      if (!quad.x) throw std::bad_alloc();
      *used += bytes;
    }
    std::vector<std::pair<size_t, Family>> kept;
    for (const Family f : {Family::kCubeRoot, Family::kExp, Family::kExpInverse,
                           Family::kExpMinus, Family::kLog})
      for (size_t q = 0; q < quads_.size(); ++q) {
        if (!quads_[q].takes[static_cast<size_t>(static_cast<int>(f) + 3)] || *used + bytes > budget)
          continue;
        quads_[q].t[static_cast<size_t>(f)].reset(static_cast<T*>(AllocateKept(bytes)));
        if (!quads_[q].t[static_cast<size_t>(f)]) continue;
        *used += bytes;
        kept.push_back({q, f});
      }
    // The rough time a point of four variables takes in each kind, in
    // units of about 0.8 ns on a current processor.
    const auto cost = [this](size_t q, int kind) {
      switch (kind) {
        case kPositive: return 3;
        case kReciprocalLow: return 7;
        case kReciprocalHigh: return 9;
        case static_cast<int>(Family::kSquareRoot): return 6;
        case static_cast<int>(Family::kFourthRoot): return 11;
        default: break;
      }
      const bool cube = kind == static_cast<int>(Family::kCubeRoot);
      if (quads_[q].t[static_cast<size_t>(kind)]) return cube ? 9 : 4;
      return cube ? 70 : 30;
    };
    // The threads less the other scoring tasks (the groups and the
    // constant) shared among the quads by their cost, at least one task a
    // quad, so that every task begins at once and the workers end
    // together; in each quad its kinds, the dearest first, each to the
    // task with the least so far. With one thread one task a quad, which
    // reads each block of x once a pass.
    const size_t threads = static_cast<size_t>(workers.threads());
    const size_t others = groups_.size() + 1;
    const size_t most = std::max(threads > others ? threads - others : 1, quads_.size());
    std::vector<std::vector<int>> kinds(quads_.size());
    std::vector<long> quad_cost(quads_.size(), 0);
    long total = 0;
    for (size_t q = 0; q < quads_.size(); ++q) {
      for (int kind = kPositive; kind < kFamilies; ++kind)
        if (quads_[q].takes[static_cast<size_t>(kind + 3)]) {
          kinds[q].push_back(kind);
          quad_cost[q] += cost(q, kind);
        }
      total += quad_cost[q];
      std::stable_sort(kinds[q].begin(), kinds[q].end(),
                       [&cost, q](int a, int b) { return cost(q, a) > cost(q, b); });
    }
    size_t left = most;
    for (size_t q = 0; q < quads_.size(); ++q) {
      // This quad's share of the tasks left, rounded, leaving one for each
      // quad after it.
      const long rest = total;
      total -= quad_cost[q];
      const size_t after = quads_.size() - q - 1;
      size_t share = rest > 0 ? static_cast<size_t>(
                                    (static_cast<long>(left) * quad_cost[q] + rest / 2) / rest)
                              : 1;
      share = std::clamp<size_t>(share, 1, left > after ? left - after : 1);
      share = std::min(share, std::max<size_t>(kinds[q].size(), 1));
      left -= std::min(left, share);
      std::vector<FusedTask> tasks(share);
      for (const int kind : kinds[q]) {
        FusedTask* least = &tasks[0];
        for (FusedTask& task : tasks)
          if (task.cost < least->cost) least = &task;
        least->quad = static_cast<int>(q);
        least->kinds[static_cast<size_t>(least->count++)] = kind;
        least->cost += cost(q, kind);
      }
      for (const FusedTask& task : tasks)
        if (task.count > 0) fused_tasks_.push_back(task);
    }
    std::stable_sort(fused_tasks_.begin(), fused_tasks_.end(),
                     [](const FusedTask& a, const FusedTask& b) { return a.cost > b.cost; });
    if constexpr (kFused) {
      const Index blocks = Blocks(m);
      workers.Run(static_cast<Index>(quads_.size()) * blocks, [this, m, blocks](Index task) {
        FusedQuad& quad = quads_[static_cast<size_t>(task / blocks)];
        const Index start = (task % blocks) * kScoreBlock;
        const Index end = std::min(m, start + kScoreBlock);
        for (size_t v = 0; v < kQ; ++v) {
          const bool var = v < static_cast<size_t>(quad.lanes);
          const double* x = var ? problem_.x[quad.first + v].values.data : nullptr;
          for (Index i = start; i < end; ++i)
            quad.x[static_cast<size_t>(i) * kQ + v] = var ? x[i] : 1.0;
        }
      });
      workers.Run(static_cast<Index>(kept.size()) * blocks, [this, &kept, m, blocks](Index task) {
        const auto [q, f] = kept[static_cast<size_t>(task / blocks)];
        FusedQuad& quad = quads_[q];
        const Index start = (task % blocks) * kScoreBlock;
        SharedValues(f, quad.x.get() + start * static_cast<Index>(kQ),
                     std::min(kScoreBlock, m - start),
                     quad.takes[static_cast<size_t>(static_cast<int>(f) + 3)],
                     quad.t[static_cast<size_t>(f)].get() + start * static_cast<Index>(kQ));
      });
    } else {
      (void)workers;
    }
  }

  // The sums of a fused task against resid (or of squares without it) into
  // sums, each from its start and carried from block to block.
  void FusedSums(const FusedTask& task, const T* resid, std::vector<T>* sums) {
    if constexpr (kFused) {
      const Index m = problem_.points;
      const FusedQuad& quad = quads_[static_cast<size_t>(task.quad)];
      const double* scale = problem_.scale;
      const double start = resid ? 0.0 : static_cast<double>(kSffStart);
      constexpr size_t kRow = kPowerExponents * kPowerLanes;
      std::array<std::array<double, kRow>, kKinds> s;
      for (auto& row : s) row.fill(start);
      for (Index b = 0; b < m; b += kFusedBlock) {
        const Index len = std::min(kFusedBlock, m - b);
        const double* x = quad.x.get() + b * kPowerLanes;
        const double* r = resid ? resid + b : nullptr;
        const double* w = scale ? scale + b : nullptr;
        for (int k = 0; k < task.count; ++k) {
          const int kind = task.kinds[static_cast<size_t>(k)];
          double* sk = s[static_cast<size_t>(k)].data();
          if (kind < 0) {
            PowerSums(x, len, r, w, PowerKinds{kind == kPositive, kind == kReciprocalLow,
                                               kind == kReciprocalHigh},
                      sk);
          } else {
            const double* t = quad.t[static_cast<size_t>(kind)].get();
            SharedSums(static_cast<Family>(kind), x, t ? t + b * kSharedLanes : nullptr,
                       quad.takes[static_cast<size_t>(kind + 3)], len, r, w, sk);
          }
        }
      }
      for (int k = 0; k < task.count; ++k) {
        const int kind = task.kinds[static_cast<size_t>(k)];
        const unsigned lanes = quad.takes[static_cast<size_t>(kind + 3)];
        const double* sk = s[static_cast<size_t>(k)].data();
        for (int v = 0; v < kSharedLanes; ++v) {
          if (!(lanes >> v & 1u)) continue;
          const size_t var = quad.first + static_cast<size_t>(v);
          if (kind < 0) {
            const int from = kind == kPositive ? 2 : kind == kReciprocalLow ? 11 : 15;
            const int to = kind == kPositive ? 10 : kind == kReciprocalLow ? 14 : 19;
            for (int f = from; f <= to; ++f)
              (*sums)[FusedAt(var, f)] = sk[PowerRow(f <= 10 ? f - 1 : 10 - f) * kPowerLanes + v];
          } else {
            int count = 0;
            const int* funs = FamilyFunctions(static_cast<Family>(kind), &count);
            for (int j = 0; j < count; ++j)
              (*sums)[FusedAt(var, funs[j])] = sk[j * kSharedLanes + v];
          }
        }
      }
    } else {
      (void)task, (void)resid, (void)sums;
    }
  }

  size_t GroupOf(size_t v, int slot) const {
    size_t g = 0;
    while (groups_[g].var != static_cast<int>(v)) ++g;
    return g + static_cast<size_t>(slot / kLanes);
  }

  // Whether P forms the values of a function at many points at once.
  static constexpr bool kByColumn =
      requires(const T* p, T* q) { P::BasisColumn(p, Index{1}, 1, q, Index{1}); };
  // Whether P forms a group of functions of a variable at once.
  static constexpr bool kByGroup = requires(const T* p, const int* f, T* q) {
    P::BasisGroup(p, Index{1}, f, 1, q, Index{1});
  };
  // Whether P's sums are those of the double scoring kernel.
  static constexpr bool kDoubleSums = [] {
    if constexpr (requires { P::kDoubleSums; }) return std::is_same_v<T, double> && P::kDoubleSums;
    else return false;
  }();
  // Whether the sums of functions 2..40 are formed by PowerSums and
  // SharedSums, their values never stored.
  static constexpr bool kFused = [] {
    if constexpr (requires { P::kCatalogueInDouble; }) return kDoubleSums && P::kCatalogueInDouble;
    else return false;
  }();

  // A basis value at point i scaled by the row's weight, when there are
  // weights.
  T Scaled(T v, Index i) const {
    return problem_.scale ? P::Round(P::Widen(v) * P::Widen(problem_.scale[i])) : v;
  }

  // The group's values at len points from `start` into rows, kLanes a point.
  void FillBlock(const Group& g, Index start, Index len, T* rows) const {
    const T* x = problem_.x[static_cast<size_t>(g.var)].values.data + start;
    if constexpr (kByGroup) {
      P::BasisGroup(x, len, g.fun.data(), g.count, rows, kLanes);
    } else {
      for (int l = 0; l < g.count; ++l)
        P::BasisColumn(x, len, g.fun[static_cast<size_t>(l)], rows + l, kLanes);
    }
    if (problem_.scale)
      for (Index i = 0; i < len; ++i)
        for (int l = 0; l < g.count; ++l) rows[i * kLanes + l] = Scaled(rows[i * kLanes + l], start + i);
    for (int l = g.count; l < kLanes; ++l)
      for (Index i = 0; i < len; ++i) rows[i * kLanes + l] = T(0.0f);
  }

  // The running sums of groups g[0..G-1] against resid carried over len
  // rows of kept values (rows[u] the first of group u).
  template <int G>
  static void AddRows(const T* const* rows, Index len, const T* resid, T (*sum)[kLanes]) {
    if constexpr (kDoubleSums) {
      ScoreDoubleRows(rows, G, len, resid, &sum[0][0]);
    } else {
      for (Index i = 0; i < len; ++i) {
        const T r = resid[i];
        for (int u = 0; u < G; ++u) {
          const T* v = rows[u] + i * kLanes;
          for (int l = 0; l < kLanes; ++l) sum[u][l] = P::AddProduct(sum[u][l], r, v[l]);
        }
      }
    }
  }

  // The running sums of squares of the lanes carried over len rows.
  static void AddSquares(const T* rows, Index len, T* sff) {
    for (Index i = 0; i < len; ++i)
      for (int l = 0; l < kLanes; ++l) sff[l] = P::AddProduct(sff[l], rows[i * kLanes + l], rows[i * kLanes + l]);
  }

  // The group's sums of squares, and its values when they are kept (formed
  // here unless the constructor formed them by blocks). Each function's sum
  // runs over the points in their order, however the values are formed.
  void Fill(Group& g, Index m) {
    const Column<T> x = problem_.x[static_cast<size_t>(g.var)].values;
    T sff[kLanes];
    for (int l = 0; l < kLanes; ++l) sff[l] = T(kSffStart);
    bool done = false;
    if constexpr (kByColumn) {
      if (x.stride == 1) {
        if (g.values) {
          AddSquares(g.values.get(), m, sff);
        } else {
          std::vector<T> scratch(static_cast<size_t>(kScoreBlock) * kLanes);
          for (Index start = 0; start < m; start += kScoreBlock) {
            const Index len = std::min(kScoreBlock, m - start);
            FillBlock(g, start, len, scratch.data());
            AddSquares(scratch.data(), len, sff);
          }
        }
        done = true;
      }
    }
    if (!done) {
      T* row = g.values.get();
      for (Index i = 0; i < m; ++i) {
        const T xi = x[i];
        for (int l = 0; l < g.count; ++l) {
          const T v = Scaled(P::Basis(xi, g.fun[static_cast<size_t>(l)]), i);
          sff[l] = P::AddProduct(sff[l], v, v);
          if (row) row[l] = v;
        }
        if (row) {
          for (int l = g.count; l < kLanes; ++l) row[l] = T(0.0f);
          row += kLanes;
        }
      }
    }
    for (int l = 0; l < g.count; ++l) sff_[static_cast<size_t>(g.first + l)] = sff[l];
  }

  // Groups g[0..G-1] with kept values, side by side: G * kLanes running
  // sums in one pass over the points.
  template <int G>
  void ScoreKept(const Group* g, Index m, const T* resid) {
    if constexpr (std::is_same_v<P, Single>) {
      const float* rows[G];
      float out[G * kLanes];
      for (int u = 0; u < G; ++u) rows[u] = g[u].values.get();
      static_assert(kLanes == 8, "ScoreFloatRows takes 8 lanes a point");
      ScoreFloatRows(rows, G, m, resid, out);
      for (int u = 0; u < G; ++u)
        for (int l = 0; l < g[u].count; ++l)
          sf_[static_cast<size_t>(g[u].first + l)] = out[u * kLanes + l];
      return;
    }
    T sum[G][kLanes];
    const T* row[G];
    for (int u = 0; u < G; ++u) {
      row[u] = g[u].values.get();
      for (int l = 0; l < kLanes; ++l) sum[u][l] = T(0.0f);
    }
    AddRows<G>(row, m, resid, sum);
    for (int u = 0; u < G; ++u)
      for (int l = 0; l < g[u].count; ++l) sf_[static_cast<size_t>(g[u].first + l)] = sum[u][l];
  }

  // A group without kept values: its functions formed afresh, a block of
  // points at a time where P forms columns, the sums carried from block to
  // block in the order of the points.
  void ScoreFresh(const Group& g, Index m, const T* resid) {
    T sum[1][kLanes];
    for (int l = 0; l < kLanes; ++l) sum[0][l] = T(0.0f);
    const Column<T> x = problem_.x[static_cast<size_t>(g.var)].values;
    bool done = false;
    if constexpr (kByColumn) {
      if (x.stride == 1) {
        std::vector<T> scratch(static_cast<size_t>(std::min(kScoreBlock, m)) * kLanes);
        const T* rows[1] = {scratch.data()};
        for (Index start = 0; start < m; start += kScoreBlock) {
          const Index len = std::min(kScoreBlock, m - start);
          FillBlock(g, start, len, scratch.data());
          AddRows<1>(rows, len, resid + start, sum);
        }
        done = true;
      }
    }
    if (!done) {
      for (Index i = 0; i < m; ++i) {
        const T r = resid[i];
        const T xi = x[i];
        for (int l = 0; l < g.count; ++l)
          sum[0][l] =
              P::AddProduct(sum[0][l], r, Scaled(P::Basis(xi, g.fun[static_cast<size_t>(l)]), i));
      }
    }
    for (int l = 0; l < g.count; ++l) sf_[static_cast<size_t>(g.first + l)] = sum[0][l];
  }

  const Problem<T>& problem_;
  std::vector<Var> vars_;
  std::vector<Group> groups_;
  std::vector<Task> tasks_;
  // With fused_, the sums of functions 2..40 (FusedAt), the quads of
  // variables and their tasks.
  bool fused_ = false;
  std::vector<FusedQuad> quads_;
  std::vector<FusedTask> fused_tasks_;
  std::vector<T> fused_sf_;
  std::vector<T> fused_sff_;
  std::vector<T> sf_;
  std::vector<T> sff_;
  bool constant_ = false;
  T constant_sf_{};
  T constant_sff_{};
};

inline bool Earlier(const std::vector<Term>& chosen, int column, int function) {
  for (const Term& t : chosen)
    if (t.column == column && t.function == function) return true;
  return false;
}

}  // namespace detail

template <Arithmetic P>
ForwardSelection<typename P::Stored> Select(
    const Problem<typename P::Stored>& problem, const SelectOptions& options,
    Matrix<typename P::Stored> design, typename P::Stored* coef, typename P::Stored* resid,
    const std::function<void(const Step<typename P::Stored>&)>& on_step) {
  using T = typename P::Stored;
  using W = typename P::Wide;
  const Index m = problem.points;
  const Index limit = options.limit > 1 ? options.limit : 1;
  const Column<T> y = problem.y;
  const T* scale = problem.scale;
  ForwardSelection<T> out;
  std::optional<Workers> own;  // when the caller hands none
  Workers& workers = options.workers != nullptr ? *options.workers : own.emplace(options.threads);
  const auto tasks = [&workers](Index count, const auto& fn) { workers.Run(count, fn); };

  out.total = SumOfSquares<P>(y, m);
  for (Index i = 0; i < m; ++i) resid[i] = y[i];
  detail::Basis<P> basis(problem, options.basis_bytes, workers);

  // The normal equations' sums, kept as summed (leading dimension limit),
  // and the copy that is solved.
  std::vector<T> sums(static_cast<size_t>(limit * limit));
  std::vector<T> rhs(static_cast<size_t>(limit));
  std::vector<T> a(static_cast<size_t>(limit * limit));
  std::vector<T> b(static_cast<size_t>(limit));
  std::vector<Index> order(static_cast<size_t>(limit));

  T s = out.total;
  bool intercept = false;
  // The best candidate, kept from step to step: a later step in which
  // nothing scores takes the previous step's term again.
  Term best_term{0, 0};
  size_t best_var = 0;
  std::vector<Term>& chosen = out.chosen;
  Index n = 0;
  Status status = Status::kOk;
  bool stays = false;
  // The candidates of the step under way and of the one before, as scored.
  std::vector<ScoredTerm<T>> scored, scored_before;
  for (;;) {
    n = static_cast<Index>(chosen.size()) + 1;
    basis.Score(resid, workers);
    T best(0.0f);
    scored_before.swap(scored);
    scored.clear();
    for (size_t v = 0; v < problem.x.size(); ++v) {
      const Variable<T>& var = problem.x[v];
      for (int f = 1; f <= kFunctions; ++f) {
        if (!var.candidates[static_cast<size_t>(f)]) continue;
        if (f == 1 && intercept) continue;
        if (detail::Earlier(chosen, var.column, f)) continue;
        const auto [sf, sff] = basis.Sums(v, f);
        const W sfw = P::Widen(sf);
        const T q = P::Round(sfw * sfw / P::Widen(sff) / P::Widen(s));
        if (options.top > 0) scored.push_back({Term{f == 1 ? 0 : var.column, f}, q});
        if (Magnitude(q) > Magnitude(best)) {
          best = q;
          best_var = v;
          best_term = Term{var.column, f};
        }
      }
    }
    if (best == T(0.0f) && n == 1) {
      // Every candidate is orthogonal to the data: there is no first term.
      out.status = Status::kNoFirstTerm;
      return out;
    }
    if (best_term.function == 1) {
      intercept = true;
      best_term.column = 0;
    }
    chosen.push_back(best_term);
    const Index k = n - 1;

    // The new design column.
    const int f = best_term.function;
    const T* kept = f == 1 ? nullptr : basis.Kept(best_var, f);
    const Column<T> x = f == 1 ? Column<T>{} : problem.x[best_var].values;
    workers.Run(detail::Blocks(m), [&](Index blk) {
      const Index start = blk * detail::kScoreBlock;
      const Index end = std::min(m, start + detail::kScoreBlock);
      if (!kept && f != 1 && design.point_stride == 1 && basis.FormsColumns(x)) {
        T* column = &design(k, start);
        basis.FormColumn(x.data + start, end - start, f, column);
        if (scale)
          for (Index i = start; i < end; ++i)
            column[i - start] = P::Round(P::Widen(column[i - start]) * P::Widen(scale[i]));
        return;
      }
      for (Index i = start; i < end; ++i)
        design(k, i) = kept ? kept[i * detail::kLanes]
                            : !scale ? (f == 1 ? T(1.0f) : P::Basis(x[i], f))
                                     : P::Round(P::Widen(f == 1 ? T(1.0f) : P::Basis(x[i], f)) *
                                                P::Widen(scale[i]));
    });

    // The new row of sums, the equations of terms 0..k solved, and the
    // figures, the diagonal sums serving as the terms' sums of squares.
    NormalRows<P>(design, y, k, n, m, sums.data(), limit, rhs.data(), tasks);
    status = SolveSums<P>(sums.data(), limit, rhs.data(), n, a.data(), b.data(), order.data(),
                          coef);
    const Figures<T> fig =
        FitFigures<P>(design, y, coef, n, m, resid, tasks, sums.data(), limit + 1);

    const T previous = s;
    s = fig.S;
    stays = status == Status::kOk && s < previous && fig.C < T(kMaxCompact) &&
            fig.F > T(kMinF);
    out.steps.push_back(Step<T>{best_term, fig.S, fig.C, fig.F, status, stays});
    if (on_step) on_step(out.steps.back());
    if (!(s > T(kExactFit) && n < limit && stays)) break;
  }

  if (status != Status::kOk && n < 2) {
    out.status = status;
    return out;
  }
  const Index kept_terms = stays ? n : std::max<Index>(n - 1, 1);
  out.terms.assign(chosen.begin(), chosen.begin() + kept_terms);
  if (options.top > 0) {
    out.best = kept_terms == n ? std::move(scored) : std::move(scored_before);
    // A score that is not a number sorts last.
    const auto key = [](T q) { return q == q ? Magnitude(q) : T(-1.0f); };
    std::stable_sort(out.best.begin(), out.best.end(),
                     [&key](const ScoredTerm<T>& u, const ScoredTerm<T>& v) {
                       return key(u.score) > key(v.score);
                     });
    if (out.best.size() > static_cast<size_t>(options.top))
      out.best.resize(static_cast<size_t>(options.top));
  }
  if (kept_terms > 1) {
    std::vector<int> columns, functions;
    for (const Term& t : out.terms) {
      columns.push_back(t.column);
      functions.push_back(t.function);
    }
    SHSORT(columns.data(), functions.data(), static_cast<int>(kept_terms), true);
    for (size_t k = 0; k < out.terms.size(); ++k) out.terms[k] = Term{columns[k], functions[k]};
  }
  return out;
}

}  // namespace velto::engine

#endif  // VELTO_ENGINE_SELECTION_IMPL_H_
