// Niggli reduction of a lattice (Krivy-Gruber steps with a tolerance
// relative to the cell's size), from a Niggli matrix, three vectors, a cell
// record or the six constants.
#include "zept_cryst_types.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zept::crystal_metrics {

using math_general::acosd_sp;
using math_general::cosd_sp;

namespace {

constexpr int step_limit = 101;

// The reduction state: the six scalars and the integer transformation that
// takes the input basis to the current one (row i: current vector i).
struct Reduction {
    float A, B, C, xi, eta, zeta;
    Mat3i m;

    // The current basis becomes s applied to it.
    void apply(const Mat3i& s) { m = math_3d::mat_mul(s, m); }

    // The basis change that goes with giving xi, eta and zeta new signs:
    // flipping basis vectors i, j, k multiplies xi by s_j s_k, eta by s_i s_k
    // and zeta by s_i s_j, so the three factors have a product of +1.  A value
    // that is exactly zero takes any factor; when the factors asked for
    // multiply to -1 (only for values within the tolerance of zero) the one
    // of the smallest value gives way.
    void change_signs(float new_xi, float new_eta, float new_zeta) {
        const float old[3] = {xi, eta, zeta};
        const float now[3] = {new_xi, new_eta, new_zeta};
        int f[3];
        int product = 1, free_one = -1, smallest = 0;
        for (int i = 0; i < 3; ++i) {
            f[i] = (old[i] < 0.0F) != (now[i] < 0.0F) ? -1 : 1;
            if (old[i] == 0.0F) free_one = i;
            if (std::fabs(old[i]) < std::fabs(old[smallest])) smallest = i;
            product *= f[i];
        }
        if (product < 0) f[free_one >= 0 ? free_one : smallest] *= -1;
        // Factors (xi, eta, zeta) = (s_j s_k, s_i s_k, s_i s_j) with s_i = 1.
        int s[3] = {1, f[2], f[1]};
        if (s[0] * s[1] * s[2] < 0)
            for (int& x : s) x = -x;
        apply({{{s[0], 0, 0}, {0, s[1], 0}, {0, 0, s[2]}}});
        xi = new_xi;
        eta = new_eta;
        zeta = new_zeta;
    }
};

int sign_eps(float x, float eps) {
    if (std::fabs(x) < eps) return 0;
    return x < -eps ? -1 : 1;
}

// One pass of the reduction.  Returns 0 when nothing changed, 1 after a
// counted step (the pass starts again), and applies A1, A3 and A4 on the way.
int reduction_pass(Reduction& r, float eps) {
    float& A = r.A;
    float& B = r.B;
    float& C = r.C;
    float& xi = r.xi;
    float& eta = r.eta;
    float& zeta = r.zeta;
    if (A > B + eps || (B - eps <= A && A <= B + eps && std::fabs(xi) > std::fabs(eta) + eps)) {  // A1
        std::swap(A, B);
        std::swap(xi, eta);
        r.apply({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});
    }
    if (B > C + eps || (C - eps <= B && std::fabs(eta) > std::fabs(zeta) + eps)) {  // A2
        std::swap(B, C);
        std::swap(eta, zeta);
        r.apply({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}});
        return 1;
    }
    // A3 / A4
    if (std::fabs(zeta) < eps || sign_eps(xi, eps) * sign_eps(eta, eps) * sign_eps(zeta, eps) <= 0)
        r.change_signs(-std::fabs(xi), -std::fabs(eta), -std::fabs(zeta));
    else
        r.change_signs(std::fabs(xi), std::fabs(eta), std::fabs(zeta));

