// Merging of an atom list with a list of peaks.
#include "zept_atom_mod.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <cmath>
#include <string>

namespace zept::atom_typedef {

namespace cs = crystallographic_symmetry;
namespace mg = math_general;

namespace {

// Whether some image of the peak lies within 0.25 angstrom of the position.
// The difference of the two positions is taken to its nearest lattice
// point, so that an atom and a peak on either side of a cell face match.
bool peak_on_atom(const crystal_metrics::Cell_Type& cell, const cs::Space_Group_Type& spg, const Vec3f& xa,
                  const Vec3f& peak) {
    const int nops = std::clamp(spg.multiplicity, 0, cs::max_ops);
    for (int m = 0; m < nops; ++m) {
        const Vec3f u = mg::modulo_lat(cs::applyso(spg.ops[static_cast<std::size_t>(m)], peak));
        Vec3f t{};
        for (std::size_t i = 0; i < 3; ++i) {
            t[i] = u[i] - xa[i];
            t[i] -= std::nearbyint(t[i]);
        }
        const Vec3f d = math_3d::mat_vec(cell.Cr_Orth_cel, t);
        if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 0.25F) return true;
    }
    return false;
}

// A peak as a new atom, number p of the merged list.
Atom_Type peak_atom(const Vec<float, 4>& peak, int p, const cs::Space_Group_Type& spg) {
    static const io::Format f_i4("(i4)");
    Atom_Type at;
    std::string number = io::format_line(f_i4, p);
    number.erase(0, number.find_first_not_of(' '));
    at.label = "Pk_" + number;
    at.chem_symbol = "**";
    at.x = {peak[0], peak[1], peak[2]};
    at.occ = peak[3];
    at.active = true;
    at.mult = cs::get_multip_pos(at.x, spg);
    return at;
}

}  // namespace

void merge_atoms_peaks(const crystal_metrics::Cell_Type& cell, const Atom_List_Type& a, int npeaks,
                       std::span<const Vec<float, 4>> peaks, const cs::Space_Group_Type& spg, Atom_List_Type& b) {
    static const io::Format f_i2("(i2)");
    const std::size_t na = held_atoms(a);
    const std::size_t np = std::min(static_cast<std::size_t>(std::max(npeaks, 0)), peaks.size());

    // Each atom points to the last peak that lies on it.
    std::vector<std::size_t> ptr(na, 0);
    std::vector<bool> taken(np, false);
    for (std::size_t i = 0; i < na; ++i) {
        const Vec3f xa = mg::modulo_lat(a.atoms[i].x);
        for (std::size_t k = 0; k < np; ++k)
            if (peak_on_atom(cell, spg, xa, {peaks[k][0], peaks[k][1], peaks[k][2]})) ptr[i] = k + 1;
        if (ptr[i]) taken[ptr[i] - 1] = true;
    }

    std::vector<Atom_Type> merged;
    merged.reserve(na + np);
    for (std::size_t i = 0; i < na; ++i)
        if (ptr[i]) {
            merged.push_back(a.atoms[i]);
            merged.back().chem_symbol = io::format_line(f_i2, static_cast<int>(ptr[i]));
        }
    for (std::size_t i = 0; i < na; ++i)
        if (!ptr[i]) merged.push_back(a.atoms[i]);
    for (std::size_t k = 0; k < np; ++k)
        if (!taken[k]) merged.push_back(peak_atom(peaks[k], static_cast<int>(merged.size() + 1), spg));

    b.natoms = static_cast<std::int32_t>(merged.size());
    b.atoms.assign(merged.begin(), merged.end());
}

}  // namespace zept::atom_typedef
