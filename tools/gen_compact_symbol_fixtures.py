#!/usr/bin/python3
"""Reference lookups of space-group symbols written without their blanks,
from cctbx (sgtbx.space_group_info) and gemmi (find_spacegroup_by_name), two
independent tables of symbols.

Run once with the system Python:
    /usr/bin/python3 tools/gen_compact_symbol_fixtures.py
and commit the file it writes under tests/data/.

symmetry_compact_symbols.tsv
    one line per text: the text, then for cctbx and for gemmi the group the
    lookup gives, as the count of its operators modulo whole cells and a
    64-bit FNV-1a hash of their codes sorted and joined by ";" (the codes of
    symmetry_setting_changes.tsv), or "-" when the lookup finds nothing.
    The texts are the catalogue's Hermann-Mauguin symbols as users write
    them ("P21/c") with their blanks removed, with ":2" or ":H" for the settings the catalogue writes
    without a suffix, with underscores in their screw axes (with and without
    their blanks: "P4_2/mnm", "P 4_2/m n m"), a few texts of other
    programs' habits, and every setting of cctbx's symbol table as cctbx
    writes it ("P n n n :1", "B b m b").
"""
import os
import re
import sys

import gemmi
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_group_transform_fixtures import codes_mod_cell, fnv1a64  # noqa: E402

DATA = os.path.join(ROOT, 'tests', 'data')

EXTRA = ['P21/c', 'p21/c', 'P2_1/c', 'P4_2/mnm', 'Fd-3m', 'Fd-3m:1', 'Fd-3m:2', 'R-3m:H', 'R-3m:R', 'R-3c',
         'P212121', 'P2_12_12_1', 'Pnma', 'P21/n', 'C2/c', 'Ia-3d', 'P6_3/mmc', 'I4_1/amd', 'Cmce', 'P2121',
         'P21/x', 'Fm3m', 'P-31c', 'R3', 'R3:R', 'Pn-3n:1', 'Bbmb']


def cctbx_table():
    """The settings of cctbx's symbol table, with their extensions."""
    out = []
    for s in sgtbx.space_group_symbol_iterator():
        ext = s.extension()
        out.append(s.hermann_mauguin() + (' :' + ext if ext not in ('\0', ' ', '') else ''))
    return out


def texts():
    rows = catalogue_rows()
    symbols = [r['hm'] for r in rows]
    out = []
    for hm in symbols:
        # Written as users write them: the lattice letter upper case, the
        # rest lower case ("P 21/c", "R 3:r" with the suffix upper case).
        hm = hm[0] + hm[1:].lower()
        hm = re.sub(r':([hr])$', lambda m: ':' + m.group(1).upper(), hm)
        squeezed = hm.replace(' ', '')
        out.append(squeezed)
        if ':' not in hm and hm.upper() + ':1' in symbols:
            out.append(squeezed + ':2')
        if ':' not in hm and hm.upper() + ':R' in symbols:
            out.append(squeezed + ':H')
        screw = re.sub(r'(?<=[2346])([1-5])', r'_\1', hm)
        if screw != hm:
            out.append(screw.replace(' ', ''))
            out.append(screw)
    seen = set()
    return [t for t in out + EXTRA + cctbx_table() if not (t in seen or seen.add(t))]


def group_hash(g):
    if g is None:
        return '-', '-'
    codes = codes_mod_cell(g)
    return str(len(codes)), fnv1a64(';'.join(codes))


def cctbx_group(text):
    try:
        return sgtbx.space_group_info(text).group()
    except RuntimeError:
        return None


def gemmi_group(text):
    sg = gemmi.find_spacegroup_by_name(text)
    if sg is None:
        return None
    g = sgtbx.space_group()
    for op in sg.operations():
        g.expand_smx(sgtbx.rt_mx(op.triplet()))
    return g


def main():
    lines = ['# text\tcctbx count\tcctbx hash\tgemmi count\tgemmi hash']
    for text in texts():
        lines.append('\t'.join((text,) + group_hash(cctbx_group(text)) + group_hash(gemmi_group(text))))
    with open(os.path.join(DATA, 'symmetry_compact_symbols.tsv'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
