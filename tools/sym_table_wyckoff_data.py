#!/usr/bin/python3
"""Writes library/zept_sym_table_wyckoff_data.cpp, the rows of the table of
special Wyckoff positions.

Each row lists, for the setting its key names, every Wyckoff position except
the general one, letters a upward, each as one representative coordinate
triplet: the first triplet that International Tables Vol. A prints for it,
in the text form the orbit writer produces (variable first, constants in
[0, 1) and in lowest terms, "+" before a constant that follows a variable).

Source of the triplets: the Wyckoff database of spglib (python3-spglib,
BSD licence), read through the database readers its shared library exports.
- key -> the first catalogue row with that symbol -> (number, setting code)
  -> the spglib setting of the same number and setting choice, whose
  operators must equal those of the catalogue row's Hall symbol;
- letters a upward, the general position dropped, each as spglib's first
  triplet, written in the text form;
- the monoclinic cell choices 2 and 3 (unique axis b): the triplets of cell
  choice 1 carried over by the International Tables basis change, with no
  origin shift (cell choice 2: a' = -a-c, b' = b, c' = a; cell choice 3:
  a' = c, b' = b, c' = -a-c), keeping the letters.
Rows listed in ROWS_AS_GIVEN are taken as they stand; the script reports
where they differ from what the recipe gives.

Checks made here: the number of positions of every key, the text form of
every representative, and the orbits that the space-group construction
derives from the texts (operators of the catalogue's Hall symbol, built with
cctbx; images compared by text, also after the centring translations): each
orbit times the lattice points must give spglib's multiplicity of the
position, and multiplicities must never decrease along a row.

Also writes tests/data/sym_table_wyckoff_counts.tsv, the keys in row order
with their numbers of positions, for the tests.

Run once with /usr/bin/python3 (python3-spglib, python3-cctbx); commit the
output.
"""
import ctypes
import os
import re
import sys
from fractions import Fraction

import spglib
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sym_table_settings_reference import ROOT, catalogue_rows  # noqa: E402

OUT = os.path.join(ROOT, 'library', 'zept_sym_table_wyckoff_data.cpp')
COUNTS = os.path.join(ROOT, 'tests', 'data', 'sym_table_wyckoff_counts.tsv')

