#!/usr/bin/python3
"""Writes library/zept_sym_table_setting_basis_data.cpp: for each row of the
settings catalogue, the change of basis that carries the reference setting
of its type into the row's setting, as International Tables (Vol. A, Table
4.3.2.1) fix it for each setting.

Monoclinic settings (numbers 3 to 15) take the Tables' own change: the
cyclic change of cell choice of unique axis b, (a', c') = (-a-c, a) for
cell choice 2 and (c, -a-c) for cell choice 3, followed by the axis
setting of the setting code, one of the six of that table: abc for "b",
cab for "c", bca for "a", and for the second series "-b1", "-c1", "-a1"...
the second setting of each unique axis relative to that axis's own abc, as
Section 4.3.2.2 of Vol. A completes the table's headline: c -b a for
unique axis b, b a -c for c and -a c b for a (CIF's coordinate-system codes
c-ba, ba-c and -acb), that is (c, -b, a), (a, c, -b) and (-b, a, c) in the
reference setting's axes.  So every setting with unique axis c or a is the
setting with unique axis b of the same cell choice with its axes renamed,
and the settings the Tables print keep their letters (P 1 1 21/n: 2b at
1/2,0,0, 2d at 0,1/2,0).  cctbx takes another change for many of them
(P 1 1 21/n, B 1 1 2/m, C 1 2/n 1...), under which positions of one
multiplicity trade letters.  The script checks that the change builds the
row's operators with no shift of origin, and that it carries the
reference setting's positions onto the Wyckoff table's rows of the other
cell choices letter for letter.  The centred cells of the catalogue that
are no setting of the Tables ("B 1 21/M 1", "F 1 2/M 1", "C 1 1 2/A",
"B 1 21/C 1") keep cctbx's change; "I 1 2/C 1", listed under number 13
with code b1, has the operators of 15's -b3 and takes its change.

Other rows: cctbx (python3-cctbx).  cctbx's type of a group's operators gives
the change of basis of its setting to the type's reference setting, matched
against the settings of its symbol table, so that every tabulated setting
gets the Tables' own change of basis ("P 1 1 2" is "P 2y (z,x,y)"); where
the Tables give two settings one symbol, the operators of the catalogue's
Hall symbol decide which is meant, as cctbx decides it.  The reference
setting is the catalogue row the library takes as reference (the first row
of the number, or the row of origin choice 2), whose operators must be
cctbx's reference setting of the type; the number is cctbx's type of the
row's operators (a row that the catalogue lists under another number gets
that of its operators).

Each change is written as the change of basis of a Hall symbol, "H (V)",
in cctbx's notation ("z,x,y", "x-1/4,y,z", "1/2*x+1/2*y,-1/2*x+1/2*y,z"):
the reference Hall symbol followed by it builds the row's operators.  The
script checks that for every row.

Run once with /usr/bin/python3 (python3-cctbx); commit the output.
"""
import os
import sys

from cctbx import crystal, sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_spacegroup_fixtures import generic_point, wyckoff_rows  # noqa: E402

OUT = os.path.join(ROOT, 'library', 'zept_sym_table_setting_basis_data.cpp')
WIDTH = 54


def op_set(g):
    return frozenset(op.mod_positive().as_xyz() for op in g.all_ops())


def reference_row(rows, number):
    """The library's reference row: the first of the number, or that of
    origin choice 2."""
    first = None
    for k, row in enumerate(rows):
        if row['number'] != number:
            continue
        if first is None:
            first = k
        if row['setting'] == '2':
            return k
    return first


# The axis settings of the monoclinic setting codes, and the cell choices
# of unique axis b; the new basis in terms of the old.
AXIS_SETTINGS = {'b': 'a,b,c', '-b': 'c,-b,a', 'c': 'c,a,b', '-c': 'a,c,-b', 'a': 'b,c,a', '-a': '-b,a,c'}
CELL_CHOICES = {'': 'a,b,c', '1': 'a,b,c', '2': '-a-c,b,a', '3': 'c,b,-a-c'}


def monoclinic_change(code):
    """The Tables' change of basis from the reference setting (unique axis
    b, cell choice 1) to the monoclinic setting of the code ("c2", "-b1",
    "a"): cell choice first, then the axis setting."""
    axis, choice = code.rstrip('123'), code.lstrip('-abc')
    return sgtbx.change_of_basis_op(AXIS_SETTINGS[axis]) * sgtbx.change_of_basis_op(CELL_CHOICES[choice])


def tables_change(rows, k):
    """The change for catalogue row k and its reference row's group, or a
    text saying why there is none; None for a row whose cell is no setting
    of the Tables (cctbx's change serves).  A row whose setting code names
    no page of the Tables but whose operators are those of another row that
    has one ("I 1 2/C 1", listed under 13 with code b1, is 15's -b3) takes
    that row's change, so that one setting has one set of letters."""
    change, ref = own_change(rows, k)
    if change is not None or not 3 <= ref.type().number() <= 15:
        return change, ref
    ops = op_set(sgtbx.space_group(rows[k]['hall']))
    for j in range(len(rows)):
        if j != k and op_set(sgtbx.space_group(rows[j]['hall'])) == ops:
            other, _ = own_change(rows, j)
            if other is not None and not isinstance(other, str):
                return other, ref
    return None, ref


