#!/usr/bin/python3
"""Writes tests/data/atoms/small_structure.qex, the QEX file of the small
structure that tests/library/atom_mod_write_test.cpp builds (keep the two in
step), record by record from the column rules of the QEX atom, cell and
space-group records, with CR LF record ends.  A field stands in its columns
when the record leaves it room there, else after the record, one blank after
a word it would touch (the ten-character label below).

Values with a standard uncertainty are written the crystallographic way:
the uncertainty scaled by tens until it reaches 2 gives the decimals and the
digits in parentheses.  The structure avoids the cases where the width of
the value's shortest text would not hold the decimals even without the
zero before the point, and the converted
anisotropic values are checked to lie clear of a rounding boundary, so that
single-precision arithmetic gives the same texts.

Run once with /usr/bin/python3; the output is committed.
"""
import math
from pathlib import Path

import numpy as np

F32 = np.float32


def shortest(v):
    return np.format_float_positional(F32(v), unique=True, trim=".")


def with_std(value, std, guard=False):
    value, std = float(F32(value)), float(F32(std))
    if abs(std) < 1.0e-7:
        text = f"{value:.5f}"
    else:
        n, s = 0, std
        while s < 2.0:
            s *= 10.0
            n += 1
        s = float(F32(s))
        digits = str(int(math.floor(s + 0.5)))
        width = 1 + len(shortest(value))
        text = f"{value:.{n}f}"
        if len(text) == width + 1 and text.lstrip("-").startswith("0."):
            text = text.replace("0.", ".", 1)  # F drops the zero before the point
        assert len(text) <= width, (value, std, text, width)
        if guard:  # the value's last decimal must not sit near a half step
            frac = abs(value) * 10**n % 1.0
            assert abs(frac - 0.5) > 1e-3, (value, n)
        if text.endswith("."):
            text = text[:-1]
        text = f"{text}({digits})"
    return text if text.startswith("-") else " " + text


def put_left(record, column, width, text):
    """`text` from `column` (1-based), padded to the end of its columns; later
    when the record has passed them, one blank later when it would touch the
    word before it."""
    start = column - 1
    touches = text[:1] not in ("", " ") and record[-1:] not in ("", " ")
    start = max(start, len(record) + (1 if touches else 0))
    record = record.ljust(start) + text
    return record.ljust(column - 1 + width)


def fields(record, column, width, texts):
    for t in texts:
        record = put_left(record, column, width, t)
        column += width
    return record


# The structure: cell P 1 21/c 1.
CELL = (10.2345, 5.4321, 7.8901)
CELL_STD = (0.0012, 0.0004, 0.0011)
ANGLES = (90.0, 105.123, 90.0)
ANGLES_STD = (0.0, 0.012, 0.0)
SYMBOL = "P 21/c"
TITLE = "Small test structure"

ATOMS = [
    dict(label="Fe1", chem="Fe", x=(0.12345, 0.25, 0.5), x_std=(0.00012, 0.0, 0.0), biso=1.234,
         biso_std=0.012, occ=0.5, occ_std=0.0, moment=2.5, charge=3.0, info="metal centre",
         u_type="u_ij", u=(0.0123, 0.0145, 0.0167, 0.0012, -0.0023, 0.0004),
         u_std=(0.0003, 0.0004, 0.0005, 0.0003, 0.0003, 0.0001)),
    dict(label="O123456789", chem="O", x=(-0.1234, 0.75, 0.0), x_std=(0.0021, 0.0015, 0.0), biso=2.5,
         biso_std=0.3, occ=1.0, occ_std=0.0, moment=0.0, charge=-2.0, info=""),
    dict(label="C1", chem="C", x=(0.3141, 0.5926, 0.5358), x_std=(0.0007, 0.0009, 0.0008), biso=3.1,
         biso_std=0.4, occ=0.75, occ_std=0.03, moment=0.0, charge=0.0, info="beta values",
         u_type="beta", u=(0.0031, 0.0097, 0.0053, 0.0011, 0.0007, -0.0006),
         u_std=(0.0001, 0.0004, 0.0003, 0.0003, 0.0003, 0.0003)),
    dict(label="N1", chem="N", x=(0.9, 0.1, 0.3), x_std=(0.0, 0.0, 0.0), biso=1.5, biso_std=0.0, occ=1.0,
         occ_std=0.0, moment=0.0, charge=0.0, info="", u_type="b_ij", u=(1.0, 1.0, 1.0, 0.0, 0.0, 0.0),
         u_std=(0.0,) * 6),
]


def reciprocal_lengths():
    a, b, c = CELL
    sb = math.sin(math.radians(ANGLES[1]))
    return (1.0 / (a * sb), 1.0 / b, 1.0 / (c * sb))


PAIRS = ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))


def u_to_beta(u):
    r = reciprocal_lengths()
    return [2.0 * math.pi**2 * r[i] * r[j] * v for (i, j), v in zip(PAIRS, u)]


def beta_to_u(beta):
    r = reciprocal_lengths()
    return [v / (2.0 * math.pi**2 * r[i] * r[j]) for (i, j), v in zip(PAIRS, beta)]


def six(keyword, column, values, stds, guard=False):
    return fields(keyword, column, 14, [with_std(v, s, guard) for v, s in zip(values, stds)])


def records():
    out = [f"TITLE {TITLE}", "!  Automatically generated QEX file (Write_QEX)", "!  "]
    cell = [with_std(v, s) for v, s in zip(CELL + ANGLES, CELL_STD + ANGLES_STD)]
    out.append(fields("Cell ", 6, 12, cell))
    out.append("Spgr  " + SYMBOL.ljust(20))
    out.append("!      Atom    Type         x/a           y/b           z/c           Biso          Occ"
               "          Spin    Charge    Info")
    for at in ATOMS:
        texts = [with_std(v, s) for v, s in zip(at["x"], at["x_std"])]
        texts += [with_std(at["biso"], at["biso_std"]), with_std(at["occ"], at["occ_std"])]
        rec = put_left(put_left("Atom   ", 8, 10, at["label"]), 18, 2, at["chem"].ljust(2))
        rec = fields(rec, 25, 14, texts) + f"{at['moment']:8.2f}{at['charge']:8.2f}"
        rec = put_left(rec, 114, 2, "# ") + at["info"].ljust(40)
        out.append(rec)
        kind = at.get("u_type")
        if kind == "beta":
            out.append(six("Beta  ", 8, at["u"], at["u_std"]))
            out.append(six("!U_ij  ", 8, beta_to_u(at["u"]), beta_to_u(at["u_std"]), True))
        elif kind == "u_ij":
            out.append(six("U_ij  ", 7, at["u"], at["u_std"]))
            out.append(six("!Beta  ", 8, u_to_beta(at["u"]), u_to_beta(at["u_std"]), True))
    return out


def main():
    path = Path(__file__).resolve().parent.parent / "tests/data/atoms/small_structure.qex"
    path.write_bytes("".join(r + "\r\n" for r in records()).encode("ascii"))


if __name__ == "__main__":
    main()
