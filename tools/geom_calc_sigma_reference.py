#!/usr/bin/python3
"""Writes tests/data/geometry/sigma_through_operators.txt: distances and
angles with their standard uncertainties, for the test that holds the table
with uncertainties against them: groups whose operators mix the axes
(P -3, P 63/m, R -3 on hexagonal axes, P 21 3) with atoms on general and
special positions, and the worked cases of the guide (a distance across an
inversion centre, distances across lattice translations alone, an angle in
P 1, a straight triangle through an inversion centre).

Run once with the system Python (which has numpy and gemmi):
    /usr/bin/python3 tools/geom_calc_sigma_reference.py
and commit the file it writes.

The uncertainties are propagated to first order by central finite
differences, in double precision, independently of the library's formulas.
Every quantity is a function of the coordinates of the atoms it involves
(each atom once, however many of its images it uses: an image is
R y + t + T of its atom's y) and of the six cell constants b:
    s(q)^2 = sum over each atom's parameters p and the constants of
             (dq/dp)^2 s(p)^2,
all parameters independent.  An atom on a general position has its three
coordinates as parameters; one on a special position is written here with
the matrix B of its site (y = y0 + B p, B's columns those of its free
coordinates, zero for the fixed ones), its parameters the free coordinates
with their s.u.  An angle is formed from the three positions directly
(2 atan2(|a - b|, |a + b|) of the unit vectors), so that a straight angle
stays straight: symmetry that keeps it so gives it the uncertainty 0.

gemmi gives the operators (GroupOps, centrings included); the metric is
that of the cell constants.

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

# Sites of special positions: y = y0 + B p (rows of B).
ON_Z = ((0, 0, 0), (0, 0, 0), (0, 0, 1))          # 0,0,z and 1/3,2/3,z
ON_XY = ((1, 0, 0), (0, 1, 0), (0, 0, 0))         # x,y,1/4
ON_XXX = ((1, 0, 0), (1, 0, 0), (1, 0, 0))        # x,x,x
FIXED = ((0, 0, 0), (0, 0, 0), (0, 0, 0))         # an inversion centre

# name, the library's symbol, gemmi's, cell, cell s.u.s, dmax, dangl, atoms
# (label, x, y, z, sx, sy, sz[, B]) and a seed for random general atoms
# added to them.  The s.u.s of the fixed coordinates of a special position
# are not 0 where they show that they count for nothing.
STRUCTURES = [
    # Two atoms whose coordinate s.u.s differ along a and b by a factor five:
    # the image -x+y, -x, z of C2 lies 3.6416 A from C1.  C3 on the
    # threefold axis.
    ("trigonal", "P -3", "P -3", (6.0, 6.0, 9.0, 90.0, 90.0, 120.0), (0.0,) * 6, 3.7, 3.7,
     [("C1", 0.1234, 0.2345, 0.3456, 0.0010, 0.0002, 0.0003),
      ("C2", 0.4567, 0.1789, 0.4012, 0.0002, 0.0010, 0.0004),
      ("C3", 1 / 3, 2 / 3, 0.0812, 0.0005, 0.0005, 0.0007, ON_Z)], None),
    ("hexagonal", "P 63/m", "P 63/m", (7.1, 7.1, 6.3, 90.0, 90.0, 120.0),
     (0.002, 0.002, 0.003, 0.0, 0.0, 0.0), 3.4, 3.0,
     [("O9", 0.3712, 0.0851, 0.25, 0.0004, 0.0005, 0.0006, ON_XY)], 11),
    ("rhombohedral", "R -3", "R -3:H", (9.4, 9.4, 7.7, 90.0, 90.0, 120.0),
     (0.003, 0.003, 0.002, 0.0, 0.0, 0.0), 3.2, 2.9,
     [("S9", 0.0, 0.0, 0.1911, 0.0, 0.0, 0.0006, ON_Z)], 12),
    ("cubic", "P 21 3", "P 21 3", (7.3, 7.3, 7.3, 90.0, 90.0, 90.0),
     (0.002, 0.002, 0.002, 0.0, 0.0, 0.0), 3.3, 3.0,
     [("N9", 0.0871, 0.0871, 0.0871, 0.0004, 0.0004, 0.0004, ON_XXX)], 13),
    # An atom and its image across the inversion centre: 7.4833(200) A,
    # twice the s.u. of one end along the distance.
    ("inversion", "P -1", "P -1", (10.0, 10.0, 10.0, 90.0, 90.0, 90.0), (0.0,) * 6, 7.5, 0.0,
     [("A", 0.1, 0.2, 0.3, 0.001, 0.001, 0.001)], None),
    # Images by lattice translations alone: the cell's s.u.s, none from the
    # coordinates; the angles of the lattice from the cell alone.
    ("translation", "P 1", "P 1", (4.0, 4.5, 5.0, 90.0, 90.0, 90.0), (0.002, 0.003, 0.004, 0.02, 0.03, 0.01),
     4.6, 4.6, [("O", 0.1, 0.2, 0.3, 0.001, 0.002, 0.003)], None),
    # B-A-C, 135.00(11) degrees (A without s.u.).
    ("angle", "P 1", "P 1", (10.0, 10.0, 10.0, 90.0, 90.0, 90.0), (0.0,) * 6, 1.6, 1.6,
     [("A", 0.5, 0.5, 0.5, 0.0, 0.0, 0.0), ("B", 0.65, 0.5, 0.5, 0.0002, 0.0002, 0.0002),
      ("C", 0.4, 0.6, 0.5, 0.0002, 0.0002, 0.0002)], None),
    # M on the inversion centre between O and its image: O-M-O 180 degrees
    # and M-O-O 0, both without s.u.
    ("straight", "P -1", "P -1", (8.1, 9.2, 10.3, 85.0, 95.0, 100.0), (0.002, 0.003, 0.002, 0.02, 0.03, 0.02),
     2.2, 2.2, [("M", 0.5, 0.5, 0.5, 0.0005, 0.0005, 0.0005, FIXED),
                ("O", 0.6, 0.55, 0.45, 0.0004, 0.0005, 0.0006)], None),
]

IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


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


def angle(u, v):
    a, b = u / np.linalg.norm(u), v / np.linalg.norm(v)
    return math.degrees(2 * math.atan2(np.linalg.norm(a - b), np.linalg.norm(a + b)))


def propagated(b, sb, atoms, points, value):
    """value(cell constants, positions of the points) and its uncertainty.
    Each point is (atom, op, translation); an atom's parameters move all of
    its points together."""
    def f(bv, ys):
        return value(orth(bv), [image(op, ys[k], t) for k, op, t in points])
    y0 = {k: np.array(atoms[k][1:4], dtype=float) for k, _, _ in points}
    var = 0.0
    for k in range(6):
        if sb[k] == 0.0:
            continue
        h = STEP if k < 3 else 1.0e-4
        hi, lo = list(b), list(b)
        hi[k] += h
        lo[k] -= h
        # Per angstrom or per degree, as the s.u. is given.
        var += ((f(hi, y0) - f(lo, y0)) / (2 * h) * sb[k]) ** 2
    for k in y0:
        site = np.array(atoms[k][7] if len(atoms[k]) > 7 else IDENTITY, dtype=float)
        for c in range(3):
            if not site[:, c].any():
                continue
            up, dn = dict(y0), dict(y0)
            up[k] = y0[k] + STEP * site[:, c]
            dn[k] = y0[k] - STEP * site[:, c]
            var += ((f(b, up) - f(b, dn)) / (2 * STEP) * atoms[k][4 + c]) ** 2
    return f(b, y0), math.sqrt(var)


def distance_sigma(b, sb, atoms, p0, p1):
    return propagated(b, sb, atoms, [p0, p1], lambda m, x: np.linalg.norm(m @ (x[1] - x[0])))


def angle_sigma(b, sb, atoms, vertex, p, q):
    return propagated(b, sb, atoms, [vertex, p, q], lambda m, x: angle(m @ (x[1] - x[0]), m @ (x[2] - x[0])))


def random_atoms(seed):
    rng = np.random.default_rng(seed)
    atoms = []
    for n in range(3):
        x = rng.uniform(0.0, 1.0, 3)
        s = rng.choice([0.0002, 0.0004, 0.0007, 0.0012], 3)
        atoms.append((f"C{n + 1}", *np.round(x, 4), *s))
    return atoms


def neighbours(b, ops, atoms, i, dmax):
    """(k, op, translation, position, d) of every image within dmax of atom
    i, the images of one atom on one site taken once."""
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
                    assert k == i and d < 1e-4, "an image of another atom on the atom"
                    continue
                if d <= dmax + MARGIN:
                    assert abs(d - dmax) > MARGIN, f"a distance at the limit: {d}"
                    if any(u[0] == k and np.linalg.norm(m @ (u[3] - p)) <= 0.01 for u in out):
                        continue
                    out.append((k, op, np.array(t, dtype=float), p, d))
    for u, v in itertools.combinations(out, 2):
        assert np.linalg.norm(m @ (u[3] - v[3])) > APART, "two images on one site"
    return out


def structure_block(name, symbol, gemmi_symbol, b, sb, dmax, dangl, atoms, seed):
    atoms = [tuple(a[:1]) + tuple(round(v, 6) for v in a[1:7]) + tuple(a[7:]) for a in atoms]
    if seed is not None:
        atoms = atoms + random_atoms(seed)
    ops = operators(gemmi_symbol)
    lines = [f"structure {name}", f"group {symbol}", "cell " + " ".join(f"{v:.4f}" for v in b),
             "cell_std " + " ".join(f"{v:.4f}" for v in sb), f"limits {dmax} {dangl}"]
    for a in atoms:
        lines.append(f"atom {a[0]} " + " ".join(f"{v:.6f}" for v in a[1:4]) + " " +
                     " ".join(f"{v:.4f}" for v in a[4:7]))
    zero = np.zeros(3)
    identity = (np.eye(3), zero)
    for i in range(len(atoms)):
        centre = (i, identity, zero)
        found = []
        for k, op, t, p, _ in neighbours(b, ops, atoms, i, dmax):
            d, s = distance_sigma(b, sb, atoms, centre, (k, op, t))
            found.append(((k, op, t), p, d, s))
            lines.append(f"dist {i + 1} {k + 1} " + " ".join(f"{v:.6f}" for v in p) + f" {d:.6f} {s:.8f}")
        near = [f for f in found if f[2] <= dangl]
        for f in near:
            assert abs(f[2] - dangl) > MARGIN, "a side at the angle limit"
        for u, v in itertools.combinations(near, 2):
            d13, s13 = distance_sigma(b, sb, atoms, u[0], v[0])
            ang_i, sig_i = angle_sigma(b, sb, atoms, centre, u[0], v[0])
            ang_p, sig_p = angle_sigma(b, sb, atoms, u[0], centre, v[0])
            ang_q, sig_q = angle_sigma(b, sb, atoms, v[0], centre, u[0])
            lines.append(f"angle {i + 1} " + " ".join(f"{v:.6f}" for v in list(u[1]) + list(v[1])) + " " +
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
