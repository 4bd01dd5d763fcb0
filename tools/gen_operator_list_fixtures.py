#!/usr/bin/python3
"""Complete operator lists for the tests of groups built from operators, with
the groups cctbx (an independent space-group library) builds from them.

Run once with the system Python:
    /usr/bin/python3 tools/gen_operator_list_fixtures.py
and commit the files it writes.

tests/data/symmetry_operator_lists.tsv
    one line per list: a name; the order of the group cctbx closes from the
    list; its centring translations as "u,v,w" fractions; the operators in
    the order the list gives them.  Every list but the one named "not
    closed" is a whole group (its order equals its length).
      Fd-3m    the 192 operators of F d -3 m (origin choice 2) with the
               centring translations folded in, as databases list them,
               sorted as texts (the inversion images then come ahead of
               their proper partners);
      Z4, Z2   two lists whose centring translations are not those of a
               conventional lattice (1/4,1/2,3/4 and 1/2,0,0);
      Z4 glide first   Z4 with the glide of translation (1/4,1/2,1/4) first,
               whose square is a centring translation;
      not closed   Z4 with one glide's translation changed: its products
               give twice as many operators.
tests/data/formats/spinel_cod.cif
    MgAl2O4 in the style of a Crystallography Open Database entry: the
    symbol only as _space_group_name_H-M_alt, the Fd-3m list above in a
    _space_group_symop_operation_xyz loop.  The site multiplicities cctbx
    gives for its atoms are written in the file's header comment.
"""
import os

from cctbx import sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LISTS = os.path.join(ROOT, 'tests', 'data', 'symmetry_operator_lists.tsv')
CIF = os.path.join(ROOT, 'tests', 'data', 'formats', 'spinel_cod.cif')

Z4 = ['x,y,z', 'x,-y,z+1/2', 'x+1/2,y,z+1/2', 'x+1/2,-y,z', 'x+1/4,y+1/2,z+3/4', 'x+1/4,-y+1/2,z+1/4',
      'x+3/4,y+1/2,z+1/4', 'x+3/4,-y+1/2,z+3/4']
Z2 = ['x,y,z', '-x,y,z', 'x,-y,z+1/2', '-x,-y,z+1/2', 'x+1/2,y,z', '-x+1/2,y,z', 'x+1/2,-y,z+1/2',
      '-x+1/2,-y,z+1/2']
SITES = [('Mg1', 'Mg', (0.125, 0.125, 0.125)), ('Al1', 'Al', (0.5, 0.5, 0.5)), ('O1', 'O', (0.2624, 0.2624, 0.2624))]


def fd3m():
    group = sgtbx.space_group_info('F d -3 m :2').group()
    return sorted(op.as_xyz() for op in group.all_ops())


def closed(ops):
    group = sgtbx.space_group()
    for op in ops:
        group.expand_smx(sgtbx.rt_mx(op))
    return group


def fraction(c):
    return ','.join(str(v) for v in c.as_rational())


def main():
    glide_first = [Z4[5]] + [op for op in Z4 if op != Z4[5]]
    broken = [op if op != 'x+1/4,-y+1/2,z+1/4' else 'x+1/4,-y,z+1/4' for op in Z4]
    lists = [('Fd-3m', fd3m()), ('Z4', Z4), ('Z2', Z2), ('Z4 glide first', glide_first), ('not closed', broken)]
    lines = ['# name\torder of the closed group\tcentring translations\toperators as listed']
    for name, ops in lists:
        group = closed(ops)
        assert (group.order_z() == len(ops)) == (name != 'not closed')
        lines.append('\t'.join([name, str(group.order_z()), ';'.join(fraction(c) for c in group.ltr()),
                                ';'.join(ops)]))
    with open(LISTS, 'w') as f:
        f.write('\n'.join(lines) + '\n')

    ops = fd3m()
    cell = uctbx.unit_cell((8.0832, 8.0832, 8.0832, 90, 90, 90))
    group = closed(ops)
    mults = ['%s %d' % (label, sgtbx.site_symmetry(cell, group, xyz).multiplicity()) for label, _, xyz in SITES]
    text = ['# Spinel in the style of a COD entry; site multiplicities (cctbx): ' + ', '.join(mults),
            'data_spinel_cod',
            "_chemical_formula_sum 'Al2 Mg O4'",
            '_cell_length_a 8.0832(1)', '_cell_length_b 8.0832(1)', '_cell_length_c 8.0832(1)',
            '_cell_angle_alpha 90', '_cell_angle_beta 90', '_cell_angle_gamma 90',
            "_space_group_IT_number 227", "_space_group_name_H-M_alt 'F d -3 m :2'",
            'loop_', '_space_group_symop_id', '_space_group_symop_operation_xyz']
    text += ["%d '%s'" % (k, op) for k, op in enumerate(ops, 1)]
    text += ['loop_', '_atom_site_label', '_atom_site_type_symbol', '_atom_site_fract_x', '_atom_site_fract_y',
             '_atom_site_fract_z', '_atom_site_U_iso_or_equiv', '_atom_site_occupancy']
    text += ['%s %s %.4f %.4f %.4f 0.0050 1' % (label, el, *xyz) for label, el, xyz in SITES]
    with open(CIF, 'w') as f:
        f.write('\n'.join(text) + '\n')


if __name__ == '__main__':
    main()