# Keys of the table in row order, with the number of special positions of each.
KEYS = [
    ('P 1', 0), ('P -1', 8), ('P 2', 4), ('P 21', 0), ('C 2', 2), ('A 2', 2), ('I 2', 2),
    ('P M', 2), ('P C', 0), ('C M', 1), ('A M', 1), ('I M', 1), ('C C', 0), ('P 2/M', 14),
    ('P 21/M', 5), ('C 2/M', 9), ('A 2/M', 9), ('I 2/M', 9), ('P 2/C', 6), ('P 2/N', 6),
    ('P 2/A', 6), ('P 21/C', 4), ('P 21/N', 4), ('P 21/A', 4), ('C 2/C', 5), ('A 2/N', 5),
    ('I 2/A', 5), ('P 2 2 2', 20), ('P 2 2 21', 4), ('P 21 21 2', 2), ('P 21 21 21', 0),
    ('C 2 2 21', 2), ('C 2 2 2', 11), ('F 2 2 2', 10), ('I 2 2 2', 10), ('I 21 21 21', 3),
    ('P M M 2', 8), ('P M C 21', 2), ('P C C 2', 4), ('P M A 2', 3), ('P C A 21', 0),
    ('P N C 2', 2), ('P M N 21', 1), ('P B A 2', 2), ('P N A 21', 0), ('P N N 2', 2),
    ('C M M 2', 5), ('C M C 21', 1), ('C C C 2', 3), ('A M M 2', 5), ('A B M 2', 3),
    ('A M A 2', 2), ('A B A 2', 1), ('F M M 2', 4), ('F D D 2', 1), ('I M M 2', 4), ('I B A 2', 2),
    ('I M A 2', 2), ('P M M M', 26), ('P N N N:1', 12), ('P N N N', 12), ('P C C M', 17),
    ('P B A N:1', 12), ('P B A N', 12), ('P M M A', 11), ('P N N A', 4), ('P M N A', 8),
    ('P C C A', 5), ('P B A M', 8), ('P C C N', 4), ('P B C M', 4), ('P N N M', 7),
    ('P M M N:1', 6), ('P M M N', 6), ('P B C N', 3), ('P B C A', 2), ('P N M A', 3),
    ('C M C M', 7), ('C M C A', 6), ('C M M M', 17), ('C C C M', 12), ('C M M A', 14),
    ('C C C A:1', 8), ('C C C A', 8), ('F M M M', 15), ('F D D D:1', 7), ('F D D D', 7),
    ('I M M M', 14), ('I B A M', 10), ('I B C A', 5), ('I M M A', 9), ('P 4', 3), ('P 41', 0),
    ('P 42', 3), ('P 43', 0), ('I 4', 2), ('I 41', 1), ('P -4', 7), ('I -4', 6), ('P 4/M', 11),
    ('P 42/M', 10), ('P 4/N:1', 6), ('P 4/N', 6), ('P 42/N:1', 6), ('P 42/N', 6), ('I 4/M', 8),
    ('I 41/A:1', 5), ('I 41/A', 5), ('P 4 2 2', 15), ('P 4 21 2', 6), ('P 41 2 2', 3),
    ('P 41 21 2', 1), ('P 42 2 2', 15), ('P 42 21 2', 6), ('P 43 2 2', 3), ('P 43 21 2', 1),
    ('I 4 2 2', 10), ('I 41 2 2', 6), ('P 4 M M', 6), ('P 4 B M', 3), ('P 42 C M', 4),
    ('P 42 N M', 3), ('P 4 C C', 3), ('P 4 N C', 2), ('P 42 M C', 5), ('P 42 B C', 2),
    ('I 4 M M', 4), ('I 4 C M', 3), ('I 41 M D', 2), ('I 41 C D', 1), ('P -4 2 M', 14),
    ('P -4 2 C', 13), ('P -4 21 M', 5), ('P -4 21 C', 4), ('P -4 M 2', 11), ('P -4 C 2', 9),
    ('P -4 B 2', 8), ('P -4 N 2', 8), ('I -4 M 2', 9), ('I -4 C 2', 8), ('I -4 2 M', 9),
    ('I -4 2 D', 4), ('P 4/M M M', 20), ('P 4/M C C', 13), ('P 4/N B M:1', 13), ('P 4/N B M', 13),
    ('P 4/N N C:1', 10), ('P 4/N N C', 10), ('P 4/M B M', 11), ('P 4/M N C', 8),
    ('P 4/N M M:1', 10), ('P 4/N M M', 10), ('P 4/N C C:1', 6), ('P 4/N C C', 6),
    ('P 42/M M C', 17), ('P 42/M C M', 15), ('P 42/N B C:1', 10), ('P 42/N B C', 10),
    ('P 42/N N M:1', 13), ('P 42/N N M', 13), ('P 42/M B C', 8), ('P 42/M N M', 10),
    ('P 42/N M C:1', 7), ('P 42/N M C', 7), ('P 42/N C M:1', 9), ('P 42/N C M', 9),
    ('I 4/M M M', 14), ('I 4/M C M', 12), ('I 41/A M D:1', 8), ('I 41/A M D', 8),
    ('I 41/A C D:1', 6), ('I 41/A C D', 6), ('P 3', 3), ('P 31', 0), ('P 32', 0), ('R 3', 1),
    ('R 3:R', 1), ('P -3', 6), ('R -3', 5), ('R -3:R', 5), ('P 3 1 2', 11), ('P 3 2 1', 6),
    ('P 31 1 2', 2), ('P 31 2 1', 2), ('P 32 1 2', 2), ('P 32 2 1', 2), ('R 3 2', 5),
    ('R 3 2:R', 5), ('P 3 M 1', 4), ('P 3 1 M', 3), ('P 3 C 1', 3), ('P 3 1 C', 2), ('R 3 M', 2),
    ('R 3 M:R', 2), ('R 3 C', 1), ('R 3 C:R', 1), ('P -3 1 M', 11), ('P -3 1 C', 8),
    ('P -3 M 1', 9), ('P -3 C 1', 6), ('R -3 M', 8), ('R -3 M:R', 8), ('R -3 C', 5),
    ('R -3 C:R', 5), ('P 6', 3), ('P 61', 0), ('P 65', 0), ('P 62', 2), ('P 64', 2), ('P 63', 2),
    ('P -6', 11), ('P 6/M', 11), ('P 63/M', 8), ('P 6 2 2', 13), ('P 61 2 2', 2), ('P 65 2 2', 2),
    ('P 62 2 2', 10), ('P 64 2 2', 10), ('P 63 2 2', 8), ('P 6 M M', 5), ('P 6 C C', 3),
    ('P 63 C M', 3), ('P 63 M C', 3), ('P -6 M 2', 14), ('P -6 C 2', 11), ('P -6 2 M', 11),
    ('P -6 2 C', 8), ('P 6/M M M', 17), ('P 6/M C C', 12), ('P 63/M C M', 11), ('P 63/M M C', 11),
    ('P 2 3', 9), ('F 2 3', 7), ('I 2 3', 5), ('P 21 3', 1), ('I 21 3', 2), ('P M -3', 11),
    ('P N -3:1', 7), ('P N -3', 7), ('F M -3', 8), ('F D -3:1', 6), ('F D -3', 6), ('I M -3', 7),
    ('P A -3', 3), ('I A -3', 4), ('P 4 3 2', 10), ('P 42 3 2', 12), ('F 4 3 2', 9),
    ('F 41 3 2', 7), ('I 4 3 2', 9), ('P 43 3 2', 4), ('P 41 3 2', 4), ('I 41 3 2', 8),
    ('P -4 3 M', 9), ('F -4 3 M', 8), ('I -4 3 M', 7), ('P -4 3 N', 8), ('F -4 3 C', 7),
    ('I -4 3 D', 4), ('P M -3 M', 13), ('P N -3 N:1', 8), ('P N -3 N', 8), ('P M -3 N', 11),
    ('P N -3 M:1', 11), ('P N -3 M', 11), ('F M -3 M', 11), ('F M -3 C', 9), ('F D -3 M:1', 8),
    ('F D -3 M', 8), ('F D -3 C:1', 7), ('F D -3 C', 7), ('I M -3 M', 11), ('I A -3 D', 7),
]

