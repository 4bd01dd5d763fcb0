#!/usr/bin/python3
"""Writes tests/data/cryst_types_niggli.tsv: cells of every Bravais type (and
general triclinic ones) given in random settings, with their Niggli cells
computed independently by cctbx (uctbx.unit_cell.niggli_cell, with a relative
tolerance of 1e-4 of the cube root of the volume, close to the library's).

Each lattice starts from a conventional cell with random constants; its
primitive cell is taken with the usual centring matrices and then turned into
another setting by a random unimodular integer matrix (entries at most 3),
kept only when the new setting stays well conditioned (edges up to three
times the longest primitive edge, angles from 25 to 155 degrees), so that the
rounding of its constants to single precision stays far below the tolerance
of the reduction.
The lattices of higher symmetry put their Niggli cells on the special
(boundary) conditions of the reduction.  Run once from the repository root
with /usr/bin/python3; the output is committed.

A further set ("bd") gives cells that meet the main conditions of a Niggli
cell but lie on one of its special (boundary) conditions on the wrong side,
so that only the special rule turns them into the Niggli cell.

Columns: lattice (Pearson symbol), the conventional cell volume, the input
a b c alpha beta gamma (single-precision values), the reference Niggli
a b c alpha beta gamma.
"""
import math
import random

import numpy as np
from cctbx import uctbx

OUT = "tests/data/cryst_types_niggli.tsv"

H = 0.5
T1, T2 = 1.0 / 3.0, 2.0 / 3.0
CENTRING = {
    "P": np.eye(3),
    "C": np.array([[H, H, 0], [-H, H, 0], [0, 0, 1]]),
    "I": np.array([[1, 0, 0], [0, 1, 0], [H, H, H]]),
    "F": np.array([[H, 0, H], [H, H, 0], [0, H, H]]),
    "R": np.array([[T2, T1, T1], [-T1, T1, T1], [-T1, -T2, T1]]),
}


def metric(p):
    a, b, c = p[:3]
    ca, cb, cg = (math.cos(math.radians(x)) for x in p[3:])
    return np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])


def params(g):
    l = np.sqrt(np.diag(g))
    return [l[0], l[1], l[2],
            math.degrees(math.acos(g[1, 2] / (l[1] * l[2]))),
            math.degrees(math.acos(g[0, 2] / (l[0] * l[2]))),
            math.degrees(math.acos(g[0, 1] / (l[0] * l[1])))]


def distinct(rng, n, lo=4.0, hi=14.0):
    # Lengths that differ enough to keep away from accidental higher metric symmetry.
    while True:
        v = sorted(rng.uniform(lo, hi) for _ in range(n))
        if all(v[i + 1] - v[i] > 0.7 for i in range(n - 1)):
            rng.shuffle(v)
            return v


def twofold_count(uc, within):
    """Number of lattice directions [u v w] (components -2 to 2) that lie
    within `within` degrees of a reciprocal row (h k l) of the same range with
    |u h + v k + w l| of 1 or 2: the two-fold axes the metric allows."""
    m = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    r = np.linalg.inv(m).T  # columns: reciprocal basis vectors
    rows = [np.array(t) - 2 for t in np.ndindex(5, 5, 5)]
    rows = [t for t in rows if np.gcd.reduce(np.abs(t)) == 1]
    found = set()
    for u in rows:
        x = m @ u
        for h in rows:
            d = abs(int(u @ h))
            if d not in (1, 2):
                continue
            y = r @ h
            if math.degrees(math.atan2(np.linalg.norm(np.cross(x, y)), abs(x @ y))) < within:
                found.add(tuple(u) if tuple(u) > tuple(-u) else tuple(-u))
                break
    return len(found)


def axes_of(kind):
    return 3 if kind == "hR" else {"a": 0, "m": 1, "o": 3, "t": 5, "h": 7, "c": 9}[kind[0]]


def conventional(rng, kind):
    if kind in ("aP",):
        while True:
            a, b, c = distinct(rng, 3)
            p = [a, b, c, rng.uniform(65, 115), rng.uniform(65, 115), rng.uniform(65, 115)]
            g = metric(p)
            if np.linalg.det(g) > 0.3 * (a * b * c) ** 2:
                return p
    if kind[0] == "m":
        a, b, c = distinct(rng, 3)
        return [a, b, c, 90, rng.uniform(95, 118), 90]
    if kind[0] == "o":
        a, b, c = distinct(rng, 3)
        return [a, b, c, 90, 90, 90]
    if kind[0] == "t":
        a, c = distinct(rng, 2)
        return [a, a, c, 90, 90, 90]
    if kind[0] == "h":
        a, c = distinct(rng, 2)
        return [a, a, c, 90, 90, 120]
    a = rng.uniform(4.0, 12.0)
    return [a, a, a, 90, 90, 90]


