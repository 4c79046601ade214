#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The interactive program's automatic forward selection written with numpy,
for the speed comparison with velto-fit --select=velto (velto_fit_speed.sh):
the same catalogue of 60 functions and range rules, the same score (the share
of the residual one function alone would explain), the same refit of every
term by the normal equations at every step, the same acceptance limits and
stopping rules, in numpy's double precision.

usage: forward_numpy.py DATAFILE [LIMIT]   (column 1 against all others)
"""
import sys

import numpy as np

POWERS = {**{n: n - 1 for n in range(2, 11)}, **{n: 10 - n for n in range(11, 20)}}
ROOTS = {22: 0.25, 23: 1 / 3, 24: 0.5, 25: 2 / 3, 26: 0.75,
         27: -0.25, 28: -1 / 3, 29: -0.5, 30: -2 / 3, 31: -0.75}
# The largest magnitude for powers 2..10 and -1..-9, and the smallest for -1..-9.
BIG = {2: 4e12, 3: 3e9, 4: 1e6, 5: 3e4, 6: 3e3, 7: 700, 8: 300, 9: 100, 10: 60,
       11: 4e12, 12: 3e9, 13: 1e6, 14: 3e4, 15: 3e4, 16: 700, 17: 300, 18: 100, 19: 60}
SMALL = {11: 2e-13, 12: 3e-10, 13: 1e-6, 14: 3e-5, 15: 3e-4, 16: 0.001, 17: 0.003,
         18: 0.01, 19: 0.02}


def suit(n, lo, hi):
    big, small = max(abs(lo), abs(hi)), min(abs(lo), abs(hi))
    if n == 1:
        return True
    if 2 <= n <= 10:
        return big < BIG[n]
    if 11 <= n <= 19:
        return small > SMALL[n] and big < BIG[n] and lo * hi > 0
    if n in (20, 21) or 27 <= n <= 31:
        return lo > 0
    if 22 <= n <= 26:
        return lo >= 0
    if n in (32, 33, 38, 39):
        return big <= 25
    if n in (34, 35, 36, 37, 40):
        return big <= 25 and lo >= 0.04
    w, c = hi - lo, (hi + lo) / 2
    return 1.5 <= w <= 6.3 and 0 <= c <= 3.2


def basis(n, x):
    if n == 1:
        return np.ones_like(x)
    if n in POWERS:
        return x ** POWERS[n]
    if n in ROOTS:
        return x ** ROOTS[n]
    e = {20: lambda: np.log(x), 21: lambda: x * np.log(x), 32: lambda: np.exp(x),
         33: lambda: x * np.exp(x), 34: lambda: np.exp(x) / x, 35: lambda: np.exp(1 / x),
         36: lambda: x * np.exp(1 / x), 37: lambda: np.exp(1 / x) / x,
         38: lambda: np.exp(-x), 39: lambda: x * np.exp(-x), 40: lambda: np.exp(-x) / x}
    if n in e:
        return e[n]()
    return np.sin((n - 40) * x) if n <= 50 else np.cos((n - 50) * x)


def main():
    data = np.loadtxt(sys.argv[1])
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    y, xs = data[:, 0], data[:, 1:]
    m = len(y)
    limit = min(limit, m - 1)
    cands = [(0, 1)]
    for j in range(xs.shape[1]):
        lo, hi = xs[:, j].min(), xs[:, j].max()
        cands += [(j + 1, n) for n in range(2, 41) if suit(n, lo, hi)]
    B = np.column_stack([basis(n, xs[:, c - 1]) if c else np.ones(m) for c, n in cands])
    sff = 1e-19 + np.einsum("ij,ij->j", B, B)
    total = y @ y
    resid, s, chosen, rows = y.copy(), total, [], []
    while True:
        q = (B.T @ resid) ** 2 / sff / s
        q[chosen] = 0.0
        k = int(np.argmax(np.abs(q)))
        chosen.append(k)
        X = B[:, chosen]
        coef = np.linalg.solve(X.T @ X, X.T @ y)
        resid = y - X @ coef
        s_prev, s = s, resid @ resid
        n = len(chosen)
        c = (sff[chosen] * coef ** 2).sum() / total
        f = (m - n) * ((total - s) / s) / n if s > 1e-18 else 0.0
        rows.append((cands[k], s, c, f))
        stays = s < s_prev and c < 10 and f > 100
        if not (stays and s > 1e-18 and n < limit):
            break
    if not stays and len(chosen) > 1:
        chosen.pop()
    for (col, fun), s, c, f in rows:
        print(f"X{col} {fun:2d} {s:.5e} {c:.5e} {f:.5e}")
    print("terms:", sorted(cands[k] for k in chosen))


if __name__ == "__main__":
    main()
