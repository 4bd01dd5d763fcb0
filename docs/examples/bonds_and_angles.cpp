// Reads a CIF file and lists, for every atom, its bonded distances and the
// angles between its bonds up to a limit, each neighbour with the symmetry
// operator and translation that reach it, then a coordination table.
// Usage: bonds_and_angles [file.cif [dmax]]
#include <zept/zept_atom_mod.hpp>
#include <zept/zept_form_cif.hpp>
#include <zept/zept_geom_calc.hpp>
#include <zept/zept_math_3d.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fmt = zept::io_formats;
namespace cm = zept::crystal_metrics;
namespace symm = zept::crystallographic_symmetry;
namespace atm = zept::atom_typedef;
namespace geom = zept::geometry_calc;

// A fixed-width text without its padding, for printf.
template <class T>
std::string str(const T& text) {
    return std::string(text.trimmed());
}

// True when the whole of text is a finite number, which goes to value.
bool number(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "rutile.cif";
    float dmax = 2.1F;
    if (argc > 3 || (argc > 2 && !number(argv[2], dmax))) {
        std::cerr << "Usage: bonds_and_angles [file.cif [dmax]]\n";
        return 2;
    }

    cm::Cell_Type cell;
    symm::Space_Group_Type spg;
    atm::Atom_List_Type atoms;
    fmt::readn_set_xtal_structure_split(path, cell, spg, atoms, "cif");
    if (fmt::err_form) {
        std::cout << "Cannot read " << path << '\n' << fmt::err_form_mess.trimmed() << '\n';
        return 1;
    }

    // Every neighbour within dmax into geom::coord_info, without a listing
    // (no unit) and so without angles: the program forms them from the table.
    geom::calc_dist_angle(dmax, 0.0F, cell, spg, atoms);  // clears err_geom first
    if (geom::err_geom) {
        std::cout << geom::err_geom_mess.trimmed() << '\n';
        return 1;
    }
    const geom::Coordination_Type& c = geom::coord_info;

    std::printf("Bonds up to %.2f A in %s (%s)\n", dmax, path.c_str(), str(spg.hm_symbol).c_str());
    std::map<std::string, std::map<std::string, int>> coordination;
    for (std::size_t i = 0; i < atoms.atoms.size(); ++i) {
        const atm::Atom_Type& ai = atoms.atoms[i];
        const int count = c.neighbour_count[i];
        std::printf("%s, %d neighbours:\n", str(ai.label).c_str(), count);
        std::vector<zept::Vec3f> bond;  // Cartesian vectors from atom i to its neighbours
        std::vector<std::string> name;
        for (int n = 0; n < count; ++n) {
            const std::size_t e = c.nb(i, static_cast<std::size_t>(n));
            const atm::Atom_Type& ak = atoms.atoms[static_cast<std::size_t>(c.neighbour_index[e] - 1)];
            // The neighbour is the operator neighbour_op applied to its atom,
            // plus the translation (which holds the centring vector in a
            // centred lattice).
            const int op = c.neighbour_op[e];
            const zept::Vec3f& t = c.neighbour_translation[e];
            zept::Vec3f x = symm::applyso(spg.ops[static_cast<std::size_t>(op - 1)], ak.x);
            for (int a = 0; a < 3; ++a) x[a] += t[a] - ai.x[a];
            bond.push_back(zept::math_3d::mat_vec(cell.Cr_Orth_cel, x));
            name.push_back(str(ak.label) + "(" + std::to_string(n + 1) + ")");
            std::printf("  %-8s %8.4f  %-20s (%g, %g, %g)\n", name.back().c_str(), c.neighbour_distance[e],
                        str(spg.op_symbols[static_cast<std::size_t>(op - 1)]).c_str(), t[0], t[1], t[2]);
            ++coordination[str(ai.label)][str(ak.label)];
        }
        // The angle at atom i between each two of its bonds.
        for (std::size_t p = 0; p < bond.size(); ++p)
            for (std::size_t q = p + 1; q < bond.size(); ++q)
                std::printf("  %s-%s-%s %8.3f\n", name[p].c_str(), str(ai.label).c_str(), name[q].c_str(),
                            geom::angle_uvr(bond[p], bond[q]));
    }

    std::printf("Coordination\n");
    for (const atm::Atom_Type& a : atoms.atoms) {
        std::printf("  %-5s", str(a.label).c_str());
        for (const auto& [neighbour, count] : coordination[str(a.label)])
            std::printf(" %d %s", count, neighbour.c_str());
        std::printf("\n");
    }
    return 0;
}
