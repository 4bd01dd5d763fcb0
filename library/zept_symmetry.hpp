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

namespace zept::crystallographic_symmetry {

// ---------------------------------------------------------------------------
// Records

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
    Text<16> hall_symbol = "unknown";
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

// The image R x + t of a point, not reduced into the cell.
Vec3f applyso(const Sym_Op_Type& op, const Vec3f& x);

}  // namespace zept::crystallographic_symmetry
