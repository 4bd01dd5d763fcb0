// Crystallographic symmetry: operator and space-group records, Jones-symbol
// texts, lattice centrings, operator algebra, the rotation catalogue lookups,
// symmetry-translation codes, rotation orders and crystal systems.
//
// Operators map a fractional point x to R x + t.  R is an integer matrix whose
// element [i][j] is the coefficient of coordinate j in component i of the
// image; t is in fractions of the cell edges.  A list of translations or
// centring vectors is a list of 3-vectors (vector k at [k-1]).
#pragma once

#include "zept_core.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zept::crystallographic_symmetry {

// ---------------------------------------------------------------------------
// Records

// What a space-group record holds: at most max_ops operators, centring
// translations included, on at most max_lattice_points lattice points;
// translations that are multiples of 1/12 of the cell edges, the twelfths
// every construction combines them in; operator texts of 40 characters,
// with one digit to each coefficient.  A record is always one group: each
// of its operators once modulo whole cells, and every product of two of
// them among them.  A construction that would need more is refused with an
// error naming what is wrong; it never keeps the part that fits.
inline constexpr int max_ops = 192;            // operators of a space-group record
inline constexpr int max_lattice_points = 12;  // origin included
inline constexpr int max_wyckoff_positions = 26;
inline constexpr int max_orbit_points = 48;

// One symmetry operator {R|t}.
struct Sym_Op_Type {
    Mat3i rot{};  // rotation part R
    Vec3f tr{};   // translation part t
};

// One special Wyckoff position: the orbit of its representative without the
// centring translations.
struct Wyckoff_Position_Type {
    std::int32_t multiplicity = 0;  // orbit_size times the lattice points
    Text<6> site;                    // left blank by the construction
    std::int32_t orbit_size = 0;
    Text<40> representative_text;    // left blank: the representative is orbit[0]
    std::array<Text<40>, max_orbit_points> orbit{};
};

struct Wyckoff_Type {
    std::int32_t num_positions = 0;
    std::array<Wyckoff_Position_Type, max_wyckoff_positions> positions{};
};

namespace detail {
template <std::size_t W, std::size_t N>
std::array<Text<W>, N> filled_texts(std::string_view s) {
    std::array<Text<W>, N> a;
    for (auto& t : a) t = s;
    return a;
}
}  // namespace detail

// The space-group record: a plain fixed-size value.  A default-constructed
// record holds the values a construction starts from (symbols "unknown", no
// operators, the asymmetric unit the whole cell).
struct Space_Group_Type {
    std::int32_t number = 0;              // International Tables number
    Text<20> hm_symbol = "unknown";       // Hermann-Mauguin symbol, e.g. "P 21/c"
    Text<120> hall_symbol = "unknown";    // a catalogue symbol, or one with its change of basis
    Text<12> crystal_system = "unknown";
    Text<5> laue_symbol = "?";
    Text<5> point_group_symbol = "?";
    Text<5> setting_choice = "?";
    Text<80> setting_type = "?";          // how the group was built
    bool hexagonal = false;               // the operators refer to hexagonal axes
    Text<1> lattice_letter = "?";         // P A B C I R F, or Z (unconventional)
    Text<2> lattice_symbol = "?";         // crystal-family letter + lattice letter, e.g. "mP"
    std::int32_t num_lattice_points = 0;  // origin included
    std::array<Vec3f, max_lattice_points> centring_vectors{};  // [0] is the origin
    Text<51> lattice_text = "?";
    Text<80> centrosymmetry = "?";
    std::int32_t centre_code = -1;        // 0 centric off origin, 1 acentric, 2 centric at origin
    Vec3f centre_at{};                    // inversion centre when centre_code is 0
    std::int32_t num_reduced_ops = 0;     // without the inversion and centring images
    std::int32_t multiplicity = 0;        // valid entries of ops
    std::int32_t num_generators = 0;
    // The reduced set (identity first), then the inversion images of a centric
    // group, then one block per further lattice point.
    std::array<Sym_Op_Type, max_ops> ops{};
    // Jones symbols of the operators: 40 characters, one digit a coefficient.
    std::array<Text<40>, max_ops> op_symbols = detail::filled_texts<40, max_ops>("?");
    Wyckoff_Type wyckoff{};
    std::array<Vec3f, 2> asym_unit{Vec3f{0.0F, 0.0F, 0.0F}, Vec3f{1.0F, 1.0F, 1.0F}};  // lower, upper corner
};

// ---------------------------------------------------------------------------
// Module state

extern bool err_symm;                // error flag of the symmetry routines
extern Text<150> err_symm_mess;      // message of the last failure
extern bool hexa;                    // the last completed group uses hexagonal axes

// The lattice set by the most recent latsym call.
extern std::int32_t inlat;           // 1 P, 2 A, 3 B, 4 C, 5 I, 6 R, 7 F, 8 Z
extern std::int32_t nlat;            // lattice points, origin included
extern std::array<Vec3f, max_lattice_points> ltr;  // centring vectors, [0] the origin
extern Text<1> lat_ch;               // lattice letter

