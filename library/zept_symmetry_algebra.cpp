// Operator algebra: equality, membership, inverse, product and equivalence
// modulo the lattice.
#include "zept_math_3d.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cmath>

namespace zept::crystallographic_symmetry {

bool equal_symop(const Sym_Op_Type& a, const Sym_Op_Type& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.tr[i] - b.tr[i]) > 0.0002F) return false;
    return a.rot == b.rot;
}

bool is_new_op(const Sym_Op_Type& op, int count, std::span<const Sym_Op_Type> list) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), list.size());
    for (std::size_t k = 0; k < n; ++k)
        if (equal_symop(op, list[k])) return false;
    return true;
}

void inverse_symm(const Mat3i& rot, const Vec3f& tr, Mat3i& inv_rot, Vec3f& inv_tr) {
    init_err_symm();
    inv_rot = {};
    inv_tr = {};
    if (!all_finite(tr)) {
        detail::set_error("Inversion of an operator whose translation is not finite");
        return;
    }
    const Mat3f a = zept::math_3d::real_matrix(rot);
    Mat3f b;
    int ifail = 0;
    zept::math_3d::matrix_inverse(a, b, ifail);
    if (ifail != 0) {
        detail::set_error("Inversion Matrix Failed");
        return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv_rot[i][j] = static_cast<int>(std::lround(b[i][j]));
    // -B t, accumulated in single precision one column at a time.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) inv_tr[i] += -b[i][j] * tr[j];
}

Sym_Op_Type product_symop(const Sym_Op_Type& a, const Sym_Op_Type& b) {
    Sym_Op_Type r;
    r.rot = zept::math_3d::mat_mul(a.rot, b.rot);
    r.tr = zept::math_3d::mat_vec(a.rot, b.tr);
    for (int i = 0; i < 3; ++i) r.tr[i] += a.tr[i];
    return r;
}

bool equiv_symop(const Sym_Op_Type& a, const Sym_Op_Type& b, std::string_view letter) {
    // The rotations first: the cheaper test, and the one that fails most
    // often when a group is searched for an operator.
    if (a.rot != b.rot) return false;
    const Vec3f v{a.tr[0] - b.tr[0], a.tr[1] - b.tr[1], a.tr[2] - b.tr[2]};
    return lattice_trans(v, letter);
}

}  // namespace zept::crystallographic_symmetry
