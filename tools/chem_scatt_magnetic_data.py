#!/usr/bin/python3
"""Writes library/zept_chem_scatt_magnetic_data.cpp, the rows of the four
magnetic form-factor tables j0 (117 rows), j2 (96), j4 (96) and j6 (38).

Coefficients A, a, B, b, C, c, D of the analytic approximations of
International Tables for Crystallography Vol. C, section 4.4.5.  The symbols
of every table and the rows fixed for these tables (FIXED_ROWS) are data of this
script; every other row comes from shared/data/magnetic_form_factors.tsv,
which holds the McPhase coefficient list (Dans_Diffraction,
McPhase_Mag_FormFactors.txt, Apache-2.0): j0 and the A, B, C, D of j2, j4
and j6 at their 4 published decimals, the j2, j4 and j6 exponents rounded to
3.  The script checks that the file has the symbols in this order and the
fixed rows unchanged, and writes each coefficient as its decimal text (the
compiler takes the nearest single-precision value).

Also writes tests/data/chem_scatt_magnetic_values.tsv: the form factor of a
sample of rows at a few values of s = sin(theta)/lambda, from the decimal
coefficients in double precision (columns: table, row, s, value).

Run once with /usr/bin/python3; commit the output.
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'library', 'zept_chem_scatt_magnetic_data.cpp')
VALUES = os.path.join(ROOT, 'tests', 'data', 'chem_scatt_magnetic_values.tsv')
SAMPLE = {'j0': [1, 3, 15, 26, 97, 99, 117], 'j2': [1, 26, 96], 'j4': [2, 36, 96], 'j6': [1, 18, 19]}
S_VALUES = ['0', '0.1', '0.25', '0.5', '1', '1.5']
DATA = os.path.join(ROOT, '..', 'shared', 'data', 'magnetic_form_factors.tsv')
if not os.path.exists(DATA):
    DATA = '/work/shared/data/magnetic_form_factors.tsv'

# Table, row, symbol, A a B b C c D.
FIXED_ROWS = [
    ('j0', 1, 'MSC0', ('0.2512', '90.0296', '0.329', '39.4021', '0.4235', '14.3222', '-0.0043')),
    ('j0', 3, 'MSC2', ('0.5048', '31.4035', '0.5186', '10.9897', '-0.0241', '1.1831', '0')),
    ('j0', 15, 'MCR2', ('1.2024', '-0.0055', '0.4158', '20.5475', '0.6032', '6.956', '-1.2218')),
    ('j0', 20, 'MMN2', ('0.422', '17.684', '0.5948', '6.005', '0.0043', '-0.609', '-0.0219')),
    ('j0', 21, 'MMN3', ('0.4198', '14.2829', '0.6054', '5.4689', '0.9241', '-0.0088', '-0.9498')),
    ('j0', 96, 'MPR3', ('0.0504', '24.9989', '0.2572', '12.0377', '0.7142', '5.0039', '-0.0219')),
    ('j0', 97, 'MO1', ('0.115285', '85.1973', '0.556229', '25.2522', '0.332476', '6.36207', '-0.00460676')),
    ('j0', 98, 'JCE2', ('0.031972', '8.926222', '0.265792', '7.67851', '0.682151', '2.329783', '0.020578')),
    ('j0', 99, 'JCE2', ('0.051183', '6.115375', '0.277738', '7.952485', '0.654079', '2.287', '0.016355')),
    ('j0', 100, 'JPR3', ('0.023288', '0.582954', '0.349391', '5.601756', '0.615363', '1.932779', '0.011454')),
    ('j0', 101, 'JND2', ('0.089354', '2.282004', '0.206157', '1.708607', '0.669916', '2.297662', '0.04839')),
    ('j0', 102, 'JND3', ('0.073287', '4.412361', '0.371485', '4.019648', '0.539459', '1.557985', '0.017335')),
    ('j0', 103, 'JGD3', ('0.060537', '10.775218', '0.271475', '13.097898', '0.665241', '3.162837', '0.001566')),
    ('j0', 104, 'JTB2', ('0.049801', '18.734161', '0.277437', '10.084129', '0.661194', '2.745624', '0.010774')),
    ('j0', 105, 'JTB3', ('0.049792', '15.112189', '0.270644', '9.158312', '0.679388', '2.88026', '-0.000131')),
    ('j0', 106, 'JDY2', ('0.175586', '5.938148', '0.228867', '11.464046', '0.583298', '2.167554', '0.011186')),
    ('j0', 107, 'JDY3', ('0.146536', '12.639305', '0.375822', '5.511785', '0.515731', '2.090789', '0.093576')),
    ('j0', 108, 'JHO2', ('0.023234', '0.70324', '0.270745', '9.993475', '0.677581', '2.521403', '0.027101')),
    ('j0', 109, 'JHO2', ('0.023234', '0.70324', '0.270745', '9.993475', '0.677581', '2.521403', '0.027101')),
    ('j0', 110, 'JHO3', ('0.043204', '0.910121', '0.279392', '8.683387', '0.668537', '2.417518', '0.008207')),
    ('j0', 111, 'JER2', ('0.037734', '6.081446', '0.256447', '9.598846', '0.679204', '2.139296', '0.025543')),
    ('j0', 112, 'JER3', ('0.038871', '5.311772', '0.259781', '8.173226', '0.678414', '2.082836', '0.022169')),
    ('j0', 113, 'JTM2', ('0.03767', '4.455198', '0.254184', '9.151058', '0.677308', '2.021746', '0.029718')),
    ('j0', 114, 'JTM3', ('0.028279', '2.291633', '0.265583', '7.7767', '0.67572', '2.018924', '0.029883')),
    ('j0', 115, 'JYB3', ('0.09238', '2.046342', '0.258408', '7.471918', '0.609716', '1.913869', '0.038824')),
    ('j0', 116, 'JO1', ('0.115285', '85.1973', '0.556229', '25.2522', '0.332476', '6.36207', '-0.00460676')),
    ('j0', 117, 'MMN5', ('0.7405', '5.07409', '0.29237', '11.66547', '-1.78834', '0.00593', '1.75568')),
    ('j2', 1, 'SC0', ('10.8172', '54.327', '4.7353', '14.847', '0.6071', '4.218', '0.0011')),
    ('j2', 36, 'NI3', ('1.1612', '7.7', '1.0027', '3.263', '0.2719', '1.378', '0.0025')),
    ('j2', 37, 'NI4', ('1.1612', '7.7', '1.0027', '3.263', '0.2719', '1.378', '0.0025')),
    ('j2', 96, 'MN5', ('-0.11904', '6.59893', '-0.23941', '10.73086', '0.35048', '1.49116', '0.00776')),
    ('j4', 1, 'SC0', ('1.342', '10.2', '0.3837', '3.079', '0.0468', '0.118', '-0.0328')),
    ('j4', 2, 'SC1', ('7.1167', '15.487', '-6.6671', '18.269', '0.49', '2.992', '0.0047')),
    ('j4', 96, 'MN5', ('0.19236', '0.32487', '1.67062', '6.65663', '-1.82036', '6.19424', '-0.04334')),
    ('j6', 1, 'CE2', ('-0.1212', '7.994', '-0.0639', '4.024', '0.1519', '1.096', '0.0078')),
    ('j6', 18, 'TM2', ('-0.0842', '4.07', '0.0807', '0.849', '-0.2087', '0.039', '0.2095')),
    ('j6', 19, 'TM3', ('-0.0727', '4.073', '0.0243', '0.689', '3.9459', '0.002', '-3.9076')),
]
J0_SYMBOLS = ['MSC0', 'MSC1', 'MSC2', 'MTI0', 'MTI1', 'MTI2', 'MTI3', 'MV0', 'MV1', 'MV2', 'MV3', 'MV4', 'MCR0', 'MCR1', 'MCR2', 'MCR3', 'MCR4', 'MMN0', 'MMN1', 'MMN2', 'MMN3', 'MMN4', 'MFE0', 'MFE1', 'MFE2', 'MFE3', 'MFE4', 'MCO0', 'MCO1', 'MCO2', 'MCO3', 'MCO4', 'MNI0', 'MNI1', 'MNI2', 'MNI3', 'MNI4', 'MCU0', 'MCU1', 'MCU2', 'MCU3', 'MCU4', 'MY0', 'MZR0', 'MZR1', 'MNB0', 'MNB1', 'MMO0', 'MMO1', 'MTC0', 'MTC1', 'MRU0', 'MRU1', 'MRH0', 'MRH1', 'MPD0', 'MPD1', 'MCE2', 'MND2', 'MND3', 'MSM2', 'MSM3', 'MEU2', 'MEU3', 'MGD2', 'MGD3', 'MTB2', 'MTB3', 'MDY2', 'MDY3', 'MHO2', 'MHO3', 'MER2', 'MER3', 'MTM2', 'MTM3', 'MYB2', 'MYB3', 'MU3', 'MU4', 'MU5', 'MNP3', 'MNP4', 'MNP5', 'MNP6', 'MPU3', 'MPU4', 'MPU5', 'MPU6', 'MAM2', 'MAM3', 'MAM4', 'MAM5', 'MAM6', 'MAM7', 'MPR3', 'MO1', 'JCE2', 'JCE2', 'JPR3', 'JND2', 'JND3', 'JGD3', 'JTB2', 'JTB3', 'JDY2', 'JDY3', 'JHO2', 'JHO2', 'JHO3', 'JER2', 'JER3', 'JTM2', 'JTM3', 'JYB3', 'JO1', 'MMN5']
J2_SYMBOLS = ['SC0', 'SC1', 'SC2', 'TI0', 'TI1', 'TI2', 'TI3', 'V0', 'V1', 'V2', 'V3', 'V4', 'CR0', 'CR1', 'CR2', 'CR3', 'CR4', 'MN0', 'MN1', 'MN2', 'MN3', 'MN4', 'FE0', 'FE1', 'FE2', 'FE3', 'FE4', 'CO0', 'CO1', 'CO2', 'CO3', 'CO4', 'NI0', 'NI1', 'NI2', 'NI3', 'NI4', 'CU0', 'CU1', 'CU2', 'CU3', 'CU4', 'Y0', 'ZR0', 'ZR1', 'NB0', 'NB1', 'MO0', 'MO1', 'TC0', 'TC1', 'RU0', 'RU1', 'RH0', 'RH1', 'PD0', 'PD1', 'CE2', 'ND2', 'ND3', 'SM2', 'SM3', 'EU2', 'EU3', 'GD2', 'GD3', 'TB2', 'TB3', 'DY2', 'DY3', 'HO2', 'HO3', 'ER2', 'ER3', 'TM2', 'TM3', 'YB2', 'YB3', 'U3', 'U4', 'U5', 'NP3', 'NP4', 'NP5', 'NP6', 'PU3', 'PU4', 'PU5', 'PU6', 'AM2', 'AM3', 'AM4', 'AM5', 'AM6', 'AM7', 'MN5']
J6_SYMBOLS = ['CE2', 'ND2', 'ND3', 'SM2', 'SM3', 'EU2', 'EU3', 'GD2', 'GD3', 'TB2', 'TB3', 'DY2', 'DY3', 'HO2', 'HO3', 'ER2', 'ER3', 'TM2', 'TM3', 'YB2', 'YB3', 'U3', 'U4', 'U5', 'NP3', 'NP4', 'NP5', 'NP6', 'PU3', 'PU4', 'PU5', 'PU6', 'AM2', 'AM3', 'AM4', 'AM5', 'AM6', 'AM7']

TABLES = [('j0', 'magnetic_form_rows', 'num_magnetic_form', J0_SYMBOLS),
          ('j2', 'magnetic_j2_rows', 'num_magnetic_j2', J2_SYMBOLS),
          ('j4', 'magnetic_j4_rows', 'num_magnetic_j4', J2_SYMBOLS),
          ('j6', 'magnetic_j6_rows', 'num_magnetic_j6', J6_SYMBOLS)]


def read_rows():
    rows = {}
    for line in open(DATA):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'table':
            continue
        rows.setdefault(f[0], []).append((f[2], f[3:10]))
    return rows


def main():
    assert len(J0_SYMBOLS) == 117 and len(J2_SYMBOLS) == 96 and len(J6_SYMBOLS) == 38
    rows = read_rows()
    for table, _, _, symbols in TABLES:
        assert [s for s, _ in rows[table]] == symbols, table
    for table, row, symbol, values in FIXED_ROWS:
        s, v = rows[table][row - 1]
        assert s == symbol and [float(x) for x in v] == [float(x) for x in values], (table, row)
        rows[table][row - 1] = (symbol, list(values))
    with open(OUT, 'w') as f:
        f.write('''// The rows of the magnetic form-factor tables j0, j2, j4 and j6: symbol and
// the coefficients A, a, B, b, C, c, D of International Tables for
// Crystallography Vol. C, section 4.4.5.  Constant data, generated by
// tools/chem_scatt_magnetic_data.py; do not edit by hand.
//
// Source of the values: the rows of the fixed list in the generator (rows
// 1, 3, 15, 20, 21 and 96 to 117 of j0; rows 1, 36, 37 and 96 of j2; 1, 2
// and 96 of j4; 1, 18 and 19 of j6); every other row the McPhase
// coefficient list (Dans_Diffraction, McPhase_Mag_FormFactors.txt,
// Apache-2.0), j0 and the A, B, C, D of j2, j4, j6 at 4 decimals, the
// exponents of j2, j4, j6 at 3.
#include "zept_chem_scatt.hpp"

namespace zept::scattering_chemical_tables::detail {
''')
        for table, name, count, _ in TABLES:
            f.write('\n// %s: symbol, A, a, B, b, C, c, D\n' % table)
            f.write('const std::array<Magnetic_Form_Type, %s> %s = {{\n' % (count, name))
            for symbol, values in rows[table]:
                f.write('    {"%s", {%s}},\n' % (symbol, ', '.join(v + ('f' if '.' in v else '.0f') for v in values)))
            f.write('}};\n')
        f.write('\n}  // namespace zept::scattering_chemical_tables::detail\n')
    write_values(rows)


def form_factor(table, values, s):
    A, a, B, b, C, c, D = (float(v) for v in values)
    s2 = s * s
    j = A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D
    return j if table == 'j0' else s2 * j


def write_values(rows):
    with open(VALUES, 'w') as f:
        f.write('# table\trow\ts\tvalue (written by tools/chem_scatt_magnetic_data.py)\n')
        for table, sample in SAMPLE.items():
            for row in sample:
                for s in S_VALUES:
                    value = form_factor(table, rows[table][row - 1][1], float(s))
                    f.write('%s\t%d\t%s\t%.17g\n' % (table, row, s, value))


if __name__ == '__main__':
    main()
