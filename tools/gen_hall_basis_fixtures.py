#!/usr/bin/python3
"""Hall symbols with a change of basis, "H (V)", from cctbx and gemmi (two
independent readers of Hall symbols; cctbx also gives Wyckoff positions).

Run once with the system Python:
    /usr/bin/python3 tools/gen_hall_basis_fixtures.py
and commit the file it writes under tests/data/.

symmetry_hall_basis.tsv
    one line per symbol, tab-separated:
    symbol     the text as given: written in either case, with or without a
               blank before the change of basis;
    spelled    the same symbol as cctbx writes Hall symbols (lattice letter
               upper case, the rest lower case, a blank before "("), which
               cctbx and gemmi both read to the operators of `symbol`;
    number     cctbx's type number of the group;
    centrings  the lattice translations, origin included, ";"-joined;
    operators  one operator per rotation (modulo the centrings), Jones
               symbols ";"-joined;
    wyckoff    the special positions, letter a first, ";"-joined, each
               "multiplicity:special operator" with the operator's 12
               entries (rotation rows, then translation) as fractions,
               ","-joined.  The positions of H are those of the library's
               Wyckoff table (the first triplets of International Tables,
               library/zept_sym_table_wyckoff_data.cpp), or for a setting
               the table lacks its positions as the Tables letter them
               (tools/sym_table_setting_basis_data.py); each is carried by
               cctbx's change of basis V, and cctbx gives the multiplicity
               and the special operator (a projection onto the locus) of a
               point of general position on it.  Where the whole cells of
               the new setting are no translations of H (the group then
               holds more than H), cctbx's table of the group itself.
    Rows: the cases the fault was reported with, a few whose symbol before
    the change is a catalogue setting that the Wyckoff table lacks, then
    one symbol per type:
    the reference Hall symbol of the type (cctbx's space_group_info(n),
    which the Wyckoff table lists) with a random change of axes (entries -1,
    0, 1, determinant +1 or -1) and an origin shift in twelfths, none of
    them a setting of the catalogue (which leaves P 1 out).
"""
import os
import random
import sys
from fractions import Fraction

import gemmi
from cctbx import crystal, sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_spacegroup_fixtures import generic_point, wyckoff_rows  # noqa: E402
from sym_table_setting_basis_data import tables_positions  # noqa: E402

OUT = os.path.join(ROOT, 'tests', 'data', 'symmetry_hall_basis.tsv')

REPORTED = ['-P 4 2 (x,y,z+1/4)', 'C 2 2 (x,y,z-1/4)', 'P -2y (x,y+1/3,z)', '-P 2YBC (X+1/8,Y,Z+1/4)',
            'P 2yb(x+y,-x+y,z)', 'P 2y(x+y,-x+y,z)', 'P 2y (x/2,y,z+1/4)', '-p 2Ybc (x+1/4,y,z)',
            '-P 4 2(x+1/2,y,z)', '-P 2ac (x+1/4,y,z)', 'P 2 (x,y+1/4,z)', '-B 2b 2b (x,y,z+1/4)',
            'P 2c -2 (x,y+1/8,z)', '-P 2n (x,y,z+1/4)']


def op_set(g):
    return frozenset(op.mod_positive().as_xyz() for op in g.all_ops())


def spelled(symbol):
    """cctbx's spelling of a Hall symbol."""
    text = symbol.strip().lower()
    k = len(text) - len(text.lstrip(' -'))
    text = text[:k] + text[k].upper() + text[k + 1:]
    open_at = text.find('(')
    if open_at > 0 and text[open_at - 1] != ' ':
        text = text[:open_at] + ' ' + text[open_at:]
    return text


def gemmi_set(symbol):
    return frozenset(sgtbx.rt_mx(op.triplet()).mod_positive().as_xyz() for op in gemmi.symops_from_hall(symbol))


def fraction_text(f):
    return str(f.numerator) if f.denominator == 1 else '%d/%d' % (f.numerator, f.denominator)


def special_op_text(op):
    r = [Fraction(v.numerator(), v.denominator()) for v in op.r().as_rational()]
    t = [Fraction(v.numerator(), v.denominator()) for v in op.t().as_rational()]
    return ','.join(fraction_text(v) for v in r + t)


def special_positions(sgi):
    """Letter a first, the general position left out."""
    table = sgi.wyckoff_table()
    return [table.position(i) for i in range(table.size() - 1, 0, -1)]


