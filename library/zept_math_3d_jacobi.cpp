// Cyclic Jacobi diagonalisation of a symmetric 3x3 matrix in single
// precision, each rotation formed in extended precision.
#include "zept_math_3d.hpp"

#include <cmath>

namespace zept::math_3d {

namespace {

using ext = long double;

constexpr float tiny = 1.0e-7f;
constexpr float half_sqrt2 = 0.70710677f;  // cosine and sine of 45 degrees
constexpr int max_sweeps = 50;

ext diagonal_squares(const Mat3f& w) {
    ext s = 0;
    for (int i = 0; i < 3; ++i) s += ext(w[i][i]) * w[i][i];
    return s;
}

// W becomes R^T W R, W standing for the symmetric matrix of its upper
// triangle, and c becomes c R; R is the identity but for R(p,p) = cs,
// R(q,p) = R(p,q) = sn and R(q,q) = -cs.
void rotate(Mat3f& w, Mat3f& c, int p, int q, ext cs, ext sn) {
    ext r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    r[p][p] = cs;
    r[q][p] = sn;
    r[p][q] = sn;
    r[q][q] = -cs;
    for (int k = 0; k < 3; ++k) {
        const ext ckp = c[k][p], ckq = c[k][q];
        c[k][p] = static_cast<float>(cs * ckp + sn * ckq);
        c[k][q] = static_cast<float>(sn * ckp - cs * ckq);
    }
    ext full[3][3], wr[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) full[i][j] = j >= i ? w[i][j] : w[j][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            wr[i][j] = 0;
            for (int k = 0; k < 3; ++k) wr[i][j] += full[i][k] * r[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            ext s = 0;
            for (int k = 0; k < 3; ++k) s += r[k][i] * wr[k][j];
            w[i][j] = static_cast<float>(s);
        }
    w[p][q] = 0.0f;
}

}  // namespace

void matrix_diageigen(const Mat3f& a, Vec3f& v, Mat3f& c) {
    init_err_math3d();
    Mat3f w{};
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) w[i][j] = a[i][j];
    c = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Not-a-numbers fail every convergence test; the diagonal as given
    // stands for the eigenvalues.
    if (!all_finite(w)) {
        v = {w[0][0], w[1][1], w[2][2]};
        err_math3d = true;
        err_math3d_mess = " Matrix not finite in diagonalization ";
        return;
    }
    ext s = diagonal_squares(w);
    static constexpr int pivots[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 1;; ++sweep) {
        for (const auto& pq : pivots) {
            const int p = pq[0], q = pq[1];
            const ext d = ext(w[p][p]) - w[q][q];
            ext cs, sn;
            if (std::fabs(d) <= tiny) {
                cs = sn = half_sqrt2;
            } else if (std::fabs(w[p][q]) <= tiny) {
                w[p][q] = 0.0f;
                continue;
            } else {
                const ext tt = 2 * ext(w[p][q]) * std::fabs(d) / d;
                const ext g = std::sqrt(tt * tt + d * d);
                cs = std::sqrt((std::fabs(d) / g + 1) * ext(0.5));
                sn = tt / (2 * cs * g);
            }
            rotate(w, c, p, q, cs, sn);
        }
        v = {w[0][0], w[1][1], w[2][2]};
        const ext s_new = diagonal_squares(w);
        if (1 - s / s_new <= tiny) return;
        if (sweep == max_sweeps) {
            err_math3d = true;
            err_math3d_mess = " Convergence not reached in diagonalization ";
            return;
        }
        s = s_new;
    }
}

}  // namespace zept::math_3d
