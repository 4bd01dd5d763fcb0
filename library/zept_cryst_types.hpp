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
// triples are given.  A cell that closes no lattice (a length or an angle of
// zero or below, an angle of 180 or more, or an orthogonalisation matrix that
// is singular or not finite) sets err_crys with " Bad cell parameters ": the constants,
// reciprocal cell, volumes, frame and Cr_Orth_cel are written, Orth_Cr_cel
// holds what the inversion left, and the metric tensors and Busing-Levy
// matrices are zero.  Uncertainties that are not finite end the same way,
// with " Bad standard uncertainties of the cell parameters ".
void set_crystal_cell(const Vec3f& cellv, const Vec3f& ang, Cell_Type& celda,
                      std::optional<std::string_view> cartype = std::nullopt,
                      const Vec3f* scell = nullptr, const Vec3f* sang = nullptr);

// recip, metrics and get_cryst_orthog_matrix have no error state: a
// constant that is not finite gives results that are not finite.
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
// n1 a + n2 b + n3 c in single precision.
Vec3f lattice_vector(const Vec3i& n, const Vec3f& a, const Vec3f& b, const Vec3f& c);
// Dot product accumulated in extended precision, and the length from it.
long double dot_ext(const Vec3f& u, const Vec3f& v);
float length_ext(const Vec3f& v);
// The cell of a direct metric tensor, built without frame code.
void cell_from_metric(const Mat3f& g, Cell_Type& celln);
}  // namespace detail

// ---------------------------------------------------------------------------
// Displacement parameters and Cartesian vectors (none sets err_crys; a
// value that is not finite gives results that are not finite)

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

// ---------------------------------------------------------------------------
// Two-fold axes and crystal family

// The two-fold axes that the metric of a lattice allows, one per entry,
// sorted by length; entries from num_axes on are zero.
struct Twofold_Axes_Type {
    int num_axes = 0;
    float tolerance = 3.0F;                // angular tolerance in degrees
    std::array<Vec3f, 12> cart_axes{};     // Cartesian vector u a + v b + w c
    std::array<Vec3i, 12> direct_axes{};   // [u v w]
    std::array<Vec3i, 12> recip_axes{};    // (h k l) of the parallel reciprocal row
    std::array<int, 12> index_dot{};       // |u h + v k + w l|, 1 or 2
    std::array<float, 12> axis_angle{};    // angle of the direct and reciprocal rows
    std::array<float, 12> axis_length{};   // ascending
    Vec3f cart_a{}, cart_b{}, cart_c{};    // basis of the searched cell
};

// Lattice rows [u v w] (|u|,|v|,|w| <= 2) within `tol` degrees of a
// reciprocal row (h k l) of small indices; at most 12, in the frame of the
// cell's Cr_Orth_cel.  No axis is a valid result; a cell of a length of zero
// or below or of a value that is not finite, or a tolerance that is not
// finite, gives none and sets err_crys (which is not cleared first).
void get_twofold_axes(const Cell_Type& celln, float tol, Twofold_Axes_Type& twofold);

// Crystal family, its letter and the crystal system, from the six constants
// alone (lengths and angles equal within 0.0001).  A combination that fits no
// family, or a constant that is not finite, sets err_crys and leaves the
// three texts blank; the error state is not cleared first.
void get_cryst_family(const Cell_Type& cell, TextRef car_family, TextRef car_symbol, TextRef car_system);

// Rotation by `phi` degrees about the axis, right-handed, as a Cartesian
// matrix.  With a cell the axis is given on its basis a, b, c.  A zero axis
// gives the rotation about z; an angle or axis that is not finite gives
// not-a-numbers.
Mat3f rot_matrix(const Vec3f& u, float phi, const Cell_Type* celda = nullptr);

// ---------------------------------------------------------------------------
// Changes of setting

