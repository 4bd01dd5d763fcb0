#!/usr/bin/python3
"""Reference values for the rows of the space-group settings catalogue.

Reads the Hall symbols of the catalogue from
library/zept_sym_table_spgr_info_data.cpp, builds each operator set with
cctbx (an independent implementation of Hall symbols) and writes, for every
row, what that operator set says of the group:

    tests/data/sym_table_settings_reference.tsv

Columns: row, Hall symbol, space-group number, number of operators
(centring included), centrosymmetric (1/0), point group and Laue class with
their orientation, and whether the row's Hermann-Mauguin symbol names the
same operator set ("same", "differs", or "unknown" where cctbx does not read
the symbol).  It also checks that each row's box holds an asymmetric unit,
i.e. that every point of the cell has an image inside the box, and prints
the rows where it does not.

Run once with /usr/bin/python3 (python3-cctbx, python3-numpy); commit the
output.
"""
import os
import re
import sys

import numpy as np
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'library', 'zept_sym_table_spgr_info_data.cpp')
OUT = os.path.join(ROOT, 'tests', 'data', 'sym_table_settings_reference.tsv')

ROW = re.compile(r'^\s*\{(\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)", (\d+), (\d+), '
                 r'\{([-\d, ]+)\}, "([^"]*)"\},')


def catalogue_rows():
    rows = []
    for line in open(DATA):
        m = ROW.match(line)
        if m:
            unescape = lambda s: s.replace('\\"', '"').replace('\\\\', '\\')
            rows.append(dict(number=int(m.group(1)), hm=unescape(m.group(2)),
                             hall=unescape(m.group(3)),
                             asu=[int(v) for v in m.group(6).split(',')],
                             setting=m.group(7)))
    return rows


def rotations(g):
    return [np.array(op.r().num(), dtype=int).reshape(3, 3) for op in g.all_ops()]


def fixes(r, v, sign):
    return np.array_equal(r @ v, sign * v)


def orientation_facts(g):
    """Axis facts of the point group, in the cell of the setting."""
    rots = rotations(g)
    e = np.eye(3, dtype=int)
    ident = np.eye(3, dtype=int)
    proper2 = [r for r in rots if round(np.linalg.det(r)) == 1 and np.trace(r) == -1]
    mirrors = [r for r in rots if round(np.linalg.det(r)) == -1 and np.trace(r) == 1]
    three_111 = any(np.array_equal(r, np.array([[0, 0, 1], [1, 0, 0], [0, 1, 0]])) for r in rots)
    two_along = [any(fixes(r, e[k], 1) for r in proper2) for k in range(3)]
    mirror_normal = [any(fixes(r, e[k], -1) for r in mirrors) for k in range(3)]
    return dict(two_along=two_along, mirror_normal=mirror_normal, rhombohedral=three_111)


def point_group_and_laue(g):
    pg = str(g.point_group_type())
    laue = str(g.laue_group_type())
    f = orientation_facts(g)
    along_a = f['two_along'][0] or f['mirror_normal'][0]
    if pg == 'mm2':
        # the polar axis is the one the two-fold lies along
        axis = f['two_along'].index(True)
        pg = {0: '2mm', 1: 'm2m', 2: 'mm2'}[axis]
    elif pg == '-42m':
        pg = '-42m' if f['two_along'][0] else '-4m2'
    elif pg == '-62m':
        pg = '-62m' if f['two_along'][0] else '-6m2'
    elif pg in ('32', '3m', '-3m') and not f['rhombohedral']:
        # hexagonal axes: the symmetry direction a carries the two-fold or
        # the mirror normal in the 321 family, [1-10] in the 312 family
        if not along_a:
            pg = {'32': '312', '3m': '31m', '-3m': '-31m'}[pg]
    if laue == '-3m':
        laue = '-3m R' if f['rhombohedral'] else ('-3m1' if along_a else '-31m')
    elif laue == '-3' and f['rhombohedral']:
        laue = '-3 R'
    return pg, laue


def hm_for_cctbx(row):
    hm = row['hm']
    code = row['setting']
    if ':' in hm:
        base, suffix = hm.split(':')
        return base.strip() + ' :' + suffix
    if code.startswith('2'):
        return hm + ' :2'
    if code == 'H':
        return hm + ' :H'
    return hm


def op_set(g):
    return sorted(op.mod_positive().as_xyz() for op in g.all_ops())


def hm_check(row, g):
    try:
        h = sgtbx.space_group_info(symbol=hm_for_cctbx(row)).group()
    except RuntimeError:
        return 'unknown'
    return 'same' if op_set(h) == op_set(g) else 'differs'


def asu_covers(row, g, n=24):
    """Every point of a grid over the cell has an image inside the box."""
    lo = np.array(row['asu'][:3]) / 24.0
    hi = np.array(row['asu'][3:]) / 24.0
    k = (np.arange(n) + 0.3719) / n
    pts = np.stack(np.meshgrid(k, k, k, indexing='ij'), -1).reshape(-1, 3)
    covered = np.zeros(len(pts), dtype=bool)
    eps = 1e-9
    for op in g.all_ops():
        r = np.array(op.r().num(), dtype=float).reshape(3, 3)
        t = np.array(op.t().num(), dtype=float) / op.t().den()
        img = (pts @ r.T + t) % 1.0
        # an integer shift of each coordinate may bring it into the box
        shift = np.ceil(lo - img - eps)
        inside = np.all(img + shift <= hi + eps, axis=1)
        covered |= inside
    return bool(covered.all())


def main():
    rows = catalogue_rows()
    if len(rows) != 612:
        sys.exit('expected 612 rows, found %d' % len(rows))
    lines = ['# row\thall\tnumber\torder\tcentric\tpoint_group\tlaue_class\thm_symbol']
    for i, row in enumerate(rows, 1):
        g = sgtbx.space_group(row['hall'])
        pg, laue = point_group_and_laue(g)
        lines.append('\t'.join([str(i), row['hall'], str(g.type().number()), str(g.order_z()),
                                '1' if g.is_centric() else '0', pg, laue, hm_check(row, g)]))
        if not asu_covers(row, g):
            print('row %d %s: the box %s does not hold an asymmetric unit'
                  % (i, row['hm'], row['asu']))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
