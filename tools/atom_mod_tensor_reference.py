#!/usr/bin/python3
"""Writes tests/data/atoms/tensor_eigenvalues.txt: principal values, in
ascending order, of anisotropic displacement tensors given as U_ij in a
monoclinic cell, from cctbx.  Each line: a b c alpha beta gamma, U11 U22
U33 U12 U13 U23, then the three values in square angstroms.

Run once with /usr/bin/python3; the output is committed.
"""
from pathlib import Path

from cctbx import adptbx, uctbx

CASES = [
    ((10.2345, 5.4321, 7.8901, 90.0, 105.123, 90.0), (0.0123, 0.0145, 0.0167, 0.0012, -0.0023, 0.0004)),
    ((10.2345, 5.4321, 7.8901, 90.0, 105.123, 90.0), (0.0153, 0.0145, 0.0156, 0.0030, 0.0027, -0.0013)),
    ((6.1, 7.2, 8.3, 81.0, 95.5, 102.25), (0.021, 0.018, 0.030, -0.004, 0.006, 0.002)),
]


def main():
    lines = ["# a b c alpha beta gamma | U11 U22 U33 U12 U13 U23 | principal values (ascending)"]
    for cell, u in CASES:
        values = sorted(adptbx.eigenvalues(adptbx.u_cif_as_u_cart(uctbx.unit_cell(cell), u)))
        lines.append(" ".join(repr(x) for x in (*cell, *u, *values)))
    out = Path(__file__).resolve().parent.parent / "tests/data/atoms/tensor_eigenvalues.txt"
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
