#!/usr/bin/python3
"""Reads the CIF block of the distance and angle table with uncertainties
with gemmi, a CIF reader of another program, and checks that it holds what
a published geometry needs: the block parses; every label of the geom loops
is the label of an atom of the structure; every distance and angle is one
number, with its s.u. in parentheses where it has one; every site code is
".", "n_klm" or "n_k_l_m".

The block is the output of the guide's example program bond_table_cif (built
by ./test.sh in build/release/docs/examples), run on rutile.cif and on
tests/data/geometry/publish_labels.cif (labels of ten characters, labels CIF
must quote, s.u.s of two digits).  Run once with the system Python:
    /usr/bin/python3 tools/geom_calc_cif_gemmi_check.py [bond_table_cif]
It prints one line per file and exits with 1 when something does not hold.
"""
import math
import os
import re
import subprocess
import sys

import gemmi

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PROGRAM = os.path.join(ROOT, "build", "release", "docs", "examples", "bond_table_cif")
CASES = [(os.path.join(ROOT, "docs", "examples", "rutile.cif"), "2.1"),
         (os.path.join(ROOT, "tests", "data", "geometry", "publish_labels.cif"), "6.1")]

NUMBER = re.compile(r"^-?\d+(\.\d*)?([eE][-+]?\d+)?(\(\d+\))?$")
CODE = re.compile(r"^(\.|\d+_\d\d\d|\d+_-?\d+_-?\d+_-?\d+)$")


def atom_labels(path):
    block = gemmi.cif.read(path).sole_block()
    return {gemmi.cif.as_string(v) for v in block.find_loop("_atom_site_label")}


def check(program, path, dmax):
    text = subprocess.run([program, path, dmax], check=True, capture_output=True, text=True).stdout
    block = gemmi.cif.read_string(text).sole_block()
    labels = atom_labels(path)
    faults = []
    counts = {}
    for loop, value, label_tags, code_tags in (
            ("bond", "_geom_bond_distance", ("_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2"),
             ("_geom_bond_site_symmetry_2",)),
            ("angle", "_geom_angle", ("_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                                      "_geom_angle_atom_site_label_3"),
             ("_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_3"))):
        table = block.find([value] + list(label_tags) + list(code_tags))
        counts[loop] = len(table)
        for row in table:
            v = row[0]
            if not NUMBER.match(v) or not math.isfinite(gemmi.cif.as_number(v)):
                faults.append(f"{value}: {v!r} is no number")
            for k in range(1, 1 + len(label_tags)):
                if gemmi.cif.as_string(row[k]) not in labels:
                    faults.append(f"{loop}: label {row[k]!r} is no atom's")
            for k in range(1 + len(label_tags), len(row)):
                if not CODE.match(row[k]):
                    faults.append(f"{loop}: site code {row[k]!r}")
    return counts, faults


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else PROGRAM
    failed = False
    for path, dmax in CASES:
        counts, faults = check(program, path, dmax)
        print(f"{os.path.basename(path)}: {counts['bond']} bonds, {counts['angle']} angles, "
              f"{len(faults)} faults")
        for f in faults[:20]:
            print("  " + f)
        failed = failed or bool(faults) or not counts["bond"] or not counts["angle"]
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
