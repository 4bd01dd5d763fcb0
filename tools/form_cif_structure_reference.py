#!/usr/bin/python3
"""Reference values for the structure of tests/data/formats/structure_publish.cif.

Reads the data block "nipic" with gemmi (an independent CIF reader) and
writes, for every atom site in file order:

    tests/data/formats/structure_publish_reference.tsv

Columns: label, type symbol, x, y, z, occupancy, U iso, the six anisotropic
U in the order 11 22 33 12 13 23 (0 for isotropic sites), the site
multiplicity in the cell, the occupancy scaled by multiplicity / general
multiplicity, and the six betas (2 pi^2 a*_i a*_j U_ij).  A first comment
line holds the cell, the space-group number and its general multiplicity.

Run once with /usr/bin/python3 (python3-gemmi); commit the output.
"""
import math
import os

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'tests', 'data', 'formats', 'structure_publish.cif')
OUT = os.path.join(ROOT, 'tests', 'data', 'formats', 'structure_publish_reference.tsv')

block = gemmi.cif.read_file(SRC).find_block('nipic')
small = gemmi.make_small_structure_from_block(block)
sg = gemmi.find_spacegroup_by_name(small.spacegroup_hm)
ops = sg.operations()
general = len(list(ops))
cell = small.cell
rec = cell.reciprocal()
astar = (rec.a, rec.b, rec.c)


def multiplicity(fract):
    """Distinct images of the site in the cell."""
    images = []
    for op in ops:
        p = op.apply_to_xyz([fract.x, fract.y, fract.z])
        p = [v - math.floor(v + 1e-6) for v in p]
        if not any(all(min(abs(a - b), 1 - abs(a - b)) < 1e-4 for a, b in zip(p, q)) for q in images):
            images.append(p)
    return len(images)


rows = []
for site in small.sites:
    a = site.aniso
    u = (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23) if a.nonzero() else (0.0,) * 6
    pairs = ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))
    beta = [2 * math.pi ** 2 * astar[i] * astar[j] * uij for (i, j), uij in zip(pairs, u)]
    m = multiplicity(site.fract)
    rows.append([site.label, site.type_symbol, site.fract.x, site.fract.y, site.fract.z, site.occ, site.u_iso,
                 *u, m, site.occ * m / general, *beta])

with open(OUT, 'w') as f:
    f.write('# cell %.6f %.6f %.6f %.6f %.6f %.6f number %d general %d\n'
            % (cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma, sg.number, general))
    for r in rows:
        f.write('\t'.join(str(v) if isinstance(v, (str, int)) else '%.9g' % v for v in r) + '\n')
print('%d sites written to %s' % (len(rows), OUT))
