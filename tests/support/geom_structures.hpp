// Generated structures for the geometry tests: a cell and a space group of
// several crystal systems, atoms at general positions, on special positions
// and on the faces and edges of the cell.
#pragma once

#include "zept_atom_mod.hpp"
#include "zept_cryst_types.hpp"
#include "zept_symmetry.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace geom_structures {

using namespace zept;

struct Structure {
    std::string symbol;
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
    float dmax = 3.0F;
};

// A small deterministic generator (the same numbers on every platform).
struct Lcg {
    std::uint64_t s;
    explicit Lcg(std::uint64_t seed) : s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    std::uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(s >> 33);
    }
    float uniform() { return static_cast<float>(next() % 100000) / 100000.0F; }  // [0, 1)
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

struct Group_Case {
    const char* symbol;
    char system;  // a triclinic, m monoclinic, o orthorhombic, t tetragonal, h hexagonal, c cubic
};

inline const std::vector<Group_Case>& group_cases() {
    static const std::vector<Group_Case> g{
        {"P 1", 'a'},     {"P -1", 'a'},    {"P 21/c", 'm'},  {"C 2/c", 'm'},    {"P 21 21 21", 'o'},
        {"P b c a", 'o'}, {"F d d 2", 'o'}, {"I 41/a", 't'},  {"P 4/m m m", 't'}, {"R -3", 'h'},
        {"P 63/m m c", 'h'}, {"P 3 2 1", 'h'}, {"F m -3 m", 'c'}, {"I a -3 d", 'c'}, {"P a -3", 'c'},
    };
    return g;
}

// A coordinate: general, or one of the values that put an atom on a special
// position or on a face or edge of the cell.
inline float coordinate(Lcg& r) {
    static const float special[] = {0.0F, 0.5F, 0.25F, 0.75F, 1.0F, 1.0F / 3.0F, 2.0F / 3.0F, 0.125F, 0.0F};
    if (r.below(3) == 0) return special[r.below(9)];
    return r.uniform();
}

// The group of a case, built once.
inline const crystallographic_symmetry::Space_Group_Type& group_of(const Group_Case& g) {
    static std::map<std::string, crystallographic_symmetry::Space_Group_Type> built;
    const auto [it, fresh] = built.try_emplace(g.symbol);
    if (fresh) crystallographic_symmetry::set_spacegroup(g.symbol, it->second);
    return it->second;
}

inline Structure make(int seed, const Group_Case& g, int natoms, float scale = 1.0F) {
    Lcg r(static_cast<std::uint64_t>(seed));
    Structure s;
    s.symbol = g.symbol;
    s.spg = group_of(g);
    const float a = scale * (4.0F + 5.0F * r.uniform());
    Vec3f len{a, a, a}, ang{90.0F, 90.0F, 90.0F};
    switch (g.system) {
        case 'a': len = {a, scale * (4.0F + 5.0F * r.uniform()), scale * (4.0F + 5.0F * r.uniform())};
                  ang = {80.0F + 20.0F * r.uniform(), 80.0F + 25.0F * r.uniform(), 75.0F + 30.0F * r.uniform()}; break;
        case 'm': len = {a, scale * (4.0F + 5.0F * r.uniform()), scale * (4.0F + 5.0F * r.uniform())};
                  ang = {90.0F, 92.0F + 25.0F * r.uniform(), 90.0F}; break;
        case 'o': len = {a, scale * (4.0F + 5.0F * r.uniform()), scale * (4.0F + 5.0F * r.uniform())}; break;
        case 't': len = {a, a, scale * (4.0F + 5.0F * r.uniform())}; break;
        case 'h': len = {a, a, scale * (4.0F + 8.0F * r.uniform())}; ang = {90.0F, 90.0F, 120.0F}; break;
        default: break;
    }
    const Vec3f sl{0.001F, 0.0015F, 0.002F}, sa{0.01F, 0.02F, 0.015F};
    crystal_metrics::set_crystal_cell(len, ang, s.cell, "A", &sl, &sa);
    atom_typedef::allocate_atom_list(natoms, s.atoms);
    for (int i = 0; i < natoms; ++i) {
        auto& at = s.atoms.atoms[static_cast<std::size_t>(i)];
        const std::string names[] = {"O", "C1", "N12", "Fe1_a", "O1_2", "C12AB"};
        at.label = names[i % 6] + (i >= 6 ? std::to_string(i) : std::string());
        at.x = {coordinate(r), coordinate(r), coordinate(r)};
        at.x_std = {0.0001F * static_cast<float>(1 + r.below(20)), 0.0001F * static_cast<float>(1 + r.below(20)),
                    0.0001F * static_cast<float>(1 + r.below(20))};
    }
    s.dmax = scale * (2.0F + 3.0F * r.uniform());
    return s;
}

