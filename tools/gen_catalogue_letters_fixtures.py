#!/usr/bin/python3
"""The Wyckoff positions of the catalogue settings that the library's
Wyckoff table lacks, from cctbx (its Wyckoff table of each setting: the
reference setting's positions carried by the change of basis International
Tables fix for the setting).

Run once with the system Python:
    /usr/bin/python3 tools/gen_catalogue_letters_fixtures.py
and commit the file it writes under tests/data/.

symmetry_catalogue_letters.tsv
    one line per catalogue row whose setting the Wyckoff table
    (library/zept_sym_table_wyckoff_data.cpp) does not list under its
    symbol nor under any symbol of the same Hall symbol, tab-separated:
    row        the catalogue row, from 1;
    symbol     its Hermann-Mauguin symbol;
    hall       its Hall symbol;
    number     cctbx's type number of its operators;
    positions  the special positions, letter a first, ";"-joined, each
               "letter:multiplicity:site symmetry:special operator", the
               operator's 12 entries (rotation rows, then translation) as
               fractions, ","-joined: it projects a point onto the locus of
               the position's representative.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_hall_basis_fixtures import special_op_text  # noqa: E402
from gen_spacegroup_fixtures import wyckoff_rows  # noqa: E402

OUT = os.path.join(ROOT, 'tests', 'data', 'symmetry_catalogue_letters.tsv')


def main():
    rows = catalogue_rows()
    keys = {key for key, _ in wyckoff_rows()}
    listed = {row['hall'] for row in rows if row['hm'] in keys}
    with open(OUT, 'w') as f:
        f.write('# row\tsymbol\thall\tnumber\tpositions (letter:multiplicity:site symmetry:special operator)\n')
        for k, row in enumerate(rows, 1):
            if row['hm'] in keys or row['hall'] in listed:
                continue
            info = sgtbx.space_group_info('Hall: ' + row['hall'])
            table = info.wyckoff_table()
            positions = []
            for i in range(table.size() - 1, 0, -1):  # letter a first, the general position left out
                p = table.position(i)
                positions.append('%s:%d:%s:%s' % (p.letter(), p.multiplicity(), p.point_group_type(),
                                                  special_op_text(p.special_op())))
            f.write('\t'.join([str(k), row['hm'], row['hall'], str(info.type().number()), ';'.join(positions)]) + '\n')


if __name__ == '__main__':
    sys.exit(main())
