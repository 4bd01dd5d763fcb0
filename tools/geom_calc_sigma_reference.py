#!/usr/bin/python3
"""Writes tests/data/geometry/sigma_through_operators.txt: distances and
angles with their standard uncertainties in groups whose operators mix the
axes (P -3, P 63/m, R -3 on hexagonal axes, P 21 3), for the test that holds
the table with uncertainties against them.

Run once with the system Python (which has numpy and gemmi):
    /usr/bin/python3 tools/geom_calc_sigma_reference.py
and commit the file it writes.

The uncertainties are propagated to first order by central finite
differences, in double precision, independently of the library's formulas:
a neighbour at R y_k + t + T of atom k has the distance
d = |M(b) (R y_k + t + T - y_i)|, a function of the coordinates y_i and y_k
of the two atoms and of the six cell constants b, all errors independent:
    s(d)^2 = sum over the twelve coordinates and six constants of
             (dd/dv)^2 s(v)^2.
The two ends of a distance count as separate atoms even where they are
images of one atom (as the library takes them).  So an atom's coordinate
uncertainties reach an image through the operator's rotation.  An angle's
uncertainty is formed from the three distances of its triangle, each with
its uncertainty from the differences above, taken as independent:
    s(angle at i) = r sqrt((s1/d1)^2 + (s2/d2)^2 + (s13 d13/(d1 d2))^2)
with d1, d2 the sides at i and d13 the third side (r = 180/pi), and alike
at the other two corners.

gemmi gives the operators (GroupOps, centrings included); the metric is
that of the cell constants.  All atoms are at general positions, so that
every image is reached by one operator alone.

File format (blank-separated fields; one block per structure):
    structure <name>
    group <the library's symbol, blanks included>
    cell a b c alpha beta gamma
    cell_std sa sb sc salpha sbeta sgamma
    limits dmax dangl
    atom <label> x y z sx sy sz
    dist i k x y z d s          (image of atom k at x y z, d from atom i)
    angle i xp yp zp xq yq zq a_i a_p a_q s_i s_p s_q d_pq s_pq
                                (neighbours p and q of atom i within dangl:
                                 the angle at each corner with its
                                 uncertainty, and the third side)
    end
"""
import itertools
import math
import os

import gemmi
import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "geometry",
                   "sigma_through_operators.txt")

# No distance lies this close to a limit, and no two images this close to
# each other, so that single-precision rounding changes nothing.
MARGIN = 2.0e-3
APART = 0.05
STEP = 1.0e-6

# name, the library's symbol, gemmi's, cell, cell s.u.s, dmax, dangl, atoms
# (label, x, y, z, sx, sy, sz) or a seed for random general atoms.
STRUCTURES = [
    # Two atoms whose coordinate s.u.s differ along a and b by a factor five:
    # the image -x+y, -x, z of C2 lies 3.6416 A from C1.
    ("trigonal", "P -3", "P -3", (6.0, 6.0, 9.0, 90.0, 90.0, 120.0), (0.0,) * 6, 3.7, 3.7,
     [("C1", 0.1234, 0.2345, 0.3456, 0.0010, 0.0002, 0.0003),
      ("C2", 0.4567, 0.1789, 0.4012, 0.0002, 0.0010, 0.0004)]),
    ("hexagonal", "P 63/m", "P 63/m", (7.1, 7.1, 6.3, 90.0, 90.0, 120.0),
     (0.002, 0.002, 0.003, 0.0, 0.0, 0.0), 3.4, 3.0, 11),
    ("rhombohedral", "R -3", "R -3:H", (9.4, 9.4, 7.7, 90.0, 90.0, 120.0),
     (0.003, 0.003, 0.002, 0.0, 0.0, 0.0), 3.2, 2.9, 12),
    ("cubic", "P 21 3", "P 21 3", (7.3, 7.3, 7.3, 90.0, 90.0, 90.0),
     (0.002, 0.002, 0.002, 0.0, 0.0, 0.0), 3.3, 3.0, 13),
]


def orth(b):
    """Fractional to Cartesian, x along a (any frame gives the distances)."""
    a, bb, c = b[:3]
    al, be, ga = (math.radians(v) for v in b[3:])
    v = math.sqrt(1 - math.cos(al) ** 2 - math.cos(be) ** 2 - math.cos(ga) ** 2
                  + 2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, bb * math.cos(ga), c * math.cos(be)],
                     [0, bb * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0, 0, c * v / math.sin(ga)]])


def operators(symbol):
    out = []
    for op in gemmi.SpaceGroup(symbol).operations():
        rot = np.array(op.rot, dtype=float) / op.DEN
        tr = np.array([(v % op.DEN) / op.DEN for v in op.tran])
        out.append((rot, tr))
    return out


def image(op, y, t):
    return op[0] @ y + op[1] + t