// The cell whose basis is `mat` applied to the old one: row i holds new
// vector i (new metric M GD M^T), or with the kind "it" or "IT" column j holds
// new vector j (P^T GD P).  Built without frame code or uncertainties.  A
// matrix whose determinant is 0 or not finite sets err_crys and leaves celln
// as it was.
void change_setting_cell(const Cell_Type& cell, const Mat3f& mat, Cell_Type& celln,
                         std::optional<std::string_view> matkind = std::nullopt);

// The primitive cell of a centred one, for the lattice letters A, B, C, I, R
// and F (either case, after leading blanks), with the transformation used.
// Any other letter copies the cell and gives the identity.
void get_primitive_cell(std::string_view lat_type, const Cell_Type& centred_cell, Cell_Type& primitive_cell,
                        Mat3f& transfm);

// Searches, over matrices with entries -2 to 2 and determinant 1, the first
// that turns cella into cellb (lengths and angles within 0.3 summed).  The
// matrix is meaningful only when ok is true; a cell with a constant that is
// not finite matches none.
void get_transfm_matrix(const Cell_Type& cella, const Cell_Type& cellb, Mat3f& trm, bool& ok);

// ---------------------------------------------------------------------------
// Niggli reduction

// Niggli matrix: row 1 (a.a, b.b, c.c), row 2 (b.c, a.c, a.b).
using Niggli_Mat = Mat<float, 2, 3>;
// Niggli point (A/C, B/C, 2 b.c/C, 2 a.c/C, 2 a.b/C) of the reduced cell.
using Niggli_Point = Vec<float, 5>;

// Reduces the Niggli matrix in place.  The optional results are written only
// on success: the Niggli point, the reduced cell (z-along-c frame) and the
// integer transformation whose row i gives reduced vector i on the input
// vectors.  The reduction stops with err_crys after 100 steps; a matrix with
// an element that is not finite or a negative squared length is refused
// (err_crys, nothing written).
void niggli_cell_nigglimat(Niggli_Mat& n_mat, Niggli_Point* niggli_point = nullptr, Cell_Type* cell = nullptr,
                           Mat3f* trans = nullptr);
// The lattice of three Cartesian basis vectors.
void niggli_cell_vect(const Vec3f& a, const Vec3f& b, const Vec3f& c, Niggli_Point* niggli_point = nullptr,
                      Cell_Type* cell = nullptr, Mat3f* trans = nullptr);
// The lattice of a cell record; without newcell the record is replaced.
void niggli_cell_type(Cell_Type& cell, Niggli_Point* niggli_point = nullptr, Cell_Type* newcell = nullptr,
                      Mat3f* trans = nullptr);
// The lattice of six constants; without cell the constants are replaced.
void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        Niggli_Point* niggli_point = nullptr, Cell_Type* cell = nullptr, Mat3f* trans = nullptr);
// The lattice of the constants (a, b, c, alpha, beta, gamma), replaced on
// success.  A length that is not finite or not above zero (" Bad cell
// parameters "), or an angle outside (0, 180) degrees (" The provided
// angles cannot set a unit cell!"), sets err_crys and changes nothing.
void niggli_cell_abc(Vec<float, 6>& params, Niggli_Point* niggli_point = nullptr, Cell_Type* cell = nullptr,
                     Mat3f* trans = nullptr);

// ---------------------------------------------------------------------------
// Conventional cell

// The conventional cell of a lattice from its two-fold axes: the number of
// axes decides the crystal system and the axes become the new basis.  `tr`
// holds in row i the indices of new vector i; `message` describes the cell
// (it is not cleared first); `told` is the length tolerance (0.2 angstrom).
// A tolerance or a two-fold axis that is not finite is a failure.
void get_conventional_cell(const Twofold_Axes_Type& twofold, Cell_Type& cell, Mat3i& tr, TextRef message, bool& ok,
                           std::optional<float> told = std::nullopt);

}  // namespace zept::crystal_metrics
