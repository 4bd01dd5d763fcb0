// Expansion of atoms over the unit cell.
#include "zept_atom_mod.hpp"

#include "zept_math_gen.hpp"

#include <string>

namespace zept::atom_typedef {

namespace cs = crystallographic_symmetry;
namespace mg = math_general;

int expansion_ops(const cs::Space_Group_Type& spg, bool conv) {
    int n = spg.num_reduced_ops;
    if (conv)
        n = spg.multiplicity;
    else if (spg.centre_code == 2)
        n = 2 * spg.num_reduced_ops;
    return std::clamp(n, 0, cs::max_ops);
}

void atlist1_extencell_atlist2(const cs::Space_Group_Type& spg, const Atom_List_Type& a, Atom_List_Type& ac,
                               bool conv) {
    const int nops = expansion_ops(spg, conv);
    const std::size_t na = held_atoms(a);
    std::vector<Atom_Type> work;
    work.reserve(na * static_cast<std::size_t>(std::max(nops, 1)));

    for (std::size_t i = 0; i < na; ++i) {
        const Atom_Type& atom = a.atoms[i];
        if (!atom.active) continue;
        const std::size_t first = work.size();  // entry of image 1
        work.push_back(atom);
        const Vec3f x1 = mg::modulo_lat(atom.x);
        work.back().x = x1;
        const std::string stem = std::string(atom.label.trimmed()) + '_';
        for (int k = 1; k < nops; ++k) {
            const Vec3f u = mg::modulo_lat(cs::applyso(spg.ops[k], x1));
            std::size_t l = first;
            while (l < work.size() && !mg::equal_vector_r(u, work[l].x, 3)) ++l;
            if (l < work.size()) {
                work[l].occ += atom.occ;
                continue;
            }
            Atom_Type image = atom;
            image.label = stem + std::to_string(work.size() - first + 1);
            image.x = u;
            image.active = true;
            image.mult = 1;
            work.push_back(image);
        }
    }
    ac.natoms = static_cast<std::int32_t>(work.size());
    ac.atoms.assign(work.begin(), work.end());
}

}  // namespace zept::atom_typedef
