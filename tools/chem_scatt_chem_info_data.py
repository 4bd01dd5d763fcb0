#!/usr/bin/python3
"""Writes library/zept_chem_scatt_chem_info_data.cpp, the 108 rows of the
element table.

Rows 1-105 are the elements H to HA by atomic number, then BS (boron-11),
ZE (the zero scatterer) and D (deuterium).  The values fixed for this table
(names, the rows given whole, the masses of the elements without a stable
isotope, the columns that hold 0, the neutron values named one by one) are
data of this script; every other value comes from the source named for its
column:

- atomic weight: cctbx.eltbx.tiny_pse (python3-cctbx), weight();
- covalent radius: cctbx.eltbx.covalent_radii, the radii of Cordero et al.,
  Dalton Trans. (2008) 2832;
- second radius: the van der Waals radii (radiusVDW) of the Blue Obelisk
  element repository, /usr/share/bodr/elements.xml (bodr, MIT licence);
- atomic volume: atomic weight / density, the densities of the elements in
  the NIST tables of X-ray mass attenuation coefficients (Hubbell and
  Seltzer, NISTIR 5632), as cctbx.eltbx.attenuation_coefficient gives them;
  an element that table gives as a gas (or does not list: NP, AM) takes
  its volume from shared/data/atomic_volumes.tsv instead: molar mass over
  the density of the liquid at the boiling point (of the liquid for BR, of
  the solid for NP and AM), as the fixed rows H and O are made (bodr has no
  densities, and the element cells of its crystalstructures.xml list one
  site per structure, so their volumes are wrong for NP, AM and many
  others); only the rows of NO_VOLUME hold 0;
- oxidation states and ionic radii: the ion radii of cctbx.eltbx.icsd_radii
  (the ICSD table of ionic radii): the element's ions, negative charges
  first (-1 before -2), then positive ones ascending; an element with more
  than five keeps the five of largest charge magnitude (a negative charge
  before a positive one of the same magnitude); a radius the table gives
  as negative is no radius and is held as 0;
- coherent scattering length, rows 1-96: the Sears (1992) list as
  python3-gemmi gives it (Element.neutron92, first coefficient, fm, the
  real part), divided by 10 and rounded to 4 decimals;
- absorption cross-section: cctbx.eltbx.neutron.neutron_news_1992_table;
- incoherent cross-section: shared/data/neutron_incoherent.tsv.

Run once with /usr/bin/python3 (python3-cctbx, python3-gemmi, bodr); commit
the output.
"""
import math
import os
import re
import xml.etree.ElementTree as ET

import gemmi
import numpy as np
from cctbx.eltbx import attenuation_coefficient, covalent_radii, icsd_radii, neutron, tiny_pse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'library', 'zept_chem_scatt_chem_info_data.cpp')
INCOHERENT = os.path.join(ROOT, '..', 'shared', 'data', 'neutron_incoherent.tsv')
if not os.path.exists(INCOHERENT):
    INCOHERENT = '/work/shared/data/neutron_incoherent.tsv'
VOLUMES = os.path.join(ROOT, '..', 'shared', 'data', 'atomic_volumes.tsv')
if not os.path.exists(VOLUMES):
    VOLUMES = '/work/shared/data/atomic_volumes.tsv'
BODR = '/usr/share/bodr/elements.xml'

