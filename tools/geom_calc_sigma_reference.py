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
R y + t + T of its atom's y) and of the free cell constants b:
    s(q)^2 = sum over each atom's parameters p and the free constants of
             (dq/dp)^2 s(p)^2,
all parameters independent.  An atom on a special position stands on its
site (at the mean of its images that fall on it) and is written here with
the matrix B of its site (y = y0 + B p, B's columns those of its free
coordinates, x before y before z, zero for the fixed ones), its parameters
the free coordinates with their s.u.  The cell's free constants are given
with each structure as crystal symmetry ties them: each free constant moves
the constants it ties along with it (a = b = c in a cubic cell) and carries
its own s.u.; the constants it fixes do not move.  An angle is formed from
the three positions directly (2 atan2(|a - b|, |a + b|) of the unit
vectors), so that a straight angle stays straight.  A quantity that no
parameter changes (propagated with every s.u. 1, below 1e-6) is fixed: its
s.u. is 0 and its value that of the atoms on their sites; any other value
is that of the positions as written.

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
ON_XX0 = ((1, 0, 0), (1, 0, 0), (0, 0, 0))        # x,x,0
ON_X2X0 = ((1, 0, 0), (2, 0, 0), (0, 0, 0))       # x,2x,0: y follows x
ON_XZ = ((1, 0, 0), (0, 0, 0), (0, 0, 1))         # x,1/4,z
FIXED = ((0, 0, 0), (0, 0, 0), (0, 0, 0))         # an inversion centre

# Free cell constants (index of a, b, c, alpha, beta, gamma and the motion
# of all six), as crystal symmetry ties them.
TRICLINIC = [(k, tuple(1 if j == k else 0 for j in range(6))) for k in range(6)]
MONOCLINIC_B = [(0, (1, 0, 0, 0, 0, 0)), (1, (0, 1, 0, 0, 0, 0)), (2, (0, 0, 1, 0, 0, 0)), (4, (0, 0, 0, 0, 1, 0))]
MONOCLINIC_C = [(0, (1, 0, 0, 0, 0, 0)), (1, (0, 1, 0, 0, 0, 0)), (2, (0, 0, 1, 0, 0, 0)), (5, (0, 0, 0, 0, 0, 1))]
HEXAGONAL = [(0, (1, 1, 0, 0, 0, 0)), (2, (0, 0, 1, 0, 0, 0))]
TETRAGONAL = HEXAGONAL
CUBIC = [(0, (1, 1, 1, 0, 0, 0))]
RHOMBOHEDRAL = [(0, (1, 1, 1, 0, 0, 0)), (3, (0, 0, 0, 1, 1, 1))]

