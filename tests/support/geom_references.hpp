// The structures of tools/geom_calc_sigma_reference.py, read from its
// file: group, cell with its uncertainties, limits and atoms, with the
// distances and angles of the reference (their uncertainties propagated by
// finite differences) where the file gives them.
#pragma once

#include "unit_records.hpp"
#include "zept_atom_mod.hpp"
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

namespace geom_references {

using namespace zept;

struct Reference_Distance {
    int i = 0, k = 0;
    Vec3f x{};
    double d = 0, s = 0;
};
struct Reference_Angle {
    int i = 0;
    Vec3f p{}, q{};
    double a_i = 0, a_p = 0, a_q = 0, s_i = 0, s_p = 0, s_q = 0, d_pq = 0, s_pq = 0;
};
struct Reference {
    std::string name, group;
    Vec3f len{}, ang{}, sl{}, sa{};
    float dmax = 0, dangl = 0;
    std::vector<atom_typedef::Atom_Type> atoms;
    std::vector<Reference_Distance> dist;
    std::vector<Reference_Angle> angles;
    std::string refused;  // the message of a structure the tables refuse
};

inline std::vector<Reference> read(const std::string& path) {
    std::vector<Reference> out;
    for (const std::string& line : zept::test::file_text_lines(path)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        auto vec = [&](Vec3f& v) { in >> v[0] >> v[1] >> v[2]; };
        if (key == "structure") {
            out.emplace_back();
            in >> out.back().name;
            continue;
        }
        if (out.empty() || key.empty() || key[0] == '#') continue;  // comments
        Reference& r = out.back();
        if (key == "group") {
            r.group = line.substr(6);
        } else if (key == "cell") {
            vec(r.len);
            vec(r.ang);
        } else if (key == "cell_std") {
            vec(r.sl);
            vec(r.sa);
        } else if (key == "refused") {
            r.refused = line.substr(8);
        } else if (key == "limits") {
            in >> r.dmax >> r.dangl;
        } else if (key == "atom") {
            atom_typedef::Atom_Type a;
            std::string label;
            in >> label;
            a.label = label;
            vec(a.x);
            vec(a.x_std);
            r.atoms.push_back(a);
        } else if (key == "dist") {
            Reference_Distance d;
            in >> d.i >> d.k;
            vec(d.x);
            in >> d.d >> d.s;
            r.dist.push_back(d);
        } else if (key == "angle") {
            Reference_Angle g;
            in >> g.i;
            vec(g.p);
            vec(g.q);
            in >> g.a_i >> g.a_p >> g.a_q >> g.s_i >> g.s_p >> g.s_q >> g.d_pq >> g.s_pq;
            r.angles.push_back(g);
        }
    }
    return out;
}

// The cell (with its uncertainties, in the frame given), group and atom
// list of a structure.
struct Structure {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
};
inline Structure build(const Reference& r, std::string_view frame = "A") {
    Structure s;
    crystal_metrics::set_crystal_cell(r.len, r.ang, s.cell, frame, &r.sl, &r.sa);
    crystallographic_symmetry::set_spacegroup(r.group, s.spg);
    atom_typedef::allocate_atom_list(static_cast<int>(r.atoms.size()), s.atoms);
    for (std::size_t k = 0; k < r.atoms.size(); ++k) s.atoms.atoms[k] = r.atoms[k];
    return s;
}

// The listing of the table with uncertainties of a structure, at its limits.
inline std::vector<std::string> sigma_listing(const Reference& r, const Structure& s) {
    return zept::test::records_of(
        [&](int u) { geometry_calc::calc_dist_angle_sigma(r.dmax, r.dangl, s.cell, s.spg, s.atoms, u); });
}

// Each case, the name of a structure of refs and a record, is a record of
// that structure's listing with uncertainties.
inline void expect_listed(const std::vector<Reference>& refs,
                          const std::vector<std::pair<std::string, std::string>>& cases) {
    for (const auto& [name, record] : cases) {
        const auto r = std::find_if(refs.begin(), refs.end(), [&name = name](const Reference& x) { return x.name == name; });
        ASSERT_NE(r, refs.end()) << name;
        const auto recs = sigma_listing(*r, build(*r));
        EXPECT_NE(std::find(recs.begin(), recs.end(), record), recs.end()) << name << ": " << record;
    }
}

}  // namespace geom_references