    if (std::fabs(xi) > B + eps || (B - eps <= xi && xi <= B + eps && 2.0F * eta < zeta - eps) ||
        (-B - eps <= xi && xi <= -B + eps && zeta < -eps)) {  // A5
        const float s = xi < -eps ? -1.0F : 1.0F;
        C = B + C - s * xi;
        eta = eta - s * zeta;
        xi = xi - 2.0F * s * B;
        r.apply({{{1, 0, 0}, {0, 1, 0}, {0, -static_cast<int>(s), 1}}});
        return 1;
    }
    if (std::fabs(eta) > A + eps || (A - eps <= eta && eta <= A + eps && 2.0F * xi < zeta - eps) ||
        (-A - eps <= eta && eta <= -A + eps && zeta < -eps)) {  // A6
        const float s = eta < -eps ? -1.0F : 1.0F;
        C = A + C - s * eta;
        xi = xi - s * zeta;
        eta = eta - 2.0F * s * A;
        r.apply({{{1, 0, 0}, {0, 1, 0}, {-static_cast<int>(s), 0, 1}}});
        return 1;
    }
    if (std::fabs(zeta) > A + eps || (A - eps <= zeta && zeta <= A + eps && 2.0F * xi < eta - eps) ||
        (-A - eps <= zeta && zeta <= -A + eps && eta < -eps)) {  // A7
        const float s = zeta < -eps ? -1.0F : 1.0F;
        B = A + B - s * zeta;
        xi = xi - s * eta;
        zeta = zeta - 2.0F * s * A;
        r.apply({{{1, 0, 0}, {-static_cast<int>(s), 1, 0}, {0, 0, 1}}});
        return 1;
    }
    const float t = xi + eta + zeta + A + B;
    if (t < -eps || (std::fabs(t) < eps && 2.0F * (A + eta) + zeta > eps)) {  // A8
        C = A + B + C + xi + eta + zeta;
        xi = 2.0F * B + xi + zeta;
        eta = 2.0F * A + eta + zeta;
        r.apply({{{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}});
        return 1;
    }
    return 0;
}

Niggli_Mat niggli_mat_of(const Mat3f& gd) {
    return {{{gd[0][0], gd[1][1], gd[2][2]}, {gd[1][2], gd[0][2], gd[0][1]}}};
}

float dot_ext(const Vec3f& u, const Vec3f& v) { return static_cast<float>(detail::dot_ext(u, v)); }

}  // namespace

