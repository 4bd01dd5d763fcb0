// Z-matrices: the two geometric kernels and the conversions to and from the
// other coordinate kinds.
#include "zept_geom_calc.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_molecules.hpp"

#include <algorithm>
#include <cmath>

namespace zept::molecular_crystals {

using crystal_metrics::Cell_Type;
using crystal_metrics::detail::dot_ext;
using math_3d::mat_vec;
using detail::fail;
using math_3d::cross_product_sp;

namespace {

using math_3d::difference;

long double length(const Vec3f& v) { return std::sqrt(dot_ext(v, v)); }

// Angle in degrees between two vectors, right at 0 and 180 degrees too.
float bond_angle(const Vec3f& d, const Vec3f& e) {
    // Widened to long double for angle_ext; only the result is narrowed.
    const Vec<long double, 3> de{d[0], d[1], d[2]}, ee{e[0], e[1], e[2]};
    return static_cast<float>(geometry_calc::detail::angle_ext(de, ee));
}

// Columns u, b, c: the frame with u along a to b and c normal to the plane of
// a to b and `third`.
Mat3f frame_of(const Vec3f& u_dir, const Vec3f& normal) {
    // b = c x u completes the right-handed frame u, b, c, stored as columns so that the matrix
    // maps local offsets to Cartesian ones.
    const Vec3f u = detail::unit_vector(u_dir);
    const Vec3f c = detail::unit_vector(normal);
    const Vec3f b = cross_product_sp(c, u);
    return {{{u[0], b[0], c[0]}, {u[1], b[1], c[1]}, {u[2], b[2], c[2]}}};
}

// Whether N1, N2 and N3 all name atoms of a molecule of n atoms.
bool names_atoms(const Vec3i& r, std::size_t n) {
    // Indices are 1-based: with n 5, {1, 2, 6} and {0, 1, 2} both fail.
    return std::all_of(r.begin(), r.end(), [n](int a) { return a >= 1 && static_cast<std::size_t>(a) <= n; });
}

}  // namespace

// Distance from N1, angle at N1 between the atom and N2, and dihedral atom, N1, N2, N3.
void get_z_from_cartesian(Vec3f& zcoord, const Vec3f& x_atom, const Vec3f& x_n1, const Vec3f& x_n2,
                          const Vec3f& x_n3) {
    const Vec3f d = difference(x_atom, x_n1);
    const Vec3f e = difference(x_n2, x_n1);
    zcoord[0] = static_cast<float>(length(d));
    zcoord[1] = bond_angle(d, e);
    zcoord[2] = geometry_calc::angle_dihedral_ijkn(x_atom, x_n1, x_n2, x_n3);
    // -180 within 0.001 is stored as 180, so both ends of the range read alike.
    if (std::fabs(zcoord[2] + 180.0F) <= 0.001F) zcoord[2] = 180.0F;
}

// v is the offset in the local frame: r 1, a 90 and t 90 give (0, 0, 1), one unit along the normal
// of the N1, N2, N3 plane.
void get_cartesian_from_z(const Vec3f& zcoord, Vec3f& x_atom, const Vec3f& x_n1, const Vec3f& x_n2,
                          const Vec3f& x_n3) {
    const float r = zcoord[0], a = zcoord[1], t = zcoord[2];
    const float ca = math_general::cosd_sp(a);
    const float s2 = 1.0F - ca * ca;
    const float sa = std::sqrt(std::fabs(s2));
    const float ct = math_general::cosd_sp(t);
    // The normal component takes the torsion's sign, so t and -t land on opposite sides of the
    // plane.
    const float g = std::signbit(t) ? -1.0F : 1.0F;
    const Vec3f v{r * ca, r * ct * sa, g * r * std::sqrt(std::fabs(s2 - (sa * sa) * (ct * ct)))};
    const Vec3f d21 = difference(x_n2, x_n1);
    // u runs from N1 to N2, and c is normal to the plane through N1, N2 and N3.
    const Mat3f m = frame_of(d21, cross_product_sp(d21, difference(x_n3, x_n2)));
    // An atom on the line N1-N2 needs only the first axis, which also serves
    // when N1, N2 and N3 are collinear and the other two do not exist.
    Vec3f p{};
    // For a of 0 or 180, ca is plus or minus 1, s2 is 0 and v is (plus or minus r, 0, 0).
    for (int j = 0; j < 3; ++j)
        if (v[j] != 0.0F)
            for (int i = 0; i < 3; ++i) p[i] += m[i][j] * v[j];
    x_atom = {x_n1[0] + p[0], x_n1[1] + p[1], x_n1[2] + p[2]};
}

// Converts a copy w and reaches store_result only at the end, so any failure in the loop stores
// nothing. Z-matrix rows hold distance, angle and dihedral in coords.
void zmatrix_to_cartesian(Molecule_Type& mol, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "Z", "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                                   "Error in Zmatrix_to_Cartesian: Not atoms are defined"))
        return;
    Molecule_Type w = mol;
    const std::size_t n = held_atoms(w);
    std::vector<Vec3f>& c = w.coords;
    // Atoms 1, 2 and 3 in the xy plane, as far as the molecule has them.
    const float d2 = n >= 2 ? c[1][0] : 0.0F;
    c[0] = {0.0F, 0.0F, 0.0F};
    w.connectivity[0] = {0, 0, 0};
    if (n >= 2) {
        c[1] = {d2, 0.0F, 0.0F};
        w.connectivity[1] = {1, 0, 0};
    }
    if (n >= 3) {
        const float d3 = c[2][0], a3 = c[2][1];
        // Bonded to atom 2, the angle is measured there, hence 180 - a3: d2 1.5, d3 1 and a3 90
        // give (1.5, 1, 0).
        if (w.connectivity[2][0] == 1) {
            w.connectivity[2] = {1, 2, 0};
            c[2] = {d3 * math_general::cosd_sp(a3), d3 * math_general::sind_sp(a3), 0.0F};
        } else {
            w.connectivity[2] = {2, 1, 0};
            const float e = 180.0F - a3;
            c[2] = {d2 + d3 * math_general::cosd_sp(e), d3 * math_general::sind_sp(e), 0.0F};
        }
    }
    // Atoms are converted in order from their references' Cartesian positions. Passing c[i] as
    // both input and output works because get_cartesian_from_z copies its three values before
    // writing x_atom.
    for (std::size_t i = 3; i < n; ++i) {
        const Vec3i& r = w.connectivity[i];
        if (r[0] == 0 || r[1] == 0 || r[2] == 0) continue;  // left as it stands
        // A reference outside 1 to n sets the error and returns without storing anything.
        if (!names_atoms(r, n)) {
            fail("Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: ", w.atom_labels[i].view());
            return;
        }
        get_cartesian_from_z(c[i], c[i], c[static_cast<std::size_t>(r[0] - 1)], c[static_cast<std::size_t>(r[1] - 1)],
                             c[static_cast<std::size_t>(r[2] - 1)]);
    }
    w.coordinates_type = "C";
    detail::store_result(mol, newmol, std::move(w));
}

// Reads positions from mol and writes the Z-matrix into the copy w; connectivity is built on mol
// only when connectivity_ok is false.
void cartesian_to_zmatrix(Molecule_Type& mol, Molecule_Type* newmol, const Cell_Type* cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
    if (!detail::conversion_checks(mol, newmol, "C",
                                   "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
                                   "Error in Cartesian_to_Zmatrix: Not atoms are defined"))
        return;
    if (held_atoms(mol) < 3) {
        fail("Error in Cartesian_to_Zmatrix: You need at least three atoms");
        return;
    }
    // The search renumbers and connects the input molecule itself.
    if (!mol.connectivity_ok) {
        create_connectivity_cartesian(mol, dmin, dmax);
        if (err_molec) {
            fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
            return;
        }
        mol.connectivity_ok = true;
    }

    Molecule_Type w = mol;
    const std::size_t n = held_atoms(mol);
    const std::vector<Vec3f>& x = mol.coords;
    std::vector<Vec3f>& z = w.coords;
    z[0] = {0.0F, 0.0F, 0.0F};
    w.connectivity[0] = {0, 0, 0};
    z[1] = {static_cast<float>(length(difference(x[1], x[0]))), 0.0F, 0.0F};
    w.connectivity[1] = {1, 0, 0};
    if (mol.connectivity[2][0] == 1) {
        w.connectivity[2] = {1, 2, 0};
        const Vec3f d = difference(x[2], x[0]);
        z[2] = {static_cast<float>(length(d)), bond_angle(d, difference(x[1], x[0])), 0.0F};
    } else {
        w.connectivity[2] = {2, 1, 0};
        const Vec3f d = difference(x[2], x[1]);
        z[2] = {static_cast<float>(length(d)), bond_angle(d, difference(x[0], x[1])), 0.0F};
    }

    // A placed molecule keeps its atoms where they are in the crystal: its
    // orientation takes in the turn to the Z-matrix frame, and its centre
    // moves to the first atom.
    if (mol.in_crystal) {
        // e is the current orientation and f the frame of atoms 1 to 3, so their product orients
        // the new Z-matrix frame in the crystal.
        const Mat3f e = detail::orientation_matrix(w);
        const Vec3f x21 = difference(x[1], x[0]);
        const Mat3f f = frame_of(x21, cross_product_sp(detail::unit_vector(x21), difference(x[2], x[0])));
        w.euler_matrix = math_3d::mat_mul(e, f);
        w.euler_set = true;
        // A matrix that is not orthogonal gives no angles: the old ones stay.
        geometry_calc::get_phithechi(w.euler_matrix, w.orientation[0], w.orientation[1], w.orientation[2], "D");
        if (cell) {
            // Atom 1, rotated by e and taken through Orth_Cr_cel, shifts the centre so that atom
            // 1, the new origin, stays in place.
            const Vec3f s = mat_vec(cell->Orth_Cr_cel, mat_vec(e, x[0]));
            for (int i = 0; i < 3; ++i) w.centre_xyz[i] = mol.centre_xyz[i] + s[i];
        } else if (dot_ext(x[0], x[0]) > 1.0e-5L) {
            fail("Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
            return;
        }
    }

    // Each further atom is converted from the unchanged Cartesian x, so earlier rows of z never
    // feed later ones.
    for (std::size_t i = 3; i < n; ++i) {
        const Vec3i& r = mol.connectivity[i];
        if (!names_atoms(r, n)) {
            fail("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ", mol.atom_labels[i].view());
            return;
        }
        get_z_from_cartesian(z[i], x[i], x[static_cast<std::size_t>(r[0] - 1)], x[static_cast<std::size_t>(r[1] - 1)],
                             x[static_cast<std::size_t>(r[2] - 1)]);
    }
    w.coordinates_type = "Z";
    detail::store_result(mol, newmol, std::move(w));
}

// Checks type S, then runs spherical to Cartesian and Cartesian to Z-matrix through detail::chain.
// The optional cell reaches the second step for a placed molecule's centre.
void spherical_to_zmatrix(Molecule_Type& mol, Molecule_Type* newmol, const Cell_Type* cell) {
    detail::chain(mol, newmol, "S",
                  {"Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
                   "Error in Spherical_to_ZMatrix: No atoms are defined",
                   "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!",
                   "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
                  [](Molecule_Type& w) { spherical_to_cartesian(w); },
                  [cell](Molecule_Type& w) { cartesian_to_zmatrix(w, nullptr, cell); });
}

// As above, from fractional coordinates; the cell serves both steps.
void fractional_to_zmatrix(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    detail::chain(mol, newmol, "F",
                  {"Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
                   "Error in Fractional_to_Zmatrix: No atoms are defined",
                   "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
                   "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"},
                  [&cell](Molecule_Type& w) { fractional_to_cartesian(w, cell); },
                  [&cell](Molecule_Type& w) { cartesian_to_zmatrix(w, nullptr, &cell); });
}

// Goes through Cartesian coordinates to spherical ones, with no cell at either step.
void zmatrix_to_spherical(Molecule_Type& mol, Molecule_Type* newmol) {
    detail::chain(mol, newmol, "Z",
                  {"Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
                   "Error in Zmatrix_to_Spherical: No atoms are defined",
                   "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
                   "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!"},
                  [](Molecule_Type& w) { zmatrix_to_cartesian(w); },
                  [](Molecule_Type& w) { cartesian_to_spherical(w); });
}

// Converts a copy w with the cell, so mol itself changes only through store_result.
void zmatrix_to_fractional(Molecule_Type& mol, const Cell_Type& cell, Molecule_Type* newmol) {
    if (!detail::conversion_checks(mol, newmol, "Z",
                                   "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
                                   "Error in Zmatrix_to_Fractional: No atoms found"))
        return;
    // Both steps run and the record is stored whatever they report: an
    // unplaced molecule comes back Cartesian with the error state set.
    Molecule_Type w = mol;
    zmatrix_to_cartesian(w);
    cartesian_to_fractional(w, cell);
    detail::store_result(mol, newmol, std::move(w));
}

}  // namespace zept::molecular_crystals
