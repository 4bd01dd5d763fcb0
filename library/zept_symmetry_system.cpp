// Order of a rotation and the crystal system of a reduced set of rotations.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <vector>

namespace zept::crystallographic_symmetry {

using namespace std::string_view_literals;

// Takes the order from determinant and trace; for example, a two-fold about z, diag(-1,-1,1), has
// trace -1 and determinant 1, so proper[4] gives 2. Improper orders are negative, and a mirror
// (trace 1, determinant -1) gives -2.
int axes_rotation(const Mat3i& rot) {
    const int d = zept::math_3d::determ_a_i(rot);
    const int t = zept::math_general::trace_i(rot);
    // Orders by trace 3, 2, 1, 0, -1, -2, -3.
    static constexpr int proper[] = {1, 6, 4, 3, 2, 0, 0};
    static constexpr int improper[] = {0, 0, -2, -3, -4, -6, -1};
    // Zero means no crystallographic rotation: the trace is out of range, the determinant is
    // neither 1 nor -1, or no rotation has that trace.
    if (t < -3 || t > 3) return 0;
    if (d == 1) return proper[3 - t];
    if (d == -1) return improper[3 - t];
    return 0;
}

void get_crystal_system_r_op(int n, std::span<const Mat3i> rots, int& system, TextRef letter) {
    int n2 = 0, n3 = 0, n4 = 0, n6 = 0;  // each counting proper and improper
    // A negative n counts nothing, and n never reads past rots.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), rots.size());
    for (std::size_t k = 0; k < count; ++k) {
        switch (axes_rotation(rots[k])) {
            case 2: case -2: ++n2; break;
            case 3: case -3: ++n3; break;
            case 4: case -4: ++n4; break;
            case 6: case -6: ++n6; break;
            case 0:
                // This sets the error and returns without writing system or letter.
                detail::set_error(" Axes rotation wrong");
                return;
            default: break;
        }
    }
    // Cubic is tested first because its reduced set also holds two-folds. A count of 2 for sixes
    // or threes is one axis with its inverse.
    if (n3 == 8) { system = 7; letter = "c"sv; }
    else if (n6 == 2) { system = 6; letter = "h"sv; }
    else if (n3 == 2) { system = 5; letter = "h"sv; }
    else if (n4 == 2) { system = 4; letter = "t"sv; }
    else if (n2 == 3) { system = 3; letter = "o"sv; }
    else if (n2 == 1) { system = 2; letter = "m"sv; }
    else { system = 1; letter = "a"sv; }
}

void get_crystal_system_r_st(int n, CTextSpan ops, int& system, TextRef letter) {
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), ops.size());
    std::vector<Mat3i> rots(count);
    // Only the rotation parts are kept; the translations are discarded.
    for (std::size_t k = 0; k < count; ++k) read_xsym(ops[k], 1, rots[k]);
    get_crystal_system_r_op(static_cast<int>(count), rots, system, letter);
}

}  // namespace zept::crystallographic_symmetry
