#!/usr/bin/python3
"""The Wyckoff positions of the catalogue settings that the library's
Wyckoff table lacks, and of every monoclinic setting, as the Tables letter
them: for a monoclinic setting, cctbx's positions of the reference setting
carried by the Tables' change of basis to the setting (the axis setting
composed with the cyclic change of cell choice,
tools/sym_table_setting_basis_data.py); for any other, cctbx's Wyckoff
table of the setting (the reference setting's positions carried by the
change of basis the Tables fix for it).

Run once with the system Python:
    /usr/bin/python3 tools/gen_catalogue_letters_fixtures.py
and commit the file it writes under tests/data/.

symmetry_catalogue_letters.tsv
    one line per catalogue row of numbers 3 to 15, and per other row whose
    setting the Wyckoff table (library/zept_sym_table_wyckoff_data.cpp)
    does not list under its symbol nor under any symbol of the same Hall
    symbol, tab-separated:
    row        the catalogue row, from 1;
    symbol     its Hermann-Mauguin symbol;
    hall       its Hall symbol;
    number     cctbx's type number of its operators;
    positions  the special positions, letter a first, ";"-joined, each
               "letter:multiplicity:site symmetry:special operator", the
               operator's 12 entries (rotation rows, then translation) as
               fractions, ","-joined: it projects a point onto the locus of
               the position's representative;
    cctbx      where cctbx's own Wyckoff table of the setting letters these
               positions otherwise, its letter of each, in order ("adcb":
               cctbx's b is the Tables' d); blank where it agrees.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_hall_basis_fixtures import special_op_text  # noqa: E402
from gen_spacegroup_fixtures import wyckoff_rows  # noqa: E402
from sym_table_setting_basis_data import orbit_classes, tables_positions  # noqa: E402

OUT = os.path.join(ROOT, 'tests', 'data', 'symmetry_catalogue_letters.tsv')
GENERIC = (0.1237, 0.3119, 0.4271)


def main():
    rows = catalogue_rows()
    keys = {key for key, _ in wyckoff_rows()}
    listed = {row['hall'] for row in rows if row['hm'] in keys}
    with open(OUT, 'w') as f:
        f.write('# row\tsymbol\thall\tnumber\tpositions (letter:multiplicity:site symmetry:special operator)'
                '\tcctbx\'s letters where they differ\n')
        for k, row in enumerate(rows):
            g = sgtbx.space_group(row['hall'])
            number = g.type().number()
            if not 3 <= number <= 15 and (row['hm'] in keys or row['hall'] in listed):
                continue
            positions = tables_positions(rows, k)
            letters = [p[0] for p in positions]
            theirs = orbit_classes(g, [p[3] * GENERIC for p in positions])
            texts = ['%s:%d:%s:%s' % (p[0], p[1], p[2], special_op_text(p[3])) for p in positions]
            f.write('\t'.join([str(k + 1), row['hm'], row['hall'], str(number), ';'.join(texts),
                               '' if theirs == letters else ''.join(theirs)]) + '\n')


if __name__ == '__main__':
    sys.exit(main())
