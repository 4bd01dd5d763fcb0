#!/usr/bin/python3
"""Reference values for the CIF fixtures written in the styles of database
and refinement programs (tests/data/formats/mgb2_icsd.cif, zircon_amcsd.cif,
spinel_icsd.cif, shelxl97_cl_labels.cif; and, in a table of their own, the
layouts of published files: cassiterite_amcsd.cif with its anisotropic loop
first, urea_cod.cif with data names in a change-log text field,
halite_upper_case.cif with data names in capitals, shelxl_hm_alt.cif with
only the current name of the Hermann-Mauguin item,
bbmb_symbol_only_database.cif with only the symbol B b m b, as the Tables
spell group 66 in the bca setting; and, in a third table,
files that a reader of lines would lose or misread: p3_commented_symbol_cod.cif
with names in comments, quoted values and text fields,
text_field_blocks_shelxl.cif with a data_ line in a text field (both
blocks; "file:2" names the second), loop_layout_crystals.cif with blank and
comment lines in its site loop, long_rows_olex2.cif with rows beyond 132
characters, zno_aniso_unknown.cif with unknown anisotropic values (the site
stays isotropic), shared_site_amcsd.cif with labels repeated for a shared
site (the k-th anisotropic row of a label is its k-th site) and
dotted_names_corecif.cif with the dotted names; and, in a fourth table,
values written every way CIF allows: forsterite_unquoted_cod.cif with the
symbol Pnma unquoted, fluorite_text_field_icsd.cif with the symbol in a
text field, p21c_unquoted_shelxl.cif with P21/c and -P2ybc unquoted,
p21n_hall_olex2.cif with only the unquoted Hall symbol -P2yn,
p212121_unquoted_crystals.cif with P212121 unquoted over its operators,
save_frame_before_items.cif whose save frame holds another cell, symbol and
sites before the block's own, and numbers written with an empty s.u.:
cell_angle_empty_su_database.cif with the cell angle 94.1300() of a database
export, coordinates_empty_su_olex2.cif with coordinates, occupancies and a
U written so by Olex2; and quartz_plus_signs_database.cif with a plus sign
before its positive numbers and exponents).  None of these lists operators but the
CRYSTALS one: the group is that of the symbol, else of the Hall symbol.

Files that break the grammar (unclosed_quote_cod.cif, name_without_value_icsd.cif,
stray_value_shelxl.cif) are refused by gemmi; broken_cif_reference.tsv
gives the line its message names:

    file  line

gemmi (an independent CIF parser and symmetry library) reads each file; the
space group is the group that cctbx closes from the operators the file lists
(franklinite_icsd.cif lists one operator of each coset of the F centring, as
ICSD writes it; the others list whole groups), or the group of its
Hermann-Mauguin symbol when it lists none, and every site gets its
multiplicity from those operators, images within 0.01 A counting as one
site.  Writes tests/data/formats/cif_files_reference.tsv,
published_cif_reference.tsv and grammar_cif_reference.tsv:

    # file  order                                   (one line per file)
    file  label  mult  occ*mult/order  biso  kind  b11 b22 b33 b12 b13 b23

kind is "iso" for an isotropic site, else "u", "b" or "beta" for the kind
of its anisotropic values; the six values are the betas of an anisotropic
site (2 pi^2 a*_i a*_j U_ij, a*_i a*_j B_ij / 4, or beta as written) and 0
otherwise.  biso is 8 pi^2 U_iso, or B_iso as written.

Run once with /usr/bin/python3 (python3-gemmi); commit the output.
"""
import math
import os
import re

import gemmi
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data', 'formats')
TABLES = {
    'cif_files_reference.tsv': ['mgb2_icsd.cif', 'zircon_amcsd.cif', 'spinel_icsd.cif', 'shelxl97_cl_labels.cif',
                                'franklinite_icsd.cif'],
    'published_cif_reference.tsv': ['cassiterite_amcsd.cif', 'urea_cod.cif', 'halite_upper_case.cif',
                                    'shelxl_hm_alt.cif', 'bbmb_symbol_only_database.cif'],
    'grammar_cif_reference.tsv': ['p3_commented_symbol_cod.cif', 'text_field_blocks_shelxl.cif',
                                  'text_field_blocks_shelxl.cif:2', 'loop_layout_crystals.cif',
                                  'long_rows_olex2.cif', 'zno_aniso_unknown.cif', 'shared_site_amcsd.cif',
                                  'dotted_names_corecif.cif'],
    'values_cif_reference.tsv': ['forsterite_unquoted_cod.cif', 'fluorite_text_field_icsd.cif',
                                 'p21c_unquoted_shelxl.cif', 'p21n_hall_olex2.cif', 'p212121_unquoted_crystals.cif',
                                 'save_frame_before_items.cif',
                                 'cell_angle_empty_su_database.cif', 'coordinates_empty_su_olex2.cif',
                                 'quartz_plus_signs_database.cif'],
}
BROKEN = ['unclosed_quote_cod.cif', 'name_without_value_icsd.cif', 'stray_value_shelxl.cif']


def value(block, tag):
    """The value of an item under its name or its dotted name."""
    category, _, item = tag[1:].partition('_')
    for t in (tag, '_%s.%s' % (category, item)):
        v = block.find_value(t)
        if v is not None:
            return v
    return None


def find(block, prefix, names):
    """The loop of the columns under the names or the dotted names."""
    t = block.find(prefix, names)
    return t if t.width() else block.find(prefix[:-1] + '.', names)


