#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the candidate terms of velto-fit's automatic selection for a table
(every catalogue function 2..40 that the range rules admit on each
independent column, as forward_numpy.py forms them) as raw doubles for
leaps_forward.R: PREFIX.bin holds y and then each candidate's column (one
column after the other, the points in order), PREFIX.txt the points, the
number of candidates and their names (COL:F) on one line.

usage: candidates.py DATAFILE PREFIX   (column 1 against all others)
"""
import sys

import numpy as np

from forward_numpy import basis, suit


def main():
    data = np.loadtxt(sys.argv[1])
    prefix = sys.argv[2]
    y, xs = data[:, 0], data[:, 1:]
    cands = []
    for j in range(xs.shape[1]):
        lo, hi = xs[:, j].min(), xs[:, j].max()
        cands += [(j + 2, n) for n in range(2, 41) if suit(n, lo, hi)]
    with open(prefix + ".bin", "wb") as f:
        y.astype("<f8").tofile(f)
        for c, n in cands:
            basis(n, xs[:, c - 2]).astype("<f8").tofile(f)
    with open(prefix + ".txt", "w") as f:
        f.write(f"{len(y)} {len(cands)} " + " ".join(f"{c}:{n}" for c, n in cands) + "\n")


if __name__ == "__main__":
    main()