NAMES = [
    ('H', 'Hydrogen'), ('HE', 'Helium'), ('LI', 'Lithium'), ('BE', 'Beryllium'), ('B', 'Boron'),
    ('C', 'Carbon'), ('N', 'Nitrogen'), ('O', 'Oxygen'), ('F', 'Fluorine'), ('NE', 'Neon'),
    ('NA', 'Sodium'), ('MG', 'Magnesium'), ('AL', 'Aluminum'), ('SI', 'Silicon'), ('P', 'Phosphorus'),
    ('S', 'Sulfur'), ('CL', 'Chlorine'), ('AR', 'Argon'), ('K', 'Potassium'), ('CA', 'Calcium'),
    ('SC', 'Scandium'), ('TI', 'Titanium'), ('V', 'Vanadium'), ('CR', 'Chromium'), ('MN', 'Manganese'),
    ('FE', 'Iron'), ('CO', 'Cobalt'), ('NI', 'Nickel'), ('CU', 'Copper'), ('ZN', 'Zinc'),
    ('GA', 'Gallium'), ('GE', 'Germanium'), ('AS', 'Arsenic'), ('SE', 'Selenium'), ('BR', 'Bromine'),
    ('KR', 'Krypton'), ('RB', 'Rubidium'), ('SR', 'Strontium'), ('Y', 'Yttrium'), ('ZR', 'Zirconium'),
    ('NB', 'Niobium'), ('MO', 'Molybdenum'), ('TC', 'Technetium'), ('RU', 'Ruthenium'), ('RH', 'Rhodium'),
    ('PD', 'Palladium'), ('AG', 'Silver'), ('CD', 'Cadmium'), ('IN', 'Indium'), ('SN', 'Tin'),
    ('SB', 'Antimony'), ('TE', 'Tellurium'), ('I', 'Iodine'), ('XE', 'Xenon'), ('CS', 'Cesium'),
    ('BA', 'Barium'), ('LA', 'Lanthanum'), ('CE', 'Cerium'), ('PR', 'Praseodymium'), ('ND', 'Neodymium'),
    ('PM', 'Promethium'), ('SM', 'Samarium'), ('EU', 'Europium'), ('GD', 'Gadolinium'), ('TB', 'Terbium'),
    ('DY', 'Dysprosium'), ('HO', 'Holmium'), ('ER', 'Erbium'), ('TM', 'Thulium'), ('YB', 'Ytterbium'),
    ('LU', 'Lutetium'), ('HF', 'Hafnium'), ('TA', 'Tantalum'), ('W', 'Tungsten'), ('RE', 'Rhenium'),
    ('OS', 'Osmium'), ('IR', 'Iridium'), ('PT', 'Platinum'), ('AU', 'Gold'), ('HG', 'Mercury'),
    ('TL', 'Thallium'), ('PB', 'Lead'), ('BI', 'Bismuth'), ('PO', 'Polonium'), ('AT', 'Astatine'),
    ('RN', 'Radon'), ('FR', 'Francium'), ('RA', 'Radium'), ('AC', 'Actinium'), ('TH', 'Thorium'),
    ('PA', 'Protactinium'), ('U', 'Uranium'), ('NP', 'Neptunium'), ('PU', 'Plutonium'), ('AM', 'Americium'),
    ('CM', 'Curium'), ('BK', 'Berkelium'), ('CF', 'Californium'), ('ES', 'Einsteinium'), ('FM', 'Fermium'),
    ('MD', 'Mendelevium'), ('NO', 'Nobelium'), ('LR', 'Lawrencium'), ('KU', ''), ('HA', ''),
    ('BS', 'Boron-11'), ('ZE', 'Zero-scatter'), ('D', 'Deuterium'),
]

# Rows fixed whole: Z, weight, covalent radius, radius 2, volume, oxidation
# states, ionic radii, scattering length, incoherent, absorption (decimal texts).
FIXED_ROWS = {
    'H': (1, '1.00797', '0.32', '1.33', '14.1', (-1, 1, 0, 0, 0), ('2.08', '0', '0', '0', '0'), '-0.3739', '80.26', '0.3326'),
    'C': (6, '12.011', '0.77', '1.7', '5.3', (2, -4, 4, 0, 0), ('2.6', '0.15', '0', '0', '0'), '0.6646', '0.001', '0.0035'),
    'O': (8, '15.9994', '0.73', '1.5', '14', (-2, 6, 0, 0, 0), ('1.4', '0.09', '0', '0', '0'), '0.5803', '0', '0.00019'),
    'MN': (25, '54.938', '1.17', '2.45', '7.4', (2, 3, 4, 6, 7), ('0.8', '0.72', '0.53', '0.46', '0.46'), '-0.373', '0.4', '13.3'),
    'FE': (26, '55.847', '1.17', '2.44', '7.1', (2, 3, 0, 0, 0), ('0.76', '0.64', '0', '0', '0'), '0.945', '0.4', '2.56'),
    'KU': (104, '261', '0', '0', '0', (4, 0, 0, 0, 0), ('0', '0', '0', '0', '0'), '0', '0', '0'),
    'HA': (105, '262', '0', '0', '0', (0, 0, 0, 0, 0), ('0', '0', '0', '0', '0'), '0', '0', '0'),
    'BS': (5, '10.81', '0.82', '1.93', '4.6', (3, 0, 0, 0, 0), ('0.2', '0', '0', '0', '0'), '0.665', '1.7', '767'),
    'ZE': (1, '0', '0.82', '1.93', '4.6', (0, 0, 0, 0, 0), ('0', '0', '0', '0', '0'), '0', '0', '0'),
    'D': (1, '2.00797', '0.32', '1.33', '14.1', (-1, 1, 0, 0, 0), ('2.08', '0', '0', '0', '0'), '0.6671', '0', '0'),
}

# Masses of one isotope for the elements without a stable one.
ISOTOPE_WEIGHTS = {
    'TC': '97', 'PM': '145', 'PO': '209', 'AT': '210', 'RN': '222', 'FR': '223', 'RA': '226.0254',
    'AC': '227', 'PA': '231.03596', 'NP': '237.0482', 'PU': '244', 'AM': '243', 'CM': '247', 'BK': '247',
    'CF': '251', 'ES': '254', 'FM': '257', 'MD': '258', 'NO': '255', 'LR': '260',
}

