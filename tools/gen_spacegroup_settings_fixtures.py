#!/usr/bin/python3
"""Space groups of every type in settings away from the catalogue, from cctbx
(an independent implementation of space-group types, changes of basis,
Hall symbols and Wyckoff positions).

Run once with the system Python:
    /usr/bin/python3 tools/gen_spacegroup_settings_fixtures.py
and commit the files it writes under tests/data/.

symmetry_catalogue_wyckoff.tsv
    one line per row of the settings catalogue (library/
    zept_sym_table_spgr_info_data.cpp, rows from 1): the row, its Hall
    symbol, the multiplicities of the special positions of its setting as
    in symmetry_random_settings.tsv below, and 1 when its operators are
    those of cctbx's reference setting of its type (space_group_info(n)).

symmetry_random_settings.tsv
    one line per group, tab-separated:
    key        "<number>.<k>" for the random settings, a name for the cases
               the settings were first reported with;
    number     cctbx's space_group.type().number() of the group;
    source     the catalogue Hall symbol of the group before the change;
    matrix     the rows of the change of basis (new basis vectors in old
               coordinates, as similar_transf_sg takes them), fractions;
    origin     the new origin in old coordinates, fractions;
    centrings  the lattice translations, origin included, ";"-joined;
    operators  one operator per rotation (modulo the centrings), Jones
               symbols ";"-joined;
    hall       cctbx's space_group.type().hall_symbol() of the group;
    wyckoff    the multiplicities of its special positions, letter a first,
               ","-joined (cctbx's Wyckoff table in the setting); "-" when
               a special point has a coordinate beyond 24ths.
    Three random settings per type: an origin shift with a change of axes
    of determinant +1, one of determinant -1, and a cell two to four times
    as large (or, for a centred group, a primitive cell; or, where no larger
    cell holds the translations in twelfths, another change of axes).  Matrix entries
    are -1, 0 or 1, now and then 2; origins are twelfths.  Only settings
    whose operators a record holds are kept: at most 192 operators and 12
    lattice points, translations in twelfths, texts of at most 40
    characters.
"""
import os
import random
import sys
from fractions import Fraction

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_group_transform_fixtures import PRIMITIVE, change_of_basis, fractions  # noqa: E402

DATA = os.path.join(ROOT, 'tests', 'data')


def det3(m):
    return (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
            m[2] * (m[3] * m[7] - m[4] * m[6]))


# Cells that the rotations of many lattices keep: the same cell, the
# centred cells two and four times as large, and the hexagonal one three
# times as large.
KEPT = ['1,0,0,0,1,0,0,0,1', '1,1,0,0,1,1,1,0,1', '-1,1,1,1,-1,1,1,1,-1', '1,-1,0,1,2,0,0,0,1',
        '1,1,0,-1,1,0,0,0,1', '1,0,0,0,1,0,0,0,2']


def product(a, b):
    return [sum(a[3 * i + j] * b[3 * j + k] for j in range(3)) for i in range(3) for k in range(3)]


def random_matrix(rng, dets):
    """Entries -1, 0, 1 and now and then 2; or an axis permutation times a
    cell that many rotations keep, which the higher symmetries need."""
    while True:
        if rng.random() < 0.5:
            m = [rng.choice((-1, 0, 0, 1, 1)) for _ in range(9)]
            if rng.random() < 0.15:
                m[rng.randrange(9)] = rng.choice((2, -2))
        else:
            perm = rng.sample(range(3), 3)
            p = [rng.choice((-1, 1)) if j == perm[i] else 0 for i in range(3) for j in range(3)]
            m = product(p, [int(v) for v in rng.choice(KEPT).split(',')])
        if det3(m) in dets:
            return [Fraction(v) for v in m]


def text(v):
    return str(Fraction(v))


def changed(hall, mat, origin):
    g = sgtbx.space_group(hall, t_den=144)
    return g.change_basis(change_of_basis(mat, origin))


def holdable(g):
    if g.order_z() > 192 or g.n_ltr() > 12:
        return False
    for op in g.all_ops():
        # The record's operator texts hold 40 characters.
        if len(op.mod_positive().as_xyz().replace('*', '')) > 40:
            return False
        t = op.t()
        if any(Fraction(v, t.den()) * 12 % 1 != 0 for v in t.num()):
            return False
        if op.r().den() != 1:
            return False
    return True


def operators(g):
    """One operator per rotation, the least translation, and the centrings."""
    by_rot = {}
    for op in g.all_ops():
        op = op.mod_positive()
        key = op.r().num()
        t = tuple(Fraction(v, op.t().den()) for v in op.t().num())
        if key not in by_rot or t < by_rot[key][0]:
            by_rot[key] = (t, op)
    ops = [by_rot[k][1] for k in sorted(by_rot, key=lambda r: (r != (1, 0, 0, 0, 1, 0, 0, 0, 1), r))]
    centrings = sorted(','.join(text(Fraction(v, t.den())) for v in t.num()) for t in
                       (sgtbx.rt_mx(sgtbx.rot_mx(), t).mod_positive().t() for t in g.ltr()))
    # Integer coefficients as read_xsym reads them: "2x", not "2*x".
    return ';'.join(centrings), ';'.join(op.as_xyz().replace('*', '') for op in ops)