def number(text):
    """The value of a CIF number, without its s.u.; 0 for '.' and '?'."""
    return 0.0 if text in ('.', '?') else gemmi.cif.as_number(text)


def listed_ops(block):
    for tag in ('_symmetry_equiv_pos_as_xyz', '_space_group_symop_operation_xyz',
                '_space_group_symop.operation_xyz'):
        values = block.find_values(tag)
        if len(values):
            return [gemmi.Op(gemmi.cif.as_string(v).replace(' ', '')) for v in values]
    for tag in ('_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt'):
        symbol = block.find_value(tag)
        if symbol and symbol not in ('?', '.'):
            return list(gemmi.find_spacegroup_by_name(gemmi.cif.as_string(symbol).strip()).operations())
    for tag in ('_symmetry_space_group_name_Hall', '_space_group_name_Hall'):
        symbol = block.find_value(tag)
        if symbol and symbol not in ('?', '.'):
            return list(gemmi.symops_from_hall(gemmi.cif.as_string(symbol).strip()))
    raise ValueError('no operators')


def multiplicity(cell, ops, xyz):
    images = []
    for op in ops:
        p = gemmi.Fractional(*op.apply_to_xyz(xyz))
        p = gemmi.Fractional(p.x % 1.0, p.y % 1.0, p.z % 1.0)
        near = False
        for q in images:
            d = gemmi.Fractional(p.x - q.x, p.y - q.y, p.z - q.z)
            d = gemmi.Fractional(d.x - round(d.x), d.y - round(d.y), d.z - round(d.z))
            if cell.orthogonalize(d).length() < 0.01:
                near = True
                break
        if not near:
            images.append(p)
    return len(images)


def table(block, prefix, names):
    """The rows of each label, in file order."""
    rows = {}
    for row in find(block, prefix, names):
        rows.setdefault(row.str(0), []).append([row[i] for i in range(1, len(names))])
    return rows


def reference(files):
    lines = []
    for name in files:
        path, _, phase = name.partition(':')
        doc = gemmi.cif.read_file(os.path.join(DATA, path))
        blocks = [b for b in doc if b.name.lower() != 'global' or len(doc) == 1]
        block = blocks[int(phase or 1) - 1]
        cell = gemmi.UnitCell(*[number(value(block, '_cell_' + k)) for k in
                                ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', 'angle_gamma')])
        closed = sgtbx.space_group()
        for op in listed_ops(block):
            closed.expand_smx(op.triplet())
        ops = [gemmi.Op(op.as_xyz()) for op in closed.all_ops()]
        order = len(ops)
        lines.append('# %s\t%d' % (name, order))
        rec = cell.reciprocal()
        astar = (rec.a, rec.b, rec.c)
        pairs = ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))
        aniso = {}
        for kind, tags, factor in (('u', ['U_11', 'U_22', 'U_33', 'U_12', 'U_13', 'U_23'], 2 * math.pi ** 2),
                                   ('b', ['B_11', 'B_22', 'B_33', 'B_12', 'B_13', 'B_23'], 0.25),
                                   ('beta', ['beta_11', 'beta_22', 'beta_33', 'beta_12', 'beta_13', 'beta_23'],
                                    None)):
            for label, rows in table(block, '_atom_site_aniso_', ['label'] + tags).items():
                if label in aniso:
                    continue
                aniso[label] = []
                for values in rows:
                    # Unknown values leave the site isotropic.
                    if any(x in ('?', '.') for x in values):
                        aniso[label].append(None)
                        continue
                    v = [number(x) for x in values]
                    if factor is not None:
                        v = [factor * astar[i] * astar[j] * x for (i, j), x in zip(pairs, v)]
                    aniso[label].append((kind, v))
        sites = find(block, '_atom_site_', ['label', 'fract_x', 'fract_y', 'fract_z', '?occupancy',
                                            '?U_iso_or_equiv', '?B_iso_or_equiv'])
        seen = {}
        for row in sites:
            label = row.str(0)
            k = seen[label] = seen.get(label, -1) + 1
            xyz = [number(row[i]) for i in (1, 2, 3)]
            occ = number(row[4]) if row.has(4) else 1.0
            if row.has(5):
                biso = 8 * math.pi ** 2 * number(row[5])
            else:
                biso = number(row[6]) if row.has(6) else 0.0
            m = multiplicity(cell, ops, xyz)
            rows = aniso.get(label, [])
            kind, betas = (rows[k] if k < len(rows) else None) or ('iso', [0.0] * 6)
            lines.append('\t'.join([name, label, str(m)] + ['%.9g' % v for v in (occ * m / order, biso)] +
                                   [kind] + ['%.9g' % v for v in betas]))
    return lines


def broken(files):
    """The line of each file's first break of the grammar, as gemmi names it."""
    lines = []
    for name in files:
        try:
            gemmi.cif.read_file(os.path.join(DATA, name))
        except (RuntimeError, ValueError) as e:
            message = str(e)
            line = re.match(re.escape(os.path.join(DATA, name)) + r':(\d+)', message)
            lines.append('%s\t%s' % (name, line.group(1)))
            continue
        raise ValueError('%s reads' % name)
    return lines


def main():
    for out, files in TABLES.items():
        with open(os.path.join(DATA, out), 'w') as f:
            f.write('\n'.join(reference(files)) + '\n')
    with open(os.path.join(DATA, 'broken_cif_reference.tsv'), 'w') as f:
        f.write('\n'.join(broken(BROKEN)) + '\n')


if __name__ == '__main__':
    main()
