#!/usr/bin/python3
"""Checks the generator texts of the 230 space groups against the catalogue.

For each row of library/zept_sym_table_generators_data.cpp, builds with
cctbx the group that the generators span and compares it with the group of
the Hall symbol of the catalogue's first row with the row's symbol
(library/zept_sym_table_spgr_info_data.cpp).  Writes

    tests/data/sym_table_generators_reference.tsv

with the columns: number, symbol, number of operators of the spanned group,
and "same" or "differs".  Run once with /usr/bin/python3 (python3-cctbx);
commit the output.
"""
import os
import re
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows, op_set

DATA = os.path.join(ROOT, 'library', 'zept_sym_table_generators_data.cpp')
OUT = os.path.join(ROOT, 'tests', 'data', 'sym_table_generators_reference.tsv')


def generator_rows():
    rows = []
    for line in open(DATA):
        m = re.match(r'^\s*"(.{10}): (.*)",$', line)
        if m:
            rows.append((m.group(1).rstrip(), [g.strip() for g in m.group(2).split(';')]))
    return rows


def main():
    first_hall = {}
    for row in catalogue_rows():
        first_hall.setdefault(row['hm'], (row['number'], row['hall']))
    lines = ['# number\tsymbol\toperators\tcatalogue']
    rows = generator_rows()
    assert len(rows) == 230
    for n, (symbol, gens) in enumerate(rows, 1):
        g = sgtbx.space_group()
        for s in gens:
            g.expand_smx(sgtbx.rt_mx(s))
        number, hall = first_hall[symbol.upper()]
        same = number == n and op_set(g) == op_set(sgtbx.space_group(hall))
        lines.append('\t'.join([str(n), symbol, str(g.order_z()), 'same' if same else 'differs']))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