void init_err_symm();

namespace detail {
// Sets err_symm and the message (cut to its width).
void set_error(std::string_view message);
}  // namespace detail

// The image R x + t of a point, not reduced into the cell.
Vec3f applyso(const Sym_Op_Type& op, const Vec3f& x);

// ---------------------------------------------------------------------------
// Jones-symbol texts ("x,-y,z+1/2")

// Reads an operator text from the 1-based position `start`: three
// components separated by "," (or "*"), each a sum of terms, a coordinate
// with an optional whole coefficient ("x", "-2y", "12z") or a number ("1/2",
// ".25", "0.5"), every term after the first behind its sign (signs in a
// row multiply); blanks are skipped.  The text is read whole or refused: a
// sign with no term after it,
// a fractional coefficient, a coefficient beyond 99, text after the third
// component, fewer than three components or a singular rotation set
// err_symm; rot and tr then hold what was read so far.
void read_xsym(std::string_view text, int start, Mat3i& rot, Vec3f* tr = nullptr);
// True for "x", "y", "z" in either case, trailing blanks ignored.
bool is_xyz(std::string_view c);
// The text of an operator with an integer rotation / a real matrix, without
// blanks, blank-padded or cut to the width of `text`.  No error state: a
// value that is not finite has no text, and is left out or starred.
void get_symsymbi(const Mat3i& rot, const Vec3f& tr, TextRef text);
void get_symsymbr(const Mat3f& m, const Vec3f& tr, TextRef text);
namespace detail {
// Whether get_symsymbi spells the operator whole in the 40 characters of a
// record's operator text (`written`, its text cut to them): at most 40
// characters, and no coefficient beyond 9, which it writes as asterisks.
bool spelt_whole(const Sym_Op_Type& op, const Text<40>& written);
}  // namespace detail
// Seitz symbol "{ x, y, z| 1/2  0 -1/4}" of row `index` (1-based) of the
// cubic operation table, or of the hexagonal one when hexa is set.
void get_seitz(int index, const Vec3f& tr, TextRef text);
// One record describing an operator with its catalogue symbols (two when
// magnetic).
void write_sym(int unit, int num, const Mat3i& rot, const Vec3f& tr, float phase, bool magnetic);

// ---------------------------------------------------------------------------
// Lattice centrings

// Sets the module's lattice from the first character of `symbol` that is
// neither "-" nor blank.  The letter Z needs the centring vectors (origin
// excluded): the first `count` of `vectors`, at most 11 and never more than
// the span holds; without them, or with one that is not finite, err_symm is
// set and the lattice is the origin alone.
void latsym(std::string_view symbol, std::optional<int> count = std::nullopt,
            std::optional<std::span<const Vec3f>> vectors = std::nullopt);
// The lattice letter of the first `count` centring vectors.
void get_lattice_type(int count, std::span<const Vec3f> vectors, TextRef letter);
// Appends the centring vectors that the first `count` ones generate, up to
// the capacity of `vectors`.
void get_centring_vectors(int& count, std::span<Vec3f> vectors);
// True when v is a lattice translation of the lattice named by `letter`.
bool lattice_trans(const Vec3f& v, std::string_view letter);
// Coordinates read from files carry four or five decimals: 1/3 written 0.3333
// and 2/3 written 0.6667 differ from their images by up to 1e-4.  Two
// positions are one site when their difference v is a lattice translation
// within this tolerance on each coordinate (0.004 A in a 20 A cell).
inline constexpr float site_tolerance = 2.0e-4F;
bool same_site(const Vec3f& v, std::string_view letter);
// Reduces the first `count` translations into [0, 1); code := 2 - order.
void mod_trans(int count, int order, std::span<Vec3f> translations, int* code = nullptr);

// ---------------------------------------------------------------------------
// Operator algebra

bool equal_symop(const Sym_Op_Type& a, const Sym_Op_Type& b);
// True when none of the first `count` operators of `list` equals `op`.
bool is_new_op(const Sym_Op_Type& op, int count, std::span<const Sym_Op_Type> list);
// The inverse operator; a singular rotation or a translation that is not
// finite sets err_symm and gives the zero operator.
void inverse_symm(const Mat3i& rot, const Vec3f& tr, Mat3i& inv_rot, Vec3f& inv_tr);
// a times b: b applied first.  Translations are not reduced.
Sym_Op_Type product_symop(const Sym_Op_Type& a, const Sym_Op_Type& b);
// True when a and b differ only by a lattice translation of `letter`.
bool equiv_symop(const Sym_Op_Type& a, const Sym_Op_Type& b, std::string_view letter);

// ---------------------------------------------------------------------------
// Rotation catalogue lookups and magnetic operators

