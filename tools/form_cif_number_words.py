#!/usr/bin/python3
"""Which words are CIF numbers, by gemmi (an independent CIF parser):
gemmi.cif.as_number gives a word's value, or NaN for a word that is no
number.  The words are those a hand or another program may write where a
number stands: plain numbers in every form the grammar allows (a leading
plus, a point at either end, an exponent with or without its sign, an s.u.
in parentheses, an empty s.u. as database tools write it) and words that
look like numbers but are none (a second point, an exponent or a mantissa
without digits, a sign in the wrong place, an s.u. that is no unsigned
integer).  gemmi also reads "+-1" as -1, which the grammar, with one sign
before the digits, does not allow: that word is left out here and checked
by the test on its own.  Writes tests/data/formats/number_words_gemmi.tsv:

    word  number|none  value

value is gemmi's (0 for none).  Run once with /usr/bin/python3
(python3-gemmi); commit the output.
"""
import math
import os

import gemmi

WORDS = [
    # Numbers.
    "1", "12", "-7", "+4", "+4.0", "0.25", "-0.25", "+0.25(3)", "5.", ".5", "-.5", "+.5",
    "1e5", "1E5", "1e+5", "1E-2", "1.e5", "-2.5e-3", "+1.5E+2", "00012", "-0", "+0",
    "1.5(3)", "12(3)", "-0.5(2)", "1.5e-3(2)", "1.5(03)", "94.1300()", "0.71073", "10.2345(12)",
    # Words that look like numbers and are none.
    "1.2.3", "1..2", "0.1.", "1e", "0.1e-", "1E+", "1.5e", "1e--2", "1e+-2", "1e2-", "1-2",
    "1.0-", "0.1-", "--1", "-+1", "++1", "+", "-", ".", "+.", "-.", ".e1", "e5", "E", "-E3",
    "1.2e3e4", "1.5e3.0", "1.5(3", "1.5(-3)", "1.5(+3)", "1.5(3.0)", "1.5(3)(4)", "(3)",
    "1.2.3(4)", "1d5", "1D5", "0x10", "1,5",
]


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = os.path.join(root, "tests", "data", "formats", "number_words_gemmi.tsv")
    with open(out, "w") as f:
        f.write("# word\tgemmi\tvalue\n")
        for w in WORDS:
            if w == ".":
                continue  # the CIF "inapplicable", no word of a number
            v = gemmi.cif.as_number(w)
            if math.isnan(v):
                f.write(f"{w}\tnone\t0\n")
            else:
                f.write(f"{w}\tnumber\t{v!r}\n")


main()
