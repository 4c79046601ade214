// SPDX-License-Identifier: MIT
#include "engine/dd_products.h"

#include <algorithm>
#include <cstring>

#include "engine/cpu_features.h"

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

constexpr size_t kRowsPerTile = 4;   // i
constexpr size_t kColsPerTile = 32;  // j, a multiple of 4
constexpr size_t kVecs = kColsPerTile / 4;

[[gnu::always_inline]] inline V4 Load(const double* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline V4 Splat(double d) { return V4{d, d, d, d}; }

// Rows i0 + 0..ni-1 against columns j0 .. j0 + 4 * nv - 1 over all points.
[[gnu::always_inline]] inline void Tile(const DdBlock& b, size_t i0, size_t ni, size_t j0,
                                        size_t nv, DD* out, size_t out_stride) {
  V4 s[kRowsPerTile][kVecs];
  V4 e[kRowsPerTile][kVecs];
  for (size_t u = 0; u < kRowsPerTile; ++u)
    for (size_t k = 0; k < kVecs; ++k) s[u][k] = e[u][k] = Splat(0.0);
  for (size_t r = 0; r < b.rows; ++r) {
    const size_t at = r * b.stride;
    V4 ch[kVecs], cl[kVecs], csh[kVecs], csl[kVecs];
    for (size_t k = 0; k < nv; ++k) {
      ch[k] = Load(b.hi + at + j0 + 4 * k);
      cl[k] = Load(b.lo + at + j0 + 4 * k);
      csh[k] = Load(b.sh + at + j0 + 4 * k);
      csl[k] = Load(b.sl + at + j0 + 4 * k);
    }
    for (size_t u = 0; u < ni; ++u) {
      const size_t i = at + i0 + u;
      const V4 ah = Splat(b.hi[i]), al = Splat(b.lo[i]);
      const V4 ash = Splat(b.sh[i]), asl = Splat(b.sl[i]);
      for (size_t k = 0; k < nv; ++k) {
        const V4 p = ah * ch[k];
        const V4 pe = ((ash * csh[k] - p) + ash * csl[k] + asl * csh[k]) + asl * csl[k];
        const V4 t = s[u][k] + p;
        const V4 bb = t - s[u][k];
        const V4 te = (s[u][k] - (t - bb)) + (p - bb);
        s[u][k] = t;
        e[u][k] = e[u][k] + (te + (pe + (ah * cl[k] + al * ch[k])));
      }
    }
  }
  for (size_t u = 0; u < ni; ++u) {
    const size_t i = i0 + u;
    for (size_t k = 0; k < nv; ++k)
      for (size_t l = 0; l < 4; ++l) {
        const size_t j = j0 + 4 * k + l;
        if (j > i) break;
        out[i * out_stride + j] = DD(s[u][k][l]) + DD(e[u][k][l]);
      }
  }
}

[[gnu::always_inline]] inline void Products(const DdBlock& b, size_t i0, size_t i1, DD* out,
                                            size_t out_stride) {
  for (size_t ib = i0; ib < i1; ib += kRowsPerTile) {
    const size_t ni = std::min(kRowsPerTile, i1 - ib);
    const size_t jend = ib + ni;  // columns 0 .. the block's last row
    for (size_t jb = 0; jb < jend; jb += kColsPerTile) {
      const size_t nv = (std::min(kColsPerTile, jend - jb) + 3) / 4;
      switch (ni) {
        case 4: Tile(b, ib, 4, jb, nv, out, out_stride); break;
        case 3: Tile(b, ib, 3, jb, nv, out, out_stride); break;
        case 2: Tile(b, ib, 2, jb, nv, out, out_stride); break;
        default: Tile(b, ib, 1, jb, nv, out, out_stride); break;
      }
    }
  }
}

void Plain(const DdBlock& b, size_t i0, size_t i1, DD* out, size_t out_stride) {
  Products(b, i0, i1, out, out_stride);
}

#ifdef VELTO_CPU_DISPATCH
[[gnu::target("avx")]] void Avx(const DdBlock& b, size_t i0, size_t i1, DD* out,
                                size_t out_stride) {
  Products(b, i0, i1, out, out_stride);
}
#endif

}  // namespace

void DdCrossProducts(const DdBlock& block, size_t i0, size_t i1, DD* out, size_t out_stride) {
#ifdef VELTO_CPU_DISPATCH
  if (CpuHas(CpuFeature::kAvx)) return Avx(block, i0, i1, out, out_stride);
#endif
  Plain(block, i0, i1, out, out_stride);
}

}  // namespace velto::engine
