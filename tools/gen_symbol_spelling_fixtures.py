#!/usr/bin/python3
"""Reference groups of space-group symbols spelled as other programs and
databases write them and the catalogue does not, from cctbx
(sgtbx.space_group_info, an independent reader of these spellings).

Run once with the system Python:
    /usr/bin/python3 tools/gen_symbol_spelling_fixtures.py
and commit the file it writes under tests/data/.

symmetry_symbol_spellings.tsv
    one line per text: the text, cctbx's type number of the group it names,
    and the group as the count of its operators modulo whole cells and a
    64-bit FNV-1a hash of their codes sorted and joined by ";" (the codes of
    symmetry_setting_changes.tsv).  The texts:
    - the e-glide symbols of the 2002 Tables, in every setting the Tables
      list, with and without their blanks, and for C c c e (group 68) with
      the origin choice as ":1"/":2" and as ICSD's "S"/"Z";
    - ICSD's trailing origin letters "S" (first) and "Z" (second) after the
      symbol of each catalogue setting with two origins, and "H"/"R" after
      each rhombohedral symbol, with and without a blank;
    - the lattice letter H for the rhombohedral groups on hexagonal axes
      ("H 3", "H-3m").
    A text that cctbx does not read (a catalogue symbol that is no symbol of
    the Tables, such as "P m n b" of group 59, followed by "S") is left out.
"""
import os
import sys

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402
from gen_group_transform_fixtures import codes_mod_cell, fnv1a64  # noqa: E402

OUT = os.path.join(ROOT, 'tests', 'data', 'symmetry_symbol_spellings.tsv')

E_GLIDES = ['C m c e', 'C c m e', 'A e m a', 'A e a m', 'B b e m', 'B m e b',
            'A e m 2', 'B m e 2', 'B 2 e m', 'C 2 m e', 'C m 2 e', 'A e 2 m',
            'A e a 2', 'B b e 2', 'B 2 e b', 'C 2 c e', 'C c 2 e', 'A e 2 a',
            'C m m e', 'A e m m', 'B m e m',
            'C c c e', 'A e a a', 'B b e b']


def user_case(hm):
    """A catalogue symbol as users write it: "P n n n", "F d -3 m"."""
    return hm[0] + hm[1:].lower()


def texts():
    out = []
    for e in E_GLIDES:
        out += [e, e.replace(' ', '')]
        if e.replace(' ', '') in ('Ccce', 'Aeaa', 'Bbeb'):
            out += [e + ' :1', e + ':2', e.replace(' ', '') + ':1', e + ' S', e + ' Z', e.replace(' ', '') + 'S']
    rows = catalogue_rows()
    symbols = {r['hm'] for r in rows}
    for r in rows:
        hm = r['hm']
        if ':' in hm:
            continue
        spaced, squeezed = user_case(hm), user_case(hm).replace(' ', '')
        if hm + ':1' in symbols:
            out += [spaced + ' S', spaced + ' Z', squeezed + 'S', squeezed + 'Z']
        if hm + ':R' in symbols:
            out += [spaced + ' H', spaced + ' R', squeezed + 'H', squeezed + 'R']
            out += ['H' + spaced[1:], 'H' + squeezed[1:]]
    seen = set()
    return [t for t in out if not (t in seen or seen.add(t))]


def main():
    lines = ['# text\tnumber\tcount\thash']
    for text in texts():
        try:
            info = sgtbx.space_group_info(text)
        except RuntimeError:
            print('left out:', text)
            continue
        codes = codes_mod_cell(info.group())
        lines.append('\t'.join([text, str(info.type().number()), str(len(codes)), fnv1a64(';'.join(codes))]))
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    sys.exit(main())