// A crystal at the density of real structures: natoms atoms in the
// asymmetric unit, 10 to 25 cubic angstrom to an atom of the cell, dmax 2
// to 4.5 angstrom.  Triclinic cells are as often as not sharp (angles of 25
// to 40 degrees); coordinates are as make gives them, and one in ten lies
// anywhere from -3 to 4.
inline Structure make_crystal(int seed, const Group_Case& g, int natoms) {
    Lcg r(static_cast<std::uint64_t>(seed));
    Structure s;
    s.symbol = g.symbol;
    s.spg = group_of(g);
    Vec3f len{1.0F, 1.0F, 1.0F}, ang{90.0F, 90.0F, 90.0F};
    const float b = 0.7F + 0.6F * r.uniform(), c = 0.7F + 0.6F * r.uniform();
    switch (g.system) {
        case 'a':
            len = {1.0F, b, c};
            ang = r.below(2) == 0 ? Vec3f{25.0F + 15.0F * r.uniform(), 25.0F + 15.0F * r.uniform(), 25.0F + 15.0F * r.uniform()}
                                  : Vec3f{70.0F + 40.0F * r.uniform(), 70.0F + 40.0F * r.uniform(), 70.0F + 40.0F * r.uniform()};
            break;
        case 'm': len = {1.0F, b, c}; ang = {90.0F, 92.0F + 30.0F * r.uniform(), 90.0F}; break;
        case 'o': len = {1.0F, b, c}; break;
        case 't': len = {1.0F, 1.0F, c}; break;
        case 'h': len = {1.0F, 1.0F, c}; ang = {90.0F, 90.0F, 120.0F}; break;
        default: break;
    }
    // The cell of that shape whose volume gives each atom its share.
    const double deg = std::numbers::pi / 180.0;
    const double ca = std::cos(ang[0] * deg), cb = std::cos(ang[1] * deg), cg = std::cos(ang[2] * deg);
    const double shape = len[0] * len[1] * len[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    const double volume = static_cast<double>(natoms) * s.spg.multiplicity * (10.0 + 15.0 * r.uniform());
    const float scale = static_cast<float>(std::cbrt(volume / shape));
    for (float& l : len) l *= scale;
    const Vec3f sl{0.001F, 0.0015F, 0.002F}, sa{0.01F, 0.02F, 0.015F};
    crystal_metrics::set_crystal_cell(len, ang, s.cell, "A", &sl, &sa);
    atom_typedef::allocate_atom_list(natoms, s.atoms);
    for (int i = 0; i < natoms; ++i) {
        auto& at = s.atoms.atoms[static_cast<std::size_t>(i)];
        at.label = std::string("C").append(std::to_string(i + 1));
        for (float& x : at.x) x = r.below(10) == 0 ? -3.0F + 7.0F * r.uniform() : coordinate(r);
        at.x_std = {0.0001F * static_cast<float>(1 + r.below(20)), 0.0001F * static_cast<float>(1 + r.below(20)),
                    0.0001F * static_cast<float>(1 + r.below(20))};
    }
    s.dmax = 2.0F + 2.5F * r.uniform();
    return s;
}

}  // namespace geom_structures
