// Expansion of atoms over the unit cell.
#include "zept_atom_mod.hpp"

#include "zept_io.hpp"
#include "zept_math_gen.hpp"

#include <array>
#include <string>

namespace zept::atom_typedef {

namespace cs = crystallographic_symmetry;
namespace mg = math_general;

// Operator count for the expansion: the reduced operators by default, all `multiplicity` operators
// when `conv` is set, and twice the reduced ones when `centre_code` is 2, clamped to 0..max_ops (4
// reduced with centre_code 2 gives 8).
int expansion_ops(const cs::Space_Group_Type& spg, bool conv) {
    int n = spg.num_reduced_ops;
    if (conv)
        n = spg.multiplicity;
    else if (spg.centre_code == 2)
        n = 2 * spg.num_reduced_ops;
    return std::clamp(n, 0, cs::max_ops);
}

namespace {

// Label of image j in the atoms of a cell: the stem, "_" and j in one digit
// up to 9 and two from 10 on (two asterisks from 100), cut to ten characters.
Text<10> image_label(std::string_view stem, int j) {
    static const io::Format f1("(a,i1)");
    static const io::Format f2("(a,i2)");
    const std::string s(trim_right(stem));
    return io::format_line(j <= 9 ? f1 : f2, s + "_", j);
}

}  // namespace

void multi(int lun, bool iprin, bool conv, const cs::Space_Group_Type& spg, Atom_List_Type& a,
           Atoms_Cell_Type& ac) {
    static const io::Format f_first("(/,a)");
    static const io::Format f_second("(a,/)");
    static const io::Format f_atom("(/,a,a)");
    static const io::Format f_image("(a,a,a,3f10.5,2(a,f6.3))");
    static const io::Format f_end("(/)");

    const int nops = expansion_ops(spg, conv);
    if (iprin) {
        if (conv) {
            io::write_fmt(lun, f_first, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
            io::write_fmt(lun, f_second, "     =============================================== ");
        } else {
            io::write_fmt(lun, f_first, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
            io::write_fmt(lun, f_second, "     =========================================== ");
        }
    }
    // Storage is bounded by `max_atoms` only when `ac` is allocated, otherwise nothing is stored;
    // images beyond the room are still printed and still counted in `mult`.
    const std::size_t room = ac.allocated ? static_cast<std::size_t>(std::max(ac.max_atoms, 0)) : 0;
    std::size_t n = 0;  // images stored
    // Distinct positions of the current atom; j never exceeds nops, which is clamped to max_ops.
    std::array<Vec3f, cs::max_ops> images;
    const auto add_image = [&](const Atom_Type& atom, int j, const Vec3f& x) {
        const Text<10> label = image_label(atom.label, j);
        if (n < room) {
            ac.labels[n] = label;
            ac.xyz[n] = x;
            ac.charge[n] = atom.charge;
            ac.moment[n] = atom.moment;
            ++n;
        }
        if (iprin)
            io::write_fmt(lun, f_image, "       ", label.view().substr(0, 5), "  ", x, "   M = ", atom.moment,
                          " Q = ", atom.charge);
    };

    const std::size_t na = held_atoms(a);
    for (std::size_t i = 0; i < na; ++i) {
        Atom_Type& atom = a.atoms[i];
        if (iprin) io::write_fmt(lun, f_atom, " => Equivalent positions of atom: ", atom.label.view().substr(0, 5));
        int j = 1;
        // Image 1 is the stored position as given, not reduced into the cell, and every operator
        // is applied to it.
        images[0] = atom.x;
        add_image(atom, j, atom.x);
        for (int k = 1; k < nops; ++k) {
            const Vec3f u = mg::modulo_lat(cs::applyso(spg.ops[k], images[0]));
            bool found = false;
            for (int l = 0; l < j && !found; ++l) {
                const Vec3f& v = images[l];
                // Positions that differ by a translation of the lattice named by the centring
                // letter count as one site.
                found = cs::same_site({v[0] - u[0], v[1] - u[1], v[2] - u[2]}, spg.lattice_letter.view());
            }
            if (found) continue;
            // j is raised before the label is made, so the n-th distinct image is numbered n ("_2"
            // for the second).
            images[j++] = u;
            add_image(atom, j, u);
        }
        // Multiplicity is the number of distinct images found, even those that did not fit in
        // `ac`.
        atom.mult = j;
    }
    if (iprin) io::write_fmt(lun, f_end);
    // Stored count, which can be less than the sum of the multiplicities.
    ac.natoms = static_cast<std::int32_t>(n);
}

void atlist1_extencell_atlist2(const cs::Space_Group_Type& spg, const Atom_List_Type& a, Atom_List_Type& ac,
                               bool conv) {
    const int nops = expansion_ops(spg, conv);
    const std::size_t na = held_atoms(a);
    std::vector<Atom_Type> work;
    work.reserve(na * static_cast<std::size_t>(std::max(nops, 1)));

    for (std::size_t i = 0; i < na; ++i) {
        const Atom_Type& atom = a.atoms[i];
        // Inactive atoms give no entries at all.
        if (!atom.active) continue;
        const std::size_t first = work.size();  // entry of image 1
        work.push_back(atom);
        // Here image 1 is reduced into the cell, so coordinates like 1.2 become 0.2.
        const Vec3f x1 = mg::modulo_lat(atom.x);
        work.back().x = x1;
        const std::string stem = std::string(atom.label.trimmed()) + '_';
        for (int k = 1; k < nops; ++k) {
            const Vec3f u = mg::modulo_lat(cs::applyso(spg.ops[k], x1));
            std::size_t l = first;
            // Letter "P": only whole-cell translations make two images coincide, not centring
            // vectors.
            const auto same = [&](const Vec3f& x) { return cs::same_site({x[0] - u[0], x[1] - u[1], x[2] - u[2]}, "P"); };
            while (l < work.size() && !same(work[l].x)) ++l;
            if (l < work.size()) {
                // The same atom added again: its s.u. adds with it.
                work[l].occ += atom.occ;
                work[l].occ_std += atom.occ_std;
                continue;
            }
            Atom_Type image = atom;
            // Image 1 keeps the atom's label; a new entry after two kept ones gets the stem and
            // "3".
            image.label = stem + std::to_string(work.size() - first + 1);
            image.x = u;
            image.active = true;
            // Every new image has multiplicity 1, while image 1 keeps the atom's own value.
            image.mult = 1;
            work.push_back(image);
        }
    }
    ac.natoms = static_cast<std::int32_t>(work.size());
    ac.atoms.assign(work.begin(), work.end());
}

}  // namespace zept::atom_typedef
