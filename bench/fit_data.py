#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes a table for the speed runs of velto-fit: POINTS points of a
dependent column (the first) and 8 independent ones, free format, one point
a line. The dependent column is a known formula of five of them with noise
of 1E-3 of its standard deviation.

usage: fit_data.py POINTS [SEED] [--csv] [--extra=K] > FILE
  --csv      a CSV table whose first line names the columns (y, x1, ...)
  --extra=K  K more columns of uniform noise after the 8 (default 0): with
             K = 2 the table has 11 numeric columns, as the reading runs use

The rows are made and written a million at a time, so that tables of tens of
millions of rows need little memory; for the same POINTS and SEED the table
is the same on every run.
"""
import sys

import numpy as np

RANGES = [(1, 10), (0.5, 5), (-2, 2), (0, 6), (10, 100), (0.1, 1), (1, 3), (-1, 1)]
BLOCK = 1_000_000


def block(rng, n, extra, sd):
    x = np.column_stack([rng.uniform(lo, hi, n) for lo, hi in RANGES])
    y = (3 + 2 * np.log(x[:, 0]) - 1.5 / x[:, 1] + 0.5 * x[:, 2] ** 2 + 0.01 * x[:, 4]
         + np.exp(x[:, 5]))
    # The noise: 1E-3 of the standard deviation of y in the first block.
    sd = sd if sd is not None else y.std()
    y += rng.normal(0, 1e-3 * sd, n)
    cols = [y, x] + ([rng.uniform(0, 1, (n, extra))] if extra else [])
    return np.column_stack(cols), sd


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    opts = [a for a in sys.argv[1:] if a.startswith("--")]
    n = int(float(args[0]))
    seed = int(args[1]) if len(args) > 1 else 1
    csv = "--csv" in opts
    extra = 0
    for o in opts:
        if o.startswith("--extra="):
            extra = int(o.split("=", 1)[1])
    rng = np.random.default_rng(seed)
    out = sys.stdout
    delim = "," if csv else " "
    if csv:
        names = ["y"] + [f"x{k + 1}" for k in range(8)] + [f"z{k + 1}" for k in range(extra)]
        out.write(",".join(names) + "\n")
    done, sd = 0, None
    while done < n:
        rows = min(BLOCK, n - done)
        table, sd = block(rng, rows, extra, sd)
        np.savetxt(out, table, fmt="%.9g", delimiter=delim)
        done += rows


if __name__ == "__main__":
    main()
