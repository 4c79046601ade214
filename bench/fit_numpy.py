#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A fixed-term least-squares fit written with numpy, for the speed
comparison with velto-fit --terms (compare.sh): the table read by
numpy.loadtxt, the terms' columns formed by the catalogue functions of
forward_numpy.py, and the fit by numpy.linalg.lstsq (LAPACK's SVD-based
solver). Prints the coefficients, and on standard error the seconds of the
reading and of the fit.

usage: fit_numpy.py DATAFILE TERMS [YCOL]
  TERMS: velto-fit's numeric form, comma-separated: 1 for the constant, or
  COL:F with F a catalogue number 2..60 (columns counted from 1, as in
  velto-fit); YCOL the dependent column (default 1). A CSV table whose
  first line names the columns, or free format.
  One BLAS thread: run with OPENBLAS_NUM_THREADS=1.
"""
import sys
import time

import numpy as np

from forward_numpy import basis


def load(path):
    with open(path) as f:
        first = f.readline()
    csv = "," in first
    try:
        [float(v) for v in first.replace(",", " ").split()]
        header = 0
    except ValueError:
        header = 1
    return np.loadtxt(path, delimiter="," if csv else None, skiprows=header)


def main():
    t0 = time.perf_counter()
    data = load(sys.argv[1])
    t1 = time.perf_counter()
    ycol = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    cols = []
    for term in sys.argv[2].split(","):
        if term == "1":
            cols.append(np.ones(len(data)))
        else:
            c, f = (int(v) for v in term.split(":"))
            cols.append(basis(f, data[:, c - 1]))
    X = np.column_stack(cols)
    coef, _, _, _ = np.linalg.lstsq(X, data[:, ycol - 1], rcond=None)
    t2 = time.perf_counter()
    print(" ".join(f"{v:.15e}" for v in coef))
    print(f"read {t1 - t0:.3f} s, fit {t2 - t1:.3f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
