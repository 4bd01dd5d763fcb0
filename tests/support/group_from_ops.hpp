// Space-group records assembled from operator texts and centring vectors,
// for tests of the routines that read a built group.
#pragma once

#include "zept_core.hpp"
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace group_from_ops {

namespace cs = zept::crystallographic_symmetry;

// The operators, then one block of them per further centring vector, the
// added translations reduced into the cell (the layout of a built record).
// `centring` holds the vectors after the origin.
inline cs::Space_Group_Type group(const std::vector<std::string>& ops, std::string_view letter,
                                  const std::vector<zept::Vec3f>& centring) {
    cs::Space_Group_Type g;
    const int n = static_cast<int>(ops.size());
    for (int k = 0; k < n; ++k) {
        cs::read_xsym(ops[k], 1, g.ops[k].rot, &g.ops[k].tr);
        cs::get_symsymbi(g.ops[k].rot, g.ops[k].tr, g.op_symbols[k]);
    }
    g.num_lattice_points = 1 + static_cast<int>(centring.size());
    for (std::size_t c = 0; c < centring.size(); ++c) {
        g.centring_vectors[c + 1] = centring[c];
        for (int k = 0; k < n; ++k) {
            auto& o = g.ops[(c + 1) * n + k];
            o.rot = g.ops[k].rot;
            for (int i = 0; i < 3; ++i) o.tr[i] = g.ops[k].tr[i] + centring[c][i];
            o.tr = zept::math_general::modulo_lat(o.tr);
            cs::get_symsymbi(o.rot, o.tr, g.op_symbols[(c + 1) * n + k]);
        }
    }
    g.lattice_letter = letter;
    g.num_reduced_ops = n;
    g.multiplicity = n * g.num_lattice_points;
    return g;
}

// The centring vectors of a conventional lattice letter, after the origin.
inline std::vector<zept::Vec3f> centring_of(std::string_view letter) {
    cs::latsym(letter);
    std::vector<zept::Vec3f> v;
    for (int k = 1; k < cs::nlat; ++k) v.push_back(cs::ltr[k]);
    return v;
}

inline cs::Space_Group_Type group(const std::vector<std::string>& ops, std::string_view letter) {
    return group(ops, letter, centring_of(letter));
}

}  // namespace group_from_ops
