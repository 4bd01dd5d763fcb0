#!/usr/bin/python3
"""Writes library/zept_chem_scatt_xray_form_data.cpp, the 214 rows of the
table of analytic X-ray scattering-factor coefficients
f0(s) = sum a_i exp(-b_i s^2) + c, s = sin(theta)/lambda.

Rows 1-211 (H to CF, neutral atoms, valence rows and ions): International
Tables for Crystallography Vol. C (1992), Table 6.1.1.4, as python3-cctbx
gives them (cctbx.eltbx.xray_scattering.it1992(label, True).fetch()), with
the row symbols mapped to cctbx's labels ("fe+3" -> "Fe3+", "cv" -> "Cval",
"siv" -> "Sival").  The rows fixed for this table (FIXED_ROWS) hold their own
values, among them three that differ from that source (a3 of "zn", c of
"tb", b1 of "pu+3"); rows 212-214 ("o-2", "ze", "d") are the table's own.
The atomic number of each row is that of its element (gemmi).

Also writes tests/data/chem_scatt_xray_values.tsv: f0 of a sample of rows at
a few values of s as cctbx evaluates it (columns: row, symbol, s, f0).

Run once with /usr/bin/python3 (python3-cctbx, python3-gemmi, python3-numpy);
commit the output.
"""
import os
import re

import gemmi
import numpy as np
from cctbx.eltbx import xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'library', 'zept_chem_scatt_xray_form_data.cpp')
VALUES = os.path.join(ROOT, 'tests', 'data', 'chem_scatt_xray_values.tsv')
SAMPLE_ROWS = [1, 2, 9, 10, 13, 32, 54, 89, 120, 196, 211]
S_VALUES = ['0', '0.2', '0.5', '1', '2']

# Row symbols in order; then the rows fixed whole: row, symbol, z, a1-a4, b1-b4, c.
SYMBOLS = ['h', 'h-1', 'he', 'li', 'li+1', 'be', 'be+2', 'b', 'c', 'cv', 'n', 'o', 'o-1', 'f', 'f-1', 'ne', 'na', 'na+1', 'mg', 'mg+2', 'al', 'al+3', 'si', 'siv', 'si+4', 'p', 's', 'cl', 'cl-1', 'ar', 'k', 'k+1', 'ca', 'ca+2', 'sc', 'sc+3', 'ti', 'ti+2', 'ti+3', 'ti+4', 'v', 'v+2', 'v+3', 'v+5', 'cr', 'cr+2', 'cr+3', 'mn', 'mn+2', 'mn+3', 'mn+4', 'fe', 'fe+2', 'fe+3', 'co', 'co+2', 'co+3', 'ni', 'ni+2', 'ni+3', 'cu', 'cu+1', 'cu+2', 'zn', 'zn+2', 'ga', 'ga+3', 'ge', 'ge+4', 'as', 'se', 'br', 'br-1', 'kr', 'rb', 'rb+1', 'sr', 'sr+2', 'y', 'y+3', 'zr', 'zr+4', 'nb', 'nb+3', 'nb+5', 'mo', 'mo+3', 'mo+5', 'mo+6', 'tc', 'ru', 'ru+3', 'ru+4', 'rh', 'rh+3', 'rh+4', 'pd', 'pd+2', 'pd+4', 'ag', 'ag+1', 'ag+2', 'cd', 'cd+2', 'in', 'in+3', 'sn', 'sn+2', 'sn+4', 'sb', 'sb+3', 'sb+5', 'te', 'i', 'i-1', 'xe', 'cs', 'cs+1', 'ba', 'ba+2', 'la', 'la+3', 'ce', 'ce+3', 'ce+4', 'pr', 'pr+3', 'pr+4', 'nd', 'nd+3', 'pm', 'pm+3', 'sm', 'sm+3', 'eu', 'eu+2', 'eu+3', 'gd', 'gd+3', 'tb', 'tb+3', 'dy', 'dy+3', 'ho', 'ho+3', 'er', 'er+3', 'tm', 'tm+3', 'yb', 'yb+2', 'yb+3', 'lu', 'lu+3', 'hf', 'hf+4', 'ta', 'ta+5', 'w', 'w+6', 're', 'os', 'os+4', 'ir', 'ir+3', 'ir+4', 'pt', 'pt+2', 'pt+4', 'au', 'au+1', 'au+3', 'hg', 'hg+1', 'hg+2', 'tl', 'tl+1', 'tl+3', 'pb', 'pb+2', 'pb+4', 'bi', 'bi+3', 'bi+5', 'po', 'at', 'rn', 'fr', 'ra', 'ra+2', 'ac', 'ac+3', 'th', 'th+4', 'pa', 'u', 'u+3', 'u+4', 'u+6', 'np', 'np+3', 'np+4', 'np+6', 'pu', 'pu+3', 'pu+4', 'pu+6', 'am', 'cm', 'bk', 'cf', 'o-2', 'ze', 'd']
FIXED_ROWS = [
    (1, 'h', 1, ('0.493002', '0.322912', '0.140191', '0.04081'), ('10.5109', '26.1257', '3.14236', '57.7997'), '0.003038'),
    (34, 'ca+2', 20, ('15.6348', '7.9518', '8.4372', '0.8537'), ('-0.0074', '0.6089', '10.3116', '25.9905'), '-14.875'),
    (64, 'zn', 30, ('14.0743', '7.0318', '5.1625', '2.41'), ('3.2655', '0.2333', '10.3163', '58.7097'), '1.3041'),
    (120, 'ba+2', 56, ('20.1807', '19.1136', '10.9054', '0.77634'), ('3.21367', '0.28331', '20.0558', '51.746'), '3.02902'),
    (140, 'tb', 65, ('25.8976', '18.2185', '14.3167', '2.95354'), ('2.24256', '0.196143', '12.6648', '115.362'), '3.58224'),
    (205, 'pu+3', 94, ('35.84', '22.7169', '13.5807', '5.66016'), ('0.484936', '2.96118', '11.5331', '24.3992'), '13.1991'),
    (212, 'o-2', 8, ('4.758', '3.637', '0', '0'), ('7.831', '30.05', '0', '0'), '1.594'),
    (213, 'ze', 1, ('0', '0', '0', '0'), ('0', '0', '0', '0'), '0'),
    (214, 'd', 1, ('0.493002', '0.322912', '0.140191', '0.04081'), ('10.5109', '26.1257', '3.14236', '57.7997'), '0.003038'),
]


