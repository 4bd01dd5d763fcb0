#!/usr/bin/python3
"""Writes tests/data/geometry/gemmi_neighbours.txt: the distances and angles
of a few small structures in several space groups, computed with gemmi, for
the test that holds the library's distance tables against them.

Run once with the system Python (which has gemmi):
    /usr/bin/python3 tools/geom_calc_gemmi_reference.py
and commit the file it writes.

Every structure has atoms on special positions and atoms on the faces and
edges of the cell (coordinates 0 and 1 both occur), and some near a symmetry
element across a cell edge, whose images close to them lie two lattice
translations away from the image the operator itself gives.

The neighbours of an atom are all points of the crystal within dmax of it,
other than the atom itself: the images of every atom of the list under every
operator of the group (centrings included) and every lattice translation,
coincident images counted once.  gemmi gives the operators (GroupOps), the
metric (UnitCell.orthogonalize) and the distances and angles
(Position.dist, calculate_angle); the nearest-image distance of every pair
(UnitCell.find_nearest_image) and, where the limit allows it, the neighbour
counts of gemmi's NeighborSearch are checked against the list.

File format (blank-separated fields; one block per structure):
    structure <name>
    group <Hermann-Mauguin symbol, blanks included>
    cell a b c alpha beta gamma
    limits dmax dangl
    op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3   (every operator, t in [0,1))
    atom <label> x y z
    dist i k d                 (atom k's image at d from atom i; i, k 1-based)
    angle i k1 k2 a_i a_1 a_2  (neighbours k1, k2 of atom i within dangl:
                                the angle at atom i, at k1 and at k2)
    end
"""
import itertools
import math
import os

import gemmi

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "geometry",
                   "gemmi_neighbours.txt")

# Coincident images (and an image on the atom itself) within this distance
# are one point (the library's coincident_distance); the structures keep
# distinct points far further apart.
SAME = 1.0e-2
# No reference distance lies this close to a limit, so that single-precision
# rounding cannot move a neighbour across it.
MARGIN = 2.0e-3