FROM_NP_TO_LR = ['NP', 'PU', 'AM', 'CM', 'BK', 'CF', 'ES', 'FM', 'MD', 'NO', 'LR']
FROM_CM_TO_LR = FROM_NP_TO_LR[3:]
FROM_ES_TO_LR = FROM_NP_TO_LR[6:]
NO_COVALENT_RADIUS = {'YB', 'AT', 'RN', 'FR', 'RA', 'AC', 'PA', *FROM_NP_TO_LR}
NO_RADIUS_2 = set(FROM_ES_TO_LR)
NO_VOLUME = {'TC', 'PM', 'AT', 'RN', 'FR', 'AC', 'PU', *FROM_CM_TO_LR}
NO_OXIDATION_STATE = {'HE', 'NE', 'AR', 'KR', 'XE', 'RN', *FROM_ES_TO_LR}
# Oxidation states fixed for a row not given whole.
FIXED_STATES = {'CL': (-1, 1, 3, 5, 7)}

# Neutron values fixed row by row (scattering length, incoherent, absorption),
# and single columns; None leaves the column to its source.
FIXED_NEUTRON = {
    'TC': ('0.68', '0.5', '20'), 'PM': ('1.26', '1.3', '168.4'), 'RA': ('1', '0', '12.8'),
    'PA': ('0.91', '0.1', '200.6'), 'NP': ('1.055', '0.5', '175.9'), 'PU': ('1.41', '0', '558'),
    'AM': ('0.83', '0.3', '75.3'), 'CM': ('0.95', '0', '16.2'),
    'SI': ('0.4149', None, None), 'V': ('-0.0382', None, None), 'SM': ('0.8', None, None),
    'HF': ('0.777', None, '74'), 'NE': (None, None, '0.0039'), 'CR': (None, '1.837', None),
    'GE': (None, '0.17', None), 'SB': (None, '0', None), 'GD': (None, '0', None), 'BI': (None, None, '0.034'),
}
NO_NEUTRON = {'PO', 'AT', 'RN', 'FR', 'AC', 'BK', 'CF', 'ES', 'FM', 'MD', 'NO', 'LR'}


def f32(x):
    """Shortest decimal text of the single-precision value nearest to x."""
    s = repr(np.float32(x))
    s = s[len('np.float32('):-1] if s.startswith('np.float32(') else s
    return s[:-2] if s.endswith('.0') else s


def cap(symbol):
    return symbol[0] + symbol[1:].lower()


def bodr_vdw():
    ns = {'c': 'http://www.xml-cml.org/schema'}
    radii = {}
    for atom in ET.parse(BODR).getroot().findall('c:atom', ns):
        sym = vdw = None
        for child in atom:
            if child.get('dictRef') == 'bo:symbol':
                sym = child.get('value')
            elif child.get('dictRef') == 'bo:radiusVDW':
                vdw = child.text.strip()
        if sym and vdw:
            radii[sym.upper()] = vdw
    return radii


def icsd_ions():
    ions = {}
    for t in icsd_radii.table_iterator():
        m = re.fullmatch(r'([A-Z][a-z]?)(\d)([+-])', t.label())
        if m:
            charge = int(m.group(2)) * (1 if m.group(3) == '+' else -1)
            ions.setdefault(m.group(1).upper(), {})[charge] = t.radius()
    return ions


def oxidation_states(symbol, ions):
    if symbol in NO_OXIDATION_STATE:
        return [0] * 5, ['0'] * 5
    radii = ions.get(symbol, {})
    if symbol in FIXED_STATES:
        states = list(FIXED_STATES[symbol])
    else:
        states = sorted(radii)
        if len(states) > 5:
            states = sorted(states, key=lambda q: (-abs(q), q))[:5]
        states = sorted(q for q in states if q < 0)[::-1] + sorted(q for q in states if q > 0)
    assert 1 <= len(states) <= 5, symbol
    texts = [f32(radii[q]) if q in radii and radii[q] > 0 else '0' for q in states]
    return states + [0] * (5 - len(states)), texts + ['0'] * (5 - len(texts))


def incoherent_values():
    values = {}
    for line in open(INCOHERENT):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'row':
            continue
        values[f[1]] = f[2]
    assert len(values) == 96
    return values


def condensed_volumes():
    """The atomic volumes (cm3/mol) of the rows whose element the density
    table gives as a gas or does not list, by symbol."""
    volumes = {}
    for line in open(VOLUMES):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'symbol':
            continue
        volumes[f[0]] = f[2]
    assert len(volumes) == 11
    return volumes


