#!/usr/bin/python3
"""Reference operators of Hermann-Mauguin symbols written with a setting
suffix as CIF files write them ("R -3 :H", "F d -3 m :2", "I 41/a c d :1"),
from gemmi (an independent reader of space-group symbols).

Run once with the system Python:
    /usr/bin/python3 tools/gen_setting_suffix_fixtures.py
and commit tests/data/symmetry_setting_suffixes.tsv.

Columns: the symbol as written, the space-group number, the group order,
then every operator, translations reduced into the cell, as 12 characters:
the nine rotation entries row by row as "-", "0" or "+", then the three
translation components in twelfths as base-12 digits; sorted, joined by ";".
"""
import os

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'tests', 'data', 'symmetry_setting_suffixes.tsv')
DIGITS = '0123456789ab'

SYMBOLS = [
    'R -3 :H', 'R -3 c :R', 'R 3 2 :H', 'r -3 m :h', 'R 3 :r',
    'F d -3 m :2', 'F d -3 m :1', 'F d -3 m:2', 'P 4/n :2', 'P n n n :1', 'p n n n :2',
    'I 41/a c d :1', 'I 41/a m d :2', 'P 42/n m c :2', 'F d d d :2', 'P n -3 n :1',
]


def code(op):
    rot = [v // gemmi.Op.DEN for row in op.rot for v in row]
    tr = [(v * 12 // gemmi.Op.DEN) % 12 for v in op.tran]
    assert all(v in (-1, 0, 1) for v in rot)
    return ''.join('-0+'[v + 1] for v in rot) + ''.join(DIGITS[v] for v in tr)


def main():
    lines = ['# symbol\tnumber\torder\toperators']
    for symbol in SYMBOLS:
        sg = gemmi.find_spacegroup_by_name(symbol)
        ops = sorted(code(op) for op in sg.operations())
        lines.append('\t'.join([symbol, str(sg.number), str(len(ops)), ';'.join(ops)]))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
