#!/usr/bin/python3
"""Writes tests/data/cryst_types_cells.tsv: random unit cells of every crystal
family with reference values computed independently in double precision
(cctbx for the reciprocal cell, metric tensors, the x-along-a orthogonalisation
and the displacement-parameter conversions; numpy for the z-along-c frame and
for the derivatives of both orthogonalisation matrices by central differences).

Run once from the repository root with /usr/bin/python3; the output is
committed.  Columns (whitespace separated, one cell a line):
  family a b c alpha beta gamma
  V a* b* c* alpha* beta* gamma*
  GD(11 22 33 12 13 23) GR(11 22 33 12 13 23)
  orthA(9, by rows) orthC(9, by rows)
  U(6) beta(6) Ueq
  dA(54) dC(54): derivative k = 1..6 (a b c alpha beta gamma, angles per
  radian), each a 3x3 matrix by rows
"""
import math
import random

import numpy as np
from cctbx import adptbx, uctbx

OUT = "tests/data/cryst_types_cells.tsv"


def f32(x):
    return float(np.float32(x))


def valid(p):
    ca, cb, cg = (math.cos(math.radians(x)) for x in p[3:])
    return 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 0.05


def random_cell(rng, family):
    L = lambda: rng.uniform(3.0, 25.0)
    A = lambda: rng.uniform(60.0, 120.0)
    while True:
        if family == "triclinic":
            p = [L(), L(), L(), A(), A(), A()]
        elif family == "monoclinic":
            p = [L(), L(), L(), 90, rng.uniform(90.5, 125.0), 90]
        elif family == "orthorhombic":
            p = [L(), L(), L(), 90, 90, 90]
        elif family == "tetragonal":
            a = L(); p = [a, a, L(), 90, 90, 90]
        elif family == "hexagonal":
            a = L(); p = [a, a, L(), 90, 90, 120]
        elif family == "rhombohedral":
            a = L(); w = rng.uniform(40.0, 110.0); p = [a, a, a, w, w, w]
        else:
            a = L(); p = [a] * 3 + [90, 90, 90]
        p = [f32(x) for x in p]
        if valid(p):
            return p


def orth_a(p):
    return np.array(uctbx.unit_cell(p).orthogonalization_matrix()).reshape(3, 3)


def orth_c(p):
    # Columns a, b, c in the frame z // c, y in the bc plane, x = y ^ z.
    m = orth_a(p)
    a, b, c = m[:, 0], m[:, 1], m[:, 2]
    e3 = c / np.linalg.norm(c)
    e1 = np.cross(b, c); e1 /= np.linalg.norm(e1)
    e2 = np.cross(e3, e1)
    r = np.array([e1, e2, e3])
    return r @ m


def derivs(fn, p):
    out = []
    for k in range(6):
        h = 1e-6 * (p[k] if k < 3 else 1.0)
        q1 = list(p); q2 = list(p)
        q1[k] += h; q2[k] -= h
        d = (fn(q1) - fn(q2)) / (2 * h)
        if k >= 3:
            d *= 180.0 / math.pi   # per radian
        out.append(d)
    return out


def g(x):
    return "%.10g" % x


def main():
    rng = random.Random(20240607)
    families = ["triclinic", "monoclinic", "orthorhombic", "tetragonal", "hexagonal", "rhombohedral", "cubic"]
    lines = []
    for fam in families:
        for _ in range(12):
            p = random_cell(rng, fam)
            uc = uctbx.unit_cell(p)
            u = [f32(rng.uniform(0.005, 0.05)) for _ in range(3)] + [f32(rng.uniform(-0.004, 0.004)) for _ in range(3)]
            us = adptbx.u_cif_as_u_star(uc, u)
            row = [fam] + [repr(x) for x in p]
            row += [g(uc.volume())] + [g(x) for x in uc.reciprocal_parameters()]
            gd = uc.metrical_matrix(); gr = uc.reciprocal_metrical_matrix()
            row += [g(x) for x in gd] + [g(x) for x in gr]
            row += [g(x) for x in orth_a(p).ravel()] + [g(x) for x in orth_c(p).ravel()]
            row += [repr(x) for x in u] + [g(x) for x in adptbx.u_star_as_beta(us)] + [g(adptbx.u_star_as_u_iso(uc, us))]
            for fn in (orth_a, orth_c):
                for d in derivs(fn, p):
                    row += [g(x) for x in d.ravel()]
            lines.append("\t".join(row))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