def own_change(rows, k):
    """tables_change from row k's own setting code alone."""
    row = rows[k]
    g = sgtbx.space_group(row['hall'])
    number = g.type().number()
    ref = sgtbx.space_group(rows[reference_row(rows, number)]['hall'])
    if not 3 <= number <= 15:
        return None, ref
    change = monoclinic_change(row['setting'])
    if change.c().t().num() != (0, 0, 0):
        return 'row %d: the change %s shifts the origin' % (k + 1, change.as_xyz()), ref
    built = ref.change_basis(change)
    if op_set(built) == op_set(g):
        return change, ref
    if built.conventional_centring_type_symbol() != g.conventional_centring_type_symbol():
        return None, ref  # a centred cell the Tables have no page for
    return 'row %d %s: the change %s of setting %s builds another group' % (
        k + 1, row['hm'], change.as_xyz(), row['setting']), ref


def tables_positions(rows, k):
    """The special positions of catalogue row k as the Tables letter them,
    letter a first, each (letter, multiplicity, site symmetry, special
    operator): for a monoclinic setting, cctbx's positions of the reference
    setting carried by the Tables' change; elsewhere cctbx's own."""
    g = sgtbx.space_group(rows[k]['hall'])
    change, ref = tables_change(rows, k)
    if isinstance(change, str):
        raise ValueError(change)
    if change is None:
        ref, change = g, sgtbx.change_of_basis_op('x,y,z')
    table = ref.info().wyckoff_table()
    out = []
    for i in range(table.size() - 1, 0, -1):  # the general position left out
        p = table.position(i)
        out.append((p.letter(), p.multiplicity(), str(p.point_group_type()), change.apply(p.special_op())))
    return out


def orbit_classes(g, points):
    """cctbx's letter of each point's position in g: points on the loci of
    one position, and only those, get one letter, whatever letters the
    Tables give."""
    cs = crystal.symmetry(unit_cell=g.info().any_compatible_unit_cell(volume=1000.0), space_group=g)
    settings = cs.special_position_settings(min_distance_sym_equiv=0.01)
    table = g.info().wyckoff_table()
    return [table.mapping(settings.site_symmetry(p)).position().letter() for p in points]


def carried_points(rows, reference, change):
    """Points of general position on the reference setting's positions
    (its Wyckoff table row), letter a first, carried by the change."""
    table = dict(wyckoff_rows())
    reps = next(table[r['hm']] for r in rows if r['hall'] == reference and r['hm'] in table)
    return [change.c() * generic_point(rep) for rep in reps]


def check_wyckoff_table(rows, changes):
    """The monoclinic rows that the Wyckoff table lists: their positions
    are the reference setting's carried by the change, letter for letter."""
    problems = []
    table = dict(wyckoff_rows())
    for k, row in enumerate(rows):
        change = changes[k]
        if row['hm'] not in table or not 3 <= row['number'] <= 15 or change is None:
            continue
        g = sgtbx.space_group(row['hall'])
        reference = rows[reference_row(rows, row['number'])]['hall']
        want = orbit_classes(g, [generic_point(rep) for rep in table[row['hm']]])
        got = orbit_classes(g, carried_points(rows, reference, change))
        if got != want:
            problems.append('row %d %s: the change %s carries the reference positions onto %s, the table has %s' % (
                k + 1, row['hm'], change.as_xyz(), ''.join(got), ''.join(want)))
    return problems


def main():
    rows = catalogue_rows()
    problems = []
    changes = []
    tables = []  # the Tables' monoclinic changes, None elsewhere
    for k, row in enumerate(rows):
        g = sgtbx.space_group(row['hall'])
        t = g.type()
        ref_row = rows[reference_row(rows, t.number())]
        ref = sgtbx.space_group(ref_row['hall'])
        if op_set(ref) != op_set(sgtbx.space_group_info(t.number()).group()) or not ref.type().cb_op().is_identity_op():
            problems.append('row %d: reference %s is not cctbx\'s' % (k + 1, ref_row['hall']))
        change, _ = tables_change(rows, k)
        if isinstance(change, str):
            problems.append(change)
            change = None
        tables.append(change)
        if change is None:
            change = t.cb_op().inverse() * ref.type().cb_op()
        text = change.as_xyz()
        if op_set(ref.change_basis(change)) != op_set(g):
            problems.append('row %d %s: %s does not build it' % (k + 1, row['hall'], text))
        if '(' not in ref_row['hall'] and op_set(sgtbx.space_group('%s (%s)' % (ref_row['hall'], text))) != op_set(g):
            problems.append('row %d %s: "%s (%s)" is another group' % (k + 1, row['hall'], ref_row['hall'], text))
        if len(text) > WIDTH:
            problems.append('row %d: %s is longer than %d' % (k + 1, text, WIDTH))
        changes.append((row, t.number(), text))
    problems += check_wyckoff_table(rows, tables)
    for p in problems:
        print(p)
    write(changes)
    return 1 if problems else 0


def write(changes):
    lines = ['// The change of basis that carries the reference setting of each catalogue\n'
             '// row\'s type into the row\'s setting, as International Tables fix it,\n'
             '// written as the change of basis of a Hall symbol; rows in catalogue order.\n'
             '// Generated by tools/sym_table_setting_basis_data.py; do not edit by hand.\n'
             '#include "zept_sym_table.hpp"\n\n'
             'namespace zept::symmetry_tables {\n\n'
             'const std::array<Text<%d>, num_spgr_info> setting_basis = {{\n' % WIDTH]
    for row, number, text in changes:
        comment = '  // %d %s' % (number, row['hm'])
        item = '    "%s",' % text
        lines.append(item + comment + '\n' if len(item + comment) <= 120 else item + '\n')
    lines.append('}};\n\n}  // namespace zept::symmetry_tables\n')
    with open(OUT, 'w') as f:
        f.write(''.join(lines))


if __name__ == '__main__':
    sys.exit(main())