def wyckoff(g):
    """The multiplicities, or "-" when a special point has a coordinate
    that needs a fraction beyond 24ths, which an orbit text cannot write."""
    table = sgtbx.space_group_info(group=g).wyckoff_table()
    for k in range(1, table.size()):
        op = table.position(k).special_op()
        if op.r().num() == (0,) * 9:
            t = op.t()
            if any(Fraction(v, t.den()).denominator > 24 for v in t.num()):
                return '-'
    special = [table.position(k).multiplicity() for k in range(1, table.size())]
    return ','.join(str(m) for m in reversed(special))


def line(key, hall, mat, origin):
    # A cell that some rotation does not keep, or a change of basis beyond
    # what cctbx's rational matrices hold, is no setting to test.
    try:
        g = changed(hall, mat, origin)
        if not holdable(g):
            return None
        centrings, ops = operators(g)
        symbol = g.type().hall_symbol().strip()
        positions = wyckoff(g)
    except RuntimeError:
        return None
    if len(symbol) > 120:
        return None
    return '\t'.join([key, str(g.type().number()), hall, ','.join(text(v) for v in mat),
                      ','.join(text(v) for v in origin), centrings, ops, symbol, positions])


# The settings the faults were first reported with: (name, Hall symbol of the
# catalogue setting, rows of the matrix, origin).
REPORTED = [
    ('p-43m_rows', 'P -4 2 3', '-1,-1,0,0,0,-1,0,-1,0', '0,0,0'),
    ('pmma_rows', '-P 2a 2a', '0,1,1,1,0,0,0,-1,0', '0,0,0'),
    ('p41212_axes', 'P 4abw 2nw', '0,1,0,0,0,1,1,0,0', '0,0,0'),
    ('p41212_mirror', 'P 4abw 2nw', '1,0,0,0,0,1,0,1,0', '0,0,0'),
    ('p6422_mirror', 'P 64 2c (0 0 -1)', '0,1,0,1,0,0,0,0,1', '0,0,0'),
    ('p3212_mirror', 'P 32 2c (0 0 -1)', '0,1,0,1,0,0,0,0,1', '0,0,0'),
    ('p41_mirror', 'P 4w', '1,0,0,0,1,0,0,0,-1', '0,0,0'),
    ('p3121_mirror', 'P 31 2"', '1,0,0,0,1,0,0,0,-1', '0,0,0'),
    ('p41_along_b', 'P 4w', '0,0,1,1,0,0,0,1,0', '0,0,0'),
    ('p21c_moved', '-P 2ybc', '1,0,0,0,1,0,0,0,1', '1/12,1/6,1/4'),
    ('p2_axis_120', 'P 2y', '1,2,0,0,0,1,1,0,0', '0,0,0'),
]


def main():
    rng = random.Random(47)
    rows = catalogue_rows()
    lines = ['# key\tnumber\tsource\tmatrix\torigin\tcentrings\toperators\thall\twyckoff']
    for key, hall, mat, origin in REPORTED:
        out = line(key, hall, fractions(mat), fractions(origin))
        assert out is not None, key
        lines.append(out)
    for number in range(1, 231):
        settings = [r for r in rows if r['number'] == number]
        for k, kind in enumerate(('plus', 'minus', 'cell')):
            for attempt in range(1000):
                # A larger cell of a group with quarter translations holds
                # eighths: another change of axes serves instead.
                if attempt == 500:
                    kind = 'plus'
                hall = rng.choice(settings)['hall']
                origin = [Fraction(rng.randrange(12), 12) for _ in range(3)]
                if kind == 'plus':
                    mat = random_matrix(rng, (1,))
                elif kind == 'minus':
                    mat = random_matrix(rng, (-1,))
                elif hall.lstrip('-')[0] in PRIMITIVE and rng.random() < 0.5:
                    prim = fractions(PRIMITIVE[hall.lstrip('-')[0]])
                    u = random_matrix(rng, (1, -1))
                    mat = [sum(u[3 * i + j] * prim[3 * j + l] for j in range(3)) for i in range(3) for l in range(3)]
                else:
                    mat = random_matrix(rng, (2, -2, 3, -3))
                out = line('%d.%d' % (number, k + 1), hall, mat, origin)
                if out is not None:
                    lines.append(out)
                    break
            else:
                raise RuntimeError('no setting of %d' % number)
    with open(os.path.join(DATA, 'symmetry_random_settings.tsv'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    catalogue = ['# row\thall\twyckoff\treference']
    references = {n: sgtbx.space_group_info(n).group() for n in range(1, 231)}
    for k, row in enumerate(rows, 1):
        g = sgtbx.space_group(row['hall'])
        reference = '1' if g == references[row['number']] else '0'
        catalogue.append('\t'.join([str(k), row['hall'], wyckoff(g), reference]))
    with open(os.path.join(DATA, 'symmetry_catalogue_wyckoff.tsv'), 'w') as f:
        f.write('\n'.join(catalogue) + '\n')


if __name__ == '__main__':
    main()
