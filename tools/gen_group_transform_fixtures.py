#!/usr/bin/python3
"""Reference groups for the tests of the group transformations, from cctbx
(an independent implementation of space groups, changes of basis and
subgroups).

Run once with the system Python:
    /usr/bin/python3 tools/gen_group_transform_fixtures.py
and commit the files it writes under tests/data/.

symmetry_transformed_groups.tsv
    one line per case: the Hall symbol of a group, the transformation matrix
    (its rows the new basis vectors as fractions, "r11,r12,...,r33"), the
    new origin in old coordinates ("p1,p2,p3"), and the operators of the
    group in the new setting modulo whole-cell translations.
symmetry_setting_table.tsv
    one line per change of setting of the first catalogue setting of each
    space group: to the primitive cell of its centred lattice (A, C, I, F),
    to the axes c,a,b and b,c,a, and to the origin moved by (1/4,1/4,1/4).
    Fields: the number, the Hall symbol, the name of the change, the matrix
    rows and the origin (as above), the Hall symbol of the catalogue setting
    of cctbx that the new operator set is exactly ("-" when none is), the
    centring translations of the new cell and the operators modulo them.
    Compact codes: a translation is three base-24 digits (0-9, a-n) in 24ths
    of the new cell edges; an operator is its nine rotation entries as "-",
    "0", "+" followed by its translation, the smallest over the centrings.
symmetry_t_subgroups.tsv
    one line per group: its Hall symbol, its operators modulo its centring
    translations, and every subgroup that keeps all its lattice translations
    (the trivial one excepted) as a hexadecimal mask over that operator list
    (bit k for operator k).  The subgroups are all the groups reached from
    the lattice translations by adding one operator at a time, so the list
    does not depend on how many operators generate a subgroup.
symmetry_setting_changes.tsv
    one line per space group number and description (ML, KO, BC, ZA): the
    number, the description, the Hall symbol of the first catalogue setting
    of the number, the transformation text of the setting-equivalence table,
    the count of distinct operators of the transformed group modulo
    whole-cell translations, and a 64-bit FNV-1a hash of their codes sorted
    and joined by ";".

Operator codes: the nine rotation entries and the three translation
components in 24ths (0 to 23), as integers separated by ",".  The
subgroup fixture uses twelfths, as tests/data/symmetry_spacegroups.tsv.
"""
import os
import re
import sys
from fractions import Fraction

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_spacegroup_fixtures import canonical_ops  # noqa: E402

DATA = os.path.join(ROOT, 'tests', 'data')
EQUIV = os.path.join(ROOT, 'library', 'zept_sym_table_system_equiv_data.cpp')

# (Hall symbol, rows of the matrix, origin)
TRANSFORMS = [
    ('-P 2ybc', '1,0,0,0,1,0,0,0,1', '0,0,0'),
    ('-P 2ybc', '0,0,1,0,1,0,-1,0,-1', '0,0,0'),
    ('-P 2ybc', '1,0,0,0,1,0,0,0,1', '0,1/4,1/4'),
    ('-C 2yc', '1,0,1,0,1,0,-1,0,0', '0,0,0'),
    ('-P 2ac 2n', '0,1,0,0,0,1,1,0,0', '0,0,0'),
    ('P 2ac 2ab', '1,0,0,0,1,0,0,0,1', '1/4,0,0'),
    ('P 4ab 2ab -1ab', '1,0,0,0,1,0,0,0,1', '-1/4,-1/4,0'),
    ('-I 4 2', '1,1,0,-1,1,0,0,0,1', '0,0,0'),
    ('-C 2c 2', '0,0,1,1,0,0,0,1,0', '0,0,0'),
    ('-P 6c 2c', '1,0,0,1,2,0,0,0,1', '0,0,0'),
    ('-R 3 2"', '2/3,1/3,1/3,-1/3,1/3,1/3,-1/3,-2/3,1/3', '0,0,0'),
    ('-P 3* 2', '1,-1,0,0,1,-1,1,1,1', '0,0,0'),
    ('-F 4 2 3', '0,1/2,1/2,1/2,0,1/2,1/2,1/2,0', '0,0,0'),
    ('F 4d 2 3 -1d', '1,0,0,0,1,0,0,0,1', '-1/8,-1/8,-1/8'),
    ('I 4bw 2bw -1bw', '1,0,0,0,1,0,0,0,1', '0,-1/4,1/8'),
    ('-P 4 2 3', '1,0,0,0,1,0,0,0,1', '1/2,1/2,1/2'),
    ('P 2yb', '1,0,0,0,1,0,0,0,2', '0,0,0'),
    ('-C 2yc', '1,1,0,-1,1,0,0,0,1', '0,0,0'),
]


