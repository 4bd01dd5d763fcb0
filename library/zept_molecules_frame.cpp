// The frame of three atoms of a molecule: reordering the atoms around them,
// and moving Cartesian coordinates into that frame.
#include "zept_math_3d.hpp"
#include "zept_molecules.hpp"

#include <algorithm>
#include <span>

namespace zept::molecular_crystals {

using detail::fail;

namespace {

// Moves atom m to position k (k < m), atoms k to m-1 one place up, in every
// per-atom vector; a connectivity marked valid keeps naming the same atoms.
// False, with the error state set, when m is no atom to move forward.
bool move_atom(Molecule_Type& w, int m, int k) {
    if (m <= k || k < 1 || static_cast<std::size_t>(m) > held_atoms(w)) {
        fail("Error in Fix_Reference: the reference atoms are not atoms of the molecule");
        return false;
    }
    for_each_atom_array(w, [m, k](auto& v) { std::rotate(v.begin() + (k - 1), v.begin() + (m - 1), v.begin() + m); });
    if (!w.connectivity_ok) return true;
    const std::size_t n = held_atoms(w);
    for (std::size_t i = 0; i < n; ++i)
        for (int& r : w.connectivity[i]) {
            if (r == m) r = k;
            else if (r >= k && r < m) ++r;
        }
    return true;
}

}  // namespace

void fix_reference(Molecule_Type& mol, Molecule_Type* newmol, std::optional<int> n_origin,
                   std::optional<int> n_xaxis, std::optional<int> n_xyplane) {
    if (newmol == &mol) newmol = nullptr;
    if (newmol) *newmol = Molecule_Type{};
    int o = n_origin.value_or(1);
    int x = n_xaxis.value_or(2);
    int p = n_xyplane.value_or(3);
    init_err_molec();
    if (o == x) {
        fail("The atom defining origin and X axis is the same");
        return;
    }
    if (p == o || p == x) {
        fail("The atom defining the Plane XY is equal to the origin or that define the X axis");
        return;
    }

    Molecule_Type w = mol;
    if (o != 1) {
        if (!move_atom(w, o, 1)) return;
        if (x < o) ++x;
        if (p < o) ++p;
    }
    if (x != 2) {
        if (!move_atom(w, x, 2)) return;
        if (p < x) ++p;
    }
    if (p != 3 && !move_atom(w, p, 3)) return;

    if (newmol && w.natoms <= 0) {
        fail("Error in Fix_Reference: The optional variable was not dimensioned!");
        return;
    }
    detail::store_result(mol, newmol, std::move(w));
}

void fix_orient_cartesian(Molecule_Type& mol, Molecule_Type* newmol, std::optional<int> n_origin,
                          std::optional<int> n_xaxis, std::optional<int> n_xyplane, Mat3f* frame_axes) {
    if (newmol == &mol) newmol = nullptr;
    if (newmol) *newmol = Molecule_Type{};
    Molecule_Type w;
    fix_reference(mol, &w, n_origin.value_or(1), n_xaxis.value_or(2), n_xyplane.value_or(3));
    if (err_molec) return;
    const std::size_t n = held_atoms(w);
    if (n < 3) {
        fail("Error in Fix_Orient_Cartesian: the frame needs three atoms");
        return;
    }
    // A not-a-number would turn every atom into not-a-numbers.
    if (!all_finite(std::span<const Vec3f>(w.coords).first(n))) {
        fail("Error in Fix_Orient_Cartesian: a coordinate that is not finite in the molecule ", w.name.trimmed());
        return;
    }

    std::vector<Vec3f>& c = w.coords;
    for (std::size_t i = 1; i < n; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] -= c[0][j];
    c[0] = {0.0F, 0.0F, 0.0F};

    const Vec3f ex = detail::unit_vector(c[1]);
    const Vec3f ez = detail::unit_vector(math_3d::cross_product_sp(ex, c[2]));
    const Vec3f ey = math_3d::cross_product_sp(ez, ex);
    const Mat3f r{ex, ey, ez};
    if (frame_axes) *frame_axes = math_3d::transposed(r);
    for (std::size_t i = 1; i < n; ++i) c[i] = math_3d::mat_vec(r, c[i]);
    detail::store_result(mol, newmol, std::move(w));
}

}  // namespace zept::molecular_crystals