def cctbx_label(symbol):
    if symbol == 'cv':
        return 'Cval'
    if symbol == 'siv':
        return 'Sival'
    m = re.fullmatch(r'([a-z]+)([+-])(\d)', symbol)
    if m:
        return m.group(1).capitalize() + m.group(3) + m.group(2)
    return symbol.capitalize()


def element_of(symbol):
    return {'cv': 'c', 'siv': 'si'}.get(symbol, re.match(r'[a-z]+', symbol).group(0))


def f32(x):
    """Shortest decimal text of a single-precision value."""
    s = repr(np.float32(x))
    s = s[len('np.float32('):-1] if s.startswith('np.float32(') else s
    return s


def lit(text):
    return text + ('f' if ('.' in text or 'e' in text) else '.0f')


def main():
    assert len(SYMBOLS) == 214
    fixed = {row: rest for row, *rest in FIXED_ROWS}
    rows = []
    for index, symbol in enumerate(SYMBOLS, start=1):
        if index in fixed:
            s, z, a, b, c = fixed[index]
            assert s == symbol
            rows.append((symbol, z, list(a), list(b), c))
            continue
        g = xray_scattering.it1992(cctbx_label(symbol), True).fetch()
        z = gemmi.Element(element_of(symbol)).atomic_number
        rows.append((symbol, z, [f32(v) for v in g.array_of_a()], [f32(v) for v in g.array_of_b()], f32(g.c())))
    for index, (symbol, z, a, b, c) in enumerate(rows, start=1):
        if symbol == 'ze':
            continue
        m = re.search(r'([+-])(\d)$', symbol)
        charge = int(m.group(2)) * (1 if m.group(1) == '+' else -1) if m else 0
        f0 = sum(float(v) for v in a) + float(c)
        assert abs(f0 - (z - charge)) <= (0.03 if charge else 0.06), symbol
    with open(OUT, 'w') as f:
        f.write('''// The 214 rows of the table of analytic X-ray scattering-factor coefficients,
// f0(s) = a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c.  Constant data,
// generated by tools/chem_scatt_xray_form_data.py; do not edit by hand.
//
// Source: rows 1-211, International Tables for Crystallography Vol. C
// (1992), Table 6.1.1.4, as cctbx gives them, except rows 1, 34, 64, 120,
// 140 and 205, fixed for this table (a3 of "zn", c of "tb" and b1 of "pu+3"
// differ from cctbx); rows 212-214 ("o-2", "ze", "d") are the table's own.
#include "zept_chem_scatt.hpp"

namespace zept::scattering_chemical_tables::detail {

const std::array<Xray_Form_Type, num_xray_form> xray_form_rows = {{
    // symbol, z, a1-a4, b1-b4, c
''')
        for symbol, z, a, b, c in rows:
            f.write('    {"%s", %d, {%s}, {%s}, %s},\n' % (
                symbol, z, ', '.join(map(lit, a)), ', '.join(map(lit, b)), lit(c)))
        f.write('}};\n\n}  // namespace zept::scattering_chemical_tables::detail\n')
    with open(VALUES, 'w') as f:
        f.write('# row\tsymbol\ts\tf0 (cctbx it1992, written by tools/chem_scatt_xray_form_data.py)\n')
        for row in SAMPLE_ROWS:
            symbol = SYMBOLS[row - 1]
            g = xray_scattering.it1992(cctbx_label(symbol), True).fetch()
            for s in S_VALUES:
                f.write('%d\t%s\t%s\t%.17g\n' % (row, symbol, s, g.at_stol(float(s))))


if __name__ == '__main__':
    main()
