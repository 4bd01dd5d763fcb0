#!/usr/bin/python3
"""Reference values for SYMM instructions of SHELX-style files whose
operator texts are long: runs of blanks inside them (as hand-edited and
column-aligned files have) put their last terms beyond the 80th character,
and some run past a line of 132.  cctbx (sgtbx.rt_mx) and gemmi (gemmi.Op)
read every text; the two must agree.  Writes
tests/data/formats/shelx_symm_reference.tsv:

    text  operator  order

one line per text: the text as the SYMM instruction writes it after its
keyword, the operator both libraries read from it (cctbx's spelling), and
the order of the group it generates with the identity alone (LATT -1).

A second kind of line gives the group that cctbx's reader of SHELXL files
(iotbx.shelx) builds from a fixture written as SHELXL writes a .res file
(tests/data/formats/shelxl_long_symm.res: a SYMM continued with " =" on the
next line, a SYMM longer than 80 characters, Q-peaks, no final line feed).
iotbx does not join a SYMM that goes on in the next line, so the file it
reads has those lines joined as SHELXL joins them:

    file  name  number  order  operators (';'-separated)

Run once with /usr/bin/python3 (python3-cctbx, python3-gemmi); commit the
output.
"""
import io
import os

import gemmi
from cctbx import sgtbx, xray

from form_cif_shelx_reference import shelx_joined

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data', 'formats')
OUT = 'shelx_symm_reference.tsv'
FILES = ['shelxl_long_symm.res']


def b(n):
    return ' ' * n


# Each text puts a term beyond the 80th character of the instruction's
# operator text: a translation of a screw axis, a whole component, or the
# comma that closes one.
TEXTS = [
    '-y,x-y,z' + b(70) + '+1/3',
    '-x+y,-x,z' + b(69) + '+2/3',
    'y,-x,z' + b(72) + '+3/4',
    '-Y,X,Z' + b(72) + '+1/4',
    'x-y,x,z' + b(71) + '+1/6',
    '-X,-Y,Z' + b(71) + '+1/2',
    '-x' + b(76) + '+1/2,y,-z',
    'x+1/2, y,' + b(70) + ' -z+1/2',
    'y' + b(30) + ',' + b(30) + 'x' + b(30) + ',' + b(10) + '-z+1/2',
    '1/2+X, 1/2-Y,' + b(66) + 'Z',
    '-x' + b(150) + ',-y,z+1/2',
    'Y, -X+Y, ' + b(100) + '5/6+Z',
]


def main():
    rows = ['# text\toperator\torder']
    for text in TEXTS:
        op = sgtbx.rt_mx(text)
        if sgtbx.rt_mx(gemmi.Op(text).triplet()) != op:
            raise ValueError('cctbx and gemmi differ on %r' % text)
        group = sgtbx.space_group()
        group.expand_smx(op)
        rows.append('%s\t%s\t%d' % (text, op, group.order_z()))
    rows.append('# file\tname\tnumber\torder\toperators')
    for name in FILES:
        with open(os.path.join(DATA, name)) as f:
            text = shelx_joined(f.read())
        xs = xray.structure.from_shelx(file=io.StringIO(text), strictly_shelxl=False)
        g = xs.space_group()
        rows.append('file\t%s\t%d\t%d\t%s' % (name, g.type().number(), g.order_z(),
                                              ';'.join(str(op) for op in g.all_ops())))
    with open(os.path.join(DATA, OUT), 'w') as f:
        f.write('\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
