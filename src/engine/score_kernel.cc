// SPDX-License-Identifier: MIT
#include "engine/score_kernel.h"

#include "engine/cpu_features.h"
#include "engine/precision.h"

namespace velto::engine {

namespace {

// Accumulates residual-times-value sums for one to five groups of eight adjacent columns, in float
// or in double. Each public entry picks a wrapper by processor, the wrapper's switch turns the
// run-time group count into a template argument, and the template runs the loops. Both wrappers of
// a type inline the same template, so the arithmetic is written once.
constexpr int kLanes = 8;

template <int G>
[[gnu::always_inline]] inline void Sums(const float* const* rows, std::ptrdiff_t m,
                                        const float* resid, float* out) {
  // Starting from zero means out is overwritten, whatever it held; with m == 0 it receives zeros.
  float s[G][kLanes] = {};
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    const double r = Widen(resid[i]);
    for (int u = 0; u < G; ++u) {
      const float* v = rows[u] + i * kLanes;
      // Rounding at every step makes the order of the points part of the result: at 16777216,
      // adding 0.25 four times leaves the float sum unchanged, where a sum kept in double would
      // reach 16777217.
      for (int l = 0; l < kLanes; ++l) s[u][l] = Round(Widen(s[u][l]) + r * Widen(v[l]));
    }
  }
  for (int u = 0; u < G; ++u)
    for (int l = 0; l < kLanes; ++l) out[u * kLanes + l] = s[u][l];
}

template <int G>
[[gnu::always_inline]] inline void DoubleSums(const double* const* rows, std::ptrdiff_t m,
                                              const double* resid, double* out) {
  double s[G][kLanes];
  // The sums resume from out, so the caller must set it before the first block. Doubles are stored
  // and reloaded exactly, so splitting the points into consecutive blocks does not change the
  // result.
  for (int u = 0; u < G; ++u)
    for (int l = 0; l < kLanes; ++l) s[u][l] = out[u * kLanes + l];
  for (std::ptrdiff_t i = 0; i < m; ++i) {
    const double r = resid[i];
    for (int u = 0; u < G; ++u) {
      const double* v = rows[u] + i * kLanes;
      for (int l = 0; l < kLanes; ++l) s[u][l] = s[u][l] + r * v[l];
    }
  }
  for (int u = 0; u < G; ++u)
    for (int l = 0; l < kLanes; ++l) out[u * kLanes + l] = s[u][l];
}

[[gnu::always_inline]] inline void DoubleDispatch(const double* const* rows, int groups,
                                                  std::ptrdiff_t m, const double* resid,
                                                  double* out) {
  switch (groups) {
    case 1: return DoubleSums<1>(rows, m, resid, out);
    case 2: return DoubleSums<2>(rows, m, resid, out);
    case 3: return DoubleSums<3>(rows, m, resid, out);
    case 4: return DoubleSums<4>(rows, m, resid, out);
    // Five shares the default, so a count outside 1..5 would also read five row pointers and
    // update 40 sums.
    default: return DoubleSums<5>(rows, m, resid, out);
  }
}

void DoublePlain(const double* const* rows, int groups, std::ptrdiff_t m, const double* resid,
                 double* out) {
  DoubleDispatch(rows, groups, m, resid, out);
}

[[gnu::always_inline]] inline void Dispatch(const float* const* rows, int groups,
                                            std::ptrdiff_t m, const float* resid, float* out) {
  switch (groups) {
    case 1: return Sums<1>(rows, m, resid, out);
    case 2: return Sums<2>(rows, m, resid, out);
    case 3: return Sums<3>(rows, m, resid, out);
    case 4: return Sums<4>(rows, m, resid, out);
    default: return Sums<5>(rows, m, resid, out);
  }
}

void Plain(const float* const* rows, int groups, std::ptrdiff_t m, const float* resid,
           float* out) {
  Dispatch(rows, groups, m, resid, out);
}

#ifdef VELTO_CPU_DISPATCH
// The inlined loops are compiled for AVX here, so this may run only after the processor check.
[[gnu::target("avx")]] void Avx(const float* const* rows, int groups, std::ptrdiff_t m,
                                const float* resid, float* out) {
  Dispatch(rows, groups, m, resid, out);
}
[[gnu::target("avx")]] void DoubleAvx(const double* const* rows, int groups, std::ptrdiff_t m,
                                      const double* resid, double* out) {
  DoubleDispatch(rows, groups, m, resid, out);
}
#endif

}  // namespace

void ScoreFloatRows(const float* const* rows, int groups, std::ptrdiff_t m, const float* resid,
                    float* sums) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx)) return Avx(rows, groups, m, resid, sums);
#endif
  Plain(rows, groups, m, resid, sums);
}

void ScoreDoubleRows(const double* const* rows, int groups, std::ptrdiff_t m,
                     const double* resid, double* sums) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx)) return DoubleAvx(rows, groups, m, resid, sums);
#endif
  DoublePlain(rows, groups, m, resid, sums);
}

}  // namespace velto::engine