# Rows taken as they stand, by row number.
ROWS_AS_GIVEN = {
    2: ['0,0,0', '0,0,1/2', '0,1/2,0', '1/2,0,0', '1/2,1/2,0', '1/2,0,1/2', '0,1/2,1/2',
        '1/2,1/2,1/2'],
    14: ['0,0,0', '0,1/2,0', '0,0,1/2', '1/2,0,0', '1/2,1/2,0', '0,1/2,1/2', '1/2,0,1/2',
        '1/2,1/2,1/2', '0,y,0', '1/2,y,0', '0,y,1/2', '1/2,y,1/2', 'x,0,z', 'x,1/2,z'],
    18: ['0,0,0', '0,1/2,0', '1/2,0,0', '1/2,1/2,0', '3/4,1/4,3/4', '1/4,1/4,3/4', '0,y,0',
        '1/2,y,0', 'x,0,z'],
    34: ['0,0,0', '0,0,1/2', '1/4,1/4,1/4', '1/4,1/4,3/4', 'x,0,0', '0,y,0', '0,0,z', '1/4,1/4,z',
        '1/4,y,1/4', 'x,1/4,1/4'],
    59: ['0,0,0', '1/2,0,0', '0,0,1/2', '1/2,0,1/2', '0,1/2,0', '1/2,1/2,0', '0,1/2,1/2',
        '1/2,1/2,1/2', 'x,0,0', 'x,0,1/2', 'x,1/2,0', 'x,1/2,1/2', '0,y,0', '0,y,1/2', '1/2,y,0',
        '1/2,y,1/2', '0,0,z', '0,1/2,z', '1/2,0,z', '1/2,1/2,z', '0,y,z', '1/2,y,z', 'x,0,z',
        'x,1/2,z', 'x,y,0', 'x,y,1/2'],
    60: ['0,0,0', '1/2,0,0', '0,0,1/2', '0,1/2,0', '1/4,1/4,1/4', '3/4,3/4,3/4', 'x,0,0',
        'x,0,1/2', '0,y,0', '1/2,y,0', '0,0,z', '0,1/2,z'],
    61: ['1/4,1/4,1/4', '3/4,1/4,1/4', '1/4,1/4,3/4', '1/4,3/4,1/4', '1/2,1/2,1/2', '0,0,0',
        'x,1/4,1/4', 'x,1/4,3/4', '1/4,y,1/4', '3/4,y,1/4', '1/4,1/4,z', '1/4,3/4,z'],
    84: ['0,1/4,1/4', '0,1/4,3/4', '1/4,3/4,0', '0,0,0', 'x,1/4,1/4', '0,y,1/4', '0,1/4,z',
        '1/4,0,z'],
    87: ['1/8,1/8,1/8', '1/8,1/8,5/8', '0,0,0', '1/2,1/2,1/2', 'x,1/8,1/8', '1/8,y,1/8',
        '1/8,1/8,z'],
    103: ['1/4,3/4,0', '1/4,3/4,1/2', '1/4,1/4,z', '0,0,0', '0,0,1/2', '1/4,3/4,z'],
    105: ['1/4,1/4,1/4', '1/4,1/4,3/4', '0,0,0', '0,0,1/2', '3/4,1/4,z', '1/4,1/4,z'],
    109: ['0,0,0', '0,0,1/2', '1/2,1/2,0', '1/2,1/2,1/2', '1/2,0,0', '1/2,0,1/2', '0,0,z',
        '1/2,1/2,z', '0,1/2,z', 'x,x,0', 'x,x,1/2', 'x,0,0', 'x,1/2,1/2', 'x,0,1/2', 'x,1/2,0'],
    120: ['0,0,z', '0,1/2,z', 'x,x+1/2,z'],
    128: ['0,0,z', '1/2,0,z', 'x,x+1/2,z'],
    131: ['0,0,0', '1/2,1/2,1/2', '0,0,1/2', '1/2,1/2,0', '1/2,0,0', '1/2,0,1/2', '0,0,z',
        '1/2,1/2,z', 'x,0,0', 'x,1/2,1/2', 'x,0,1/2', 'x,1/2,0', '0,1/2,z', 'x,x,z'],
    143: ['0,0,0', '0,0,1/2', '1/2,1/2,0', '1/2,1/2,1/2', '0,1/2,1/2', '0,1/2,0', '0,0,z',
        '1/2,1/2,z', '0,1/2,z', 'x,x,0', 'x,x,1/2', 'x,0,0', 'x,0,1/2', 'x,1/2,0', 'x,1/2,1/2',
        'x,y,0', 'x,y,1/2', 'x,x,z', 'x,0,z', 'x,1/2,z'],
    145: ['0,0,0', '0,0,1/2', '0,1/2,0', '0,1/2,1/2', '1/4,1/4,0', '1/4,1/4,1/2', '0,0,z',
        '0,1/2,z', 'x,x,0', 'x,x,1/2', 'x,0,0', 'x,0,1/2', 'x,x+1/2,z'],
    146: ['1/4,1/4,0', '1/4,1/4,1/2', '3/4,1/4,0', '3/4,1/4,1/2', '0,0,0', '0,0,1/2', '1/4,1/4,z',
        '3/4,1/4,z', 'x,x,0', 'x,x,1/2', 'x,1/4,0', 'x,1/4,1/2', 'x,-x,z'],
    147: ['0,0,0', '0,0,1/2', '1/2,0,0', '1/2,0,1/4', '0,0,z', '1/4,1/4,1/4', '1/2,0,z', 'x,x,0',
        'x,0,0', 'x,0,1/2'],
    148: ['1/4,1/4,1/4', '1/4,1/4,3/4', '1/4,3/4,3/4', '1/4,3/4,0', '1/4,1/4,z', '0,0,0',
        '1/4,3/4,z', 'x,x,1/4', 'x,1/4,1/4', 'x,3/4,1/4'],
    151: ['0,0,0', '0,0,1/2', '0,1/2,z', '1/4,1/4,0', '1/4,1/4,1/2', '0,0,z', 'x,x,0', 'x,x,1/2',
        '0,y,z', 'x,x+1/2,z'],
    152: ['3/4,1/4,0', '3/4,1/4,1/2', '1/4,1/4,z', '0,0,0', '0,0,1/2', '3/4,1/4,z', 'x,-x,0',
        'x,-x,1/2', '1/4,y,z', 'x,x,z'],
    153: ['0,0,1/4', '0,0,0', '0,1/2,z', '1/4,1/4,0', '0,0,z', 'x,x,1/4'],
    154: ['3/4,1/4,1/4', '3/4,1/4,0', '1/4,1/4,z', '0,0,0', '3/4,1/4,z', 'x,-x,1/4'],
    156: ['0,0,0', '0,0,1/4', '1/2,1/2,0', '1/2,1/2,1/4', '0,1/2,1/4', '0,1/2,0', '0,0,z',
        '1/2,1/2,z', 'x,x,0', 'x,x,1/2', '0,1/2,z', 'x,0,1/4', 'x,1/2,1/4', 'x,y,0', 'x,x,z'],
    157: ['0,1/2,1/4', '0,0,1/4', '0,1/2,0', '0,0,0', '1/4,1/4,1/4', '0,1/2,z', '0,0,z',
        'x,0,1/4', 'x,0,3/4', 'x,x+1/2,0'],
    158: ['1/4,1/4,0', '3/4,1/4,0', '1/4,1/4,1/4', '3/4,1/4,3/4', '0,0,0', '1/4,1/4,z',
        '3/4,1/4,z', 'x,1/4,0', 'x,1/4,1/2', 'x,x,1/4'],
    159: ['0,0,0', '0,0,1/2', '0,1/2,0', '0,1/2,1/4', '1/4,1/4,1/4', '3/4,3/4,3/4', '0,0,z',
        '0,1/2,z', 'x,0,0', 'x,0,1/2', 'x,x+1/2,1/4', 'x,x+1/2,3/4', 'x,x,z'],
    160: ['1/4,3/4,1/4', '3/4,1/4,1/4', '1/4,1/4,1/4', '1/4,1/4,0', '0,0,1/2', '0,0,0',
        '3/4,1/4,z', '1/4,1/4,z', 'x,1/4,3/4', 'x,1/4,1/4', 'x,x,0', 'x,x,1/2', 'x,-x,z'],
    164: ['3/4,1/4,3/4', '3/4,1/4,1/4', '3/4,1/4,z', '1/4,1/4,z', '0,0,0', 'x,-x,1/4', '1/4,y,z'],
    165: ['0,0,1/4', '0,0,0', '1/4,1/4,1/4', '1/4,1/4,3/4', '0,1/2,z', '0,0,z', 'x,x,1/4',
        'x,x,3/4', 'x,x+1/2,z'],
    166: ['3/4,1/4,0', '3/4,1/4,3/4', '0,0,1/2', '0,0,0', '1/4,1/4,z', '3/4,1/4,z', 'x,-x,1/2',
        'x,-x,0', 'x,x,z'],
    169: ['0,0,0', '0,0,1/2', '0,1/4,1/8', '0,1/4,5/8', '0,0,z', 'x,1/4,1/8', 'x,x,0', '0,y,z'],
    170: ['0,3/4,1/8', '0,1/4,3/8', '0,0,0', '0,0,1/2', '0,1/4,z', 'x,0,0', 'x,x+1/4,7/8',
        '0,y,z'],
    171: ['0,0,0', '0,0,1/4', '0,1/4,1/8', '0,0,z', '1/4,y,1/8', 'x,x,1/4'],
    177: ['x,x,x'],
    180: ['0,0,0', '1/2,1/2,1/2', 'x,x,x', '1/2,0,0', '0,1/2,1/2'],
    187: ['0,0,0', '0,0,1/2', '0,0,z', 'x,0,0', 'x,0,1/2'],
    188: ['0,0,0', '1/2,1/2,1/2', 'x,x,x', '0,y,-y', '1/2,y,-y'],
    214: ['0,0,0', '0,0,1/2', '1/3,2/3,0', '1/3,2/3,1/2', '0,0,z', '1/2,0,0', '1/2,0,1/2',
        '1/3,2/3,z', '1/2,0,z', 'x,0,0', 'x,0,1/2', 'x,-x,0', 'x,-x,1/2'],
    218: ['0,0,0', '0,0,1/2', '1/2,0,0', '1/2,0,1/2', '0,0,z', '1/2,0,z', 'x,0,0', 'x,0,1/2',
        'x,2x,0', 'x,2x,1/2'],
    219: ['0,0,0', '0,0,1/4', '1/3,2/3,1/4', '1/3,2/3,3/4', '0,0,z', '1/3,2/3,z', 'x,0,0',
        'x,2x,1/4'],
    228: ['0,0,0', '0,0,1/2', '1/3,2/3,0', '1/3,2/3,1/2', '0,0,z', '1/2,0,0', '1/2,0,1/2',
        '1/3,2/3,z', '1/2,0,z', 'x,0,0', 'x,0,1/2', 'x,2x,0', 'x,2x,1/2', 'x,0,z', 'x,2x,z',
        'x,y,0', 'x,y,1/2'],
    238: ['0,0,0', '1/4,1/4,1/4', '3/4,3/4,3/4', '0,1/2,1/2', 'x,x,x', 'x,0,0', 'x,1/2,0'],
    239: ['1/4,1/4,1/4', '0,0,0', '1/2,1/2,1/2', '1/4,3/4,3/4', 'x,x,x', 'x,1/4,1/4', 'x,3/4,1/4'],
    242: ['1/8,1/8,1/8', '5/8,5/8,5/8', '0,0,0', '1/2,1/2,1/2', 'x,x,x', 'x,1/8,1/8'],
    247: ['0,0,0', '1/4,1/4,1/4', '3/4,3/4,3/4', '0,1/2,1/2', '1/4,0,1/2', '1/4,1/2,0', 'x,x,x',
        'x,0,0', 'x,0,1/2', 'x,1/2,0', '1/4,y,-y+1/2', '1/4,y,y+1/2'],
    248: ['0,0,0', '1/2,1/2,1/2', '1/4,1/4,1/4', '0,1/4,1/4', 'x,0,0', 'x,x,x', '0,y,y',
        '1/2,y,y', 'x,1/4,1/4'],
    250: ['0,0,0', '0,1/2,1/2', '1/4,1/4,1/4', '1/4,1/2,0', 'x,0,0', 'x,x,x', 'x,1/2,0', '0,y,y',
        '1/4,y,-y+1/2'],
    253: ['1/8,1/8,1/8', '7/8,7/8,7/8', '1/8,0,1/4', '5/8,0,1/4', 'x,x,x', 'x,0,1/4',
        '1/8,y,y+1/4', '1/8,y,-y+1/4'],
    256: ['0,0,0', '0,1/2,1/2', 'x,x,x', '1/4,1/2,0', 'x,0,0', 'x,1/2,0', 'x,x,z'],
    257: ['0,0,0', '0,1/2,1/2', '1/4,1/2,0', '1/4,0,1/2', 'x,x,x', 'x,0,0', 'x,1/2,0', 'x,0,1/2'],
    258: ['0,0,0', '1/4,1/4,1/4', '0,1/4,1/4', '1/4,0,0', 'x,x,x', 'x,0,0', 'x,1/4,1/4'],
    260: ['0,0,0', '1/2,1/2,1/2', '0,1/2,1/2', '1/2,0,0', 'x,0,0', 'x,1/2,1/2', 'x,x,x',
        'x,1/2,0', '0,y,y', '1/2,y,y', '0,y,z', '1/2,y,z', 'x,x,z'],
    261: ['0,0,0', '0,1/2,1/2', '1/4,1/4,1/4', '1/4,0,1/2', 'x,0,0', 'x,x,x', 'x,0,1/2', '0,y,y'],
    262: ['1/4,1/4,1/4', '3/4,1/4,1/4', '0,0,0', '0,3/4,1/4', 'x,1/4,1/4', 'x,x,x', 'x,3/4,1/4',
        '1/4,y,y'],
    264: ['0,0,0', '1/4,1/4,1/4', '3/4,3/4,3/4', '0,1/2,1/2', 'x,x,x', '1/4,0,1/2', 'x,0,0',
        'x,0,1/2', '1/4,y,-y+1/2', '1/4,y,y+1/2', 'x,x,z'],
    265: ['1/4,1/4,1/4', '0,0,0', '1/2,1/2,1/2', '1/4,3/4,3/4', 'x,x,x', '1/2,1/4,3/4',
        'x,1/4,1/4', 'x,1/4,3/4', '1/2,y,y+1/2', '1/2,y,-y', 'x,x,z'],
    267: ['1/4,1/4,1/4', '0,0,0', '1/4,0,0', '0,1/4,1/4', 'x,0,0', 'x,1/4,1/4', 'x,x,x',
        '1/4,y,y', '0,y,z'],
    268: ['0,0,0', '1/2,1/2,1/2', '1/8,1/8,1/8', '5/8,5/8,5/8', 'x,x,x', 'x,0,0', 'x,x,z',
        '1/8,y,-y+1/4'],
    269: ['1/8,1/8,1/8', '3/8,3/8,3/8', '0,0,0', '1/2,1/2,1/2', 'x,x,x', 'x,1/8,1/8', 'x,x,z',
        '0,y,-y'],
    270: ['0,0,0', '1/8,1/8,1/8', '3/8,3/8,3/8', '1/4,0,0', 'x,x,x', 'x,0,0', '1/8,y,-y+1/4'],
    271: ['1/8,1/8,1/8', '1/4,1/4,1/4', '0,0,0', '7/8,1/8,1/8', 'x,x,x', 'x,1/8,1/8', '1/4,y,-y'],
    273: ['0,0,0', '1/8,1/8,1/8', '1/8,0,1/4', '3/8,0,1/4', 'x,x,x', 'x,0,1/4', '1/8,y,-y+1/4'],
}

