#!/usr/bin/python3
"""Reference values for the SHELX-style fixtures written in the styles of the
programs that write such files (tests/data/formats/dsr_frag_part.res: a DSR
fragment with FRAG ... FEND, PART n sof and residues; olex2_part_sof.res:
PART n sof, riding hydrogen atoms, instructions with many numbers and
difference-map peaks among the atoms; shelxl_short_lines.ins: atom lines
that stop after z or after the occupancy).

cctbx's reader of SHELXL files (iotbx.shelx) reads each file and decodes
the free-variable codes, the occupancy of PART n sof and the riding Uiso.
It knows neither fragments nor short atom lines, so the file it reads has
the lines from FRAG to FEND left out and the values SHELXL takes for a short
atom line written out (occupancy 11, Uiso 0.05); it also needs a class in
every RESI, which RESI 0 gets.  Every atom lies on a
general position, so its occupancy is the one the file codes (cctbx gives
it as the nearest fraction within 1e-5).  Writes
tests/data/formats/shelx_files_reference.tsv:

    file  label  x  y  z  occ  ueq

one line per atom in file order; ueq is the Uiso, or the Ueq of an
anisotropic atom.

A second table, tests/data/formats/shelx_fixed_reference.tsv, holds files
whose atoms stand on special positions with parameters fixed as 10 + p or
-(10 + p) (urea_special_positions_olex2.res: U23 written 10.0 and U13 -10.0,
as Olex2 writes them, and occupancies 10.25 and 10.5; shelxl_long_symm.res:
10.5 on a twofold axis of P 31 2 1, SYMM instructions that go on in the
next line, which iotbx reads only joined as SHELXL joins them).  They are read as
SHELXL reads them (the strict reader, which fixes -(10 + p) at 0 as SHELXL
does):

    file  label  x  y  z  occ  mult  ueq  u11 u22 u33 u12 u13 u23

occ is the occupancy as the file codes it (cctbx's chemical occupancy times
the site's share of the cell, mult over the order of the group); the six U
are those of an anisotropic atom (0 for an isotropic one).

Run once with /usr/bin/python3 (python3-cctbx); commit the output.
"""
import io
import os

from cctbx import adptbx, xray  # xray's from_shelx is iotbx.shelx's reader
from iotbx.shelx.lexer import command_stream

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data', 'formats')
FILES = ['dsr_frag_part.res', 'olex2_part_sof.res', 'shelxl_short_lines.ins']
OUT = 'shelx_files_reference.tsv'
FIXED_FILES = ['urea_special_positions_olex2.res', 'shelxl_long_symm.res']
FIXED_OUT = 'shelx_fixed_reference.tsv'


def is_number(word):
    try:
        float(word)
        return True
    except ValueError:
        return False


def as_shelxl_reads(text):
    """The file without its fragments, with short atom lines completed."""
    lines = []
    fragment = False
    for line in text.splitlines():
        words = line.split()
        key = words[0][:4].upper() if words else ''
        if key == 'FRAG':
            fragment = True
        if fragment:
            fragment = key != 'FEND'
            continue
        # iotbx needs a class in RESI; RESI 0 (back to the main residue) has none.
        if key == 'RESI' and len(words) == 2:
            line += ' MAIN'
        if (len(words) in (5, 6) and key not in command_stream.shelx_commands
                and not key.startswith('Q') and all(is_number(w) for w in words[1:])):
            line += ' 11.0 0.05' if len(words) == 5 else ' 0.05'
        lines.append(line)
    return '\n'.join(lines) + '\n'


def shelx_joined(text):
    """The lines that go on with " =" joined as SHELXL joins them."""
    lines, out = text.split('\n'), []
    i = 0
    while i < len(lines):
        line = lines[i]
        while line.rstrip().endswith('=') and i + 1 < len(lines):
            i += 1
            line = line.rstrip()[:-1] + ' ' + lines[i]
        out.append(line)
        i += 1
    return '\n'.join(out) + '\n'


def main():
    rows = ['# file\tlabel\tx\ty\tz\tocc\tueq']
    for name in FILES:
        with open(os.path.join(DATA, name)) as f:
            text = as_shelxl_reads(f.read())
        # Peaks among the atoms (as Olex2 writes them) are only read when
        # the reader is not strict.
        xs = xray.structure.from_shelx(file=io.StringIO(text), strictly_shelxl=False)
        cell = xs.unit_cell()
        order = xs.space_group().order_z()
        for sc in xs.scatterers():
            if sc.multiplicity() != order:
                raise ValueError('%s: %s is on a special position' % (name, sc.label))
            x, y, z = sc.site
            rows.append('%s\t%s\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f'
                        % (name, sc.label, x, y, z, sc.occupancy, sc.u_iso_or_equiv(cell)))
    with open(os.path.join(DATA, OUT), 'w') as f:
        f.write('\n'.join(rows) + '\n')

    rows = ['# file\tlabel\tx\ty\tz\tocc\tmult\tueq\tu11\tu22\tu33\tu12\tu13\tu23']
    for name in FIXED_FILES:
        with open(os.path.join(DATA, name)) as f:
            xs = xray.structure.from_shelx(file=io.StringIO(shelx_joined(f.read())), strictly_shelxl=True)
        cell = xs.unit_cell()
        order = xs.space_group().order_z()
        for sc in xs.scatterers():
            u = adptbx.u_star_as_u_cif(cell, sc.u_star) if sc.flags.use_u_aniso() else (0.0,) * 6
            rows.append('\t'.join([name, sc.label] + ['%.6f' % v for v in sc.site] +
                                   ['%.6f' % (sc.occupancy * sc.multiplicity() / order), str(sc.multiplicity()),
                                    '%.6f' % sc.u_iso_or_equiv(cell)] + ['%.6f' % v for v in u]))
    with open(os.path.join(DATA, FIXED_OUT), 'w') as f:
        f.write('\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