def fractions(text):
    return [Fraction(v) for v in text.split(',')]


def change_of_basis(mat_rows, origin):
    """x' = P^-1 (x - p), P holding the rows of the matrix in its columns."""
    m = [mat_rows[3 * i:3 * i + 3] for i in range(3)]
    p = [[m[j][i] for j in range(3)] for i in range(3)]  # columns = new basis vectors
    det = (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1])
           - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0])
           + p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]))
    inv = [[(p[(j + 1) % 3][(i + 1) % 3] * p[(j + 2) % 3][(i + 2) % 3]
             - p[(j + 1) % 3][(i + 2) % 3] * p[(j + 2) % 3][(i + 1) % 3]) / det for j in range(3)]
           for i in range(3)]
    shift = [-sum(inv[i][k] * origin[k] for k in range(3)) for i in range(3)]
    def signed(v):
        return ('+' if v >= 0 else '-') + str(abs(v))

    comps = []
    for i in range(3):
        terms = ''.join('%s*%s' % (signed(inv[i][j]), 'xyz'[j]) for j in range(3) if inv[i][j] != 0)
        comps.append(terms + (signed(shift[i]) if shift[i] else ''))
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(','.join(comps), '', 12, 144))


def op_code24(op):
    r = op.r()
    assert r.den() == 1
    t = op.t()
    tr = [(Fraction(v, t.den()) * 24) for v in t.num()]
    assert all(v.denominator == 1 for v in tr), str(op)
    return ','.join([str(v) for v in r.num()] + [str(int(v) % 24) for v in tr])


def codes_mod_cell(g):
    return sorted({op_code24(op) for op in g.all_ops()})


def compatible_subgroup(g, cb):
    """The operators of g whose rotation stays integral in the new basis (all
    of them unless the new cell lowers the symmetry, as the orthohexagonal
    cell of a hexagonal group does)."""
    sub = sgtbx.space_group()
    for t in g.ltr():
        sub.expand_ltr(t)
    c, ci = cb.c().r().as_rational(), cb.c_inv().r().as_rational()
    for op in g.all_ops():
        r = c * op.r().as_rational() * ci
        if all(v.denominator() == 1 for v in r):
            sub.expand_smx(op)
    return sub


# Rows of the matrices taking a centred cell to a primitive one.
PRIMITIVE = {
    'A': '1,0,0,0,1/2,1/2,0,-1/2,1/2',
    'C': '1/2,1/2,0,-1/2,1/2,0,0,0,1',
    'I': '-1/2,1/2,1/2,1/2,-1/2,1/2,1/2,1/2,-1/2',
    'F': '0,1/2,1/2,1/2,0,1/2,1/2,1/2,0',
}
IDENTITY = '1,0,0,0,1,0,0,0,1'
CHANGES = [('cab', '0,0,1,1,0,0,0,1,0', '0,0,0'),
           ('bca', '0,1,0,0,0,1,1,0,0', '0,0,0'),
           ('origin', IDENTITY, '1/4,1/4,1/4')]
DIGITS24 = '0123456789abcdefghijklmn'


def twentyfourths(t):
    den = t.den()
    vals = [Fraction(v, den) * 24 for v in t.num()]
    assert all(v.denominator == 1 for v in vals), str(t)
    return tuple(int(v) % 24 for v in vals)


def compact_ops(g):
    """The centring translations of g and its operators modulo them."""
    centring = sorted(twentyfourths(c) for c in g.ltr())
    ops = set()
    for op in g.all_ops():
        r = op.r().num()
        assert op.r().den() == 1 and all(v in (-1, 0, 1) for v in r), str(op)
        t = twentyfourths(op.t())
        best = min(tuple((a + b) % 24 for a, b in zip(t, c)) for c in centring)
        ops.add(''.join('-0+'[v + 1] for v in r) + ''.join(DIGITS24[v] for v in best))
    return [''.join(DIGITS24[v] for v in c) for c in centring], sorted(ops)


def first_settings_changed():
    """The first catalogue setting of each number under each change of
    CHANGES (and first to its primitive cell when centred): (number, hall,
    change, matrix rows, origin, the changed group)."""
    first = {}
    for row in catalogue_rows():
        first.setdefault(row['number'], row['hall'])
    for number in range(1, 231):
        hall = first[number]
        g = sgtbx.space_group(hall)
        letter = hall.lstrip('-')[0]
        changes = list(CHANGES)
        if letter in PRIMITIVE:
            changes.insert(0, ('primitive', PRIMITIVE[letter], '0,0,0'))
        for name, mat, origin in changes:
            yield number, hall, name, mat, origin, g.change_basis(change_of_basis(fractions(mat), fractions(origin)))