# ---------------------------------------------------------------------------
# spglib's Wyckoff database

SPGLIB = ctypes.CDLL(os.path.join(os.path.dirname(spglib.__file__),
                                  [f for f in os.listdir(os.path.dirname(spglib.__file__))
                                   if f.startswith('_spglib') and f.endswith('.so')][0]))


def wyckoff_positions(hall_number):
    """(multiplicity, R, t) of each Wyckoff position of a spglib setting, letters a
    upward; R (3x3 integers) gives the coefficients of x, y and z in each
    component and t the constants of spglib's first triplet of the position."""
    ind = (ctypes.c_int * 2)()
    SPGLIB.ssmdb_get_wyckoff_indices(ind, hall_number)
    first, count = ind[0], ind[1]
    positions = []
    # the database holds the general position first and letter a last
    for index in range(first + count - 1, first - 1, -1):
        rot = (ctypes.c_int * 9)()
        trans = (ctypes.c_double * 3)()
        mult = SPGLIB.ssmdb_get_coordinate(rot, trans, index)
        r = [[rot[3 * i + j] for j in range(3)] for i in range(3)]
        t = [Fraction(trans[i]).limit_denominator(24) for i in range(3)]
        positions.append((mult, r, t))
    return positions


def spglib_settings():
    settings = {}
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        settings.setdefault((t['number'], t['choice']), h)
    return settings


