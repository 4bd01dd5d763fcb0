// Changes of cell setting: a given transformation, the primitive cell of a
// centred lattice, and the search for an integer transformation between two
// cells.
#include "zept_cryst_types.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <cmath>

namespace zept::crystal_metrics {

using math_3d::mat_mul;
using math_3d::transposed;
using math_general::acosd_sp;

// Lengths and angles of a direct metric tensor, then the cell.
void detail::cell_from_metric(const Mat3f& g, Cell_Type& celln) {
    const Vec3f l{std::sqrt(g[0][0]), std::sqrt(g[1][1]), std::sqrt(g[2][2])};
    const Vec3f w{acosd_sp(g[1][2] / (l[1] * l[2])), acosd_sp(g[0][2] / (l[0] * l[2])),
                  acosd_sp(g[0][1] / (l[0] * l[1]))};
    set_crystal_cell(l, w, celln);
}

void change_setting_cell(const Cell_Type& cell, const Mat3f& mat, Cell_Type& celln,
                         std::optional<std::string_view> matkind) {
    // A singular matrix gives a flat cell, which rounding can leave with a
    // small volume that passes for a cell.
    const float det = math_3d::determ_a_r(mat);
    if (!std::isfinite(det) || det == 0.0F) {
        err_crys = true;
        err_crys_mess = " The transformation matrix is singular or not finite";
        return;
    }
    const bool columns = matkind && (matkind->substr(0, 2) == "it" || matkind->substr(0, 2) == "IT");
    const Mat3f g = columns ? mat_mul(mat_mul(transposed(mat), cell.GD), mat)
                            : mat_mul(mat_mul(mat, cell.GD), transposed(mat));
    detail::cell_from_metric(g, celln);
}

void get_primitive_cell(std::string_view lat_type, const Cell_Type& centred_cell, Cell_Type& primitive_cell,
                        Mat3f& transfm) {
    constexpr float h = 0.5F, t1 = 0.33333334F, t2 = 0.6666667F;
    const std::size_t first = lat_type.find_first_not_of(' ');
    const char letter = first == std::string_view::npos ? ' ' : lat_type[first];
    switch (letter) {
        case 'A': case 'a': transfm = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
        case 'B': case 'b': transfm = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
        case 'C': case 'c': transfm = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
        case 'I': case 'i': transfm = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
        case 'R': case 'r': transfm = {{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}}; break;
        case 'F': case 'f': transfm = {{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
        default:
            primitive_cell = centred_cell;
            transfm = identity;
            return;
    }
    // Rows of x: the new basis vectors in the Cartesian frame.
    const Mat3f x = mat_mul(transfm, transposed(centred_cell.Cr_Orth_cel));
    detail::cell_from_metric(mat_mul(x, transposed(x)), primitive_cell);
}

void get_transfm_matrix(const Cell_Type& cella, const Cell_Type& cellb, Mat3f& trm, bool& ok) {
    ok = false;
    Mat3i m;
    Cell_Type celln;
    // Entries run from -2 to 2, column by column with (1,1) outermost.
    for (m[0][0] = -2; m[0][0] <= 2; ++m[0][0])
    for (m[1][0] = -2; m[1][0] <= 2; ++m[1][0])
    for (m[2][0] = -2; m[2][0] <= 2; ++m[2][0])
    for (m[0][1] = -2; m[0][1] <= 2; ++m[0][1])
    for (m[1][1] = -2; m[1][1] <= 2; ++m[1][1])
    for (m[2][1] = -2; m[2][1] <= 2; ++m[2][1])
    for (m[0][2] = -2; m[0][2] <= 2; ++m[0][2])
    for (m[1][2] = -2; m[1][2] <= 2; ++m[1][2])
    for (m[2][2] = -2; m[2][2] <= 2; ++m[2][2]) {
        if (math_3d::determ_a_i(m) != 1) continue;
        trm = math_3d::real_matrix(m);
        change_setting_cell(cella, trm, celln);
        float d = 0.0F;
        for (int i = 0; i < 3; ++i)
            d += std::fabs(celln.cell[i] - cellb.cell[i]);
        for (int i = 0; i < 3; ++i)
            d += std::fabs(celln.angles[i] - cellb.angles[i]);
        if (d < 0.3F) {
            ok = true;
            return;
        }
    }
}

}  // namespace zept::crystal_metrics
