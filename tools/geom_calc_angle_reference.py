#!/usr/bin/python3
"""Writes tests/data/geometry/numpy_angles.txt: the distances and angles of
the structures of two CIF files, computed with numpy, for the test that holds
the library's distance and angle tables to 0.001 degree at 0 and 180 degrees
as elsewhere.

Run once with the system Python (which has gemmi and numpy):
    /usr/bin/python3 tools/geom_calc_angle_reference.py
and commit the file it writes.

The structures (tests/data/geometry):
    forsterite.cif  Mg2SiO4 as a database gives it (P b n m): Mg1 on an
                    inversion centre, its three trans O-Mg1-O angles 180;
    cu_trans.cif    a copper complex as SHELXL writes it (P 21/c): Cu1 on the
                    inversion centre (1/2, 1/2, 1/2) with trans O, N and Cl.

gemmi only reads the files (cell, operators of the symmetry loop, atom
sites); the geometry is numpy's, in double precision: every point of the
crystal within dmax of an atom (the images of every atom under every
operator and lattice translation, coincident images once), and the angles
of every pair of neighbours within dangl, from the arc tangent of the norm
of the cross product over the dot product, which has no loss at 0 or 180.

File format: that of gemmi_neighbours.txt (see geom_calc_gemmi_reference.py),
each block with a line "cif <file>" naming the file it comes from.
"""
import itertools
import os

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "geometry")
OUT = os.path.join(DATA, "numpy_angles.txt")

SAME = 1.0e-3
MARGIN = 2.0e-3

# file, name, dmax, dangl
STRUCTURES = [
    ("forsterite.cif", "forsterite", 2.3, 2.3),
    ("cu_trans.cif", "cu_trans", 2.9, 2.9),
]


def read(path):
    block = gemmi.cif.read(path).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    triplets = block.find_values("_space_group_symop_operation_xyz")
    ops = []
    for t in triplets:
        op = gemmi.Op(gemmi.cif.as_string(t).replace(" ", ""))
        rot = np.array(op.rot, dtype=float) / op.DEN
        tr = np.array([(v % op.DEN) / op.DEN for v in op.tran])
        ops.append((rot, tr))
    c = small.cell
    atoms = [(s.label, np.array([s.fract.x, s.fract.y, s.fract.z])) for s in small.sites]
    return small, (c.a, c.b, c.c, c.alpha, c.beta, c.gamma), ops, atoms


def orthogonalisation(par):
    """x along a, as the library's frame "A"."""
    a, b, c, al, be, ga = par
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    sg = np.sin(np.radians(ga))
    v = np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, c * v / sg]])


def angle(u, v):
    return float(np.degrees(np.arctan2(np.linalg.norm(np.cross(u, v)), np.dot(u, v))))


def neighbours(m, ops, atoms, i, dmax):
    """(k, d, Cartesian position) of every point within dmax of atom i."""
    xo = atoms[i][1]
    po = m @ xo
    out = []
    for k, (_, xk) in enumerate(atoms):
        found = []
        for rot, tr in ops:
            p = rot @ xk + tr
            for t in itertools.product(range(-3, 4), repeat=3):
                pos = m @ (p + np.array(t))
                d = float(np.linalg.norm(pos - po))
                if d > dmax or d < SAME or any(np.linalg.norm(pos - q) < SAME for q in found):
                    continue
                if abs(d - dmax) < MARGIN:
                    raise SystemExit(f"distance {d:.5f} too close to the limit {dmax}")
                found.append(pos)
                out.append((k, d, pos))
    return out


def main():
    lines = [f"# Distances and angles computed with numpy {np.__version__} from CIF files read by gemmi "
             f"{gemmi.__version__}; written by tools/geom_calc_angle_reference.py."]
    for fname, name, dmax, dangl in STRUCTURES:
        small, par, ops, atoms = read(os.path.join(DATA, fname))
        m = orthogonalisation(par)
        lines += [f"structure {name}", f"cif {fname}", f"group {small.spacegroup_hm}",
                  "cell " + " ".join(f"{p:g}" for p in par), f"limits {dmax:g} {dangl:g}"]
        for rot, tr in ops:
            lines.append("op " + " ".join(str(int(round(v))) for v in rot.flatten()) + " " +
                         " ".join(f"{v:.10f}" for v in tr))
        for label, x in atoms:
            lines.append(f"atom {label} " + " ".join(f"{v:.8f}" for v in x))
        for i in range(len(atoms)):
            row = neighbours(m, ops, atoms, i, dmax)
            po = m @ atoms[i][1]
            for k, d, _ in row:
                lines.append(f"dist {i + 1} {k + 1} {d:.8f}")
            near = [n for n in row if n[1] <= dangl]
            for (k1, _, p1), (k2, _, p2) in itertools.combinations(near, 2):
                if np.linalg.norm(p1 - p2) < 1.0e-4:
                    continue
                lines.append(f"angle {i + 1} {k1 + 1} {k2 + 1} {angle(p1 - po, p2 - po):.6f} "
                             f"{angle(po - p1, p2 - p1):.6f} {angle(po - p2, p1 - p2):.6f}")
        lines.append("end")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