def op_key(r, t):
    return (tuple(tuple(row) for row in r), tuple(Fraction(v) % 1 for v in t))


def spglib_ops(hall_number):
    s = spglib.get_symmetry_from_database(hall_number)
    return {op_key(r.tolist(), [Fraction(v).limit_denominator(24) for v in t])
            for r, t in zip(s['rotations'], s['translations'])}


def cctbx_group(hall):
    return sgtbx.space_group(hall)


def cctbx_op(op):
    r = list(op.r().num())
    t = op.t()
    return [r[0:3], r[3:6], r[6:9]], [Fraction(v, t.den()) for v in t.num()]


def cctbx_ops(g):
    return {op_key(*cctbx_op(op)) for op in g.all_ops()}


# ---------------------------------------------------------------------------
# Triplet texts

def component_text(coeffs, const):
    text = ''
    for c, letter in zip(coeffs, 'xyz'):
        if c == 0:
            continue
        sign = '-' if c < 0 else ('+' if text else '')
        text += sign + ('' if abs(c) == 1 else str(abs(c))) + letter
    const = Fraction(const) % 1
    if const != 0:
        text += ('+' if text else '') + str(const)
    return text or '0'


def triplet_text(r, t):
    return ','.join(component_text(r[i], t[i]) for i in range(3))