void niggli_cell_nigglimat(Niggli_Mat& n_mat, Niggli_Point* niggli_point, Cell_Type* cell, Mat3f* trans) {
    // Not-a-number and infinite products fail every test of the reduction,
    // which would end at once and pass them off as a reduced cell.
    if (!all_finite(n_mat)) {
        err_crys = true;
        err_crys_mess = " The Niggli matrix is not finite!";
        return;
    }
    // A squared length below zero belongs to no lattice, and gives no
    // tolerance either (the same silent end).
    if (n_mat[0][0] < 0.0F || n_mat[0][1] < 0.0F || n_mat[0][2] < 0.0F) {
        err_crys = true;
        err_crys_mess = " The Niggli matrix has a negative squared length!";
        return;
    }
    Reduction r{n_mat[0][0], n_mat[0][1], n_mat[0][2], 2.0F * n_mat[1][0], 2.0F * n_mat[1][1], 2.0F * n_mat[1][2],
                {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    float eps = 0.0001F * std::pow(r.A * r.B * r.C, 0.16666667F);
    // Long vectors overflow the product in single precision; an infinite
    // tolerance would pass the input off as reduced.
    if (!std::isfinite(eps))
        eps = static_cast<float>(0.0001 * std::pow(static_cast<double>(r.A) * r.B * r.C, 1.0 / 6.0));

    int counter = 1;
    while (counter < step_limit && reduction_pass(r, eps) != 0) ++counter;

    n_mat = {{{r.A, r.B, r.C}, {r.xi / 2.0F, r.eta / 2.0F, r.zeta / 2.0F}}};
    if (counter >= step_limit) {
        err_crys = true;
        err_crys_mess = " The limit of iterations in Niggli_Cell_NiggliMat has been reached!";
        return;
    }
    if (niggli_point) *niggli_point = {r.A / r.C, r.B / r.C, r.xi / r.C, r.eta / r.C, r.zeta / r.C};
    if (cell) {
        const Vec3f l{std::sqrt(r.A), std::sqrt(r.B), std::sqrt(r.C)};
        const Vec3f w{acosd_sp(r.xi / (2.0F * l[1] * l[2])), acosd_sp(r.eta / (2.0F * l[0] * l[2])),
                      acosd_sp(r.zeta / (2.0F * l[0] * l[1]))};
        set_crystal_cell(l, w, *cell, "C");
        if (err_crys) return;
    }
    // The transformation is the product of the steps taken, so it maps the
    // input basis exactly onto the reduced one.
    if (trans) *trans = math_3d::real_matrix(r.m);
}

void niggli_cell_vect(const Vec3f& a, const Vec3f& b, const Vec3f& c, Niggli_Point* niggli_point, Cell_Type* cell,
                      Mat3f* trans) {
    if (std::fabs(math_3d::determ_v_r(a, b, c)) < 0.0001F) {
        err_crys = true;
        err_crys_mess = " The three input vectors are nor linearly independent!";
        return;
    }
    Niggli_Mat n{{{dot_ext(a, a), dot_ext(b, b), dot_ext(c, c)}, {dot_ext(b, c), dot_ext(a, c), dot_ext(a, b)}}};
    Cell_Type reduced;
    niggli_cell_nigglimat(n, niggli_point, &reduced, trans);
    if (!err_crys && cell) *cell = reduced;
}

void niggli_cell_type(Cell_Type& cell, Niggli_Point* niggli_point, Cell_Type* newcell, Mat3f* trans) {
    init_err_crys();
    Niggli_Mat n = niggli_mat_of(cell.GD);
    Cell_Type reduced = cell;
    niggli_cell_nigglimat(n, niggli_point, &reduced, trans);
    if (err_crys) return;
    if (newcell)
        *newcell = reduced;
    else
        cell = reduced;
}

void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        Niggli_Point* niggli_point, Cell_Type* cell, Mat3f* trans) {
    init_err_crys();
    if (gamma + 1.0F > alpha + beta || beta + 1.0F > alpha + gamma || alpha + 1.0F > beta + gamma) {
        err_crys = true;
        err_crys_mess = " The provided angles cannot set a unit cell!";
        return;
    }
    Cell_Type given;
    set_crystal_cell({a, b, c}, {alpha, beta, gamma}, given);
    if (err_crys) return;
    Niggli_Mat n = niggli_mat_of(given.GD);
    Cell_Type reduced;
    niggli_cell_nigglimat(n, niggli_point, &reduced, trans);
    if (err_crys) return;
    if (cell) {
        *cell = reduced;
        return;
    }
    a = reduced.cell[0], b = reduced.cell[1], c = reduced.cell[2];
    alpha = reduced.angles[0], beta = reduced.angles[1], gamma = reduced.angles[2];
}

void niggli_cell_abc(Vec<float, 6>& params, Niggli_Point* niggli_point, Cell_Type* cell, Mat3f* trans) {
    // The cosines of an angle beyond (0, 180) degrees, or of a negative
    // length, are those of another angle: a reduction of them would pass
    // off a cell that was never given.
    if (!std::all_of(params.begin(), params.begin() + 3, [](float l) { return std::isfinite(l) && l > 0.0F; })) {
        err_crys = true;
        err_crys_mess = " Bad cell parameters ";
        return;
    }
    if (!std::all_of(params.begin() + 3, params.end(), [](float w) { return w > 0.0F && w < 180.0F; })) {
        err_crys = true;
        err_crys_mess = " The provided angles cannot set a unit cell!";
        return;
    }
    const float a = params[0], b = params[1], c = params[2];
    Niggli_Mat n{{{a * a, b * b, c * c},
                  {b * c * cosd_sp(params[3]), a * c * cosd_sp(params[4]), a * b * cosd_sp(params[5])}}};
    Cell_Type reduced;
    niggli_cell_nigglimat(n, niggli_point, &reduced, trans);
    if (err_crys) return;
    if (cell) *cell = reduced;
    const float la = std::sqrt(n[0][0]), lb = std::sqrt(n[0][1]), lc = std::sqrt(n[0][2]);
    params = {la, lb, lc, acosd_sp(n[1][0] / (lb * lc)), acosd_sp(n[1][1] / (la * lc)), acosd_sp(n[1][2] / (la * lb))};
}

}  // namespace zept::crystal_metrics
