#!/usr/bin/python3
"""Reference space groups for the tests of the space-group construction,
from cctbx (an independent implementation of Hall and Hermann-Mauguin
symbols and of site symmetry).

Run once with the system Python:
    /usr/bin/python3 tools/gen_spacegroup_fixtures.py
and commit the files it writes under tests/data/.

symmetry_spacegroups.tsv
    one line per row of the settings catalogue (library/
    zept_sym_table_spgr_info_data.cpp): row, number, Hermann-Mauguin and
    Hall symbols, then what cctbx builds from the Hall symbol: crystal
    system, centre code (0 centric off the origin, 1 acentric, 2 centric at
    the origin), lattice letter, group order, the centring translations and
    the operators modulo the centring.
symmetry_wyckoff_multiplicities.tsv
    one line per row of the Wyckoff table (library/
    zept_sym_table_wyckoff_data.cpp): its key and the site multiplicity of
    each representative in the group of the key's first catalogue row, from
    a point of general position on the representative's locus.

Operators are written as 12 characters: the nine rotation entries row by
row as "-", "0" or "+", then the three translation components in twelfths
as base-12 digits ("0" to "9", "a", "b"); operators are separated by ";".
"""
import os
import re
import sys

from cctbx import crystal, sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402

DATA = os.path.join(ROOT, 'tests', 'data')
WYCKOFF = os.path.join(ROOT, 'library', 'zept_sym_table_wyckoff_data.cpp')
DIGITS = '0123456789ab'


def twelfths(t):
    return tuple((v * 12 // t.den()) % 12 for v in t.num())


def op_code(r, t):
    return ''.join('-0+'[v + 1] for v in r) + ''.join(DIGITS[v] for v in t)


def canonical_ops(g):
    """Operators of g with each translation reduced over the centring
    translations to its smallest representative."""
    centring = [twelfths(c) for c in g.ltr()]
    ops = set()
    for op in g.all_ops():
        r = op.r().num()
        assert all(v in (-1, 0, 1) for v in r)
        t = twelfths(op.t())
        best = min(tuple((a + b) % 12 for a, b in zip(t, c)) for c in centring)
        ops.add(op_code(r, best))
    return sorted(ops), [''.join(DIGITS[v] for v in c) for c in centring]


def centre_code(g):
    if not g.is_centric():
        return 1
    return 2 if g.is_origin_centric() else 0


def spacegroups(rows):
    lines = ['# row\tnumber\thm\thall\tsystem\tcentre\tlattice\torder\tcentring\toperators']
    for i, row in enumerate(rows, 1):
        g = sgtbx.space_group(row['hall'])
        ops, centring = canonical_ops(g)
        lines.append('\t'.join([str(i), str(row['number']), row['hm'], row['hall'], str(g.crystal_system()),
                                str(centre_code(g)), g.conventional_centring_type_symbol(),
                                str(g.order_z()), ';'.join(centring), ';'.join(ops)]))
    return lines


WYCKOFF_ROW = re.compile(r'^\s*\{"([^"]*)", (\d+), \{(.*)$')


def wyckoff_rows():
    """Keys and representatives of the Wyckoff table, in row order."""
    text = open(WYCKOFF).read()
    body = text[text.index('wyckoff_info_rows'):]
    rows = []
    for m in re.finditer(r'\{"([^"]*)", (\d+), \{([^}]*)\}\}', body):
        reps = re.findall(r'"([^"]*)"', m.group(3))
        assert len(reps) == int(m.group(2))
        rows.append((m.group(1), reps))
    return rows


def generic_point(text):
    """A point of general position on the locus of a triplet."""
    values = {'x': 0.1237, 'y': 0.3119, 'z': 0.4271}
    point = []
    for comp in text.split(','):
        expr = re.sub(r'(\d)([xyz])', r'\1*\2', comp)
        point.append(eval(expr, {}, dict(values)) if expr else 0.0)  # noqa: S307 - the table's own texts
    return point


def multiplicities(rows):
    first = {}
    for row in rows:
        first.setdefault(row['hm'], row)
    lines = ['# key\tmultiplicity of each representative']
    for key, reps in wyckoff_rows():
        g = sgtbx.space_group(first[key]['hall'])
        cs = crystal.symmetry(unit_cell=g.info().any_compatible_unit_cell(volume=1000.0),
                              space_group=g)
        mults = [str(cs.special_position_settings(min_distance_sym_equiv=0.01)
                     .site_symmetry(generic_point(t)).multiplicity()) for t in reps]
        lines.append('\t'.join([key] + mults))
    return lines


def main():
    rows = catalogue_rows()
    with open(os.path.join(DATA, 'symmetry_spacegroups.tsv'), 'w') as f:
        f.write('\n'.join(spacegroups(rows)) + '\n')
    with open(os.path.join(DATA, 'symmetry_wyckoff_multiplicities.tsv'), 'w') as f:
        f.write('\n'.join(multiplicities(rows)) + '\n')


if __name__ == '__main__':
    main()