COMPONENT = re.compile(r'^(0|[1-8]/[2-8]|-?[2]?[xyz]|-?[xyz]\+[1-8]/[2-8])$')


def text_form_ok(text):
    parts = text.split(',')
    if len(parts) != 3 or len(text) > 15:
        return False
    for p in parts:
        if not COMPONENT.match(p):
            return False
        m = re.search(r'(\d)/(\d)', p)
        if m:
            f = Fraction(int(m.group(1)), int(m.group(2)))
            if f >= 1 or str(f) != m.group(0):
                return False
    return True


def read_triplet(text):
    """Coefficients and constants of a triplet in the text form."""
    r, t = [], []
    for comp in text.split(','):
        row, const = [0, 0, 0], Fraction(0)
        for sign, num, letter, frac in re.findall(r'([+-]?)(\d*)([xyz]?)(/\d+)?', comp):
            if not (num or letter):
                continue
            s = -1 if sign == '-' else 1
            if letter:
                row['xyz'.index(letter)] += s * (int(num) if num else 1)
            else:
                const += s * Fraction(int(num), int(frac[1:]) if frac else 1)
        r.append(row)
        t.append(const)
    return r, t


# ---------------------------------------------------------------------------
# Monoclinic cell choices 2 and 3 from cell choice 1