// Signed 1-based row of `rot` among rows first..last of the rotation
// catalogue: -k for minus row k, 0 (and err_symm) when absent.
void searchop(const Mat3i& rot, int first, int last, int& row);
// International Tables and Kovalev symbols of a rotation (21 characters).
void get_symkov(const Mat3i& rot, TextRef text);
// International Tables symbol of a rotation (14 characters).
void get_symel(const Mat3i& rot, TextRef text);
// Image of a magnetic moment under a rotation (19 characters).
void decodmatmag(const Mat3i& rot, TextRef text);
// Reads "MSYM -u,-v,w,1.0": the rotation acting on moments and the phase.
void read_msymm(std::string_view text, Mat3i& rot, float& phase);

// ---------------------------------------------------------------------------
// Symmetry-translation codes ("_2.655": operator 2 and translation (1,0,0))

void write_symtrans_code(int num, const Vec3f& t, TextRef code);
void read_symtrans_code(std::string_view code, int& num, Vec3f& t);

// ---------------------------------------------------------------------------
// Space-group construction: the interpreters of Hermann-Mauguin and Hall
// symbols, the closure of generators, user-given operator lists, Laue class
// and point group, Wyckoff orbits, and the driver set_spacegroup.
//
// The interpreters report, in this order: the crystal system (1 Triclinic ...
// 7 Cubic), the centre code (as centre_code), the lattice index (1 P, 2 A,
// 3 B, 4 C, 5 I, 6 R, 7 F, 8 Z), the number of operators, their rotations
// and translations (the reduced set, identity first), the lattice symbol
// ("mP"), then their own further results.  The operator lists need room for
// 24 operators; set_spacegroup passes 48.

// Builds a space-group record from a Hermann-Mauguin symbol, a Hall symbol or
// an International Tables number (description), or from operator texts:
// `count` of `generators`, read as generators ("GEN") or as the complete list
// ("FIX").  `mode` ("HMS", "HAL", "ITC", "GEN", "FIX", any case) chooses the
// route; without it the description decides, and `force_hall` (present or
// not) builds a catalogue symbol from its Hall symbol.  A Hall symbol is
// read whole (a longer one than the record's field is refused); the other
// descriptions count by their first 20 characters.  A group in a setting
// the catalogue lacks gets the number of its type, a Hall symbol that
// spells it (on the Hall route the one given, as the catalogue spells Hall
// symbols) and its type's Wyckoff positions (detail::identify_setting);
// those of a Hall symbol with a change of basis, "H (V)", are H's carried
// by V, letter for letter.
//
// GEN closes the whole group, whatever translations or inversion only the
// products of the generators show; FIX takes a list only when it is a group
// and lists no operator twice.  Errors: more texts than the route takes (FIX
// 48, GEN 192); a text that is no operator, or one with a coefficient
// beyond 9, which a record's text cannot hold; a translation that is no
// multiple of 1/12 (a decimal to three places or more stands for its
// twelfth: 0.333 is 1/3); a group beyond the record (see max_ops); a text
// that is neither a catalogue symbol nor a Hall symbol that names every axis
// Hall's defaults do not give ("C 4 2 2", "P 2 2 2 2").  A Hall symbol whose
// generators repeat or bring translations its lattice letter lacks ("R 2")
// is the group they make; a Hermann-Mauguin symbol outside the catalogue
// whose operators are no group is refused.  Screw axes written with an
// underscore ("P 1 2_1/c 1", "P4_2/mnm") are read as the catalogue symbol
// without it.  A failure leaves the record at its defaults (number 0,
// symbols "unknown", no operators).
void set_spacegroup(std::string_view description, Space_Group_Type& spg,
                    std::optional<CTextSpan> generators = std::nullopt, std::optional<int> count = std::nullopt,
                    std::optional<std::string_view> mode = std::nullopt,
                    std::optional<std::string_view> force_hall = std::nullopt);
// True when one of rotations 2 to count has a first or second column whose
// absolute entries add up to more than 1 (hexagonal axes).
bool is_hexa(int count, std::span<const Mat3i> rots);

// Hermann-Mauguin symbol ("P 21/c", "F d -3 m") to the reduced set, the
// inversion centre at the origin.
void get_so_from_hms(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                     std::span<Vec3f> trs, TextRef lattice_symbol, std::string_view symbol);
// The parts of a Hermann-Mauguin symbol after its lattice letter: row d is
// symmetry direction d, column p its character p.
using Hm_Parts = Mat<char, 3, 4>;
// Checks the characters of the parts; sets err_symm at the first rule broken.
void check_symbol_hm(const Hm_Parts& parts);
bool is_axis(std::string_view c);   // "1" to "6"
bool is_plane(std::string_view c);  // "A", "B", "C", "D", "M", "N"
bool is_digit(std::string_view c);  // the text occurs in "0123456789"

