#!/usr/bin/python3
"""Writes tests/data/geometry/numpy_angles.txt: the distances and angles of
the structures of two CIF files, computed with numpy, for the test that holds
the library's distance and angle tables to 0.001 degree at 0 and 180 degrees
as elsewhere; and tests/data/geometry/close_sites.txt, those of structures
in large cells with sites a few hundredths of an angstrom apart, for the
test that holds every search to list them.

Run once with the system Python (which has gemmi and numpy):
    /usr/bin/python3 tools/geom_calc_angle_reference.py
and commit the file it writes.

The structures (tests/data/geometry):
    forsterite.cif  Mg2SiO4 as a database gives it (P b n m): Mg1 on an
                    inversion centre, its three trans O-Mg1-O angles 180;
    cu_trans.cif    a copper complex as SHELXL writes it (P 21/c): Cu1 on the
                    inversion centre (1/2, 1/2, 1/2) with trans O, N and Cl.
and for close_sites.txt:
    split_sites_p1_olex2.cif    a 200 angstrom P 1 cell as Olex2 writes it:
                                two split (disordered) sites, 0.15 and 0.13
                                angstrom apart along the long axis;
    split_sites_p21c_shelxl.res a 110 angstrom P 21/c cell, a SHELXL result
                                file with Q-peaks: split sites 0.055 angstrom
                                apart and Cu1 on an inversion centre;
    special_sites_p63m_cod.cif  a 62 angstrom P 63/m cell as a database gives
                                it: atoms on the three-fold axes written
                                0.3333, 0.6667, whose images lie 0.006
                                angstrom apart and are one point.

gemmi only reads the CIF files (cell, operators of the symmetry loop, atom
sites; the .res file is read here: CELL, LATT, SYMM and the atom lines before
HKLF); the geometry is numpy's, in double precision: every point of the
crystal within dmax of an atom (the images of every atom under every
operator and lattice translation, coincident images once), and the angles
of every pair of neighbours within dangl, from the arc tangent of the norm
of the cross product over the dot product, which has no loss at 0 or 180.

File format: that of gemmi_neighbours.txt (see geom_calc_gemmi_reference.py),
each block with a line "cif <file>" naming the file it comes from.
"""
import itertools
import os
import re
from fractions import Fraction

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "geometry")
OUT = os.path.join(DATA, "numpy_angles.txt")
OUT_CLOSE = os.path.join(DATA, "close_sites.txt")

# Points no farther apart than this are one (the library's coincident_distance).
SAME = 1.0e-2
MARGIN = 2.0e-3

# file, name, dmax, dangl
STRUCTURES = [
    ("forsterite.cif", "forsterite", 2.3, 2.3),
    ("cu_trans.cif", "cu_trans", 2.9, 2.9),
]
CLOSE_SITES = [
    ("split_sites_p1_olex2.cif", "split_p1", 1.9, 1.9),
    ("split_sites_p21c_shelxl.res", "split_p21c", 2.3, 2.3),
    # No angles: which of the images 0.006 angstrom apart stands for their
    # point (the first an operator gives) turns the angles by 0.2 degree.
    ("special_sites_p63m_cod.cif", "special_p63m", 2.3, 0.0),
]


def read(path):
    if path.endswith(".res"):
        return read_res(path)
    block = gemmi.cif.read(path).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    triplets = block.find_values("_space_group_symop_operation_xyz")
    if len(triplets) == 0:
        triplets = block.find_values("_symmetry_equiv_pos_as_xyz")
    ops = [operator(gemmi.cif.as_string(t)) for t in triplets]
    c = small.cell
    atoms = [(s.label, np.array([s.fract.x, s.fract.y, s.fract.z])) for s in small.sites]
    return small.spacegroup_hm, (c.a, c.b, c.c, c.alpha, c.beta, c.gamma), ops, atoms


def operator(triplet):
    """An operator from its triplet; decimals (SHELX's "0.5+Y") as fractions."""
    triplet = re.sub(r"\d*\.\d+", lambda m: str(Fraction(m.group()).limit_denominator(12)), triplet)
    op = gemmi.Op(triplet.replace(" ", ""))
    rot = np.array(op.rot, dtype=float) / op.DEN
    tr = np.array([(v % op.DEN) / op.DEN for v in op.tran])
    return rot, tr


def read_res(path):
    """A SHELXL .res file of a primitive lattice: the cell, the operators
    (those of SYMM with the identity, and their inversions for a positive
    LATT) and the atoms before HKLF (lines continued with "=" joined)."""
    text = open(path).read().replace("=\n", " ")
    par, ops, atoms, centric = None, [operator("x,y,z")], [], False
    for line in text.splitlines():
        w = line.split()
        if not w:
            continue
        key = w[0].upper()
        if key == "HKLF":
            break
        if key == "CELL":
            par = tuple(float(v) for v in w[2:8])
        elif key == "LATT":
            assert abs(int(w[1])) == 1, "a primitive lattice only"
            centric = int(w[1]) > 0
        elif key == "SYMM":
            ops.append(operator(line.split(None, 1)[1]))
        elif len(w) >= 7 and key not in ("ZERR", "UNIT", "FVAR", "WGHT", "SFAC", "TEMP", "PLAN", "L.S."):
            atoms.append((w[0], np.array([float(v) for v in w[2:5]])))
    if centric:
        ops += [(-rot, (-tr) % 1.0) for rot, tr in ops]
    return "P 1 21/c 1", par, ops, atoms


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


def write(structures, out, tool_note):
    lines = [f"# {tool_note} computed with numpy {np.__version__} from CIF files read by gemmi "
             f"{gemmi.__version__}; written by tools/geom_calc_angle_reference.py."]
    for fname, name, dmax, dangl in structures:
        symbol, par, ops, atoms = read(os.path.join(DATA, fname))
        m = orthogonalisation(par)
        lines += [f"structure {name}", f"cif {fname}", f"group {symbol}",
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
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    write(STRUCTURES, OUT, "Distances and angles")
    write(CLOSE_SITES, OUT_CLOSE, "Distances and angles of close sites in large cells")


if __name__ == "__main__":
    main()
