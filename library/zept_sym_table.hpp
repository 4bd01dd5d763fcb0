// Space-group tables: the catalogue of the 612 tabulated space-group
// settings with the change of basis that carries each type's reference
// setting into each of them, the generator texts of the 230 space groups,
// the setting-equivalence table, the special Wyckoff positions of 273 settings,
// and the constant symbol tables (crystal systems, Laue classes, point
// groups, lattices, and the operations of the cubic and hexagonal
// holohedries).
//
// The catalogues are filled on demand by their set_ routine, which allocates
// the table on its first call and rewrites every row at each call, and are
// released by the matching remove_ routine.  Row n of a table is [n-1]; an
// empty table is an unallocated one.  Every lookup scans the rows from the
// first and takes the first match, so the row order is part of the data.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zept::symmetry_tables {

inline constexpr int num_space_groups = 230;
inline constexpr int num_spgr_info = 612;
inline constexpr int num_wyckoff_info = 273;
inline constexpr int max_wyckoff_representatives = 26;

// ---------------------------------------------------------------------------
// Space-group settings catalogue

// One tabulated setting of a space group.
struct Spgr_Info_Type {
    std::int32_t number = 0;              // International Tables number, 1 to 230
    Text<12> hm_symbol;                   // upper case, e.g. "P 21/C", "P N N N:1", "R 3:R"
    Text<16> hall_symbol;                 // explicit-origin Hall symbol, e.g. "-P 2ybc"
    std::int32_t laue_index = 0;          // row of laue_class
    std::int32_t point_group_index = 0;   // row of point_group
    std::array<std::int32_t, 6> asu{};    // box of an asymmetric unit in 24ths: lower x y z, upper x y z
    Text<5> setting_choice;               // "b1", "cab", "2", "H", ... or blank
};

extern std::vector<Spgr_Info_Type> spgr_info;

// Allocates spgr_info with 612 rows when it is not allocated, then writes
// every row.
void set_spgr_info();
// Releases spgr_info when it is allocated.
void remove_spgr_info();

// The change of basis that carries the reference setting of each row's type
// into the row's setting, the one International Tables fix for it, written
// as the change of basis of a Hall symbol ("z,x,y" for P 1 1 2; "x,y,z" for
// a reference setting): the reference setting's Hall symbol followed by
// "(<change>)" builds the row's operators.  The reference setting of a type
// is its first row, or for a type with two origins the row of the second.
// Row n is [n-1]; constant data, in the catalogue's row order.
extern const std::array<Text<54>, num_spgr_info> setting_basis;

// ---------------------------------------------------------------------------
// Setting-equivalence table: row n belongs to space group n.  The
// transformations are Jones-symbol texts mapping the conventional
// coordinates to those of the named description, stored with the leading
// blank some of them carry.

struct System_Equiv_Type {
    Text<6> schoenflies_symbol;  // e.g. "C1_2h", "O10_h"
    Text<17> ml_setting;
    Text<18> ko_setting;
    Text<32> bc_setting;
    Text<18> za_setting;
};

extern std::vector<System_Equiv_Type> system_equiv;

// Allocates system_equiv with 230 rows when it is not allocated, then writes
// every row.
void set_system_equiv();
// Releases system_equiv when it is allocated.
void remove_system_equiv();

// ---------------------------------------------------------------------------
// Generator texts of the 230 space groups.  Row n: columns 1-10 the short
// Hermann-Mauguin symbol of the standard setting ("P 21/c"), column 11 ":",
// column 12 blank, then the generators as Jones symbols separated by "; ".

extern std::array<Text<120>, num_space_groups> spg_gen;
extern bool it_set;  // never set: every lookup refills spg_gen

extern bool err_symtab;               // error flag of get_generators
extern Text<150> err_symtab_mess;     // message of its last failure, never cleared

// Writes the 230 rows of spg_gen.
void set_it_gen();

