// Displacement-parameter conversions, the equivalent isotropic U, Cartesian
// components of vectors and the derivatives of the orthogonalisation matrix.
#include "zept_cryst_types.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <cmath>

namespace zept::crystal_metrics {

using math_general::cosd_sp;
using math_general::sind_sp;
using math_3d::mat_vec;

namespace {

// Constants in 1/angstrom^2 units: beta_ij = 2 pi^2 a*_i a*_j U_ij, and B = 8 pi^2 U.
constexpr float two_pi2 = 19.739208F;    // 2 pi^2
constexpr float eight_pi2 = 78.95683F;   // 8 pi^2

// Index pairs of the off-diagonal components 12, 13, 23.
constexpr int off_i[3] = {0, 0, 1};
// Adp6 keeps 11, 22, 33 in slots 0 to 2 and the pairs below in slots 3 to 5, so slot 3 + k is
// component (off_i[k], off_j[k]).
constexpr int off_j[3] = {1, 2, 2};

// diag(i) * x_ii and off(k) * x_ij, the factors taken from the record.
template <class Diag, class Off>
Adp6 scale_adp(const Adp6& x, Diag diag, Off off) {
    // Each slot is scaled on its own. For example, r[4] = off(0, 2, x[4]) is the 13 component.
    Adp6 r;
    for (int i = 0; i < 3; ++i) r[i] = diag(i, x[i]);
    for (int k = 0; k < 3; ++k) r[3 + k] = off(off_i[k], off_j[k], x[3 + k]);
    return r;
}

}  // namespace

// The float products are summed in long double, so rounding happens once, when a caller narrows
// the result.
long double detail::dot_ext(const Vec3f& u, const Vec3f& v) {
    long double s = 0.0L;
    for (int i = 0; i < 3; ++i) s += static_cast<long double>(u[i]) * v[i];
    return s;
}

// The square root is taken of the extended sum, and the result is rounded to float only after
// that.
float detail::length_ext(const Vec3f& v) { return static_cast<float>(std::sqrt(dot_ext(v, v))); }

// Ueq is a third of the sum of U_ij a_i a_j a*_i a*_j cos(angle between axes i and j). For a cubic
// cell with a = 10 and a* = 0.1, the cross terms carry cos 90 and Ueq is (U11 + U22 + U33) / 3.
float u_equiv(const Cell_Type& cell, const Adp6& u) {
    const float a = cell.cell[0], b = cell.cell[1], c = cell.cell[2];
    const float as = cell.rec_cell[0], bs = cell.rec_cell[1], cs = cell.rec_cell[2];
    const float ueq = u[0] * a * a * as * as + u[1] * b * b * bs * bs + u[2] * c * c * cs * cs +
                      2.0F * u[3] * a * b * as * bs * cosd_sp(cell.angles[2]) +
                      2.0F * u[4] * a * c * as * cs * cosd_sp(cell.angles[1]) +
                      2.0F * u[5] * b * c * bs * cs * cosd_sp(cell.angles[0]);
    return ueq * 0.33333334F;
}

// The diagonal factor takes GR[i][i], the square of a*_i, and the off-diagonal factor takes a*_i
// a*_j. With a* = 0.1, beta11 = 19.739 * 0.01 * U11, about 0.197 U11.
Adp6 convert_u_betas(const Adp6& u, const Cell_Type& cell) {
    const Vec3f& r = cell.rec_cell;
    return scale_adp(
        u, [&](int i, float x) { return two_pi2 * cell.GR[i][i] * x; },
        [&](int i, int j, float x) { return two_pi2 * r[i] * r[j] * x; });
}

// This divides by the same factors as convert_u_betas, so converting there and back returns the
// input up to float rounding.
Adp6 convert_betas_u(const Adp6& beta, const Cell_Type& cell) {
    const Vec3f& r = cell.rec_cell;
    return scale_adp(
        beta, [&](int i, float x) { return x / (two_pi2 * cell.GR[i][i]); },
        [&](int i, int j, float x) { return x / (two_pi2 * r[i] * r[j]); });
}

// The factor 1/4 is 2 pi^2 / (8 pi^2): U to beta with B = 8 pi^2 U folded in.
Adp6 convert_b_betas(const Adp6& b, const Cell_Type& cell) {
    const Vec3f& r = cell.rec_cell;
    return scale_adp(
        b, [&](int i, float x) { return 0.25F * cell.GR[i][i] * x; },
        [&](int i, int j, float x) { return 0.25F * r[i] * r[j] * x; });
}

Adp6 convert_betas_b(const Adp6& beta, const Cell_Type& cell) {
    const Vec3f& r = cell.rec_cell;
    return scale_adp(
        beta, [&](int i, float x) { return 4.0F * x / cell.GR[i][i]; },
        [&](int i, int j, float x) { return 4.0F * x / (r[i] * r[j]); });
}

// All six components share one factor, so the cell plays no part here.
Adp6 convert_u_b(const Adp6& u) {
    Adp6 r;
    for (int i = 0; i < 6; ++i) r[i] = eight_pi2 * u[i];
    return r;
}

Adp6 convert_b_u(const Adp6& b) {
    Adp6 r;
    for (int i = 0; i < 6; ++i) r[i] = b[i] / eight_pi2;
    return r;
}

// Only the first character of code counts. With 'D', v is taken as fractional components and
// orthogonalised. With 'R', GR first turns reciprocal components into direct ones. An empty or
// other code gives the zero vector.
Vec3f cart_vector(std::string_view code, const Vec3f& v, const Cell_Type& cell) {
    const char k = code.empty() ? ' ' : code[0];
    if (k == 'D' || k == 'd') return mat_vec(cell.Cr_Orth_cel, v);
    if (k == 'R' || k == 'r') return mat_vec(cell.Cr_Orth_cel, mat_vec(cell.GR, v));
    return Vec3f{};
}

Vec3f cart_u_vector(std::string_view code, const Vec3f& v, const Cell_Type& cell) {
    Vec3f r = cart_vector(code, v, cell);
    const float len = detail::length_ext(r);
    // A zero vector is left as zero rather than divided by its length.
    if (len > 0.0F)
        for (float& x : r) x /= len;
    return r;
}

// d[k] is the derivative of Cr_Orth_cel with respect to a, b, c, alpha, beta and gamma in turn.
// Angle derivatives are per radian; for example, d(c cos beta)/d beta = -c sin beta. All entries
// that do not depend on a constant stay zero because of the reset.
void get_deriv_orth_cell(const Cell_Type& cellp, std::array<Mat3f, 6>& d, std::optional<std::string_view> cartype) {
    const float a = cellp.cell[0], b = cellp.cell[1], c = cellp.cell[2];
    const float ca = cosd_sp(cellp.angles[0]), cb = cosd_sp(cellp.angles[1]), cg = cosd_sp(cellp.angles[2]);
    const float sa = sind_sp(cellp.angles[0]), sb = sind_sp(cellp.angles[1]), sg = sind_sp(cellp.angles[2]);
    d = {};
    if (detail::frame_x_along_a(cartype)) {
        // Entries (2,3) = c P and (3,3) = c Q of the matrix.
        const float p = (ca - cb * cg) / sg;
        // From q^2 = sb^2 - p^2 it follows that dq = -p dp / q whenever only p varies with the
        // angle.
        const float q = std::sqrt(sb * sb - p * p);
        d[0][0][0] = 1.0F;
        d[1][0][1] = cg;
        d[1][1][1] = sg;
        d[2][0][2] = cb;
        d[2][1][2] = p;
        d[2][2][2] = q;
        // dp/dalpha = -sa / sg.
        float dp = -sa / sg;
        d[3][1][2] = c * dp;
        d[3][2][2] = -c * p * dp / q;
        // dp/dbeta = sb cg / sg. q also depends on sb here, so dq/dbeta = (sb cb - p dp) / q.
        dp = sb * cg / sg;
        d[4][0][2] = -c * sb;
        d[4][1][2] = c * dp;
        d[4][2][2] = c * (sb * cb - p * dp) / q;
        // dp/dgamma = (cb - ca cg) / sg^2, from the quotient rule on (ca - cb cg) / sg.
        dp = (cb - ca * cg) / (sg * sg);
        d[5][0][1] = -b * sg;
        d[5][1][1] = b * cg;
        d[5][1][2] = c * dp;
        d[5][2][2] = -c * p * dp / q;
    } else {
        // Entries (1,1) = a W and (2,1) = a H of the matrix.
        const float h = (cg - ca * cb) / sa;
        const float w = std::sqrt(sb * sb - h * h);
        d[0][0][0] = w;
        d[0][1][0] = h;
        d[0][2][0] = cb;
        d[1][1][1] = sa;
        d[1][2][1] = ca;
        d[2][2][2] = 1.0F;
        // dh/dalpha = (cb - ca cg) / sa^2. w follows from w^2 = sb^2 - h^2, the same way q does in
        // the other frame.
        float dh = (cb - ca * cg) / (sa * sa);
        d[3][0][0] = -a * h * dh / w;
        d[3][1][0] = a * dh;
        d[3][1][1] = b * ca;
        d[3][2][1] = -b * sa;
        // dh/dbeta = ca sb / sa.
        dh = ca * sb / sa;
        d[4][0][0] = a * (sb * cb - h * dh) / w;
        d[4][1][0] = a * dh;
        d[4][2][0] = -a * sb;
        // dh/dgamma = -sg / sa. Only the first column, a(w, h, cb), depends on gamma in this
        // frame.
        dh = -sg / sa;
        d[5][0][0] = -a * h * dh / w;
        d[5][1][0] = a * dh;
    }
}

}  // namespace zept::crystal_metrics
