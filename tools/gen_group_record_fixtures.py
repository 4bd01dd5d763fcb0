#!/usr/bin/python3
"""Reference groups for the records built from operators, changes of setting
and symbols, from cctbx (an independent implementation of space groups,
their closure and changes of basis) and gemmi (a table of symbols of its
own).

Run once with the system Python:
    /usr/bin/python3 tools/gen_group_record_fixtures.py
and commit the file it writes under tests/data/.

symmetry_group_records.tsv
    one line per case, tab-separated, the kind first:
    generators  number, change, generator texts joined by ";", order,
                lattice points, hash: the first catalogue setting of the
                number carried into a random setting (a unimodular change of
                basis and an origin shift in twelfths), and operators of it
                picked at random until cctbx's closure of them is the whole
                group (the centring translations among them or not); order,
                lattice points and hash are those of that whole group.
    list        the same fields for the whole operator list of such a
                setting, in a random order, each translation moved by a
                whole cell at random (as "x-1/2" for "x+1/2").
    transform   the Hall symbol of a catalogue setting, the rows of a change
                of basis, the new origin in old coordinates, then either the
                order, lattice points and hash of the group cctbx carries
                into the new cell, or "-" and why the change gives no record:
                "lattice" (a new basis vector is no lattice translation),
                "integral" (an operator is not integral in the new cell),
                "twelfths" (a translation is no multiple of 1/12),
                "capacity" (more than 192 operators), "points" (more than 12
                lattice points).
    symbol      a text, then the order, lattice points and hash of the group
                cctbx reads from it as a Hall symbol ("-" when it reads
                none), whether gemmi reads it as a Hall symbol ("yes" or
                "no"), and the order, lattice points and hash of the group
                gemmi finds under it as a name ("-" when none).
The hash is a 64-bit FNV-1a of the group's operator codes modulo whole cells
(nine rotation entries, then the translation in 24ths), sorted and joined by
";", as symmetry_compact_symbols.tsv has it.  Changes and origins are written
as in symmetry_transformed_groups.tsv.  Every setting of the first two kinds
has operator texts of at most 40 characters with one-digit coefficients, as
a record holds them; changes of the third kind whose texts are longer are
marked "text".
"""
import os
import random
import sys
from fractions import Fraction

import gemmi
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_group_transform_fixtures import PRIMITIVE as PRIMITIVE_TEXTS  # noqa: E402
from gen_group_transform_fixtures import change_of_basis, codes_mod_cell, fnv1a64, fractions  # noqa: E402
from gen_spacegroup_settings_fixtures import det3, product  # noqa: E402

DATA = os.path.join(ROOT, 'tests', 'data')

SYMBOLS = [
    # Texts that are neither catalogue symbols nor well-formed Hall symbols.
    'P 2 2 2 2', 'C 1 1 2', 'C 4 2 2', 'F 4 2 2', 'F 2 2 2a', 'P 1 2', 'P 4 3', 'P 6 4', 'P 3 3', 'I 4 4 4',
    # Well-formed Hall symbols whose generators repeat or bring translations
    # their lattice letter lacks.
    'P 2 2z', 'P 2 1', 'P 2x 2x', 'P 2 2zc', 'R 2', 'C 31', 'A 4', 'F 6', '-R 2c', 'I 31', 'B 4', 'C 3z',
    'P 2 2 2x', 'P 2 2x 2y 2z', 'P 2 2y 2x', '-P 2 -1', 'P 2 -2', 'P 2 2 3* 2x', 'C 2 2c', 'P 1c',
]


def group_key(g):
    codes = codes_mod_cell(g)
    return [str(g.order_z()), str(g.n_ltr()), fnv1a64(';'.join(codes))]


def fraction_text(v):
    """A translation as the library writes it: "+1/2", "-5/12", "+1"."""
    v = Fraction(v)
    sign = '-' if v < 0 else '+'
    v = abs(v)
    return sign + (str(v.numerator) if v.denominator == 1 else '%d/%d' % (v.numerator, v.denominator))


def jones(r, t):
    """The text of {R|t} as the library's writer spells it."""
    comps = []
    for i in range(3):
        c = ''
        for j in range(3):
            e = r[3 * i + j]
            if e == 0:
                continue
            c += ('+' if e > 0 else '-') + (str(abs(e)) if abs(e) != 1 else '') + 'xyz'[j]
        if t[i] != 0:
            c += fraction_text(t[i])
        comps.append(c[1:] if c.startswith('+') else c)
    return ','.join(comps)


def op_parts(op):
    r = op.r().as_rational()
    assert all(v.denominator() == 1 for v in r)
    den = op.t().den()
    return [int(v.numerator()) for v in r], [Fraction(v, den) for v in op.t().num()]


def fits(r, t):
    """Whether a record holds the text of the operator."""
    return all(abs(e) <= 9 for e in r) and len(jones(r, [v % 1 for v in t])) <= 40


def all_fit(g):
    return all(fits(*op_parts(op)) for op in g.all_ops())


def rows_text(m):
    return ','.join(str(v) for v in m)


def unimodular(rng):
    while True:
        m = [rng.choice((-1, 0, 0, 1)) for _ in range(9)]
        if abs(det3(m)) == 1:
            return m


def twelfths_origin(rng):
    return [Fraction(rng.randrange(12), 12) for _ in range(3)]


def first_settings():
    first = {}
    for row in catalogue_rows():
        first.setdefault(row['number'], row['hall'])
    return first