def distance_sigma(b, sb, ends):
    """The distance between two points and its uncertainty; each end is
    (op, translation, y, s) and lies at image(op, y, translation)."""
    def d(bv, ys):
        m = orth(bv)
        p = [image(e[0], y, e[1]) for e, y in zip(ends, ys)]
        return np.linalg.norm(m @ (p[1] - p[0]))
    ys = [np.array(e[2], dtype=float) for e in ends]
    var = 0.0
    for k in range(6):
        if sb[k] == 0.0:
            continue
        h = STEP if k < 3 else 1.0e-4
        hi, lo = list(b), list(b)
        hi[k] += h
        lo[k] -= h
        var += ((d(hi, ys) - d(lo, ys)) / (2 * h) * sb[k] * (math.pi / 180 if k >= 3 else 1.0)) ** 2
    for which in range(2):
        for a in range(3):
            up = [y.copy() for y in ys]
            dn = [y.copy() for y in ys]
            up[which][a] += STEP
            dn[which][a] -= STEP
            var += ((d(b, up) - d(b, dn)) / (2 * STEP) * ends[which][3][a]) ** 2
    return d(b, ys), math.sqrt(var)


def random_atoms(seed):
    rng = np.random.default_rng(seed)
    atoms = []
    for n in range(3):
        x = rng.uniform(0.0, 1.0, 3)
        s = rng.choice([0.0002, 0.0004, 0.0007, 0.0012], 3)
        atoms.append((f"C{n + 1}", *np.round(x, 4), *s))
    return atoms


def neighbours(b, ops, atoms, i, dmax):
    """(k, op, translation, position, d) of every image within dmax of atom i."""
    m = orth(b)
    xi = np.array(atoms[i][1:4])
    out = []
    for k, atom in enumerate(atoms):
        y = np.array(atom[1:4])
        for op in ops:
            for t in itertools.product(range(-4, 5), repeat=3):
                p = image(op, y, np.array(t, dtype=float))
                d = np.linalg.norm(m @ (p - xi))
                if d <= 0.01:
                    assert k == i and d < 1e-9, "an image of another atom on the atom"
                    continue
                if d <= dmax + MARGIN:
                    assert abs(d - dmax) > MARGIN, f"a distance at the limit: {d}"
                    out.append((k, op, np.array(t, dtype=float), p, d))
    for u, v in itertools.combinations(out, 2):
        assert np.linalg.norm(m @ (u[3] - v[3])) > APART, "two images on one site"
    return out


def structure_block(name, symbol, gemmi_symbol, b, sb, dmax, dangl, atoms):
    if isinstance(atoms, int):
        atoms = random_atoms(atoms)
    ops = operators(gemmi_symbol)
    lines = [f"structure {name}", f"group {symbol}", "cell " + " ".join(f"{v:.4f}" for v in b),
             "cell_std " + " ".join(f"{v:.4f}" for v in sb), f"limits {dmax} {dangl}"]
    for a in atoms:
        lines.append(f"atom {a[0]} " + " ".join(f"{v:.4f}" for v in a[1:4]) + " " +
                     " ".join(f"{v:.4f}" for v in a[4:7]))
    zero = np.zeros(3)
    identity = (np.eye(3), zero)
    r = 180.0 / math.pi
    for i, ai in enumerate(atoms):
        centre = (identity, zero, ai[1:4], ai[4:7])
        found = []
        for k, op, t, p, _ in neighbours(b, ops, atoms, i, dmax):
            d, s = distance_sigma(b, sb, [centre, (op, t, atoms[k][1:4], atoms[k][4:7])])
            found.append((k, op, t, p, d, s))
            lines.append(f"dist {i + 1} {k + 1} " + " ".join(f"{v:.6f}" for v in p) + f" {d:.6f} {s:.8f}")
        near = [f for f in found if f[4] <= dangl]
        for f in near:
            assert abs(f[4] - dangl) > MARGIN, "a side at the angle limit"
        for u, v in itertools.combinations(near, 2):
            d1, s1, d2, s2 = u[4], u[5], v[4], v[5]
            d13, s13 = distance_sigma(b, sb, [(u[1], u[2], atoms[u[0]][1:4], atoms[u[0]][4:7]),
                                              (v[1], v[2], atoms[v[0]][1:4], atoms[v[0]][4:7])])
            ang_i = math.degrees(math.acos((d1 * d1 + d2 * d2 - d13 * d13) / (2 * d1 * d2)))
            ang_p = math.degrees(math.acos((d1 * d1 + d13 * d13 - d2 * d2) / (2 * d1 * d13)))
            ang_q = 180.0 - ang_i - ang_p
            sig_i = r * math.sqrt((s1 / d1) ** 2 + (s2 / d2) ** 2 + (s13 * d13 / d1 / d2) ** 2)
            sig_q = r * math.sqrt((s2 / d2) ** 2 + (s13 / d13) ** 2 + (s1 * d1 / d2 / d13) ** 2)
            sig_p = r * math.sqrt((s13 / d13) ** 2 + (s1 / d1) ** 2 + (s2 * d2 / d1 / d13) ** 2)
            lines.append(f"angle {i + 1} " + " ".join(f"{v:.6f}" for v in list(u[3]) + list(v[3])) + " " +
                         " ".join(f"{v:.5f}" for v in (ang_i, ang_p, ang_q)) + " " +
                         " ".join(f"{v:.6f}" for v in (sig_i, sig_p, sig_q)) + f" {d13:.6f} {s13:.8f}")
    lines.append("end")
    return lines


def main():
    lines = []
    for s in STRUCTURES:
        lines += structure_block(*s)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{OUT}: {sum(l.startswith('dist') for l in lines)} distances, "
          f"{sum(l.startswith('angle') for l in lines)} angles")


if __name__ == "__main__":
    main()
