// Conversions of a molecule between Cartesian, fractional and spherical
// coordinates, and the steps every conversion shares.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_molecules.hpp"

#include <cmath>
#include <span>

namespace zept::molecular_crystals {

using crystal_metrics::Cell_Type;
using detail::fail;

namespace detail {

// Every conversion runs these shared preconditions before it touches anything. It clears the
// separate output first, so a failed call leaves that output empty. It returns false once a check
// has called fail with the given message: wrong source type, no atoms, or a coordinate that is not
// finite. The placement is checked only for a molecule in a crystal, and the Euler matrix only
// once it is set.
bool conversion_checks(const Molecule_Type& mol, Molecule_Type*& newmol, std::string_view source,
                       std::string_view wrong_type, std::string_view no_atoms) {
    // A newmol that aliases mol means converting in place; without this, clearing *newmol would
    // wipe the input before it is read.
    if (newmol == &mol) newmol = nullptr;
    if (newmol) *newmol = Molecule_Type{};
    if (mol.coordinates_type.view() != source) {
        fail(wrong_type);
        return false;
    }
    if (mol.natoms < 1) {
        fail(no_atoms);
        return false;
    }
    // A not-a-number converts into not-a-numbers that pass for coordinates.
    const bool placed_finite = all_finite(mol.centre_xyz) && all_finite(mol.orientation) &&
                               (!mol.euler_set || all_finite(mol.euler_matrix));
    // Only the held coordinates are checked, so unused tail entries of the coordinate vector may
    // hold anything.
    if (!all_finite(std::span<const Vec3f>(mol.coords).first(held_atoms(mol))) ||
        (mol.in_crystal && !placed_finite)) {
        fail("Error in the conversion: a coordinate that is not finite in the molecule ", mol.name.trimmed());
        return false;
    }
    return true;
}

// The result goes to newmol when one is given, otherwise over mol. Each conversion works on a copy
// and stores it only at the end, so mol is left unchanged on every failure path.
void store_result(Molecule_Type& mol, Molecule_Type* newmol, Molecule_Type&& work) {
    (newmol ? *newmol : mol) = std::move(work);
}

// Builds the matrix from rotation_type and the three orientation angles on first use, then caches
// it in mol with euler_set. Callers pass the working copy, so the cached matrix travels with the
// stored result.
Mat3f orientation_matrix(Molecule_Type& mol) {
    if (!mol.euler_set) {
        set_euler_matrix(mol.rotation_type, mol.orientation[0], mol.orientation[1], mol.orientation[2],
                         mol.euler_matrix);
        mol.euler_set = true;
    }
    return mol.euler_matrix;
}

Vec3f unit_vector(const Vec3f& v) {
    // The squared length is summed in long double, and each component is divided at that precision
    // before it is narrowed to float.
    const long double len = std::sqrt(crystal_metrics::detail::dot_ext(v, v));
    Vec3f u;
    for (int i = 0; i < 3; ++i) u[i] = static_cast<float>(v[i] / len);
    return u;
}

}  // namespace detail

namespace {

using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;
using math_3d::transposed;

// The coordinates of every atom of w replaced by f of them.
template <class F>
void each_atom(Molecule_Type& w, F f) {
    // Only the first held_atoms(w) entries are replaced; any entries past that count keep their
    // values.
    const std::size_t n = held_atoms(w);
    for (std::size_t i = 0; i < n; ++i) w.coords[i] = f(w.coords[i]);
}

// The input is (r, theta, phi) in degrees, giving (r sin theta cos phi, r sin theta sin phi, r cos
// theta). For example, (2, 90, 0) gives rs = 2 and about (2, 0, 0).
Vec3f cartesian_of_spherical(const Vec3f& s) {
    using math_general::cosd_sp;
    using math_general::sind_sp;
    const float rs = s[0] * sind_sp(s[1]);
    return {rs * cosd_sp(s[2]), rs * sind_sp(s[2]), s[0] * cosd_sp(s[1])};
}

Vec3f spherical_of_cartesian(const Vec3f& c) {
    Vec3f s;
    // The "D" argument asks for the angles in degrees, matching the inverse above.
    math_3d::get_spheric_coord_sp(c, s[0], s[1], s[2], "D");
    return s;
}

}  // namespace

void spherical_to_cartesian(Molecule_Type& mol, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "S",
                                   "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
                                   "Error in Spherical_to_Cartesian: No atoms are defined"))
        return;
    Molecule_Type w = mol;
    each_atom(w, cartesian_of_spherical);
    w.coordinates_type = "C";
    detail::store_result(mol, newmol, std::move(w));
}

