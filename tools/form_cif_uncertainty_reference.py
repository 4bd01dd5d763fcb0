#!/usr/bin/python3
"""Reference values for the uncertainties the structure builders keep, from
tests/data/formats/sn_ti_rutile_olex2.cif (written as Olex2 writes a CIF:
Sn and Ti sharing the site 2a of P 42/m n m with occupancies 0.460(4) and
0.540(4), their U_ij with s.u., O on 4f refined isotropically, Uiso with
s.u.).

gemmi (an independent CIF reader) reads the cell, the sites and the values;
the s.u. in parentheses are taken from the same values as gemmi gives them;
cctbx gives the site multiplicities.  The builders hold an occupancy in the
site-occupancy form (times the site multiplicity over the general one), an
isotropic U as B = 8 pi^2 U and an anisotropic U as beta_ij =
2 pi^2 a*_i a*_j U_ij; each s.u. scales with its value, the factors being
positive.  Writes tests/data/formats/sn_ti_rutile_reference.tsv, one line
per site in file order:

    label  mult  occ  occ_su  biso  biso_su  beta(6)  beta_su(6)  u(6)

betas and U in the order 11 22 33 12 13 23; u are the U texts as the file
writes them ("." for an isotropic site); biso and biso_su are 0 for an
anisotropic site.

Run once with /usr/bin/python3 (python3-gemmi, python3-cctbx); commit the
output.
"""
import math
import os

import gemmi
from cctbx import crystal, sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data', 'formats')
SRC = 'sn_ti_rutile_olex2.cif'
OUT = 'sn_ti_rutile_reference.tsv'
ORDER = ['11', '22', '33', '12', '13', '23']


def su_of(text):
    """The s.u. of a value written with one in parentheses, scaled to the
    value's last digit; 0 without one."""
    if '(' not in text:
        return 0.0
    number, digits = text.rstrip(')').split('(')
    decimals = len(number.split('.')[1]) if '.' in number else 0
    return int(digits) * 10.0 ** -decimals


def main():
    block = gemmi.cif.read_file(os.path.join(DATA, SRC)).sole_block()
    small = gemmi.make_small_structure_from_block(block)
    rec = small.cell.reciprocal()
    rlen = [rec.a, rec.b, rec.c]
    symmetry = crystal.symmetry(
        unit_cell=small.cell.parameters,
        space_group_info=sgtbx.space_group_info('Hall: ' + gemmi.cif.as_string(block.find_value('_space_group_name_Hall'))))
    general = symmetry.space_group().order_z()

    sites = block.find('_atom_site_', ['label', 'occupancy', 'U_iso_or_equiv', 'adp_type'])
    aniso = {row[0]: row for row in block.find('_atom_site_aniso_',
                                                ['label'] + ['U_' + ij for ij in ['11', '22', '33', '12', '13', '23']])}
    rows = ['# label\tmult\tocc\tocc_su\tbiso\tbiso_su\t' + '\t'.join('beta' + ij for ij in ORDER) + '\t' +
            '\t'.join('beta_su' + ij for ij in ORDER) + '\t' + '\t'.join('u' + ij for ij in ORDER)]
    for site, row in zip(small.sites, sites):
        assert site.label == row[0]
        mult = symmetry.special_position_settings().site_symmetry(site.fract.tolist()).multiplicity()
        share = mult / general
        occ, occ_su = site.occ * share, su_of(row[1]) * share
        if row[0] in aniso:
            texts = [aniso[row[0]][k] for k in range(1, 7)]
            u = [site.aniso.u11, site.aniso.u22, site.aniso.u33, site.aniso.u12, site.aniso.u13, site.aniso.u23]
            factor = [2 * math.pi ** 2 * rlen[int(ij[0]) - 1] * rlen[int(ij[1]) - 1] for ij in ORDER]
            beta = [f * v for f, v in zip(factor, u)]
            beta_su = [f * su_of(t) for f, t in zip(factor, texts)]
            biso = biso_su = 0.0
        else:
            texts = ['.'] * 6
            beta = beta_su = [0.0] * 6
            biso, biso_su = 8 * math.pi ** 2 * site.u_iso, 8 * math.pi ** 2 * su_of(row[2])
        rows.append('\t'.join([row[0], str(mult)] + ['%.9g' % v for v in [occ, occ_su, biso, biso_su]] +
                              ['%.9g' % v for v in beta + beta_su] + texts))
    with open(os.path.join(DATA, OUT), 'w') as f:
        f.write('\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