// Hall symbol ("-P 2ybc", "P 61 2 (0 0 -1)", "P 2c -2ac (y,-x,z)") to the
// reduced set, with the position of an inversion centre off the origin and
// the number of matrix symbols read.  The text is read whole.  A change of
// basis in parentheses closes it: three whole numbers shift the origin by
// twelfths of the cell edges; a triplet of the new coordinates (terms such
// as "x", "-1/2*y", "2*z", "x/2", "+1/4"; no basis vectors "a,b,c") gives
// the group V G V^-1 with the whole cells of the new setting, which must
// have translations in twelfths, at most 192 operators and 12 lattice
// points.
void get_so_from_hall(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                      std::span<Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, int& num_generators,
                      std::string_view symbol);

// Closes nops generators (rots, trs; replaced by the reduced set) into a
// group, finding its centring and inversion centre among them and their
// products.  A translation off twelfths, or a group of more than max_ops
// operators or max_lattice_points lattice points, sets err_symm.
void get_so_from_gener(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                       std::span<Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, int& num_generators,
                       TextRef lattice_letter);
// Classifies a complete list of nops operators, which it leaves unchanged.
// A list that repeats an operator (modulo whole cells), is not closed, has
// more than max_lattice_points pure translations or a translation off
// twelfths sets err_symm.
void get_so_from_fix(int& system, int& centre, int& lattice, int nops, std::span<const Mat3i> rots,
                     std::span<const Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, TextRef lattice_letter);

// Laue class and point group derived from the operators of a record.
void get_laue_pg(const Space_Group_Type& spg, TextRef laue, TextRef point_group);
// Symbol of row num of the Laue-class (1-16) or point-group (1-39) table;
// an index out of range sets err_symm and leaves the text unchanged.
void get_laue_str(int num, TextRef symbol);
void get_pointgroup_str(int num, TextRef symbol);
// Row of a symbol in those tables (the Laue classes "m3" and "m3m" count as
// "m-3" and "m-3m"), 0 when absent.
int get_laue_num(std::string_view symbol);
int get_pointgroup_num(std::string_view symbol);

// The orbit of a Wyckoff representative ("0,y,1/2") under a completed group:
// one coordinate triplet per coset of the lattice translations, the
// representative first.
void wyckoff_orbit(const Space_Group_Type& spg, std::string_view representative, int& orbit_size, TextSpan orbit);

