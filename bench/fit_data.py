#!/usr/bin/python3
"""Writes a table for the speed runs of velto-fit: POINTS points of a
dependent column (the first) and 8 independent ones, free format, one point
a line. The dependent column is a known formula of five of them with noise
of 1E-3 of its standard deviation.

usage: fit_data.py POINTS [SEED] > FILE
"""
import sys

import numpy as np


def main():
    n = int(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = np.random.default_rng(seed)
    ranges = [(1, 10), (0.5, 5), (-2, 2), (0, 6), (10, 100), (0.1, 1), (1, 3), (-1, 1)]
    x = np.column_stack([rng.uniform(lo, hi, n) for lo, hi in ranges])
    y = (3 + 2 * np.log(x[:, 0]) - 1.5 / x[:, 1] + 0.5 * x[:, 2] ** 2 + 0.01 * x[:, 4]
         + np.exp(x[:, 5]))
    y += rng.normal(0, 1e-3 * y.std(), n)
    np.savetxt(sys.stdout, np.column_stack([y, x]), fmt="%.9g")


if __name__ == "__main__":
    main()
