#!/usr/bin/python3
"""Writes the fixtures of the geometric-symbol and site-multiplicity tests
from cctbx.

Run once with the system Python (which has cctbx):
    /usr/bin/python3 tools/gen_orbit_symbol_fixtures.py
and commit the files it writes under tests/data/.

symmetry_elements.tsv  every distinct operator of the 530 tabulated settings,
                       translations reduced into [0, 1): Jones text, rotation
                       rows, translation, signed order, sense, axis direction
                       (of the rotation, or of -R for an improper one),
                       intrinsic (screw or glide) translation and a point of
                       the symmetry element (the inversion point of a
                       rotoinversion); translations as numerators/denominator
symmetry_sites.tsv     for a sample of settings (one per number, origin
                       choice 1, rhombohedral axes, every monoclinic setting)
                       a group line: "G", Hall symbol, lattice letter,
                       centring vectors, operators without the centring
                       translations; then one line per Wyckoff position: "S",
                       its letter, multiplicity, and a point of the position
"""
import os
from cctbx import sgtbx

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
GENERIC = (0.137, 0.291, 0.413)


def rot_text(r):
    return ",".join(str(v) for v in r.num())


def tr_text(t):
    return ",".join(str(v) for v in t.num()) + "/" + str(t.den())


def element_rows():
    ops = {}
    for symbol in sgtbx.space_group_symbol_iterator():
        g = sgtbx.space_group(symbol.hall())
        for op in g.all_ops(mod=1):
            ops.setdefault(op.as_xyz(), op)
    rows = []
    for text in sorted(ops):
        op = ops[text]
        info = op.r().info()
        tinfo = sgtbx.translation_part_info(op)
        rows.append((text, rot_text(op.r()), tr_text(op.t()), str(info.type()), str(info.sense()),
                     ",".join(str(v) for v in info.ev()), tr_text(tinfo.intrinsic_part()),
                     tr_text(tinfo.origin_shift())))
    return rows


def sample_settings():
    seen = set()
    for symbol in sgtbx.space_group_symbol_iterator():
        n = symbol.number()
        ext = symbol.extension()
        first = n not in seen
        seen.add(n)
        if first or ext in ("1", "R") or 3 <= n <= 15:
            yield symbol


def site_rows():
    rows = []
    for symbol in sample_settings():
        info = sgtbx.space_group_info(group=sgtbx.space_group(symbol.hall()))
        g = info.group()
        letter = g.conventional_centring_type_symbol()
        ltr = ";".join(tr_text(v) for v in g.ltr())
        ops = []
        for i_inv in range(g.f_inv()):
            for i_smx in range(g.n_smx()):
                ops.append(g(0, i_inv, i_smx).mod_positive().as_xyz())
        rows.append(("G", symbol.hall().strip(), letter, ltr, ";".join(ops)))
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            point = pos.special_op() * GENERIC
            rows.append(("S", pos.letter(), str(pos.multiplicity()), ",".join("%.9g" % v for v in point)))
    return rows


def main():
    with open(os.path.join(OUT, "symmetry_elements.tsv"), "w") as f:
        f.write("# text\trotation rows\ttranslation\tsigned order\tsense\taxis direction"
                "\tintrinsic translation\tpoint of the element\n")
        for row in element_rows():
            f.write("\t".join(row) + "\n")
    with open(os.path.join(OUT, "symmetry_sites.tsv"), "w") as f:
        f.write("# G\tHall symbol\tlattice letter\tcentring vectors\toperators without centring translations\n")
        f.write("# S\tWyckoff letter\tmultiplicity\ta point of the position\n")
        for row in site_rows():
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