# name, group (the library's symbol, and gemmi's where the setting needs
# naming), cell, dmax, dangl, atoms (label, x, y, z)
STRUCTURES = [
    # Atoms next to the inversion centres at (1, 0, 1/2) and (1, 0, 0): their
    # images are 0.04 and 0.2 cell edges away, through the translation (2, 0, 1)
    # and (2, 0, 0) of the image under -x,-y,-z.
    ("triclinic", "P -1", (5.1, 6.3, 7.2, 84.0, 97.0, 103.0), 2.4, 2.0,
     [("Ni1", 0.0, 0.0, 0.0), ("O1", 0.98, 0.02, 0.49), ("C1", 1.0, 0.1, 0.0),
      ("N1", 0.3127, 0.2219, 0.6143)]),
    # Atoms on the inversion centres, on a face (x = 1) and slightly outside
    # the cell (as CIFs keep molecules whole).
    ("monoclinic", "P 21/c", (6.2, 7.4, 8.1, 90.0, 104.5, 90.0), 3.2, 2.6,
     [("Cu1", 0.0, 0.0, 0.0), ("Cu2", 0.5, 0.0, 0.5), ("O1", 1.0, 0.1731, 0.2112),
      ("O2", 0.2218, 0.8734, 0.0461), ("C1", -0.0212, 0.6234, 1.0183)]),
    # C-centred: a two-fold axis (0, y, 1/4), an inversion centre (1/4, 1/4, 0),
    # an atom on the face z = 1 and a general atom.
    ("centred", "C 2/c", (9.8, 5.6, 10.3, 90.0, 112.0, 90.0), 3.0, 2.4,
     [("Zn1", 0.0, 0.3123, 0.25), ("Zn2", 0.25, 0.25, 0.0), ("O1", 0.1192, 0.0817, 1.0),
      ("O2", 0.8741, 0.4416, 0.1627)]),
    # Hexagonal: sites 2a (0,0,0), 2c (1/3,2/3,1/4) and 6h (x,2x,1/4), an atom on
    # the edge x = 1, and one near the six-fold screw axis at x = y = 1.
    ("hexagonal", "P 63/m m c", (5.9, 5.9, 9.7, 90.0, 90.0, 120.0), 2.9, 1.6,
     [("Mg1", 0.0, 0.0, 0.0), ("Ga1", 1.0 / 3.0, 2.0 / 3.0, 0.25), ("O1", 0.8312, 0.6624, 0.25),
      ("O2", 1.0, 0.2113, 0.0871), ("N1", 0.9712, 0.0214, 0.5833)]),
    # Trigonal, R-centred on hexagonal axes: 3a (0,0,0), 6c (0,0,z), an atom on
    # the edge y = 1 and one near the three-fold axis through (1, 1, z).
    ("rhombohedral", "R -3", (7.3, 7.3, 11.8, 90.0, 90.0, 120.0), 3.1, 2.6,
     [("Fe1", 0.0, 0.0, 0.0), ("Fe2", 0.0, 0.0, 0.3519), ("O1", 0.3127, 1.0, 0.0813),
      ("O2", 0.9632, 0.9811, 0.7117)]),
    # Trigonal without a centre of symmetry: 3e (x,0,0) and 3f (x,0,1/2) on the
    # two-fold axes, 2d (1/3,2/3,z).
    ("trigonal", "P 3 2 1", (4.9, 4.9, 5.4, 90.0, 90.0, 120.0), 2.8, 2.2,
     [("Si1", 0.4697, 0.0, 0.0), ("Al1", 0.8123, 0.0, 0.5), ("O1", 1.0 / 3.0, 2.0 / 3.0, 0.1172),
      ("O2", 0.4135, 0.2669, 0.1191)]),
    # Face-centred cubic: 4a (0,0,0), 8c (1/4,1/4,1/4), 24e (x,0,0) on the
    # edge y = z = 0 and 4b (1,1,1/2) on the edge x = y = 1.
    ("fcc", "F m -3 m", (8.6, 8.6, 8.6, 90.0, 90.0, 90.0), 3.1, 2.7,
     [("Cs1", 0.0, 0.0, 0.0), ("F1", 0.25, 0.25, 0.25), ("O1", 0.2312, 0.0, 0.0),
      ("H1", 1.0, 1.0, 0.5)]),
    # Primitive cubic: 4a (0,0,0), 8c (x,x,x) and general atoms, one with a
    # coordinate 1; a cell large enough for gemmi's NeighborSearch.
    ("cubic", "P a -3", (9.7, 9.7, 9.7, 90.0, 90.0, 90.0), 3.0, 2.6,
     [("Fe1", 0.0, 0.0, 0.0), ("S1", 0.3849, 0.3849, 0.3849), ("O1", 0.1173, 1.0, 0.6219)]),
    # Body-centred tetragonal (origin at the centre of symmetry): 4a
    # (0,1/4,1/8), 8c (0,0,0) on an inversion centre, an atom on the face y = 1.
    ("tetragonal", ("I 41/a", "I 41/a:2"), (5.3, 5.3, 11.4, 90.0, 90.0, 90.0), 3.0, 2.5,
     [("Ca1", 0.0, 0.25, 0.125), ("W1", 0.0, 0.0, 0.0), ("O1", 0.2412, 1.0, 0.2063)]),
    # Centre of symmetry off the origin (origin choice 1): 2a (0,0,0) on the
    # four-fold rotoinversion axis, 2c (0,1/2,z) on a four-fold axis, 4d
    # (0,0,1/2) on an inversion centre, and atoms on the edge x = 1 and near the
    # inversion centre at (1/4, 1/4, 0) across the cell edge.
    ("origin1", "P 4/n:1", (6.4, 6.4, 4.3, 90.0, 90.0, 90.0), 2.3, 2.1,
     [("Sn1", 0.0, 0.0, 0.0), ("Sn2", 0.0, 0.5, 0.3372), ("Cl1", 0.0, 0.0, 0.5),
      ("O1", 1.0, 0.2194, 0.7651), ("O2", 0.2371, 0.2612, 0.9874)]),
]