void cartesian_to_spherical(Molecule_Type& mol, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "C",
                                   "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
                                   "Error in Cartesian_to_Spherical: No atoms are defined"))
        return;
    Molecule_Type w = mol;
    each_atom(w, spherical_of_cartesian);
    w.coordinates_type = "S";
    detail::store_result(mol, newmol, std::move(w));
}

void fractional_to_cartesian(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "F",
                                   "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
                                   "Error in Fractional_to_Cartesian: No atoms are defined"))
        return;
    // Without a placement the molecule's frame is that of its first three
    // atoms, which must exist.
    if (!mol.in_crystal && held_atoms(mol) < 3) {
        fail("Error in Fractional_to_Cartesian: the frame of a molecule outside a crystal needs three atoms");
        return;
    }
    if (!all_finite(cell.Cr_Orth_cel)) {
        fail("Error in Fractional_to_Cartesian: the cell is not finite");
        return;
    }
    Molecule_Type w = mol;
    // Without a centre or orientation, the cell matrix alone gives orthogonal coordinates, which
    // are then reoriented into the molecule's own frame.
    if (!w.in_crystal) {
        each_atom(w, [&cell](const Vec3f& f) { return mat_vec(cell.Cr_Orth_cel, f); });
        fix_orient_cartesian(w);
    } else {
        // Molecular coordinates: E transposed . (Cr_Orth . (f - centre)).
        const Mat3f et = transposed(detail::orientation_matrix(w));
        const Vec3f centre = w.centre_xyz;
        each_atom(w, [&](const Vec3f& f) {
            const Vec3f v = mat_vec(cell.Cr_Orth_cel, {f[0] - centre[0], f[1] - centre[1], f[2] - centre[2]});
            // Dotting v with row i of E transposed gives component i of E transposed times v,
            // accumulated in extended precision.
            return Vec3f{static_cast<float>(dot_ext(v, et[0])), static_cast<float>(dot_ext(v, et[1])),
                         static_cast<float>(dot_ext(v, et[2]))};
        });
    }
    w.coordinates_type = "C";
    detail::store_result(mol, newmol, std::move(w));
}

void cartesian_to_fractional(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "C",
                                   "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
                                   "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"))
        return;
    // The centre and orientation used below exist only for a molecule placed in a crystal, so any
    // other molecule is refused.
    if (!mol.in_crystal) {
        fail("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
        return;
    }
    if (!all_finite(cell.Orth_Cr_cel)) {
        fail("Error in Cartesian_to_Fractional: the cell is not finite");
        return;
    }
    Molecule_Type w = mol;
    const Mat3f e = detail::orientation_matrix(w);
    const Vec3f centre = w.centre_xyz;
    each_atom(w, [&](const Vec3f& c) {
        // This is the inverse of fractional_to_cartesian: fractional = centre + Orth_Cr times (E
        // times c).
        const Vec3f v = mat_vec(cell.Orth_Cr_cel, mat_vec(e, c));
        return Vec3f{centre[0] + v[0], centre[1] + v[1], centre[2] + v[2]};
    });
    w.coordinates_type = "F";
    detail::store_result(mol, newmol, std::move(w));
}

void fractional_to_spherical(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    // The conversion goes through Cartesian in two steps. The four messages cover a wrong source
    // type, no atoms, and a failure of the first or the second step.
    detail::chain(mol, newmol, "F",
          {"Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
           "Error in Fractional_to_Spherical: No atoms are defined",
           "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
           "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!"},
          [&cell](Molecule_Type& w) { fractional_to_cartesian(w, cell); },
          [](Molecule_Type& w) { cartesian_to_spherical(w); });
}

void spherical_to_fractional(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    // This mirrors fractional_to_spherical: spherical to Cartesian first, then Cartesian to
    // fractional with the cell, so the molecule must be in a crystal.
    detail::chain(mol, newmol, "S",
          {"Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
           "Error in Spherical_to_Fractional: No atoms are defined",
           "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
           "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"},
          [](Molecule_Type& w) { spherical_to_cartesian(w); },
          [&cell](Molecule_Type& w) { cartesian_to_fractional(w, cell); });
}

}  // namespace zept::molecular_crystals