namespace detail {
// An operator with its translation in twelfths of the cell edges, as the
// Hall interpreter and the closure of generators combine them.
struct Seitz {
    Mat3i r{};
    Vec3i t{};
    friend bool operator==(const Seitz&, const Seitz&) = default;
};
// a b (b applied first), the translation not reduced.
Seitz seitz_product(const Seitz& a, const Seitz& b);
// The rotations the Hall notation names, shared by its interpreter and by
// the derivation of a symbol from a group: about x, y and z (second index)
// of the orders 2, 3, 4 and 6 (first index), the 3- and 6-fold ones about z
// those of hexagonal axes; the 2-fold ones about the face diagonals chosen
// by the reference axis x, y or z (b-c, a-c, a-b for the apostrophe, b+c,
// a+c, a+b for the double quote); the 3-fold one about [111].
inline constexpr std::array<std::array<Mat3i, 3>, 4> hall_axis_rotations = {{
    {{{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}}},
    {{{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}, {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
      {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}}},
    {{{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}},
    {{{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
      {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}},
}};
inline constexpr std::array<Mat3i, 3> hall_diagonal_2p = {{{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},
                                                          {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
                                                          {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}}};
inline constexpr std::array<Mat3i, 3> hall_diagonal_2pp = {{{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
                                                           {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
                                                           {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}}};
inline constexpr Mat3i hall_xyz_3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
// The translation letters of the Hall notation (upper case) and their
// vectors in twelfths.
inline constexpr std::string_view hall_letters = "ABCNUVWD";
inline constexpr std::array<Vec3i, 8> hall_letter_vectors = {
    {{6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {6, 6, 6}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3}}};
// The conventional centring translations in twelfths: those of the A, B,
// C and I lattices, then the two of the R lattice.
inline constexpr std::array<Vec3i, 6> centring_twelfths = {
    {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
// The negation of an integer rotation.
inline Mat3i rot_negated(Mat3i r) {
    for (auto& row : r)
        for (int& e : row) e = -e;
    return r;
}
// a reduced into 0..m-1 (m > 0), in the exact arithmetic of changes of basis.
inline std::int64_t mod(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }
// t reduced into 0..11.
inline int mod12(int t) { return ((t % 12) + 12) % 12; }
inline void mod12(Vec3i& t) {
    for (int& c : t) c = mod12(c);
}
// The nearest integer to 12 t (halves away from zero), bounded so that any
// real, even an infinite or undefined one, gives a usable value.
int nint12(float t);
// Whether a translation component is a multiple of 1/12, which a record
// holds exactly: a fraction, or a decimal written to three places or more
// (0.333, 0.0833), of at most 10^6 twelfths.  1/8 or 0.1 is none.
bool in_twelfths(float t);
// Removes from t (components 0..11) the centring translations of the
// lattice (index 1 P ... 8 Z); false when no reduction rule applied.
bool reduce_by_lattice(Vec3i& t, int lattice);
// The components of t that the lattice's centring touches are all zero.
bool centring_components_zero(const Vec3i& t, int lattice);
// Whether one of the entries equals s, or has its rotation with a
// translation that differs from s's, or adds up with it, to a centring
// translation of the lattice (for Z, one of the current lattice's vectors,
// and only as a difference).
bool in_table(std::span<const Seitz> table, const Seitz& s, int lattice);
// Appends to the first `size` entries of `table` the products of its
// entries (translations reduced by the lattice), pass after pass, until a
// pass adds nothing new; false when the table is full first.
bool close_under_products(std::span<Seitz> table, int& size, int lattice);
// The whole group that the operators generate, modulo whole cells
// (translations reduced into 0..11): the identity first, then the
// operators in the order they are met.  False, with the operators found so
// far, when it has more than max_ops operators, as an operator of no finite
// order makes it.
bool close_group(std::span<const Seitz> generators, std::vector<Seitz>& group);
// The catalogue row (0-based) whose setting holds exactly the operators of
// the list, compared modulo whole cells; -1 when no row does.  Where the
// catalogue lists one operator set under two numbers, the row of the number
// most of its rows give.
int catalogue_row_of(std::span<const Sym_Op_Type> ops);
// The row that names the setting of catalogue row `row`: itself, but for a
// row whose operator set the catalogue lists under another number.
int identity_row(int row);
// A hash of a list of codes (FNV-1a, with the length).
std::uint64_t hash_of_codes(std::span<const std::uint32_t> codes);
// A rotation with entries -1, 0, 1 as 18 bits; false for one with an entry
// beyond, which is no rotation of a conventional cell.
bool rot_code(const Mat3i& r, std::uint32_t& code);
// The whole operator set (modulo whole cells, translations in twelfths)
// that a catalogue Hall symbol gives; empty when the interpreter refuses it.
// The module's lattice and error state are kept.
std::vector<Seitz> hall_group(std::string_view hall);
// An exact affine map of coordinates, x -> (m x + v) / den with den > 0:
// a change of basis, the new coordinates in terms of the old ones.
struct Exact_Affine {
    Mat<std::int64_t, 3> m{};
    Vec<std::int64_t, 3> v{};
    std::int64_t den = 1;
};
// What such a map may hold, so that its exact arithmetic stays within 64
// bits: the denominator and the entries of m up to 10^6, the constants up
// to 10^12.
inline constexpr std::int64_t affine_max_den = 1000000;
inline constexpr std::int64_t affine_max_entry = 1000000;
inline constexpr std::int64_t affine_max_constant = 1000000000000;
// The map in lowest terms, its translation reduced into (-1/2, 1/2]: a
// change of basis that differs by whole cells gives the same group.
void normalize_affine(Exact_Affine& a);
// The map as the triplet of the coordinates it gives, terms in the order x,
// y, z, then the constant: "x+y+1/2,-1/2*x+1/2*y,z".
std::string change_of_basis_text(const Exact_Affine& a);
// Reads such a triplet (either case, blanks anywhere; coefficients written
// "2*x", "1/2*x" or "x/2"); false for any other text or a singular map.
bool read_change_of_basis(std::string_view text, Exact_Affine& a);
// The space-group type of a group and where its reference setting lies: the
// group is V G_ref V^-1, V = from_reference, G_ref the operators of the
// catalogue row reference_row (0-based).
struct Type_Identity {
    int number = 0;  // 0: no type found
    int reference_row = -1;
    Exact_Affine from_reference;
};
// The type of a complete operator list (each operator modulo whole cells),
// found from its lattice, its point group, the conventional basis that its
// rotation axes give and the origin that the translations of its generators
// fix.  Only changes of basis of positive determinant are taken, so that
// enantiomorphic types stay apart.  False, and number 0, for a list that is
// no group of any type or whose translations are no fractions.
bool identify_type(std::span<const Sym_Op_Type> ops, Type_Identity& id);
// The catalogue's Hall symbol of the type's reference setting followed by
// the change of basis, "-P 2ybc (x,y+1/4,z)": it rebuilds the group.  A
// reference symbol that shifts its origin itself ("P 31 2c (0 0 1)") has
// the shift taken into the change of basis, as a symbol holds one.
std::string hall_symbol_of(const Type_Identity& id);
// The catalogue row (0-based) of the reference setting of a type: its first
// row, and for the types with two origins the second origin's; -1 for a
// number outside 1 to 230.
int reference_row_of(int number);
// A Wyckoff representative ("x,-x+1/2,1/4") as read: its free directions
// and its constant in 24ths; `read` false for a constant off the 24ths.
struct Representative {
    Mat3i w{};
    Vec3i c24{};
    bool read = true;
};
Representative read_representative(std::string_view text);
// A Wyckoff representative of one setting in the coordinates that
// `to_group` gives: the same set of points, written with one integer
// direction per free coordinate and fractions down to 24ths; empty when it
// cannot be written so (a coefficient beyond 9, a finer fraction).
std::string carried_representative(std::string_view representative, const Exact_Affine& to_group);
std::string carried_representative(const Representative& representative, const Exact_Affine& to_group);
// The text between the parentheses of a Hall symbol's change of basis: three
// whole numbers, a shift in twelfths of the cell edges ("0 0 -1"), or a
// triplet as read_change_of_basis reads it.
bool read_hall_change_of_basis(std::string_view text, Exact_Affine& a);
// A change that only shifts the origin by twelfths of the cell edges: the
// shift, reduced into 0..11.
bool twelfths_shift_of(const Exact_Affine& a, Vec3i& shift);
// Rewrites the output of the Hall interpreter (the reduced set, centre,
// lattice index, and the module's lattice) into the setting that a change
// of basis V gives: V G V^-1 with the whole cells of the new setting.
// False, with err_symm set, when the new group has an operator that is no
// crystallographic rotation, more operators or lattice points than a record
// holds, or a translation that is no multiple of 1/12.
bool change_hall_basis(const Exact_Affine& v, int& system, int& centre, int& lattice, int& nops,
                       std::span<Mat3i> rots, std::span<Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at);
// The exact map x -> m x + v of one given in reals whose entries are
// fractions (denominators up to 1000); false when one is none.
bool exact_affine_of(const Mat3d& m, const Vec3d& v, Exact_Affine& a);
// Replaces the Wyckoff positions of a record by `from`, the positions of
// the same group in the setting it had before the change `change` (new
// coordinates in terms of the old), carried into its own; false, and the
// positions left as they were, when one cannot be written there.
bool carry_wyckoff(Space_Group_Type& spg, const Wyckoff_Type& from, const Exact_Affine& change);
// Gives a record built from operators the identity its operators have.  A
// catalogue setting gets the row's number, symbols, classes, setting choice,
// asymmetric unit and Wyckoff positions.  Any other group gets the number of
// its type, the Wyckoff positions `positions` (representatives in its own
// setting, those of the symbol it keeps) or else those of the reference
// setting carried into its own, and, unless `keep_hall` says that its Hall
// symbol already spells its operators, the Hall symbol that hall_symbol_of
// gives.  True for a catalogue setting.  The operators and the error state
// stay.
bool identify_setting(Space_Group_Type& spg, bool keep_hall = false,
                      const std::vector<std::string>* positions = nullptr);
// set_spacegroup on the route "GEN" from the operators themselves, which no
// text need spell.
void set_spacegroup_gen(std::span<const Sym_Op_Type> generators, Space_Group_Type& spg);
// The first catalogue row (0-based, -1 for none) whose Hermann-Mauguin
// symbol, or whose Hall symbol, is the whole text, given in upper case.
int row_by_hm(std::string_view symbol);
int row_by_hall(std::string_view symbol);
// The spellings of a Hermann-Mauguin symbol, one reading for every route.
// The catalogue's form of a symbol in any spelling set_spacegroup reads
// ("P21/c", "C m c e", "F d -3 m S", "R 3 HR", "H 3", "R -3 :H"); any other
// text as it is, and a Hall symbol as it is when `hall_mode` says the text is
// one.
std::string catalogue_form(std::string_view text, bool hall_mode);
// Why a symbol that the catalogue reads, followed by a word or a setting
// code that chooses no setting of its group, is refused, quoting the text;
// empty when the text is no such symbol.
std::string suffix_fault(std::string_view text);
// The start of a refusal of a symbol: " The symbol 'P 21/c S'", the text as
// written (its first n bytes, whole UTF-8 characters) between quotes.
std::string the_symbol(std::string_view text, std::size_t n);
// The text with a setting code at its end written as the suffix it stands
// for ("P n n n Z" as "P n n n :2", "R 3 HR" as "R 3 :H"), as the CIF reader
// hands a symbol on; the text as written when the code chooses nothing in
// its group ("P m n b S"), so that the refusal quotes it.
std::string setting_suffix_form(std::string_view text);
}  // namespace detail

// ---------------------------------------------------------------------------
// Rotation order and crystal system

// 1, 2, 3, 4, 6 for proper rotations, -1, -2, -3, -4, -6 for improper ones,
// 0 for a matrix that is neither.
int axes_rotation(const Mat3i& rot);
// Crystal system (1 Triclinic ... 7 Cubic) and its letter from the rotations
// of a reduced set.  Sets err_symm only for a matrix of order 0.
void get_crystal_system_r_op(int n, std::span<const Mat3i> rots, int& system, TextRef letter);
void get_crystal_system_r_st(int n, CTextSpan ops, int& system, TextRef letter);

// ===========================================================================
// Orbits, geometric symbols, operator products, displacement relations and
// the printed description of a group

// ---------------------------------------------------------------------------
// Orbits, stabilisers and site multiplicities
//
// These apply operators 2 to multiplicity of a built group (the identity,
// operator 1, is never applied); images are reduced into [0, 1) and two
// positions are the same when they differ by a lattice translation within
// site_tolerance (same_site).  An array
// shorter than the orbit receives its first entries only; the counts are
// always the full ones.

// The number of distinct positions of x in the whole cell.
int get_multip_pos(const Vec3f& x, const Space_Group_Type& spg);
// get_multip_pos over the general multiplicity; 0 for a group without
// operators.
float get_occ_site(const Vec3f& x, const Space_Group_Type& spg);
// The distinct images of x, x itself (unreduced) first.  `ptr` receives the
// operator that made each point (1 for x), `stabl` the operators that fix x
// itself (operator 1 first, then zeros).  Given `primitive` (its value is
// not read), images differing by a centring translation count as one.
void get_orbit(const Vec3f& x, const Space_Group_Type& spg, int& mult, std::span<Vec3f> orb,
               std::optional<std::span<int>> ptr = std::nullopt, std::optional<std::span<int>> stabl = std::nullopt,
               std::optional<std::string_view> primitive = std::nullopt);
// The number of operators that fix x itself and their numbers (operator 1
// first, then zeros).
void get_stabilizer(const Vec3f& x, const Space_Group_Type& spg, int& order, std::span<int> ptr);
// The orbit of x (modulo the group's lattice, or modulo whole cells only when
// `primitive` is given) split into the pieces that the operators listed in
// `subset` connect: ind[k] is the piece of orbit point k+1, 0 when no listed
// operator reached it.  The subset ends at its first entry outside 1 to
// multiplicity (a 0) or at its end.
void get_suborbits(const Vec3f& x, const Space_Group_Type& spg, std::span<const int> subset, int& mult,
                   std::span<Vec3f> orb, std::span<int> ind, std::optional<std::string_view> primitive = std::nullopt);

// ---------------------------------------------------------------------------
// Geometric symbols of operators: the symmetry element and its location
// ("c x,0,z", "3+ (0,0,1/3) 0,0,z", "-4+ 0,0,z; 0,0,0").  The symbol is
// blanked first and cut at the width of `symbol`; a rotation that is no
// crystallographic operation leaves it blank.

void symmetry_symbol_str(const Mat3i& rot, const Vec3f& tr, TextRef symbol);
// From a Jones-symbol text; a text that read_xsym rejects is not tested for.
void symmetry_symbol_xyz(std::string_view op_text, TextRef symbol);
void symmetry_symbol_op(const Sym_Op_Type& op, TextRef symbol);
// The coordinate text of a solution set of a small linear system (see
// math_3d::resolv_sist_3x3): constants ts, multipliers x, free indices ix.
void get_string_resolv(const Vec3f& ts, const Vec3f& x, const Vec3i& ix, TextRef text);

// ---------------------------------------------------------------------------
// Operator products and the relations that a rotation imposes on the six
// displacement parameters (order 11, 22, 33, 12, 13, 23)

// `second` applied first, then `first`; the translation reduced into [0, 1)
// unless `reduce` is given as false.
Sym_Op_Type sym_prod(const Sym_Op_Type& first, const Sym_Op_Type& second, std::optional<bool> reduce = std::nullopt);
// The same on Jones-symbol texts.  The product is written into the first
// len(first) characters of `product` (fewer when `product` is shorter); the
// rest of `product` keeps its contents.
void sym_prod_st(std::string_view first, std::string_view second, TextRef product,
                 std::optional<bool> reduce = std::nullopt);
// Parameter k is free (codes[k-1] = k, mult 1), zero (k, 0) or mult times
// parameter codes[k-1].  A parameter left without relation keeps code -1
// and sets err_symm.
void sym_b_relations_op(const Mat3i& rot, Vec<int, 6>& codes, Vec<float, 6>& mult);
void sym_b_relations_st(std::string_view op_text, Vec<int, 6>& codes, Vec<float, 6>& mult);

// ---------------------------------------------------------------------------
// Printed description of a group

// The group's data, its centring vectors (for an unconventional lattice, or
// with `full`) and its reduced operators in two columns; with `full` (its
// value is not read) every operator with its geometric symbol instead, then
// the special Wyckoff positions.  Unit 6 unless given.
void write_spacegroup(const Space_Group_Type& spg, std::optional<int> unit = std::nullopt,
                      std::optional<std::string_view> full = std::nullopt);
// The special positions, last first, lettered from "a"; with a non-zero
// `sort` in order of their orbit sizes.
void write_wyckoff(const Wyckoff_Type& wyckoff, std::string_view symbol, std::optional<int> unit = std::nullopt,
                   std::optional<int> sort = std::nullopt);

// ===========================================================================
// Group transformations and subgroups
//
// A 3x3 transformation matrix holds the new basis vectors in its rows,
// unless `mat_kind` is given and begins with "IT" or "it": then its columns
// hold them (the convention of the International Tables).  An origin shift
// is the new origin in old fractional coordinates.

// Derives the Hall symbol of a built group from its lattice letter, centre
// code and reduced operators ("-P 2ybc"; a symbol without a leading "-"
// gets a leading blank) and stores it in hall_symbol.  When the settings
// catalogue holds it, the catalogue's number, Hermann-Mauguin symbol,
// classes, setting choice and asymmetric unit are copied too.  `text`, when
// given, receives the 20-character symbol.  A symbol that cannot be written
// (more than four generator entries, a translation the letters cannot
// spell), that would give other operators than the record's, or that the
// Hall interpreter cannot read back to check (a diagonal axis first) sets
// err_symm and changes nothing; the error state is not cleared at entry.
void get_hallsymb_from_gener(Space_Group_Type& spg, std::optional<TextRef> text = std::nullopt);

// Two built groups hold the same operator texts (as sets).
bool spgr_equal(const Space_Group_Type& group1, const Space_Group_Type& group2);
// The subgroups that keep every lattice translation of a built group: those
// that one or two of its operators generate with the centrings, each
// followed by its extension by the inversion centre for a centric group.
// The list holds at most subgroups.size() records.
void get_t_subgroups(const Space_Group_Type& spg, std::span<Space_Group_Type> subgroups, int& num_subgroups);

// The most centred conventional lattice ("P", "A", "B", "C", "I", "R", "F")
// whose centring translations are among the first num_vec vectors (no error
// state: a vector that is not finite names no centring).
void max_conv_lattice_type(int num_vec, std::span<const Vec3f> vectors, TextRef lat_type);
// A change of basis in words: "a'=a+b, b'=-a+b, c'=c  -> Origin: (1/2,0,0)".
// A matrix or origin that is not finite, or a singular matrix, sets err_symm
// and leaves `setting` as it was; the error state is not cleared otherwise.
void get_setting_info(const Mat3f& mat, const Vec3f& origin, TextRef setting,
                      std::optional<std::string_view> mat_kind = std::nullopt);
// The whole group in a new basis and origin: every operator carried into
// the new cell, with the translations of the old lattice that the new cell
// holds.  A catalogue setting gets the catalogue's name; any other is named
// "From(old symbol)", has the number of its type (the enantiomorph's after
// a change of negative determinant) and gets the Hall symbol derived from
// its operators, or the reference symbol with its change of basis where no
// derived symbol spells them, and the old Wyckoff positions carried through
// the change.  A matrix or origin that is not finite, a singular matrix, a new
// cell that is no cell of the group's lattice (a basis vector within the
// tolerance of zero spans none) or whose basis an operator does not keep, a
// group in the new cell of more than max_ops operators or max_lattice_points
// lattice points, with a translation that is no multiple of 1/12 (as in
// every cell whose number of lattice points does not divide 12^3) or an
// operator whose text a record cannot hold, set err_symm and leave
// `new_group` as it was.  `fix_lat` adds the centring of the lattice
// letter its first character names (and the group then differs from the old
// one, which sets err_symm).
void similar_transf_sg(const Mat3f& mat, const Vec3f& origin, const Space_Group_Type& spg,
                       Space_Group_Type& new_group, std::optional<std::string_view> mat_kind = std::nullopt,
                       std::optional<std::string_view> fix_lat = std::nullopt);

// table(i-1, j-1) := the operator k (1-based) that operator i applied after
// operator j equals up to a lattice translation: over the operators modulo
// the centrings (and the group's lattice), or with `all_ops` true over all
// operators of the cell (and whole-cell translations).  Everything else is 0.
void set_spg_mult_table(const Space_Group_Type& spg, MatView<int> table, std::optional<bool> all_ops = std::nullopt);

// Rewrites the operators of a group, their texts and its setting_type from
// one conventional description to another: "IT" (International Tables),
// "ML", "KO", "BC" or "ZA" (first two characters, either case).  An operator
// that the change takes off the integers, onto a translation off twelfths
// (a group in another setting than the one its number tabulates) or onto a
// text the record cannot hold sets err_symm and leaves the operators.
// `equiv_text` receives the table text used last, `extra_text` the
// transformation applied, as a Jones symbol of the old coordinates.  The
// number stays; a catalogue setting gets its name and positions, any other
// a Hall symbol that spells its new operators and the old positions carried
// through the change (none where the table's text keeps only a subgroup of
// another type).  The lattice fields stay as they were.
void setting_change(std::string_view from_option, std::string_view to_option, Space_Group_Type& spg,
                    TextRef equiv_text, TextRef extra_text);

}  // namespace zept::crystallographic_symmetry