def setting_table():
    lines = ['# number\thall\tchange\tmatrix rows\torigin\ttabulated hall\tcentrings\toperators modulo them']
    for number, hall, name, mat, origin, t in first_settings_changed():
        match = t.match_tabulated_settings()
        tabulated = match.hall().strip() if match.number() != 0 else '-'
        centring, ops = compact_ops(t)
        assert len(ops) * len(centring) == t.order_z()
        lines.append('\t'.join([str(number), hall, name, mat, origin, tabulated, ';'.join(centring),
                                 ';'.join(ops)]))
    return lines


def transformed():
    lines = ['# hall\tmatrix rows\torigin\toperators modulo whole cells']
    for hall, mat, origin in TRANSFORMS:
        cb = change_of_basis(fractions(mat), fractions(origin))
        g = compatible_subgroup(sgtbx.space_group(hall), cb).change_basis(cb)
        lines.append('\t'.join([hall, mat, origin, ';'.join(codes_mod_cell(g))]))
    return lines


# Groups whose translationengleiche subgroups are listed: triclinic to cubic,
# centred lattices, hexagonal and rhombohedral axes, inversion centres at and
# off the origin.
SUBGROUP_PARENTS = ['P 1', '-P 1', '-P 2ybc', '-C 2yc', 'P 2ac 2ab', '-P 2ac 2n', '-C 2c 2', 'P 4ab 2ab -1ab',
                    'I 4bw 2bw -1bw', '-P 6c 2c', '-R 3 2"', 'P -6 -2', '-P 3* 2', 'P 2ac 2ab 3', '-P 4 2 3',
                    'F 4d 2 3 -1d', '-I 4bd 2c 3']


def all_t_subgroups(parent):
    """Every subgroup holding the lattice translations of the parent, as
    frozensets of its operator codes modulo the centring."""
    ltr = list(parent.ltr())
    reps = [parent(0, i_inv, i_smx) for i_inv in range(parent.f_inv()) for i_smx in range(parent.n_smx())]

    def group_of(ops):
        g = sgtbx.space_group()
        for t in ltr:
            g.expand_ltr(t)
        for op in ops:
            g.expand_smx(op)
        g.make_tidy()
        return g

    def key(g):
        return frozenset(canonical_ops(g)[0])

    trivial = group_of([])
    seen = {key(trivial): []}
    frontier = [[]]
    while frontier:
        nxt = []
        for gens in frontier:
            have = key(group_of(gens))
            for op in reps:
                g = group_of(gens + [op])
                k = key(g)
                if k not in seen and k != have:
                    seen[k] = gens + [op]
                    nxt.append(gens + [op])
        frontier = nxt
    del seen[key(trivial)]
    return list(seen)


def t_subgroups():
    lines = ['# hall\toperators modulo the centring\tsubgroups as masks over that list']
    for hall in SUBGROUP_PARENTS:
        parent = sgtbx.space_group(hall)
        ops, _ = canonical_ops(parent)
        index = {op: k for k, op in enumerate(ops)}
        masks = sorted('%x' % sum(1 << index[op] for op in sub) for sub in all_t_subgroups(parent))
        lines.append('\t'.join([hall, ';'.join(ops), ';'.join(masks)]))
    return lines


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for c in text.encode():
        h ^= c
        h = (h * 0x100000001b3) & 0xffffffffffffffff
    return '%016x' % h


def equiv_rows():
    text = open(EQUIV).read()
    return re.findall(r'\{"([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)"\}', text)


def setting_changes():
    first = {}
    for row in catalogue_rows():
        first.setdefault(row['number'], row['hall'])
    lines = ['# number\tdescription\thall\ttransformation\tcount\thash of the operators modulo whole cells']
    for number, row in enumerate(equiv_rows(), 1):
        g = sgtbx.space_group(first[number])
        for name, text in zip(('ML', 'KO', 'BC', 'ZA'), row[1:]):
            cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(text.strip(), '', 12, 144))
            codes = codes_mod_cell(g.change_basis(cb))
            lines.append('\t'.join([str(number), name, first[number], text.strip(), str(len(codes)),
                                    fnv1a64(';'.join(codes))]))
    return lines


def main():
    for name, lines in (('symmetry_transformed_groups.tsv', transformed()),
                        ('symmetry_setting_table.tsv', setting_table()),
                        ('symmetry_t_subgroups.tsv', t_subgroups()),
                        ('symmetry_setting_changes.tsv', setting_changes())):
        with open(os.path.join(DATA, name), 'w') as f:
            f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