# name, the library's symbol, gemmi's, cell, cell s.u.s, free constants,
# dmax, dangl, atoms (label, x, y, z, sx, sy, sz[, B]) and a seed for random
# general atoms added to them.  The s.u.s of the fixed coordinates of a
# special position, and of tied ones, are not 0 where they show that they
# count for nothing.
STRUCTURES = [
    # Two atoms whose coordinate s.u.s differ along a and b by a factor five:
    # the image -x+y, -x, z of C2 lies 3.6416 A from C1.  C3 on the
    # threefold axis.
    ("trigonal", "P -3", "P -3", (6.0, 6.0, 9.0, 90.0, 90.0, 120.0), (0.0,) * 6, HEXAGONAL, 3.7, 3.7,
     [("C1", 0.1234, 0.2345, 0.3456, 0.0010, 0.0002, 0.0003),
      ("C2", 0.4567, 0.1789, 0.4012, 0.0002, 0.0010, 0.0004),
      ("C3", 1 / 3, 2 / 3, 0.0812, 0.0005, 0.0005, 0.0007, ON_Z)], None),
    ("hexagonal", "P 63/m", "P 63/m", (7.1, 7.1, 6.3, 90.0, 90.0, 120.0),
     (0.002, 0.002, 0.003, 0.0, 0.0, 0.0), HEXAGONAL, 3.4, 3.0,
     [("O9", 0.3712, 0.0851, 0.25, 0.0004, 0.0005, 0.0006, ON_XY)], 11),
    ("rhombohedral", "R -3", "R -3:H", (9.4, 9.4, 7.7, 90.0, 90.0, 120.0),
     (0.003, 0.003, 0.002, 0.0, 0.0, 0.0), HEXAGONAL, 3.2, 2.9,
     [("S9", 0.0, 0.0, 0.1911, 0.0, 0.0, 0.0006, ON_Z)], 12),
    ("cubic", "P 21 3", "P 21 3", (7.3, 7.3, 7.3, 90.0, 90.0, 90.0),
     (0.002, 0.002, 0.002, 0.0, 0.0, 0.0), CUBIC, 3.3, 3.0,
     [("N9", 0.0871, 0.0871, 0.0871, 0.0004, 0.0004, 0.0004, ON_XXX)], 13),
    # An atom and its image across the inversion centre: 7.4833(200) A,
    # twice the s.u. of one end along the distance.
    ("inversion", "P -1", "P -1", (10.0, 10.0, 10.0, 90.0, 90.0, 90.0), (0.0,) * 6, TRICLINIC, 7.5, 0.0,
     [("A", 0.1, 0.2, 0.3, 0.001, 0.001, 0.001)], None),
    # Images by lattice translations alone: the cell's s.u.s, none from the
    # coordinates; the angles of the lattice from the cell alone.
    ("translation", "P 1", "P 1", (4.0, 4.5, 5.0, 90.0, 90.0, 90.0), (0.002, 0.003, 0.004, 0.02, 0.03, 0.01),
     TRICLINIC, 4.6, 4.6, [("O", 0.1, 0.2, 0.3, 0.001, 0.002, 0.003)], None),
    # B-A-C, 135.00(11) degrees (A without s.u.).
    ("angle", "P 1", "P 1", (10.0, 10.0, 10.0, 90.0, 90.0, 90.0), (0.0,) * 6, TRICLINIC, 1.6, 1.6,
     [("A", 0.5, 0.5, 0.5, 0.0, 0.0, 0.0), ("B", 0.65, 0.5, 0.5, 0.0002, 0.0002, 0.0002),
      ("C", 0.4, 0.6, 0.5, 0.0002, 0.0002, 0.0002)], None),
    # M on the inversion centre between O and its image: O-M-O 180 degrees
    # and M-O-O 0, both without s.u.
    ("straight", "P -1", "P -1", (8.1, 9.2, 10.3, 85.0, 95.0, 100.0), (0.002, 0.003, 0.002, 0.02, 0.03, 0.02),
     TRICLINIC, 2.2, 2.2, [("M", 0.5, 0.5, 0.5, 0.0005, 0.0005, 0.0005, FIXED),
                           ("O", 0.6, 0.55, 0.45, 0.0004, 0.0005, 0.0006)], None),
    # Sites x, 2x, 0: each atom moves along (1, 2, 0) with the s.u. of its x,
    # whatever its y is given (none for C1, a larger one for C2): C1-C2
    # 1.73(5) A.
    ("site_x2x", "P 6/m m m", "P 6/m m m", (10.0, 10.0, 8.0, 90.0, 90.0, 120.0), (0.0,) * 6, HEXAGONAL, 1.8, 0.0,
     [("C1", 0.2, 0.4, 0.0, 0.0020, 0.0, 0.0, ON_X2X0), ("C2", 0.3, 0.6, 0.0, 0.0020, 0.0050, 0.0, ON_X2X0)], None),
    # Three atoms on one line x, 2x, 0 of the group, each free only along it,
    # their y written to four decimals off 2x: A-B-C stays 180 degrees.
    ("axis", "P 6/m m m", "P 6/m m m", (10.0, 10.0, 8.0, 90.0, 90.0, 120.0), (0.002, 0.002, 0.003, 0.0, 0.0, 0.0),
     HEXAGONAL, 1.45, 1.45,
     [("A", 0.1235, 0.2469, 0.0, 0.0004, 0.0008, 0.0, ON_X2X0), ("B", 0.2000, 0.4000, 0.0, 0.0003, 0.0006, 0.0, ON_X2X0),
      ("C", 0.2745, 0.5491, 0.0, 0.0005, 0.0010, 0.0, ON_X2X0)], None),
    # Fluorite, one length: Ca-F 2.36559(9) A; every angle depends on the
    # cell's shape alone, which the group fixes.
    ("fluorite", "F m -3 m", "F m -3 m", (5.4631, 5.4631, 5.4631, 90.0, 90.0, 90.0),
     (0.0002, 0.0002, 0.0002, 0.0, 0.0, 0.0), CUBIC, 2.4, 2.4,
     [("Ca", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, FIXED), ("F", 0.25, 0.25, 0.25, 0.0, 0.0, 0.0, FIXED)], None),
    # Rutile: a = b and c; O on x, x, 0.
    ("rutile", "P 42/m n m", "P 42/m n m", (4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0),
     (0.0005, 0.0005, 0.0003, 0.0, 0.0, 0.0), TETRAGONAL, 2.8, 2.8,
     [("Ti", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, FIXED), ("O", 0.30478, 0.30478, 0.0, 0.00006, 0.00006, 0.0, ON_XX0)], None),
    # Rhombohedral axes: one length and one angle.
    ("rhombohedral_axes", "R -3:R", "R -3:R", (5.4, 5.4, 5.4, 56.0, 56.0, 56.0),
     (0.002, 0.002, 0.002, 0.03, 0.03, 0.03), RHOMBOHEDRAL, 3.0, 3.0, [], 14),
    # Atoms on the mirror plane y = 1/4: the angle between a bond in the plane
    # and the lattice translation b across it stays 90 degrees.
    ("mirror", "P 1 21/m 1", "P 1 21/m 1", (6.0, 3.0, 8.0, 90.0, 100.0, 90.0), (0.002, 0.001, 0.003, 0.02, 0.03, 0.02),
     MONOCLINIC_B, 3.1, 3.1,
     [("A", 0.1, 0.25, 0.2, 0.0004, 0.0009, 0.0005, ON_XZ), ("B", 0.3, 0.25, 0.35, 0.0005, 0.0009, 0.0004, ON_XZ)],
     None),
    # Monoclinic with c unique: gamma moves, alpha and beta do not.
    ("monoclinic_c", "P 1 1 21/b", "P 1 1 21/b", (6.1, 7.2, 8.3, 90.0, 90.0, 104.0),
     (0.002, 0.003, 0.004, 0.02, 0.03, 0.04), MONOCLINIC_C, 3.0, 3.0, [], 15),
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


def on_site(ops, b, y):
    """The mean of the images of y that fall on it (within 0.01 A), the
    position the site's operators all keep."""
    m = orth(b)
    images = []
    for op in ops:
        p = image(op, y, np.zeros(3))
        p = p - np.round(p - y)
        if np.linalg.norm(m @ (p - y)) <= 0.01:
            images.append(p)
    return np.mean(images, axis=0)


def propagated(b, sb, ties, atoms, sites, points, value):
    """value(cell constants, positions of the points), its uncertainty, and
    whether it is fixed.  Each point is (atom, op, translation); an atom's
    parameters move all of its points together, a free cell constant all the
    constants it ties."""
    def f(bv, ys):
        return value(orth(bv), [image(op, ys[k], t) for k, op, t in points])
    y0 = {k: sites[k] for k, _, _ in points}
    var = 0.0
    structural = 0.0  # the same with every s.u. 1
    for k, motion in ties:
        su = sb[k]
        h = STEP if k < 3 else 1.0e-4
        hi = [v + h * m for v, m in zip(b, motion)]
        lo = [v - h * m for v, m in zip(b, motion)]
        # Per angstrom or per degree, as the s.u. is given.
        g = (f(hi, y0) - f(lo, y0)) / (2 * h)
        var += (g * su) ** 2
        structural += g ** 2
    for k in y0:
        site = np.array(atoms[k][7] if len(atoms[k]) > 7 else IDENTITY, dtype=float)
        for c in range(3):
            if not site[:, c].any():
                continue
            up, dn = dict(y0), dict(y0)
            up[k] = y0[k] + STEP * site[:, c]
            dn[k] = y0[k] - STEP * site[:, c]
            g = (f(b, up) - f(b, dn)) / (2 * STEP)
            var += (g * atoms[k][4 + c]) ** 2
            structural += g ** 2
    fixed = math.sqrt(structural) < 1.0e-6
    raw = {k: np.array(atoms[k][1:4], dtype=float) for k, _, _ in points}
    return (f(b, y0) if fixed else f(b, raw)), (0.0 if fixed else math.sqrt(var))


def distance_sigma(b, sb, ties, atoms, sites, p0, p1):
    return propagated(b, sb, ties, atoms, sites, [p0, p1], lambda m, x: np.linalg.norm(m @ (x[1] - x[0])))


def angle_sigma(b, sb, ties, atoms, sites, vertex, p, q):
    return propagated(b, sb, ties, atoms, sites, [vertex, p, q],
                      lambda m, x: angle(m @ (x[1] - x[0]), m @ (x[2] - x[0])))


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
                    assert k == i and d < 0.005, "an image of another atom on the atom"
                    continue
                if d <= dmax + MARGIN:
                    assert abs(d - dmax) > MARGIN, f"a distance at the limit: {d}"
                    if any(u[0] == k and np.linalg.norm(m @ (u[3] - p)) <= 0.01 for u in out):
                        continue
                    out.append((k, op, np.array(t, dtype=float), p, d))
    for u, v in itertools.combinations(out, 2):
        assert np.linalg.norm(m @ (u[3] - v[3])) > APART, "two images on one site"
    return out


def structure_block(name, symbol, gemmi_symbol, b, sb, ties, dmax, dangl, atoms, seed):
    atoms = [tuple(a[:1]) + tuple(round(v, 6) for v in a[1:7]) + tuple(a[7:]) for a in atoms]
    if seed is not None:
        atoms = atoms + random_atoms(seed)
    ops = operators(gemmi_symbol)
    sites = [on_site(ops, b, np.array(a[1:4], dtype=float)) for a in atoms]
    lines = [f"structure {name}", f"group {symbol}", "cell " + " ".join(f"{v:.4f}" for v in b),
             "cell_std " + " ".join(f"{v:.4f}" for v in sb), f"limits {dmax} {dangl}"]
    for a in atoms:
        lines.append(f"atom {a[0]} " + " ".join(f"{v:.6f}" for v in a[1:4]) + " " +
                     " ".join(f"{v:.6f}" for v in a[4:7]))
    zero = np.zeros(3)
    identity = (np.eye(3), zero)
    args = (b, sb, ties, atoms, sites)
    for i in range(len(atoms)):
        centre = (i, identity, zero)
        found = []
        for k, op, t, p, _ in neighbours(b, ops, atoms, i, dmax):
            d, s = distance_sigma(*args, centre, (k, op, t))
            found.append(((k, op, t), p, d, s))
            lines.append(f"dist {i + 1} {k + 1} " + " ".join(f"{v:.6f}" for v in p) + f" {d:.6f} {s:.8f}")
        near = [f for f in found if f[2] <= dangl]
        for f in near:
            assert abs(f[2] - dangl) > MARGIN, "a side at the angle limit"
        for u, v in itertools.combinations(near, 2):
            d13, s13 = distance_sigma(*args, u[0], v[0])
            ang_i, sig_i = angle_sigma(*args, centre, u[0], v[0])
            ang_p, sig_p = angle_sigma(*args, u[0], centre, v[0])
            ang_q, sig_q = angle_sigma(*args, v[0], centre, u[0])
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