# columns: the new basis vectors in the old basis
CELL_CHOICE_BASIS = {
    2: [[-1, 0, 1], [0, 1, 0], [-1, 0, 0]],   # a' = -a-c, b' = b, c' = a
    3: [[0, 0, -1], [0, 1, 0], [1, 0, -1]],   # a' = c, b' = b, c' = -a-c
}


def inverse3(m):
    m = [[Fraction(v) for v in row] for row in m]
    det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    cof = [[(m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3]
             - m[(j + 1) % 3][(i + 2) % 3] * m[(j + 2) % 3][(i + 1) % 3]) for j in range(3)]
           for i in range(3)]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def matvec(a, v):
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def canonical(m, v):
    """The locus {m p + v} written with its own free coordinates: the first
    coordinates (in x, y, z order) that parametrise it are free, the others
    follow from them."""
    cols = [[m[i][j] for i in range(3)] for j in range(3)]
    basis = []   # echelon basis of the direction space
    for c in cols:
        c = [Fraction(x) for x in c]
        for b, piv in basis:
            if c[piv] != 0:
                f = c[piv] / b[piv]
                c = [x - f * y for x, y in zip(c, b)]
        if any(c):
            piv = next(i for i in range(3) if c[i] != 0)
            basis.append((c, piv))
    # reduce so that each basis vector is 1 at its own pivot and 0 at the others
    basis.sort(key=lambda bp: bp[1])
    for k, (b, piv) in enumerate(basis):
        b = [x / b[piv] for x in b]
        basis[k] = (b, piv)
    for k, (b, piv) in enumerate(basis):
        for l, (b2, piv2) in enumerate(basis):
            if l != k and b2[piv] != 0:
                f = b2[piv]
                basis[l] = ([x - f * y for x, y in zip(b2, b)], piv2)
    r = [[0, 0, 0] for _ in range(3)]
    t = list(v)
    for b, piv in basis:
        for i in range(3):
            assert b[i].denominator == 1, 'free coordinates with fractional coefficients'
            r[i][piv] = int(b[i])
        # the free coordinate absorbs its constant
        shift = t[piv]
        t = [t[i] - shift * b[i] for i in range(3)]
    return r, [x % 1 for x in t]


