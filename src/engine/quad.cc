#include "engine/quad.h"

// libquadmath's functions, declared here: its header is GCC's own and not
// on every compiler's path, while the library links with both.
extern "C" {
velto::engine::Quad logq(velto::engine::Quad);
velto::engine::Quad expq(velto::engine::Quad);
velto::engine::Quad sqrtq(velto::engine::Quad);
velto::engine::Quad cbrtq(velto::engine::Quad);
velto::engine::Quad sinq(velto::engine::Quad);
velto::engine::Quad cosq(velto::engine::Quad);
velto::engine::Quad nanq(const char*);
}

namespace velto::engine {

Quad PowQ(Quad x, int k) {
  unsigned e = k < 0 ? static_cast<unsigned>(-k) : static_cast<unsigned>(k);
  Quad r = 1;
  Quad b = x;
  while (e != 0) {
    if (e & 1u) r *= b;
    e >>= 1;
    if (e != 0) b *= b;
  }
  return k < 0 ? 1 / r : r;
}

Quad FofxQ(Quad x, int n) {
  if (n >= 1 && n <= 10) return PowQ(x, n - 1);
  if (n >= 11 && n <= 19) return PowQ(x, 10 - n);
  // The real powers follow the library power: no value below zero.
  if (n >= 22 && n <= 31 && x < 0) return nanq("");
  switch (n) {
    case 20: return logq(x);
    case 21: return x * logq(x);
    case 22: return sqrtq(sqrtq(x));
    case 23: return cbrtq(x);
    case 24: return sqrtq(x);
    case 25: { const Quad c = cbrtq(x); return c * c; }
    case 26: { const Quad r = sqrtq(sqrtq(x)); return r * r * r; }
    case 27: return 1 / sqrtq(sqrtq(x));
    case 28: return 1 / cbrtq(x);
    case 29: return 1 / sqrtq(x);
    case 30: { const Quad c = cbrtq(x); return 1 / (c * c); }
    case 31: { const Quad r = sqrtq(sqrtq(x)); return 1 / (r * r * r); }
    case 32: return expq(x);
    case 33: return x * expq(x);
    case 34: return expq(x) / x;
    case 35: return expq(1 / x);
    case 36: return x * expq(1 / x);
    case 37: return expq(1 / x) / x;
    case 38: return expq(-x);
    case 39: return x * expq(-x);
    case 40: return expq(-x) / x;
    default: break;
  }
  if (n >= 41 && n <= 50) return sinq(static_cast<Quad>(n - 40) * x);
  if (n >= 51 && n <= 60) return cosq(static_cast<Quad>(n - 50) * x);
  return nanq("");
}

}  // namespace velto::engine
