// SPDX-License-Identifier: MIT
#include "engine/dd_products.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/cpu_features.h"

#ifdef VELTO_CPU_DISPATCH
#include <immintrin.h>
#endif

namespace velto::engine {

namespace {

// Four lanes of doubles; the helpers below are always inlined, so the
// vector's passing convention (which depends on AVX) never matters.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
using V4 = double __attribute__((vector_size(32)));


[[gnu::always_inline]] inline V4 Load(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline V4 Splat(double d) { return V4{d, d, d, d}; }

// The rounding error of the product p = a * b of the high parts, exactly:
// by Dekker's split (ah = ash + asl, bh = bsh + bsl) or by one fused
// multiply-add. Both are exact when the error is a multiple of 2^-1074,
// which holds when |a|, |b| >= 2^-485 or either is 0 (kFusedSmallest):
// their lowest bits lie at or above 2^-537, so every partial product's
// lowest bit lies at or above 2^-1074. Then both give the same bits.
// Each form's tile: kRows rows i against 4 * kVecs columns j, a shape the
// results do not depend on (each pair's sum runs over the points in order).
struct Dekker {
  static constexpr bool kSplit = true;
  static constexpr size_t kRows = 2;
  static constexpr size_t kVecs = 2;
  [[gnu::always_inline]] static inline void Error(const V4&, const V4&, const V4& p,
                                                  const V4& ash, const V4& asl, const V4& bsh,
                                                  const V4& bsl, V4* out) {
    *out = ((ash * bsh - p) + ash * bsl + asl * bsh) + asl * bsl;
  }
};

#ifdef VELTO_CPU_DISPATCH
struct Fused {
  static constexpr bool kSplit = false;
  static constexpr size_t kRows = 4;
  static constexpr size_t kVecs = 1;
  // Not always_inline: it is inlined where AvxFused flattens the kernel,
  // whose target allows it. The vectors pass by reference, so that the
  // call has one form whichever target its caller has.
#if defined(__clang__)
  // Clang inlines it as it stands; the vectors pass by reference, so that
  // the call has one form whichever target its caller has.
  [[gnu::target("avx,fma")]] static inline void Error(const V4& ah, const V4& bh, const V4& p,
                                                      const V4&, const V4&, const V4&,
                                                      const V4&, V4* out) {
    *out = Fms(ah, bh, p);
  }
#else
  // GCC inlines Fms where the vectors pass by value.
  [[gnu::always_inline]] static inline void Error(const V4& ah, const V4& bh, const V4& p,
                                                  const V4&, const V4&, const V4&, const V4&,
                                                  V4* out) {
    *out = Fms(ah, bh, p);
  }
#endif
  [[gnu::target("avx,fma")]] static inline V4 Fms(V4 a, V4 b, V4 p) {
    return reinterpret_cast<V4>(_mm256_fmsub_pd(reinterpret_cast<__m256d>(a),
                                                reinterpret_cast<__m256d>(b),
                                                reinterpret_cast<__m256d>(p)));
  }
};
#endif

// Points per pass over the panels: the rows' panel of a pass stays in the
// first-level cache while the columns' panels stream past it. Each pair's
// running sum and error are carried from pass to pass, so the sums are
// those of one pass over all points.
constexpr size_t kPassRows = 128;

// Rows i0 + 0..ni-1 against columns j0 .. j0 + 4 * nv - 1 over the points
// r0..r1-1, continuing the sums s and errors e.
template <class E>
[[gnu::always_inline]] inline void Tile(const DdBlock& b, size_t i0, size_t ni, size_t j0,
                                        size_t nv, size_t r0, size_t r1, double* sums,
                                        double* errs) {
  constexpr size_t kRowsPerTile = E::kRows;
  constexpr size_t kVecs = E::kVecs;
  V4 s[kRowsPerTile][kVecs];
  V4 e[kRowsPerTile][kVecs];
  for (size_t u = 0; u < kRowsPerTile; ++u)
    for (size_t k = 0; k < kVecs; ++k) {
      s[u][k] = Load(sums + 4 * (u * kVecs + k));
      e[u][k] = Load(errs + 4 * (u * kVecs + k));
    }
  for (size_t r = r0; r < r1; ++r) {
    V4 ch[kVecs] = {}, cl[kVecs] = {}, csh[kVecs] = {}, csl[kVecs] = {};
    for (size_t k = 0; k < nv; ++k) {
      const size_t at = DdAt(b.rows, r, j0 + 4 * k);
      ch[k] = Load(b.hl + at);
      cl[k] = Load(b.hl + at + 4);
      if constexpr (E::kSplit) {
        csh[k] = Load(b.ss + at);
        csl[k] = Load(b.ss + at + 4);
      } else {
        csh[k] = csl[k] = Splat(0.0);
      }
    }
    for (size_t u = 0; u < ni; ++u) {
      const size_t i = DdAt(b.rows, r, i0 + u);
      const V4 ah = Splat(b.hl[i]), al = Splat(b.hl[i + 4]);
      V4 ash = Splat(0.0), asl = Splat(0.0);
      if constexpr (E::kSplit) {
        ash = Splat(b.ss[i]);
        asl = Splat(b.ss[i + 4]);
      }
      for (size_t k = 0; k < nv; ++k) {
        const V4 p = ah * ch[k];
        V4 pe;
        E::Error(ah, ch[k], p, ash, asl, csh[k], csl[k], &pe);
        const V4 t = s[u][k] + p;
        const V4 bb = t - s[u][k];
        const V4 te = (s[u][k] - (t - bb)) + (p - bb);
        s[u][k] = t;
        e[u][k] = e[u][k] + (te + (pe + (ah * cl[k] + al * ch[k])));
      }
    }
  }
  for (size_t u = 0; u < ni; ++u)
    for (size_t k = 0; k < nv; ++k) {
      std::memcpy(sums + 4 * (u * kVecs + k), &s[u][k], sizeof(V4));
      std::memcpy(errs + 4 * (u * kVecs + k), &e[u][k], sizeof(V4));
    }
}

template <class E>
[[gnu::always_inline]] inline void Products(const DdBlock& b, size_t i0, size_t i1, DD* out,
                                            size_t out_stride) {
  constexpr size_t kRowsPerTile = E::kRows;
  constexpr size_t kVecs = E::kVecs;
  constexpr size_t kColsPerTile = 4 * kVecs;
  // Each tile's running sums and errors, kRowsPerTile * kVecs vectors (as
  // doubles: a vector of vectors would need their alignment).
  std::vector<double> sums, errs;
  for (size_t ib = i0; ib < i1; ib += kRowsPerTile) {
    const size_t ni = std::min(kRowsPerTile, i1 - ib);
    const size_t jend = ib + ni;  // columns 0 .. the block's last row
    const size_t tiles = (jend + kColsPerTile - 1) / kColsPerTile;
    const size_t per = kRowsPerTile * kVecs * 4;
    sums.assign(tiles * per, 0.0);
    errs.assign(tiles * per, 0.0);
    for (size_t r0 = 0; r0 < b.rows; r0 += kPassRows) {
      const size_t r1 = std::min(b.rows, r0 + kPassRows);
      for (size_t tile = 0; tile < tiles; ++tile) {
        const size_t jb = tile * kColsPerTile;
        const size_t nv = (std::min(kColsPerTile, jend - jb) + 3) / 4;
        double* ts = &sums[tile * per];
        double* te = &errs[tile * per];
        // ni as a constant in each call, so that the tile's loops unroll
        // (a plain switch: a lambda would be a function of its own, without
        // the caller's target).
        static_assert(kRowsPerTile <= 4);
        switch (ni) {
          case 4:
            if constexpr (kRowsPerTile >= 4) Tile<E>(b, ib, 4, jb, nv, r0, r1, ts, te);
            break;
          case 3:
            if constexpr (kRowsPerTile >= 3) Tile<E>(b, ib, 3, jb, nv, r0, r1, ts, te);
            break;
          case 2: Tile<E>(b, ib, 2, jb, nv, r0, r1, ts, te); break;
          default: Tile<E>(b, ib, 1, jb, nv, r0, r1, ts, te); break;
        }
      }
    }
    for (size_t tile = 0; tile < tiles; ++tile)
      for (size_t u = 0; u < ni; ++u)
        for (size_t k = 0; k < kVecs; ++k)
          for (size_t l = 0; l < 4; ++l) {
            const size_t i = ib + u;
            const size_t j = tile * kColsPerTile + 4 * k + l;
            if (j > i) continue;
            const size_t at = ((tile * kRowsPerTile + u) * kVecs + k) * 4 + l;
            out[i * out_stride + j] = DD(sums[at]) + DD(errs[at]);
          }
  }
}

void Plain(const DdBlock& b, size_t i0, size_t i1, DD* out, size_t out_stride) {
  Products<Dekker>(b, i0, i1, out, out_stride);
}

#ifdef VELTO_CPU_DISPATCH
[[gnu::target("avx")]] void Avx(const DdBlock& b, size_t i0, size_t i1, DD* out,
                                size_t out_stride) {
  Products<Dekker>(b, i0, i1, out, out_stride);
}

[[gnu::target("avx,fma"), gnu::flatten]] void AvxFused(const DdBlock& b, size_t i0, size_t i1,
                                                        DD* out, size_t out_stride) {
  Products<Fused>(b, i0, i1, out, out_stride);
}
#endif

}  // namespace

bool DdFusedExact(const DdBlock& block) { return block.smallest >= kFusedSmallest; }

void DdCrossProducts(const DdBlock& block, size_t i0, size_t i1, DD* out, size_t out_stride,
                     DdKernel kernel) {
#ifdef VELTO_CPU_DISPATCH
  const bool fused = kernel == DdKernel::kAny && DdFusedExact(block) &&
                     CpuHas(CpuFeature::kAvx) && CpuHas(CpuFeature::kFma);
  if (fused) return AvxFused(block, i0, i1, out, out_stride);
  if (CpuHas(CpuFeature::kAvx)) return Avx(block, i0, i1, out, out_stride);
#else
  (void)kernel;
#endif
  Plain(block, i0, i1, out, out_stride);
}

}  // namespace velto::engine
