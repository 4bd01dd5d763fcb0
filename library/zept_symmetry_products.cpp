// Products of operators, reduced into the cell, on records and on texts; the
// relations a rotation imposes on the six displacement parameters.
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cmath>

namespace zept::crystallographic_symmetry {

Sym_Op_Type sym_prod(const Sym_Op_Type& first, const Sym_Op_Type& second, std::optional<bool> reduce) {
    Sym_Op_Type p = product_symop(first, second);
    if (reduce.value_or(true)) p.tr = zept::math_general::modulo_lat(p.tr);
    return p;
}

void sym_prod_st(std::string_view first, std::string_view second, TextRef product, std::optional<bool> reduce) {
    Sym_Op_Type a;
    Sym_Op_Type b;
    read_xsym(first, 1, a.rot, &a.tr);
    read_xsym(second, 1, b.rot, &b.tr);
    const Sym_Op_Type p = sym_prod(a, b, reduce);
    // As wide as the first text, never past the end of the product text.
    get_symsymbi(p.rot, p.tr, TextRef(product.data(), std::min(first.size(), product.size())));
}

namespace {

// The two coordinate indices (0-based) of displacement parameter k: 11, 22,
// 33, 12, 13, 23.
constexpr int pair_of[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};

// A = T - I, where b'_k = sum_m T(k,m) b_m is the tensor after the
// operation, b' = R^T b R.
Mat<int, 6> invariance_matrix(const Mat3i& r) {
    Mat<int, 6> a{};
    for (int k = 0; k < 6; ++k) {
        const int i = pair_of[k][0], j = pair_of[k][1];
        for (int m = 0; m < 6; ++m) {
            const int c = pair_of[m][0], d = pair_of[m][1];
            a[k][m] = c == d ? r[c][i] * r[c][j] : r[c][i] * r[d][j] + r[d][i] * r[c][j];
        }
        a[k][k] -= 1;
    }
    return a;
}

int nonzeros(const Vec<int, 6>& row) {
    return static_cast<int>(std::count_if(row.begin(), row.end(), [](int v) { return v != 0; }));
}

// -(p / q) of two integers, in single precision.
float ratio(int p, int q) { return -(static_cast<float>(p) / static_cast<float>(q)); }

// The relations read off the equations of A b = 0 one or two parameters at a
// time.
void relations_by_pairs(const Mat<int, 6>& a, Vec<int, 6>& codes, Vec<float, 6>& mult) {
    codes.fill(-1);
    mult.fill(0.0F);
    int settled = 0;

    // A parameter that enters no equation, or that no equation changes, is free.
    for (int k = 0; k < 6; ++k) {
        if (nonzeros(a[k]) == 0) {
            codes[k] = k + 1;
            mult[k] = 1.0F;
            ++settled;
        }
    }
    for (int k = 0; k < 6; ++k) {
        bool empty = true;
        for (int i = 0; i < 6; ++i) empty = empty && a[i][k] == 0;
        if (empty && codes[k] == -1) {
            codes[k] = k + 1;
            mult[k] = 1.0F;
            ++settled;
        }
    }
    // An equation in one parameter makes it zero.
    if (settled != 6) {
        for (const auto& row : a) {
            if (nonzeros(row) != 1) continue;
            const auto nz = std::find_if(row.begin(), row.end(), [](int v) { return v != 0; });
            const int j = static_cast<int>(nz - row.begin());
            if (codes[j] == -1) {
                codes[j] = j + 1;
                ++settled;
            }
        }
    }
    // An equation in two parameters ties one to the other.
    if (settled != 6) {
        for (const auto& row : a) {
            if (nonzeros(row) != 2) continue;
            int j1 = -1, j2 = -1;
            for (int j = 0; j < 6; ++j)
                if (row[j] != 0) (j1 < 0 ? j1 : j2) = j;
            if (codes[j1] == -1 && codes[j2] == -1) {
                codes[j1] = j1 + 1;
                mult[j1] = 1.0F;
                codes[j2] = j1 + 1;
                mult[j2] = ratio(row[j1], row[j2]);
            } else if (codes[j1] == -1) {
                mult[j1] = ratio(row[j2], row[j1]);
                codes[j1] = j2 + 1;
            } else {
                mult[j2] = ratio(row[j1], row[j2]);
                codes[j2] = j1 + 1;
            }
        }
    }
}

bool is_free(const Vec<int, 6>& codes, const Vec<float, 6>& mult, int k) {
    return codes[k] == k + 1 && mult[k] == 1.0F;
}

// Rank of A, by Gaussian elimination in double precision.
int rank_of(const Mat<int, 6>& a) {
    Mat<double, 6> m;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) m[i][j] = a[i][j];
    int rank = 0;
    for (int c = 0; c < 6; ++c) {
        int p = rank;
        for (int i = rank; i < 6; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[p][c])) p = i;
        if (p >= 6 || std::fabs(m[p][c]) < 1e-9) continue;
        std::swap(m[p], m[rank]);
        for (int i = rank + 1; i < 6; ++i) {
            const double f = m[i][c] / m[rank][c];
            for (int j = c; j < 6; ++j) m[i][j] -= f * m[rank][j];
        }
        if (++rank == 6) break;
    }
    return rank;
}