def unimodular(rng):
    while True:
        m = np.eye(3, dtype=int)
        for _ in range(rng.randint(2, 7)):
            i, j = rng.sample(range(3), 2)
            if rng.random() < 0.2:
                m[[i, j]] = m[[j, i]]
                m[3 - i - j] *= -1
            else:
                m[i] += rng.choice((-1, 1)) * m[j]
        if np.abs(m).max() <= 3 and round(np.linalg.det(m)) == 1:
            return m


def g6_params(g6):
    a, b, c, xi, eta, zeta = g6
    g = np.array([[a, zeta / 2, eta / 2], [zeta / 2, b, xi / 2], [eta / 2, xi / 2, c]])
    return g, params(g)


def boundary_cases(rng):
    """G6 vectors (A, B, C, xi, eta, zeta) on each special condition."""
    out = []
    for _ in range(4):
        while True:
            A, B, C = sorted(rng.uniform(16.0, 81.0) for _ in range(3))
            cases = [
                (A, A, C, 0.5 * A, 0.3 * A, 0.4 * A),          # A = B, |xi| > |eta|
                (A, B, B, 0.3 * A, 0.5 * A, 0.2 * A),          # B = C, |eta| > |zeta|
                (A, B, C, B, 0.1 * A, 0.5 * A),                # xi = B, zeta > 2 eta
                (A, B, C, 0.1 * A, A, 0.5 * A),                # eta = A, zeta > 2 xi
                (A, B, C, 0.1 * A, 0.5 * A, A),                # zeta = A, eta > 2 xi
                (A, B, C, -B, -0.3 * A, -0.4 * A),             # xi = -B, zeta != 0
                (A, B, C, -0.3 * A, -A, -0.4 * A),             # eta = -A, zeta != 0
                (A, B, C, -0.3 * A, -0.4 * A, -A),             # zeta = -A, eta != 0
                (A, B, C, 0.2 * A - B, -0.7 * A, -0.5 * A),    # A + B + xi + eta + zeta = 0
                (A, B, C, 0.3 * A, 0.4 * A, 0.0),              # zeta = 0 with xi, eta > 0
                (A, B, C, 0.0, 0.4 * A, 0.3 * A),              # xi = 0 with eta, zeta > 0
            ]
            ok = all(np.all(np.linalg.eigvalsh(g6_params(c)[0]) > 0.05 * A) for c in cases)
            if ok:
                out += cases
                break
    return out


def main():
    rng = random.Random(1729)
    kinds = {"aP": "P", "mP": "P", "mS": "C", "oP": "P", "oS": "C", "oI": "I", "oF": "F", "tP": "P", "tI": "I",
             "hP": "P", "hR": "R", "cP": "P", "cI": "I", "cF": "F"}
    lines = []
    for kind, cen in kinds.items():
        for n in range(26 if kind == "aP" else 22):
            # No pseudo-symmetry: within 5 degrees the lattice has the two-fold
            # axes of its own system and no more.
            while True:
                conv = conventional(rng, kind)
                gc = metric(conv)
                t = CENTRING[cen]
                gp = t @ gc @ t.T
                if twofold_count(uctbx.unit_cell(params(gp)).niggli_cell(), 5.0) == axes_of(kind):
                    break
            while True:
                m = np.eye(3, dtype=int) if n == 0 else unimodular(rng)
                gi = m @ gp @ m.T
                p_in = [float(np.float32(x)) for x in params(gi)]
                longest = math.sqrt(max(np.diag(gp)))
                if max(p_in[:3]) <= 3 * longest and all(25 <= w <= 155 for w in p_in[3:]):
                    break
            red = uctbx.unit_cell(p_in).niggli_cell(relative_epsilon=1e-4).parameters()
            row = [kind, "%.10g" % math.sqrt(np.linalg.det(gc))] + [repr(x) for x in p_in] + ["%.10g" % x for x in red]
            lines.append("\t".join(row))
    for g6 in boundary_cases(rng):
        g, p = g6_params(g6)
        p_in = [float(np.float32(x)) for x in p]
        red = uctbx.unit_cell(p_in).niggli_cell(relative_epsilon=1e-4).parameters()
        row = ["bd", "%.10g" % math.sqrt(np.linalg.det(g))] + [repr(x) for x in p_in] + ["%.10g" % x for x in red]
        lines.append("\t".join(row))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
