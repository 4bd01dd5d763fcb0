// Point lists: their allocation and release, their orbits under a space
// group, and the list of their translates in a transformed cell.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zept::geometry_calc {

namespace {

std::size_t capacity(const Point_List_Type& pl) {
    return std::min({pl.name.size(), pl.orbit_number.size(), pl.x.size()});
}

std::size_t used(const Point_List_Type& pl) {
    return std::min(static_cast<std::size_t>(std::max(pl.np, 0)), capacity(pl));
}

}  // namespace

void allocate_point_list(int n, Point_List_Type& pl, int& ier) {
    ier = 0;
    if (n < 1) {
        ier = 1;
        return;
    }
    const std::size_t m = static_cast<std::size_t>(n);
    if (pl.name.empty()) pl.name.resize(m);
    if (pl.orbit_number.empty()) pl.orbit_number.resize(m);
    if (pl.x.empty()) pl.x.resize(m);
    std::fill(pl.name.begin(), pl.name.end(), Text<12>{});
    std::fill(pl.orbit_number.begin(), pl.orbit_number.end(), 0);
    std::fill(pl.x.begin(), pl.x.end(), Vec3f{});
    pl.np = 0;
}

void deallocate_point_list(Point_List_Type& pl) {
    pl.name = {};
    pl.orbit_number = {};
    pl.x = {};
}

void set_orbits_inlist(const crystallographic_symmetry::Space_Group_Type& spg, Point_List_Type& pl) {
    std::fill(pl.orbit_number.begin(), pl.orbit_number.end(), 0);
    const std::size_t n = used(pl);
    const int nops = std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_ops);
    int m = 0;
    // A point that is not finite is an orbit of its own: the lattice test
    // would take its not-a-number differences for whole translations.
    for (std::size_t i = 0; i < n; ++i) {
        if (pl.orbit_number[i] != 0) continue;
        pl.orbit_number[i] = ++m;
        if (!all_finite(pl.x[i])) continue;
        for (int k = 0; k < nops; ++k) {
            const Vec3f y = math_general::modulo_lat(crystallographic_symmetry::applyso(spg.ops[k], pl.x[i]));
            for (std::size_t j = 0; j < n; ++j) {
                if (pl.orbit_number[j] != 0 || !all_finite(pl.x[j])) continue;
                const Vec3f d{pl.x[j][0] - y[0], pl.x[j][1] - y[1], pl.x[j][2] - y[2]};
                if (crystallographic_symmetry::lattice_trans(d, spg.lattice_letter.view())) pl.orbit_number[j] = m;
            }
        }
    }
}

