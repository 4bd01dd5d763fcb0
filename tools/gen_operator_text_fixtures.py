#!/usr/bin/python3
"""Operator texts and space-group symbols with the verdict of cctbx (an
independent space-group library), for the tests of the operator-text reader,
of the routes that read operator texts and of the structure builders.

Run once with the system Python:
    /usr/bin/python3 tools/gen_operator_text_fixtures.py
and commit the files it writes.

tests/data/symmetry_operator_texts.tsv
    one line per text: the text; the rows of the rotation cctbx reads from
    it, or "refused" when cctbx refuses the text; the translation as
    numerators over one denominator ("-" when refused).  The texts are those
    files write, with blanks, signs and fractions every way, and texts that
    say more or less than an operator: coefficients of two digits, terms
    that add up, a dangling sign, text after the third component, a
    fractional coefficient.  Texts that cctbx reads but whose rotation is
    singular are left out (the reader refuses those), as are the few where
    the reader decides otherwise on purpose: "x*y*z" (the star separates
    components, as older files write it), signs in a row ("x+-1/2", "--x",
    refused by cctbx, multiplied), "1/2/3+x" (read as 1/6 by cctbx,
    refused), coefficients of three digits (refused).
tests/data/symmetry_symbol_verdicts.tsv
    one line per symbol: the symbol; the number of the group cctbx builds
    from it, as a Hermann-Mauguin symbol or else as a Hall symbol, or
    "refused" when it reads as neither.
"""
import math
import os
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = os.path.join(ROOT, 'tests', 'data', 'symmetry_operator_texts.tsv')
SYMBOLS = os.path.join(ROOT, 'tests', 'data', 'symmetry_symbol_verdicts.tsv')

READ = [
    '11x+4y+1/6,-30x-11y+1/2,-z+5/6',
    '12x,y,z',
    '-10x+y,x,z',
    'x+x,y,z',
    'x+2x,y,z',
    '-x-x+x,y,z',
    '0x+y,x,z',
    '2 x,y,z',
    'x+1/2+1/4,y,z',
    'x,y,z+1+1/2',
    'x + 1 / 2 ,y,z',
    'x+1/ 2,y,z',
    'x+1./2,y,z',
    'x+.75,y,z-1',
    '1/2+x,1/2-y,-z',
    '+x,+y,+z',
    'X,Y,Z',
    '-y,x-y,z+1/3',
    'x-y,-y,-z+2/3',
    '-x+y,y,-z+1/2',
    ' -x , -y+.75 ,  z-1 ',
    'x,y,z+1/8',
    '1/2-2x,y,z',
]

REFUSED = [
    'x,y,z,x',
    'x,y,z,',
    'x+,y,z',
    '-x,-y,z+',
    'x,y,-z-',
    'x,y,z ,',
    'x, y, z, ',
    'x,y,z,,',
    'x,y,z;',
    'x,y,z,anything',
    'x+y-,y,z',
    'xy,y,z',
    'x1/2,y,z',
    '1/2x,y,z',
    'x/2,y,z',
    'x+1.5.2,y,z',
    'x+1/,y,z',
    'x+/2,y,z',
    'x+.,y,z',
    'x+1/2.5,y,z',
    'x+1 2,y,z',
    'x,y',
    'x,,z',
    'x+1/0,y,z',
    '99999999999x,y,z',
]

SYMBOL_LIST = ['P 21/c', 'P 1 21/c 1', '-P 2ybc', 'F d -3 m', 'P 2 2 2 2', 'C 4 2 2', 'P 2 (x,y', 'P21/x',
               'R 3 m 2']


def verdict(text):
    try:
        op = sgtbx.rt_mx(text, '', 1, 144)
    except Exception:
        return 'refused', '-'
    rot = op.r().num()
    t = [Fraction(v).limit_denominator(144) for v in op.t().as_double()]
    den = 1
    for v in t:
        den = den * v.denominator // math.gcd(den, v.denominator)
    return ','.join(str(v) for v in rot), ','.join(str(int(v * den)) for v in t) + '/' + str(den)


def singular(rot):
    m = [int(v) for v in rot.split(',')]
    return (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
            m[2] * (m[3] * m[7] - m[4] * m[6])) == 0


def symbol_verdict(symbol):
    for form in (symbol, 'Hall: ' + symbol):
        try:
            return str(sgtbx.space_group_info(form).type().number())
        except Exception:
            pass
    return 'refused'


def main():
    lines = ['# text\trotation rows, or refused\ttranslation numerators/denominator']
    for text in READ + REFUSED:
        rot, tr = verdict(text)
        assert (rot == 'refused') == (text in REFUSED), text
        assert rot == 'refused' or not singular(rot), text
        lines.append('\t'.join([text, rot, tr]))
    with open(TEXTS, 'w') as f:
        f.write('\n'.join(lines) + '\n')

    lines = ['# symbol\tnumber of its group, or refused']
    lines += ['\t'.join([s, symbol_verdict(s)]) for s in SYMBOL_LIST]
    with open(SYMBOLS, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
