// The unit cell: its record and construction from the six cell constants,
// conversions of displacement parameters and vectors, printing, the two-fold
// axes of a lattice, Niggli reduction, changes of setting and conventional
// cells.
//
// Lengths are in angstrom and angles in degrees throughout.  Anisotropic
// displacement parameters are six values in the order 11, 22, 33, 12, 13, 23.
// A transformation between settings holds in row i the indices of new basis
// vector i on the old basis vectors, unless a routine says otherwise.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace zept::crystal_metrics {

// ---------------------------------------------------------------------------
// The unit-cell record

// A plain value, built only by set_crystal_cell.  A value-initialised record
// is all zeros with a blank frame code.
struct Cell_Type {
    Vec3f cell{};        // a, b, c as given
    Vec3f angles{};      // alpha, beta, gamma as given; a value below 0.00001 is kept as 90
    Vec3f cell_std{};    // standard uncertainties of the lengths (zero unless both triples given)
    Vec3f angles_std{};  // standard uncertainties of the angles (same rule)
    Vec3f rec_cell{};    // a*, b*, c* in 1/angstrom
    Vec3f rec_angles{};  // alpha*, beta*, gamma*
    Mat3f GD{};          // direct metric tensor
    Mat3f GR{};          // reciprocal metric tensor, from the reciprocal constants
    Mat3f Cr_Orth_cel{};  // fractional to Cartesian: its columns are a, b, c
    Mat3f Orth_Cr_cel{};  // Cartesian to fractional
    Mat3f BL_M{};        // Busing-Levy B: Cartesian reciprocal vector = BL_M (h, k, l)
    Mat3f BL_Minv{};     // its inverse
    float cell_volume = 0.0F;
    float rec_cell_volume = 0.0F;
    // "A" or "a": x along a, y in the ab plane; "C" and any other code: z
    // along c, y in the bc plane.
    Text<1> cart_frame;
};

// Error state of the module; messages begin with a blank.
extern bool err_crys;
extern Text<150> err_crys_mess;
void init_err_crys();

inline constexpr Mat3f identity{{{1.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F}}};

// Builds the whole record.  Only the first character of the frame code
// counts ("C" when absent); the uncertainties are kept only when both
// triples are given.  A cell that closes no lattice (an orthogonalisation
// matrix that is singular or not finite) sets err_crys with " Bad cell
// parameters ": the constants, reciprocal cell, volumes, frame and
// Cr_Orth_cel are written, Orth_Cr_cel holds what the inversion left, and the
// metric tensors and Busing-Levy matrices are zero.
void set_crystal_cell(const Vec3f& cellv, const Vec3f& ang, Cell_Type& celda,
                      std::optional<std::string_view> cartype = std::nullopt,
                      const Vec3f* scell = nullptr, const Vec3f* sang = nullptr);

// Reciprocal constants and the two volumes.  The volume takes the absolute
// value under its root, so any triple of angles gives a positive volume.
void recip(const Vec3f& a, const Vec3f& ang, Vec3f& ar, Vec3f& angr, float& vol, float& volr);

// Metric tensor of the constants: G(i,i) = l_i^2, G(i,j) = l_i l_j cos w_k.
Mat3f metrics(const Vec3f& a, const Vec3f& ang);

// Fractional-to-Cartesian matrix in the frame the code selects ("A" or "a":
// x along a; absent or any other code: z along c).
void get_cryst_orthog_matrix(const Vec3f& cellv, const Vec3f& ang, Mat3f& crystort,
                             std::optional<std::string_view> cartype = std::nullopt);

namespace detail {
// Whether a frame code selects x along a ("A" or "a").
inline bool frame_x_along_a(std::optional<std::string_view> code) {
    return code && !code->empty() && ((*code)[0] == 'A' || (*code)[0] == 'a');
}
// Matrix times vector, each element accumulated in single precision.
Vec3f mat_vec(const Mat3f& m, const Vec3f& v);
}  // namespace detail

// ---------------------------------------------------------------------------
// Displacement parameters and Cartesian vectors (none sets err_crys)

using Adp6 = Vec<float, 6>;  // components 11, 22, 33, 12, 13, 23

// Equivalent isotropic U of an anisotropic U.
float u_equiv(const Cell_Type& cell, const Adp6& th_u);

// Conversions between U and B (square angstrom) and beta (dimensionless):
// B = 8 pi^2 U, beta_ij = 2 pi^2 a*_i a*_j U_ij.
Adp6 convert_u_betas(const Adp6& u, const Cell_Type& cell);
Adp6 convert_u_b(const Adp6& u);
Adp6 convert_betas_u(const Adp6& beta, const Cell_Type& cell);
Adp6 convert_betas_b(const Adp6& beta, const Cell_Type& cell);
Adp6 convert_b_u(const Adp6& b);
Adp6 convert_b_betas(const Adp6& b, const Cell_Type& cell);

// Derivatives of the fractional-to-Cartesian matrix of the record's constants
// with respect to a, b, c, alpha, beta, gamma (angles per radian): element
// (i,j) of derivative k is d[k-1][i-1][j-1].  The frame is the one the code
// selects, as in get_cryst_orthog_matrix; the record's own frame is not read.
void get_deriv_orth_cell(const Cell_Type& cellp, std::array<Mat3f, 6>& de_orthcell,
                         std::optional<std::string_view> cartype = std::nullopt);

// Cartesian components of a direct-space vector (code "D" or "d", fractional
// components) or of a reciprocal-space vector (code "R" or "r", such as h, k,
// l).  Any other code gives the zero vector.
Vec3f cart_vector(std::string_view code, const Vec3f& v, const Cell_Type& cell);
// The same scaled to unit length; a zero vector stays zero.
Vec3f cart_u_vector(std::string_view code, const Vec3f& v, const Cell_Type& cell);

// ---------------------------------------------------------------------------
// Printing

// Prints the metric description of the cell on the unit (6 when absent).
void write_crystal_cell(const Cell_Type& celda, std::optional<int> iunit = std::nullopt);

}  // namespace zept::crystal_metrics
