// Lattices of integer vectors: echelon bases, kernels of rotations, the
// shortest vector of a plane lattice, and the Smith normal form of a matrix
// of three columns, exactly in 64-bit integers.
#include "zept_math_3d.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace zept::math_3d::detail {

using I64 = std::int64_t;
using Vec3l = Vec<I64, 3>;
using Mat3l = Mat<I64, 3>;

// Column by column, this picks the row with the smallest non-zero entry in col, subtracts
// truncated multiples of it from the other rows, and repeats until it alone is non-zero there.
// That row, given a positive pivot, joins out and leaves vs. The result is an echelon basis with
// one vector per pivot column, and rows reduced to zero are dropped. For example,
// {(2,0,0),(3,0,0)} gives (1,0,0): the remainder 1 becomes the pivot that clears the 2.
std::vector<Vec3l> lattice_basis(std::vector<Vec3l> vs) {
    std::vector<Vec3l> out;
    for (int col = 0; col < 3; ++col) {
        for (;;) {
            std::size_t p = vs.size();
            for (std::size_t k = 0; k < vs.size(); ++k)
                if (vs[k][col] != 0 && (p == vs.size() || std::llabs(vs[k][col]) < std::llabs(vs[p][col]))) p = k;
            if (p == vs.size()) break;
            bool alone = true;
            for (std::size_t k = 0; k < vs.size(); ++k) {
                if (k == p || vs[k][col] == 0) continue;
                const I64 q = vs[k][col] / vs[p][col];
                for (int i = 0; i < 3; ++i) vs[k][i] -= q * vs[p][i];
                alone = alone && vs[k][col] == 0;
            }
            // Any remainder is smaller than the pivot, so the next pass pivots on it, and the
            // shrinking pivot ends the loop.
            if (!alone) continue;
            Vec3l b = vs[p];
            if (b[col] < 0)
                for (I64& e : b) e = -e;
            out.push_back(b);
            vs.erase(vs.begin() + static_cast<std::ptrdiff_t>(p));
            break;
        }
    }
    return out;
}

Vec3l rotation_axis(const Mat3l& r) {
    Mat3l a = r;
    for (int i = 0; i < 3; ++i) a[i][i] -= 1;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const Vec3l c{a[i][1] * a[j][2] - a[i][2] * a[j][1], a[i][2] * a[j][0] - a[i][0] * a[j][2],
                          a[i][0] * a[j][1] - a[i][1] * a[j][0]};
            if (c != Vec3l{0, 0, 0}) return without_common_factor(c);
        }
    return {0, 0, 0};
}

// Only the first non-zero row of s is used; the result is false when s is all zero.
bool kernel_plane(const Mat3l& s, Vec3l& p1, Vec3l& p2) {
    // With r the primitive row, the vectors r x w span the kernel.
    for (const auto& row : s) {
        if (row == Vec3l{0, 0, 0}) continue;
        const Vec3l r = without_common_factor(row);
        const std::vector<Vec3l> b =
            lattice_basis({{0, -r[2], r[1]}, {r[2], 0, -r[0]}, {-r[1], r[0], 0}});
        if (b.size() != 2) return false;
        p1 = b[0];
        p2 = b[1];
        return true;
    }
    return false;
}

namespace {

I64 form(const Vec3l& a, const Mat3l& g, const Vec3l& b) {
    I64 s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += a[i] * g[i][j] * b[j];
    return s;
}

}  // namespace

// Each pass makes a the shorter vector under g and takes from b the nearest multiple of a. It
// stops once b is no shorter, and na must be non-zero for the division.
Vec3l shortest_in_plane(Vec3l a, Vec3l b, const Mat3l& g) {
    // Lagrange's reduction.
    for (;;) {
        if (form(b, g, b) < form(a, g, a)) std::swap(a, b);
        const I64 na = form(a, g, a);
        const I64 ab = form(a, g, b);
        // This rounds half away from zero: ab = 5 and na = 2 give 12 / 4 = 3, and ab = −5 gives
        // −3.
        const I64 mu = (2 * ab + (ab >= 0 ? na : -na)) / (2 * na);  // nearest integer to ab / na
        for (int i = 0; i < 3; ++i) b[i] -= mu * a[i];
        if (form(b, g, b) >= na) return a;
    }
}

// Row operations are also applied to s.u and column operations to s.v, so the current m always
// equals s.u times the input times s.v. Step k moves the smallest non-zero entry of the
// lower-right block to (k, k) and clears its row and column. The result is false, with s
// untouched, when there are more than Smith::max_rows rows.
bool smith(std::vector<Vec3l> m, Smith& s) {
    const int rows = static_cast<int>(m.size());
    if (rows > Smith::max_rows) return false;
    s = Smith{};
    s.rows = rows;
    for (int i = 0; i < rows; ++i) s.u[i][i] = 1;
    s.v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    auto swap_rows = [&](int a, int b) {
        std::swap(m[a], m[b]);
        std::swap(s.u[a], s.u[b]);
    };
    auto swap_cols = [&](int a, int b) {
        for (auto& row : m) std::swap(row[a], row[b]);
        for (auto& row : s.v) std::swap(row[a], row[b]);
    };
    auto add_row = [&](int to, int from, I64 q) {  // row to -= q row from
        for (int j = 0; j < 3; ++j) m[to][j] -= q * m[from][j];
        for (int j = 0; j < rows; ++j) s.u[to][j] -= q * s.u[from][j];
    };
    auto add_col = [&](int to, int from, I64 q) {
        for (auto& row : m) row[to] -= q * row[from];
        for (auto& row : s.v) row[to] -= q * row[from];
    };
    int k = 0;
    for (; k < 3 && k < rows; ++k) {
        for (;;) {
            int pi = -1, pj = -1;
            for (int i = k; i < rows; ++i)
                for (int j = k; j < 3; ++j)
                    if (m[i][j] != 0 && (pi < 0 || std::llabs(m[i][j]) < std::llabs(m[pi][pj]))) {
                        pi = i;
                        pj = j;
                    }
            if (pi < 0) {
                s.rank = k;
                return true;
            }
            swap_rows(k, pi);
            swap_cols(k, pj);
            bool clean = true;
            for (int i = k + 1; i < rows; ++i)
                if (m[i][k] != 0) {
                    add_row(i, k, m[i][k] / m[k][k]);
                    clean = clean && m[i][k] == 0;
                }
            for (int j = k + 1; j < 3; ++j)
                if (m[k][j] != 0) {
                    add_col(j, k, m[k][j] / m[k][k]);
                    clean = clean && m[k][j] == 0;
                }
            // A non-zero remainder is smaller than the pivot, so the next search finds a smaller
            // pivot.
            if (clean) break;
        }
        s.d[k] = m[k][k];
    }
    s.rank = k;
    return true;
}

}  // namespace zept::math_3d::detail