def table_positions(h):
    """The Wyckoff table's representatives of the setting of the group h,
    by the key of any catalogue row of its operators; for a catalogue
    setting the table lacks, points on its positions as the Tables letter
    them (the reference setting's carried by the change of basis the Tables
    fix), and for any other cctbx's, letter a first."""
    rows = catalogue_rows()
    same = [k for k, row in enumerate(rows) if op_set(sgtbx.space_group(row['hall'])) == op_set(h)]
    keys = {rows[k]['hm'] for k in same}
    for key, reps in wyckoff_rows():
        if key in keys:
            return [generic_point(rep) for rep in reps]
    generic = (0.1237, 0.3119, 0.4271)
    if same:
        return [p[3] * generic for p in tables_positions(rows, same[0])]
    return [position.special_op() * generic for position in special_positions(sgtbx.space_group_info(group=h))]


def split(symbol):
    text = symbol.strip()
    open_at = text.index('(')
    return text[:open_at].strip(), text[open_at + 1:text.rindex(')')]


def change_of_basis(v):
    """cctbx's change of basis for the text in the parentheses."""
    parts = v.split()
    if ',' not in v:  # a shift in twelfths
        v = ','.join('%s+%s/12' % (a, n) for a, n in zip('xyz', parts))
    return sgtbx.change_of_basis_op(v.lower())


def line(symbol):
    g = sgtbx.space_group(symbol)
    ops = op_set(g)
    kept = spelled(symbol)
    assert op_set(sgtbx.space_group_info('Hall: ' + kept).group()) == ops, symbol
    assert gemmi_set(kept) == ops, symbol
    base, v = split(symbol)
    h = sgtbx.space_group(base)
    cb = change_of_basis(v)
    assert op_set(h.change_basis(cb)) == ops, symbol
    det = cb.c().r().determinant()
    scale = Fraction(g.order_z(), h.order_z())
    # The new cell holds 1/|det| of the old one: as many operators of H as
    # that leaves, unless the new whole cells bring translations H lacks.
    if scale * abs(Fraction(det.numerator(), det.denominator())) == 1:
        cs = crystal.symmetry(unit_cell=g.info().any_compatible_unit_cell(volume=1000.0), space_group=g)
        settings = cs.special_position_settings(min_distance_sym_equiv=0.01)
        wyckoff = []
        for point in table_positions(h):
            site = settings.site_symmetry(cb.c() * point)
            wyckoff.append('%d:%s' % (site.multiplicity(), special_op_text(site.special_op())))
    else:
        wyckoff = ['%d:%s' % (p.multiplicity(), special_op_text(p.special_op()))
                   for p in special_positions(sgtbx.space_group_info(group=g))]
    centrings = ';'.join(','.join(fraction_text(Fraction(v.numerator(), v.denominator())) for v in c.as_rational())
                         for c in g.ltr())
    jones = ';'.join(g(0, i, k).mod_positive().as_xyz().replace('*', '') for i in range(g.f_inv())
                     for k in range(g.n_smx()))
    return '\t'.join([symbol, kept, str(g.type().number()), centrings, jones, ';'.join(wyckoff)])


def triplet(m, shift):
    rows = []
    for i in range(3):
        row = ''
        for j, letter in enumerate('xyz'):
            if m[i][j]:
                row += ('-' if m[i][j] < 0 else ('+' if row else '')) + letter
        if shift[i]:
            row += '+' + fraction_text(Fraction(shift[i], 12))
        rows.append(row)
    return ','.join(rows)


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def random_symbol(rng, number, catalogue):
    hall = sgtbx.space_group_info(number).type().hall_symbol().strip()
    for _ in range(200):
        perm = rng.sample(range(3), 3)
        m = [[(rng.choice((-1, 1)) if j == perm[i] else 0) for j in range(3)] for i in range(3)]
        if rng.random() < 0.3:  # now and then a sum of two axes
            i, j = rng.sample(range(3), 2)
            m[i][perm[j]] = rng.choice((-1, 1))
        if det3(m) not in (1, -1):
            continue
        shift = [rng.choice((0, 0, 1, 2, 3, 4, 6, 8, 9)) for _ in range(3)]
        symbol = '%s (%s)' % (hall, triplet(m, shift))
        try:
            g = sgtbx.space_group(symbol)
        except RuntimeError:
            continue
        if op_set(g) in catalogue or any(len(op.as_xyz()) > 40 for op in g.all_ops()):
            continue
        # Other spellings now and then.
        if rng.random() < 0.2:
            symbol = symbol.upper()
        if rng.random() < 0.2:
            symbol = symbol.replace(' (', '(')
        return symbol
    return None  # every such setting of P 1 is P 1


def main():
    rng = random.Random(53)
    catalogue = {op_set(sgtbx.space_group(row['hall'])) for row in catalogue_rows()}
    symbols = REPORTED + [s for s in (random_symbol(rng, n, catalogue) for n in range(1, 231)) if s]
    with open(OUT, 'w') as f:
        f.write('# symbol\tspelled\tnumber\tcentrings\toperators\twyckoff\n')
        for symbol in symbols:
            f.write(line(symbol) + '\n')


if __name__ == '__main__':
    main()
