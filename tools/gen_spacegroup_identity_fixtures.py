#!/usr/bin/python3
"""Reference identities of groups built from operators, from cctbx (an
independent implementation of space-group types and of changes of basis)
and gemmi (a CIF parser of its own).

Run once with the system Python:
    /usr/bin/python3 tools/gen_spacegroup_identity_fixtures.py
and commit the file it writes under tests/data/.

symmetry_identity.tsv
    one line per group, tab-separated: a kind, a key, the number of the
    space-group type of the group (cctbx's space_group.type().number()), and
    the first row of the settings catalogue (library/
    zept_sym_table_spgr_info_data.cpp, rows from 1) that holds exactly the
    group's operators modulo whole cells and carries that number, 0 when no
    row does.  Kinds and keys:
    table      "<number> <change>": a line of symmetry_setting_table.tsv;
    transform  the line of symmetry_transformed_groups.tsv (from 1, the
               header not counted);
    equiv      "<number> <description>": a line of
               symmetry_setting_changes.tsv;
    other      the operators (Jones symbols joined by ";") of a catalogue
               group carried into another origin, axes or cell;
    file       a structure file under tests/data, with "cif" or "shx": the
               group its operator list (CIF symmetry operators, SHELX LATT
               and SYMM) makes, or its Hermann-Mauguin symbol, else its
               Hall symbol, when it lists no operators.
"""
import glob
import os
import re
import sys

import gemmi
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_group_transform_fixtures import (  # noqa: E402
    TRANSFORMS, change_of_basis, codes_mod_cell, compatible_subgroup, equiv_rows, first_settings_changed, fractions)

DATA = os.path.join(ROOT, 'tests', 'data')


def catalogue_index():
    """Operator codes of each catalogue row -> [(row, number)]."""
    index = {}
    for k, row in enumerate(catalogue_rows(), 1):
        key = tuple(codes_mod_cell(sgtbx.space_group(row['hall'])))
        index.setdefault(key, []).append((k, row['number']))
    return index


def identity(g, index):
    number = g.type().number()
    rows = [k for k, n in index.get(tuple(codes_mod_cell(g)), []) if n == number]
    return number, rows[0] if rows else 0


def catalogue_lines(index):
    return [('catalogue', str(k)) + identity(sgtbx.space_group(row['hall']), index)
            for k, row in enumerate(catalogue_rows(), 1)]


def table_lines(index):
    return [('table', '%d %s' % (number, name)) + identity(t, index)
            for number, _, name, _, _, t in first_settings_changed()]


def transform_lines(index):
    lines = []
    for k, (hall, mat, origin) in enumerate(TRANSFORMS, 1):
        cb = change_of_basis(fractions(mat), fractions(origin))
        g = compatible_subgroup(sgtbx.space_group(hall), cb).change_basis(cb)
        lines.append(('transform', str(k)) + identity(g, index))
    return lines


def equiv_lines(index):
    first = {}
    for row in catalogue_rows():
        first.setdefault(row['number'], row['hall'])
    lines = []
    for number, row in enumerate(equiv_rows(), 1):
        g = sgtbx.space_group(first[number])
        for name, text in zip(('ML', 'KO', 'BC', 'ZA'), row[1:]):
            cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(text.strip(), '', 12, 144))
            lines.append(('equiv', '%d %s' % (number, name)) + identity(g.change_basis(cb), index))
    return lines


def cif_group(path):
    """The group of the first data block that gives one."""
    for block in gemmi.cif.read(path):
        g = block_group(block)
        if g is not None:
            return g
    return None


def block_group(block):
    for tag in ('_space_group_symop_operation_xyz', '_symmetry_equiv_pos_as_xyz'):
        ops = block.find_values(tag)
        if len(ops):
            g = sgtbx.space_group()
            for text in ops:
                g.expand_smx(sgtbx.rt_mx(gemmi.cif.as_string(text)))
            return g
    for tag in ('_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt'):
        value = block.find_value(tag)
        if value and gemmi.cif.as_string(value).strip() not in ('', '?', '.'):
            return sgtbx.space_group_info(gemmi.cif.as_string(value)).group()
    for tag in ('_symmetry_space_group_name_Hall', '_space_group_name_Hall', '_space_group.name_Hall'):
        value = block.find_value(tag)
        if value and gemmi.cif.as_string(value).strip() not in ('', '?', '.'):
            return sgtbx.space_group(gemmi.cif.as_string(value))
    return None