def random_setting(hall, rng):
    """A unimodular change of basis and an origin in twelfths whose operator
    texts a record holds: (matrix rows, origin, group)."""
    g = sgtbx.space_group(hall)
    while True:
        m, p = unimodular(rng), twelfths_origin(rng)
        t = g.change_basis(change_of_basis([Fraction(v) for v in m], p))
        if all_fit(t):
            return m, p, t


def generators_of(t, rng):
    ops = list(t.all_ops())
    rng.shuffle(ops)
    closed = sgtbx.space_group()
    picked = []
    for op in ops:
        if closed.order_z() == t.order_z():
            break
        if closed.contains(op):
            continue
        picked.append(op)
        closed.expand_smx(op)
    assert group_key(closed) == group_key(t)
    return picked


def text_of(op, rng, shift=False):
    r, t = op_parts(op)
    t = [v % 1 for v in t]
    if shift:
        t = [v - 1 if v != 0 and rng.random() < 0.5 else v for v in t]
    return jones(r, t)


def change_text(m, p):
    return rows_text(m), ','.join(str(v) for v in p)


def setting_lines(rng):
    lines = []
    first = first_settings()
    for number in range(1, 231):
        m, p, t = random_setting(first[number], rng)
        key = '%d %s %s' % ((number,) + change_text(m, p))
        texts = [text_of(op, rng) for op in generators_of(t, rng)]
        lines.append(['generators', key, ';'.join(texts)] + group_key(t))
        # Whole lists of every sixth number keep the file small.
        if number % 6 == 1:
            m, p, t = random_setting(first[number], rng)
            key = '%d %s %s' % ((number,) + change_text(m, p))
            ops = list(t.all_ops())
            rng.shuffle(ops)
            lines.append(['list', key, ';'.join(text_of(op, rng, True) for op in ops)] + group_key(t))
    return lines


def lattice_translation(g, v):
    """Whether v (fractions) is a lattice translation of g."""
    for c in g.ltr():
        d = [Fraction(n, c.den()) for n in c.num()]
        if all((a - b).denominator == 1 for a, b in zip(v, d)):
            return True
    return False


def transform_case(hall, m, p):
    """The group in the new cell, or why there is none, as the change of
    setting checks it in turn."""
    g = sgtbx.space_group(hall)
    for j in range(3):
        if not lattice_translation(g, [Fraction(m[3 * j + i]) for i in range(3)]):
            return ['-', 'lattice']
    cb = change_of_basis(m, p)
    c, ci = cb.c().r().as_rational(), cb.c_inv().r().as_rational()
    for op in g.all_ops():
        r = c * op.r().as_rational() * ci
        if any(v.denominator() != 1 for v in r):
            return ['-', 'integral']
    try:
        t = g.change_basis(cb)
    except RuntimeError:
        return ['-', 'twelfths']
    for op in t.all_ops():
        if any((Fraction(v, op.t().den()) * 12).denominator != 1 for v in op.t().num()):
            return ['-', 'twelfths']
    if t.order_z() > 192:
        return ['-', 'capacity']
    if t.n_ltr() > 12:
        return ['-', 'points']
    if not all_fit(t):
        return ['-', 'text']
    return group_key(t)


PRIMITIVE = {letter: fractions(rows) for letter, rows in PRIMITIVE_TEXTS.items()}


def transform_lines(rng):
    rows = catalogue_rows()
    lines = []
    for _ in range(400):
        hall = rng.choice(rows)['hall']
        kind = rng.random()
        if kind < 0.5:
            m = unimodular(rng)
        elif kind < 0.75:
            # A supercell: a unimodular change times a diagonal of 1 to 3.
            d = [rng.choice((1, 1, 2, 3)) for _ in range(3)]
            m = product([d[0], 0, 0, 0, d[1], 0, 0, 0, d[2]], unimodular(rng))
        else:
            # The primitive cell of a centring, then a unimodular change:
            # of no lattice translation where the group is not so centred.
            m = product(unimodular(rng), PRIMITIVE[rng.choice('ACIF')])
        p = twelfths_origin(rng) if rng.random() < 0.8 else [Fraction(rng.randrange(24), 24) for _ in range(3)]
        lines.append(['transform', hall, rows_text(m), ','.join(str(v) for v in p)] +
                     transform_case(hall, [Fraction(v) for v in m], p))
    return lines


def symbol_lines():
    lines = []
    for text in SYMBOLS:
        try:
            by_hall = group_key(sgtbx.space_group(text))
        except RuntimeError:
            by_hall = ['-'] * 3
        try:
            gemmi.symops_from_hall(text)
            gemmi_hall = 'yes'
        except RuntimeError:
            gemmi_hall = 'no'
        sg = gemmi.find_spacegroup_by_name(text)
        by_name = ['-'] * 3
        if sg is not None:
            g = sgtbx.space_group()
            for op in sg.operations():
                g.expand_smx(sgtbx.rt_mx(op.triplet()))
            by_name = group_key(g)
        lines.append(['symbol', text] + by_hall + [gemmi_hall] + by_name)
    return lines


def main():
    rng = random.Random(47)
    lines = [['# kind', 'key', 'texts or expectations']]
    lines += setting_lines(rng) + transform_lines(rng) + symbol_lines()
    with open(os.path.join(DATA, 'symmetry_group_records.tsv'), 'w') as f:
        f.write('\n'.join('\t'.join(line) for line in lines) + '\n')


if __name__ == '__main__':
    main()