// Finds the generators of a space group given by its number (read as a
// free-form integer) or by its short symbol in any case, compared over the
// length of spg with the row symbol cut or blank-padded to that length.
// genstr receives columns 12-120 of the row found.  A number outside 1-230
// gives row 1 and an unknown symbol leaves genstr unchanged; both set
// err_symtab.
void get_generators(std::string_view spg, TextRef genstr);

// ---------------------------------------------------------------------------
// Wyckoff-position table: the special positions of 273 settings, keyed by
// the catalogue's Hermann-Mauguin symbol.  Representatives are coordinate
// triplets in the form the orbit writer produces ("x,-x+1/2,1/4"), one per
// position in the order of the Wyckoff letters from a upward.

struct Wyckoff_Info_Type {
    Text<12> hm_symbol;
    std::int32_t num_positions = 0;  // 0 to 26
    std::array<Text<15>, max_wyckoff_representatives> representatives;  // blank beyond the count
};

extern std::vector<Wyckoff_Info_Type> wyckoff_info;

// Allocates wyckoff_info with 273 rows when it is not allocated, then writes
// every row.
void set_wyckoff_info();
// Releases wyckoff_info when it is allocated.
void remove_wyckoff_info();

// ---------------------------------------------------------------------------
// Constant symbol tables (row n is [n-1])

extern const std::array<Text<12>, 7> sys_cry;       // crystal systems, "Triclinic" to "Cubic"
extern const std::array<Text<5>, 16> laue_class;    // "-1" ... "m-3m", then "m3", "m3m"
extern const std::array<Text<5>, 39> point_group;   // "1" ... "m-3m"
extern const std::array<Text<51>, 8> latt;          // lattices P A B C I R F Z with their vectors

// Centring vectors, the origin first; component i of vector k is [k-1][i-1].
extern const std::array<Vec3f, 2> ltr_a;
extern const std::array<Vec3f, 2> ltr_b;
extern const std::array<Vec3f, 2> ltr_c;
extern const std::array<Vec3f, 2> ltr_i;
extern const std::array<Vec3f, 3> ltr_r;  // R lattice on hexagonal axes
extern const std::array<Vec3f, 4> ltr_f;

// Proper rotations: rows 1-24 those of m-3m (as x_oh rows 1-24), rows 25-36
// those of 6/mmm on hexagonal axes (as x_d6h rows 1-12).
extern const std::array<Mat3i, 36> mod6;

// Operations of m-3m; rows 25-48 are rows 1-24 times the inversion.
extern const std::array<Text<10>, 48> x_oh;        // Jones triplets, "( x, y, z)"
extern const std::array<Text<14>, 48> intsymoh;    // International Tables symbols
extern const std::array<Text<3>, 48> kov_oh;       // Kovalev
extern const std::array<Text<5>, 48> bc_oh;        // Bradley and Cracknell
extern const std::array<Text<2>, 48> ml_oh;        // Miller and Love
extern const std::array<Text<11>, 48> zak_oh;      // Zak

// Operations of 6/mmm on hexagonal axes; rows 13-24 are rows 1-12 times the
// inversion.
extern const std::array<Text<14>, 24> x_d6h;
extern const std::array<Text<14>, 24> intsymd6h;
extern const std::array<Text<3>, 24> kov_d6h;
extern const std::array<Text<5>, 24> bc_d6h;
extern const std::array<Text<2>, 24> ml_d6h;
extern const std::array<Text<7>, 24> zak_d6h;

// Images of a displacement (Dx, Dy, Dz) and of a magnetic moment (Mx, My, Mz):
// rows 1-48 for the operations of m-3m, rows 49-72 for those of 6/mmm.
extern const std::array<Text<19>, 72> depmat;
extern const std::array<Text<19>, 72> magmat;

namespace detail {
// The constant rows that the fills copy.
extern const std::array<Spgr_Info_Type, num_spgr_info> spgr_info_rows;
extern const std::array<System_Equiv_Type, num_space_groups> system_equiv_rows;
extern const std::array<Text<120>, num_space_groups> spg_gen_rows;
extern const std::array<Wyckoff_Info_Type, num_wyckoff_info> wyckoff_info_rows;
}  // namespace detail

}  // namespace zept::symmetry_tables