LATTICE = {1: [], 2: ['1/2,1/2,1/2'], 3: ['2/3,1/3,1/3', '1/3,2/3,2/3'], 4: ['0,1/2,1/2', '1/2,0,1/2', '1/2,1/2,0'],
           5: ['0,1/2,1/2'], 6: ['1/2,0,1/2'], 7: ['1/2,1/2,0']}


def shelx_group(path):
    g = sgtbx.space_group()
    latt = 1
    symm = False
    for line in open(path):
        word = line[:4].upper()
        if word == 'LATT':
            latt = int(line.split()[1])
        elif word == 'SYMM':
            g.expand_smx(sgtbx.rt_mx(line[4:].strip().lower()))
            symm = True
    if not symm and latt == 1 and not re.search(r'^LATT', open(path).read(), re.M):
        return None
    for v in LATTICE[abs(latt)]:
        g.expand_smx(sgtbx.rt_mx('x+%s,y+%s,z+%s' % tuple(v.split(','))))
    if latt > 0:
        g.expand_smx(sgtbx.rt_mx('-x,-y,-z'))
    return g


# (Hall symbol, change of basis as cctbx writes it): other origins, axes and
# cells, most of them no catalogue setting.
OTHER = [('-P 2ybc', 'x+1/8,y,z+1/4'), ('P 2ac 2ab', 'x+1/4,y+1/4,z+1/4'), ('-C 2yc', 'x+1/4,y,z'),
         ('P 31 2c (0 0 1)', 'x,y,z+1/3'), ('-P 2ac 2n', 'x+1/8,y+1/8,z'), ('-I 4bd 2c 3', 'x+1/4,y,z'),
         ('P 4nw 2abw', 'x-y,x+y,z'), ('-R 3 2"c', 'x,y,z+1/4'), ('-F 4vw 2vw 3', 'x+1/4,y,z'),
         ('P 61 2 (0 0 -1)', 'y,x,-z'), ('-C 2c 2', 'x+y,-x+y,z'), ('I 4bw 2bw -1bw', 'x+1/8,y+1/8,z')]


def other_lines(index):
    lines = []
    for hall, cb in OTHER:
        g = sgtbx.space_group(hall, t_den=144).change_basis(sgtbx.change_of_basis_op(sgtbx.rt_mx(cb, '', 12, 144)))
        ops = ';'.join(op.mod_positive().as_xyz() for op in g.all_ops())
        number, row = identity(g, index)
        lines.append(('other', ops, number, row))
    return lines


def file_lines(index):
    lines = []
    paths = sorted(glob.glob(os.path.join(DATA, '**', '*.cif'), recursive=True) +
                   glob.glob(os.path.join(DATA, '**', '*.ins'), recursive=True) +
                   glob.glob(os.path.join(DATA, '**', '*.res'), recursive=True))
    for path in paths:
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            continue
        kind = 'cif' if path.endswith('.cif') else 'shx'
        try:
            g = cif_group(path) if kind == 'cif' else shelx_group(path)
        except (RuntimeError, ValueError, IndexError) as e:
            print('skipped %s: %s' % (path, e), file=sys.stderr)
            g = None
        if g is None:
            continue
        lines.append(('file', '%s %s' % (os.path.relpath(path, DATA), kind)) + identity(g, index))
    return lines


def main():
    index = catalogue_index()
    lines = ['# kind\tkey\tnumber\tcatalogue row']
    for kind, key, number, row in (catalogue_lines(index) + table_lines(index) + transform_lines(index) +
                                   equiv_lines(index) + other_lines(index) + file_lines(index)):
        lines.append('\t'.join([kind, key, str(number), str(row)]))
    with open(os.path.join(DATA, 'symmetry_identity.tsv'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