def operators(sg):
    """Every operator of the group (centrings included), t reduced into [0, 1)."""
    out = []
    for op in sg.operations():
        rot = [[v // op.DEN for v in row] for row in op.rot]
        tr = [(v % op.DEN) / op.DEN for v in op.tran]
        out.append((rot, tr))
    return out


def apply(op, x):
    rot, tr = op
    return [sum(rot[i][j] * x[j] for j in range(3)) + tr[i] for i in range(3)]


def neighbours(cell, ops, atoms, i, dmax):
    """(k, d, position) of every point within dmax of atom i."""
    xo = atoms[i][1]
    po = cell.orthogonalize(gemmi.Fractional(*xo))
    # Half-widths of the box of dmax in fractions of each edge.
    rec = cell.reciprocal()
    half = [dmax * rec.a, dmax * rec.b, dmax * rec.c]
    out = []
    for k, (_, xk) in enumerate(atoms):
        found = []
        for op in ops:
            p = apply(op, xk)
            ranges = [range(math.floor(xo[a] - p[a] - half[a]) - 1, math.ceil(xo[a] - p[a] + half[a]) + 2)
                      for a in range(3)]
            for t in itertools.product(*ranges):
                pos = cell.orthogonalize(gemmi.Fractional(*(p[a] + t[a] for a in range(3))))
                d = pos.dist(po)
                if d > dmax or d < SAME:
                    continue
                if any(pos.dist(q) < SAME for q in found):
                    continue
                found.append(pos)
                out.append((k, d, pos))
    return out


def check_limit(values, limit, what):
    for v in values:
        if abs(v - limit) < MARGIN:
            raise SystemExit(f"{what}: a value {v:.5f} lies within {MARGIN} of the limit {limit}")


def check_against_gemmi_searches(name, cell, sg, atoms, rows, dmax):
    """The nearest image of each pair, and NeighborSearch where the cell allows it."""
    small = gemmi.SmallStructure()
    small.cell = cell
    small.spacegroup_hm = sg.xhm()
    for label, x in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.type_symbol = "C"
        site.element = gemmi.Element("C")
        site.fract = gemmi.Fractional(*x)
        site.occ = 1.0
        small.add_site(site)
    small.setup_cell_images()
    for i, (_, xi) in enumerate(atoms):
        pi = cell.orthogonalize(gemmi.Fractional(*xi))
        for k, (_, xk) in enumerate(atoms):
            pk = cell.orthogonalize(gemmi.Fractional(*xk))
            near = cell.find_nearest_image(pi, pk, gemmi.Asu.Any).dist()
            mine = [d for kk, d, _ in rows[i] if kk == k]
            # gemmi's image comes from rounding the fractional difference, not
            # always the nearest one in an oblique cell: it must be one of ours.
            if near > SAME and near <= dmax - MARGIN:
                assert any(abs(d - near) < 1e-6 for d in mine), (name, i, k, near, mine)
    # NeighborSearch sees every image once when its grid has at least three
    # cells along each axis (with fewer it misses some here).
    rec = cell.reciprocal()
    radius = dmax + 0.01
    if 3.0 * radius < min(1.0 / rec.a, 1.0 / rec.b, 1.0 / rec.c):
        ns = gemmi.NeighborSearch(small, radius).populate()
        for i, site in enumerate(small.sites):
            marks = ns.find_site_neighbors(site, min_dist=SAME, max_dist=dmax)
            assert len(marks) == len(rows[i]), (name, i, len(marks), len(rows[i]))
        return True
    return False


def main():
    lines = [
        "# Distances and angles of small structures computed with gemmi "
        f"{gemmi.__version__}; written by tools/geom_calc_gemmi_reference.py.",
    ]
    for name, symbols, par, dmax, dangl, atom_rows in STRUCTURES:
        symbol, gemmi_symbol = symbols if isinstance(symbols, tuple) else (symbols, symbols)
        sg = gemmi.SpaceGroup(gemmi_symbol)
        cell = gemmi.UnitCell(*par)
        ops = operators(sg)
        # The coordinates as written, so that both sides start from the same numbers.
        atoms = [(label, [float(f"{v:.8f}") for v in (x, y, z)]) for label, x, y, z in atom_rows]
        rows = [neighbours(cell, ops, atoms, i, dmax) for i in range(len(atoms))]
        check_limit([d for r in rows for _, d, _ in r], dmax, name + " dmax")
        check_limit([d for r in rows for _, d, _ in r], dangl, name + " dangl")
        searched = check_against_gemmi_searches(name, cell, sg, atoms, rows, dmax)

        lines.append(f"structure {name}")
        lines.append(f"group {symbol}")
        lines.append("cell " + " ".join(f"{v:g}" for v in par))
        lines.append(f"limits {dmax:g} {dangl:g}")
        for rot, tr in ops:
            lines.append("op " + " ".join(str(v) for row in rot for v in row) + " " +
                         " ".join(f"{v:.10f}" for v in tr))
        for label, x in atoms:
            lines.append(f"atom {label} " + " ".join(f"{v:.8f}" for v in x))
        for i, row in enumerate(rows):
            for k, d, _ in sorted(row, key=lambda r: (r[0], r[1])):
                lines.append(f"dist {i + 1} {k + 1} {d:.7f}")
        for i, row in enumerate(rows):
            po = cell.orthogonalize(gemmi.Fractional(*atoms[i][1]))
            near = [r for r in row if r[1] <= dangl]
            for (k1, _, p1), (k2, _, p2) in itertools.combinations(near, 2):
                a_i = math.degrees(gemmi.calculate_angle(p1, po, p2))
                a_1 = math.degrees(gemmi.calculate_angle(po, p1, p2))
                a_2 = math.degrees(gemmi.calculate_angle(po, p2, p1))
                lines.append(f"angle {i + 1} {k1 + 1} {k2 + 1} {a_i:.5f} {a_1:.5f} {a_2:.5f}")
        lines.append("end")
        print(f"{name:13s} {symbol:11s} {len(ops):4d} ops  {sum(len(r) for r in rows):4d} distances" +
              ("  (NeighborSearch agrees)" if searched else ""))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
