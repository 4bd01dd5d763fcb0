#!/usr/bin/python3
"""Writes tests/data/atoms/wyckoff_orbits.txt: for a set of space groups, the
operators in the order of the library's space-group record (the reduced set
with the identity first, its inversion images, then one block per further
lattice point with the translation reduced into [0,1)), and one point on
every Wyckoff position with its multiplicity, from cctbx.

Besides the tabulated multiplicity each site line carries the image counts
of the two expansions over the operators they use, found in exact rational
arithmetic: `prim` modulo the whole lattice with the primitive choice of
operators, `cell` modulo whole cell translations with the same choice.

Run once with /usr/bin/python3; the output is committed.
"""
from fractions import Fraction as F
from pathlib import Path

from cctbx import sgtbx

# cctbx symbol, and the same setting as the library's catalogue writes it
# (origin choice 1 as ":1", origin choice 2 and hexagonal axes unmarked).
GROUPS = [
    ("P -1", "P -1"), ("P 1 21/c 1", "P 1 21/C 1"), ("C 1 2/m 1", "C 1 2/M 1"), ("P 21 21 21", "P 21 21 21"),
    ("P n m a", "P N M A"), ("C c c a :1", "C C C A:1"), ("P 4/n :1", "P 4/N:1"), ("I 41/a m d :2", "I 41/A M D"),
    ("P 31 2 1", "P 31 2 1"), ("R -3 m :H", "R -3 M"), ("R -3 m :R", "R -3 M:R"), ("P 63/m", "P 63/M"),
    ("P 6/m m m", "P 6/M M M"), ("F m -3 m", "F M -3 M"), ("F d -3 m :1", "F D -3 M:1"), ("F d -3 m :2", "F D -3 M"),
    ("I a -3 d", "I A -3 D"),
]
GENERIC = (F(1234, 10000), F(2345, 10000), F(3456, 10000))


def frac_text(q):
    return f"{q.numerator}/{q.denominator}"


def ops_of(g):
    """(R, t) in record order, t as fractions."""
    out = []
    for k, op in enumerate(g.all_ops()):
        r = op.r().num()
        t = [F(n, op.t().den()) for n in op.t().num()]
        if k >= g.order_p():  # a centring block: translation reduced into [0,1)
            t = [x % 1 for x in t]
        out.append((r, t))
    return out


def apply(op, x):
    r, t = op
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def key(x, lattice):
    """Canonical representative of x modulo the given translations."""
    return min(tuple((x[i] + v[i]) % 1 for i in range(3)) for v in lattice)


def count(ops, x, lattice):
    return len({key(apply(op, x), lattice) for op in ops})


def main():
    lines = ["# group symbol|lattice|centre_code|num_reduced_ops|lattice_points|multiplicity|catalogue symbol",
             "# op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3",
             "# site letter multiplicity prim cell x y z"]
    for symbol, catalogue in GROUPS:
        info = sgtbx.space_group_info(symbol)
        g = info.group()
        letter = g.conventional_centring_type_symbol() or "P"
        if symbol.endswith(":R"):
            letter = "P"  # rhombohedral axes: a primitive cell
        centre = 1 if not g.is_centric() else (2 if g.is_origin_centric() else 0)
        ops = ops_of(g)
        n_red = g.n_smx()
        nops = 2 * n_red if centre == 2 else n_red
        centring = [tuple(F(n, v.den()) for n in v.num()) for v in g.ltr()]
        lines.append(f"group {info.type().lookup_symbol()}|{letter}|{centre}|{n_red}|{g.n_ltr()}|{g.order_z()}|{catalogue}")
        for r, t in ops:
            lines.append("op " + " ".join(str(v) for v in r) + " " + " ".join(frac_text(x) for x in t))
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            sop = pos.special_op()
            r = sop.r().num()
            t = [F(n, sop.t().den()) for n in sop.t().num()]
            x = apply((r, t), GENERIC)
            prim = count(ops[:nops], x, centring)
            cell = count(ops[:nops], x, [(0, 0, 0)])
            coords = " ".join(repr(float(c)) for c in x)
            lines.append(f"site {pos.letter()} {pos.multiplicity()} {prim} {cell} {coords}")
    out = Path(__file__).resolve().parent.parent / "tests/data/atoms/wyckoff_orbits.txt"
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