void get_transf_list(const Mat3f& mat, const Vec3f& orig, const Point_List_Type& pl, Point_List_Type& npl,
                     int& ifail) {
    ifail = 0;
    const auto refuse = [&](int code, std::string_view why) {
        ifail = code;
        err_geom = true;
        set_message(err_geom_mess, std::string(" => Transformed point list: ").append(why));
    };
    if (!all_finite(mat)) return refuse(1, "the matrix is not finite");
    Mat3f inv{};
    math_3d::matrix_inverse(mat, inv, ifail);
    if (ifail == 1) return;
    if (!all_finite(inv))
        return refuse(1, "the inverse of the matrix is not finite");
    if (!all_finite(orig)) return refuse(3, "the origin is not finite");

    // The box of old translations that covers the new cell.
    std::array<Vec3f, 7> corner{mat[0], mat[1], mat[2]};
    for (int k = 0; k < 3; ++k) {
        corner[3][k] = mat[0][k] + mat[1][k];
        corner[4][k] = mat[0][k] + mat[2][k];
        corner[5][k] = mat[1][k] + mat[2][k];
        corner[6][k] = mat[0][k] + mat[1][k] + mat[2][k];
    }
    std::array<double, 3> lo_d{1000, 1000, 1000}, hi_d{-1000, -1000, -1000};
    for (const Vec3f& c : corner) {
        if (!all_finite(c)) return refuse(3, "the new cell is too large for the search");
        for (int k = 0; k < 3; ++k) {
            if (c[k] < lo_d[k]) lo_d[k] = std::round(std::min(c[k], 0.0F));
            if (c[k] > hi_d[k]) hi_d[k] = std::round(std::max(c[k], 1.0F));
        }
    }
    // The work grows with the box, which follows the corners of the new cell
    // without bound (a shear c' = n a + c spans n cells).
    double box = 1.0;
    for (int k = 0; k < 3; ++k) box *= hi_d[k] - lo_d[k] + 1.0;
    if (!(box <= static_cast<double>(max_transf_translations)))
        return refuse(3, "the new cell is too large for the search");
    Vec3i lo, hi;
    for (int k = 0; k < 3; ++k) {
        lo[k] = static_cast<int>(lo_d[k]);
        hi[k] = static_cast<int>(hi_d[k]);
    }

    // Each new coordinate z_j = sum_k (x_k + T_k - o_k) inv(k,j) takes four
    // roundings of single precision (the translate, the shift, the inverse
    // and z itself), each at most 2^-24 of S_j = sum_k (|x_k| + |T_k| +
    // |o_k|) |inv(k,j)|.  Two images of one point then differ from a whole
    // cell by 8 S_j 2^-24 at most, which must stay within the tolerance that
    // tells them to be one point; otherwise images of one point could be
    // listed as distinct points.
    Vec3f reach{};
    for (std::size_t i = 0; i < used(pl); ++i) {
        if (!all_finite(pl.x[i])) return refuse(3, "a point is not finite");
        for (int k = 0; k < 3; ++k) reach[k] = std::max(reach[k], std::fabs(pl.x[i][k]));
    }
    for (int j = 0; j < 3; ++j) {
        long double sum = 0.0L;
        for (int k = 0; k < 3; ++k) {
            const long double y = static_cast<long double>(reach[k]) + std::max(std::fabs(lo_d[k]), std::fabs(hi_d[k])) +
                                  std::fabs(orig[k]);
            sum += y * std::fabs(static_cast<long double>(inv[k][j]));
        }
        if (!(8.0L * sum * 0x1p-24L <= static_cast<long double>(math_general::epss)))
            return refuse(3, "the new coordinates are beyond single precision");
    }

    static const io::Format f1("(a,i1)"), f2("(a,i2)"), f3("(a,i3)");
    const std::size_t room = capacity(npl);
    std::size_t r = 0;
    for (std::size_t i = 0; i < used(pl) && ifail == 0; ++i)
        for (int t1 = lo[0]; t1 <= hi[0] && ifail == 0; ++t1)
            for (int t2 = lo[1]; t2 <= hi[1] && ifail == 0; ++t2)
                for (int t3 = lo[2]; t3 <= hi[2] && ifail == 0; ++t3) {
                    const Vec3f y{pl.x[i][0] + static_cast<float>(t1), pl.x[i][1] + static_cast<float>(t2),
                                  pl.x[i][2] + static_cast<float>(t3)};
                    const Vec3f d{y[0] - orig[0], y[1] - orig[1], y[2] - orig[2]};
                    Vec3f z{};
                    for (int j = 0; j < 3; ++j) {
                        long double s = 0.0L;
                        for (int k = 0; k < 3; ++k) s += static_cast<long double>(d[k]) * inv[k][j];
                        z[j] = static_cast<float>(s);
                    }
                    z = math_general::modulo_lat(z);
                    bool listed = false;
                    for (std::size_t j = r; j >= 1 && !listed; --j) {
                        const Vec3f& u = npl.x[j - 1];
                        listed = crystallographic_symmetry::lattice_trans({u[0] - z[0], u[1] - z[1], u[2] - z[2]}, "P");
                    }
                    if (listed) continue;
                    if (r == room) {  // the new list is full
                        ifail = 2;
                        break;
                    }
                    ++r;
                    npl.x[r - 1] = z;
                    const std::string stem = std::string(pl.name[i].trimmed()) + "_";
                    const io::Format& f = r < 10 ? f1 : r < 100 ? f2 : f3;
                    npl.name[r - 1] = io::format_line(f, stem, static_cast<int>(r));
                }
    npl.np = static_cast<std::int32_t>(r);
}

}  // namespace zept::geometry_calc