def element_row(z, symbol, vdw, ions, incoherent, volumes):
    if symbol in FIXED_ROWS:
        return FIXED_ROWS[symbol]
    sym = cap(symbol)
    stable = z <= 103 and symbol not in ISOTOPE_WEIGHTS
    weight = f32(tiny_pse.table(sym, True).weight()) if stable else ISOTOPE_WEIGHTS[symbol]
    covalent = '0' if symbol in NO_COVALENT_RADIUS else f32(covalent_radii.table(sym, True).radius())
    radius_2 = '0' if symbol in NO_RADIUS_2 else vdw[symbol]
    volume = '0'
    if symbol in volumes:
        volume = volumes[symbol]
    elif symbol not in NO_VOLUME and z <= 92:
        density = attenuation_coefficient.get_table(sym).density()
        if density > 0.1:  # solid or liquid at room temperature
            volume = f32(round(float(weight) / density, 1))
    assert (volume == '0') == (symbol in NO_VOLUME), symbol
    states, radii = oxidation_states(symbol, ions)
    if z > 96 or symbol in NO_NEUTRON:
        neutron_values = ['0', '0', '0']
    else:
        length = gemmi.Element(sym).neutron92.get_coefs()[0]
        neutron_values = [f32(round(length / 10, 4)), incoherent[symbol], None]
        fixed = FIXED_NEUTRON.get(symbol, (None, None, None))
        neutron_values = [f if f is not None else v for f, v in zip(fixed, neutron_values)]
        if neutron_values[2] is None:
            neutron_values[2] = f32(neutron.neutron_news_1992_table(sym, True).abs_cross_sect())
    assert incoherent.get(symbol, neutron_values[1]) == neutron_values[1], symbol
    return (z, weight, covalent, radius_2, volume, tuple(states), tuple(radii), *neutron_values)


def lit(text):
    """A float literal of the nearest single-precision value of a decimal text."""
    value = float(text)
    assert math.isfinite(value)
    s = text if ('.' in text or 'e' in text) else text + '.0'
    return s + 'f'


def write(rows):
    with open(OUT, 'w') as f:
        f.write('''// The 108 rows of the element table, H to HA by atomic number, then BS, ZE
// and D.  Constant data, generated by tools/chem_scatt_chem_info_data.py; do
// not edit by hand.
//
// Where the values come from (a row or value fixed for this table is written
// as fixed; every other value is taken from the column's source):
// - atomic weight: cctbx tiny_pse; the elements without a stable isotope
//   hold the mass of one isotope;
// - covalent radius: Cordero et al., Dalton Trans. (2008) 2832 (cctbx
//   covalent_radii);
// - second radius: van der Waals radii of the Blue Obelisk element
//   repository (bodr elements.xml);
// - atomic volume: atomic weight / density of the solid or liquid element,
//   densities of the NIST X-ray attenuation tables (Hubbell and Seltzer,
//   NISTIR 5632); where that table has no condensed-phase density, molar
//   mass / density of the liquid at the boiling point (of the liquid for
//   BR, of the solid for NP and AM; CRC Handbook densities); 0 for the
//   elements without a measured density;
// - oxidation states and ionic radii: the ICSD ionic radii (cctbx
//   icsd_radii), negative states first, at most five (those of largest
//   charge), a radius the source gives as negative held as 0;
// - coherent scattering length (10^-12 cm, real part): Sears, Neutron News
//   3 (1992) 26, as gemmi gives it, in fm divided by 10;
// - incoherent cross-section (barn): NIST Center for Neutron Research table
//   (Rauch and Waschkowski 2003);
// - absorption cross-section (barn, 2200 m/s): Sears (1992), cctbx
//   neutron_news_1992_table.
#include "zept_chem_scatt.hpp"

namespace zept::scattering_chemical_tables::detail {

const std::array<Chem_Info_Type, num_chem_info> chem_info_rows = {{
    // symbol, name, Z, weight, covalent radius, radius 2, volume,
    // oxidation states, ionic radii, scattering length, incoherent, absorption
''')
        for (symbol, name), r in zip(NAMES, rows):
            z, weight, cov, r2, vol, states, radii, b, inc, ab = r
            f.write('    {"%s", "%s", %d, %s, %s, %s, %s, {%s}, {%s}, %s, %s, %s},\n' % (
                symbol.ljust(2), name, z, lit(weight), lit(cov), lit(r2), lit(vol),
                ', '.join(str(q) for q in states), ', '.join(lit(x) for x in radii),
                lit(b), lit(inc), lit(ab)))
        f.write('}};\n\n}  // namespace zept::scattering_chemical_tables::detail\n')


def main():
    assert len(NAMES) == 108
    vdw = bodr_vdw()
    ions = icsd_ions()
    incoherent = incoherent_values()
    volumes = condensed_volumes()
    rows = []
    for index, (symbol, _) in enumerate(NAMES, start=1):
        rows.append(element_row(index, symbol, vdw, ions, incoherent, volumes))
    write(rows)


if __name__ == '__main__':
    main()