def other_cell_choice(r, t, choice):
    pinv = inverse3(CELL_CHOICE_BASIS[choice])
    return canonical(matmul(pinv, r), matvec(pinv, t))


# ---------------------------------------------------------------------------
# Orbits as the space-group construction derives them

def orbit_size(text, g):
    r0, t0 = read_triplet(text)
    ltr = [[Fraction(x, c.den()) for x in c.num()] for c in g.ltr()]
    orbit = [text]
    for i in range(1, g.order_p()):
        w, wt = cctbx_op(g(i))
        r = matmul(w, r0)
        t = [x % 1 for x in [a + b for a, b in zip(matvec(w, t0), wt)]]
        image = triplet_text(r, t)
        if image in orbit:
            continue
        if any(triplet_text(r, [(a + b) % 1 for a, b in zip(t, c)]) in orbit for c in ltr[1:]):
            continue
        orbit.append(image)
    return len(orbit)


# ---------------------------------------------------------------------------

def main():
    rows = catalogue_rows()
    first = {}
    for row in rows:
        first.setdefault(row['hm'], row)
    settings = spglib_settings()
    problems = []
    out_rows = []
    for n, (key, count) in enumerate(KEYS, 1):
        row = first[key]
        number, code = row['number'], row['setting']
        g = cctbx_group(row['hall'])
        choice = int(code[1]) if re.fullmatch(r'b[23]', code) else None
        source_code = 'b1' if choice else code
        hall_number = settings[(number, source_code)]
        if choice is None and spglib_ops(hall_number) != cctbx_ops(g):
            problems.append('%s: spglib setting %d has other operators' % (key, hall_number))
        positions = wyckoff_positions(hall_number)[:-1]
        texts, mults = [], []
        for mult, r, t in positions:
            if choice:
                r, t = other_cell_choice(r, t, choice)
            texts.append(triplet_text(r, t))
            mults.append(mult)
        if len(texts) != count:
            problems.append('%s: %d positions, not %d' % (key, len(texts), count))
        if n in ROWS_AS_GIVEN:
            if ROWS_AS_GIVEN[n] != texts:
                print('row %d %s taken as given; the recipe gives %s' % (n, key, texts))
            texts = ROWS_AS_GIVEN[n]
        for k, text in enumerate(texts):
            if not text_form_ok(text):
                problems.append('%s: "%s" is not in the text form' % (key, text))
            size = orbit_size(text, g) * g.n_ltr()
            if k < len(mults) and size != mults[k]:
                problems.append('%s %s: orbit of %d points, multiplicity %d' % (key, text, size, mults[k]))
            if k > 0 and size < orbit_size(texts[k - 1], g) * g.n_ltr():
                problems.append('%s %s: multiplicity decreases' % (key, text))
        out_rows.append((key, texts))
    for p in problems:
        print(p)
    write(out_rows)
    with open(COUNTS, 'w') as f:
        f.write('# key\tspecial positions\n')
        f.write(''.join('%s\t%d\n' % kc for kc in KEYS))
    return 1 if problems else 0


def write(out_rows):
    lines = ['// The special Wyckoff positions of 273 space-group settings, keyed by the\n'
             '// catalogue\'s Hermann-Mauguin symbol: one representative triplet per\n'
             '// position, letters a upward.\n'
             '// Generated by tools/sym_table_wyckoff_data.py; do not edit by hand.\n'
             '#include "zept_sym_table.hpp"\n\n'
             'namespace zept::symmetry_tables::detail {\n\n'
             'const std::array<Wyckoff_Info_Type, num_wyckoff_info> wyckoff_info_rows = {{\n']
    for key, texts in out_rows:
        head = '    {"%s", %d, {' % (key, len(texts))
        items = ['"%s"' % t for t in texts]
        line, parts = head, []
        for item in items:
            if len(line) + len(item) + 2 > 110:
                parts.append(line.rstrip())
                line = '        '
            line += item + ', '
        parts.append(line.rstrip().rstrip(',') + '}},')
        lines.append('\n'.join(parts) + '\n')
    lines.append('}};\n\n}  // namespace zept::symmetry_tables::detail\n')
    with open(OUT, 'w') as f:
        f.write(''.join(lines))


if __name__ == '__main__':
    sys.exit(main())
