#!/usr/bin/python3
"""Writes the symmetry-operator fixtures of the library tests from cctbx.

Run once with the system Python (which has cctbx):
    /usr/bin/python3 tools/gen_symmetry_fixtures.py
and commit the files it writes under tests/data/.

symmetry_operators.tsv  every distinct operator of the 530 tabulated settings:
                        Jones text, rotation rows, translation numerators and
                        their common denominator, signed rotation order
symmetry_groups.tsv     per setting: Hall symbol, crystal system, and the
                        rotations of its point group without the inversion
                        images (texts with zero translation, ';'-separated)
symmetry_products.tsv   pairs of operators of each setting with their product
                        (first times second, second applied first) and the
                        inverse of the first, translations not reduced
"""
import os
from cctbx import sgtbx

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")


def rot_text(r):
    return ",".join(str(v) for v in r.num())


def tr_text(t):
    return ",".join(str(v) for v in t.num()) + "/" + str(t.den())


def main():
    settings = [s.hall() for s in sgtbx.space_group_symbol_iterator()]
    ops = {}
    groups = []
    products = []
    for hall in settings:
        g = sgtbx.space_group(hall)
        for op in g:
            ops.setdefault(op.as_xyz(), op)
        rots = []
        for op in g:
            r = op.r()
            if g.is_centric() and r.determinant() != 1:
                continue
            if r.num() not in [x.num() for x in rots]:
                rots.append(r)
        texts = [sgtbx.rt_mx(r, sgtbx.tr_vec((0, 0, 0), 12)).as_xyz() for r in rots]
        groups.append((hall.strip(), str(g.crystal_system()), ";".join(texts)))
        all_ops = list(g)
        n = len(all_ops)
        for k in range(min(n, 4)):
            a = all_ops[(5 * k + 1) % n]
            b = all_ops[(3 * k + 2) % n]
            p = a.multiply(b)
            inv = a.inverse()
            products.append((a.as_xyz(), b.as_xyz(), rot_text(p.r()), tr_text(p.t()),
                             rot_text(inv.r()), tr_text(inv.t())))

    with open(os.path.join(OUT, "symmetry_operators.tsv"), "w") as f:
        f.write("# text\trotation rows\ttranslation numerators/denominator\tsigned order\n")
        for text in sorted(ops):
            op = ops[text]
            f.write("%s\t%s\t%s\t%d\n" % (text, rot_text(op.r()), tr_text(op.t()), op.r().info().type()))
    with open(os.path.join(OUT, "symmetry_groups.tsv"), "w") as f:
        f.write("# Hall symbol\tcrystal system\trotations of the point group without inversion images\n")
        for row in groups:
            f.write("\t".join(row) + "\n")
    with open(os.path.join(OUT, "symmetry_products.tsv"), "w") as f:
        f.write("# first\tsecond\tproduct rotation\tproduct translation\tinverse rotation of first\tinverse translation\n")
        for row in products:
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