// Whether the relations, each followed to its free (or zero) parameter,
// describe exactly the solutions of A b = 0: every tensor they allow is a
// solution, and they leave as many parameters free as the solutions need.
bool describes_solutions(const Mat<int, 6>& a, const Vec<int, 6>& codes, const Vec<float, 6>& mult) {
    Mat<double, 6> basis{};  // basis[f]: the tensor with free parameter f at 1
    int n_free = 0;
    for (int k = 0; k < 6; ++k) {
        double f = 1.0;
        int j = k;
        int step = 0;
        for (; step < 6 && codes[j] != j + 1; ++step) {
            if (codes[j] < 1 || codes[j] > 6) return false;
            f *= mult[j];
            j = codes[j] - 1;
        }
        if (codes[j] != j + 1) return false;  // a loop
        if (is_free(codes, mult, j)) basis[j][k] = f;
    }
    for (int f = 0; f < 6; ++f) {
        if (!is_free(codes, mult, f)) continue;
        ++n_free;
        for (const auto& row : a) {
            double s = 0.0;
            for (int m = 0; m < 6; ++m) s += row[m] * basis[f][m];
            if (std::fabs(s) > 1e-5) return false;
        }
    }
    return n_free == 6 - rank_of(a);
}

// The relations from the reduced row-echelon form of A, eliminating the
// highest parameters first so that the lowest ones stay free.  A parameter
// that depends on more than one free parameter keeps code -1.
void relations_by_elimination(const Mat<int, 6>& a, Vec<int, 6>& codes, Vec<float, 6>& mult) {
    Mat<double, 6> m;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) m[i][j] = a[i][j];
    std::array<int, 6> pivot_col{};
    int rank = 0;
    for (int c = 5; c >= 0 && rank < 6; --c) {
        int p = rank;
        for (int i = rank; i < 6; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[p][c])) p = i;
        if (std::fabs(m[p][c]) < 1e-9) continue;
        std::swap(m[p], m[rank]);
        const double d = m[rank][c];
        for (double& v : m[rank]) v /= d;
        for (int i = 0; i < 6; ++i) {
            if (i == rank || m[i][c] == 0.0) continue;
            const double f = m[i][c];
            for (int j = 0; j < 6; ++j) m[i][j] -= f * m[rank][j];
        }
        pivot_col[rank++] = c;
    }
    for (int k = 0; k < 6; ++k) {
        codes[k] = k + 1;
        mult[k] = 1.0F;
    }
    for (int r = 0; r < rank; ++r) {
        const int p = pivot_col[r];
        int terms = 0;
        for (int f = 0; f < 6; ++f) {
            if (f == p || std::fabs(m[r][f]) < 1e-9) continue;
            ++terms;
            codes[p] = f + 1;
            mult[p] = static_cast<float>(-m[r][f]);
        }
        if (terms == 0) {
            codes[p] = p + 1;
            mult[p] = 0.0F;
        } else if (terms > 1) {
            codes[p] = -1;
            mult[p] = 0.0F;
        }
    }
}

}  // namespace

void sym_b_relations_op(const Mat3i& rot, Vec<int, 6>& codes, Vec<float, 6>& mult) {
    init_err_symm();
    const Mat<int, 6> a = invariance_matrix(rot);
    relations_by_pairs(a, codes, mult);
    // Equations taken two parameters at a time can contradict each other (a
    // four-fold axis along c ties U23 to U13 twice, with opposite signs, so
    // both are zero); such relations are derived again from the whole system.
    const bool complete = std::find(codes.begin(), codes.end(), -1) == codes.end();
    if (complete && !describes_solutions(a, codes, mult)) relations_by_elimination(a, codes, mult);
    if (std::find(codes.begin(), codes.end(), -1) != codes.end())
        detail::set_error("Symmetry relations in B Factors are wrong!");
}

void sym_b_relations_st(std::string_view op_text, Vec<int, 6>& codes, Vec<float, 6>& mult) {
    Mat3i rot;
    read_xsym(op_text, 1, rot);
    sym_b_relations_op(rot, codes, mult);
}

}  // namespace zept::crystallographic_symmetry
