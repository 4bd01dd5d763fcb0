// Orbits of the special Wyckoff positions of a completed group, and the
// representatives of a reference setting carried into another setting.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace {

// A point reduced into the cell, a coordinate a rounding below a whole
// number taken as that number: images in cells with large matrix entries
// sum many terms.
Vec3f in_cell(const Vec3f& u) {
    Vec3f r;
    for (int i = 0; i < 3; ++i) {
        r[i] = u[i] - std::floor(u[i]);
        if (r[i] > 1.0F - 1.0e-5F) r[i] = 0.0F;
    }
    return r;
}

}  // namespace

void wyckoff_orbit(const Space_Group_Type& spg, std::string_view representative, int& orbit_size, TextSpan orbit) {
    for (std::size_t k = 0; k < orbit.size(); ++k) orbit[k].clear();
    orbit_size = 0;
    if (is_blank(representative) || orbit.size() == 0) return;

    std::string_view rep = representative;
    rep = trim_left(rep);
    orbit[0] = rep;
    orbit_size = 1;
    // A representative with fixed coordinates is a singular operator text:
    // what it reads is all that is wanted, and no error is kept.
    Mat3i w_rot;
    Vec3f w;
    read_xsym(representative, 1, w_rot, &w);
    init_err_symm();

    // Without a lattice the record is no completed group.
    const int nlat_spg = std::min(spg.num_lattice_points, max_lattice_points);
    if (nlat_spg < 1) return;
    const int n = std::min(spg.multiplicity / spg.num_lattice_points, max_ops);
    if (n < 2) return;

    auto known = [&](std::string_view text) {
        for (int k = 0; k < orbit_size; ++k)
            if (text_equal(orbit[k], text)) return true;
        return false;
    };
    // The points written so far as numbers: a point that equals one of them,
    // or one of them moved by a centring vector, is known without writing
    // its text (the texts of equal numbers are equal).
    std::array<Mat3f, max_orbit_points + 1> found_m{};
    std::array<Vec3f, max_orbit_points + 1> found_v{};
    int found = 0;
    auto same = [](const Vec3f& a, const Vec3f& b) {
        return std::fabs(a[0] - b[0]) < 1.0e-6F && std::fabs(a[1] - b[1]) < 1.0e-6F && std::fabs(a[2] - b[2]) < 1.0e-6F;
    };
    auto known_number = [&](const Mat3f& m, const Vec3f& v) {
        for (int k = 0; k < found; ++k) {
            if (found_m[k] != m) continue;
            if (same(found_v[k], v)) return true;
            for (int c = 1; c < nlat_spg; ++c) {
                const Vec3f& t = spg.centring_vectors[c];
                if (same(found_v[k], in_cell(Vec3f{v[0] + t[0], v[1] + t[1], v[2] + t[2]})))
                    return true;
            }
        }
        return false;
    };
    {
        Mat3f m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(w_rot[i][j]);
        // The representative as its text reads back, not as written.
        Vec3f v = in_cell(w);
        Text<40> text;
        get_symsymbr(m, v, text);
        if (text_equal(orbit[0], text)) {
            found_m[0] = m;
            found_v[0] = v;
            found = 1;
        }
    }
    Text<40> text;
    for (int p = 2; p <= n; ++p) {
        const Sym_Op_Type& op = spg.ops[p - 1];
        const Vec3f v = in_cell(applyso(op, w));
        Mat3f m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int l = 0; l < 3; ++l)
                    m[i][j] += static_cast<float>(op.rot[i][l]) * static_cast<float>(w_rot[l][j]);
        if (known_number(m, v)) continue;
        get_symsymbr(m, v, text);
        if (known(text)) continue;
        bool centring_image = false;
        for (int k = 2; k <= nlat_spg && !centring_image; ++k) {
            const Vec3f& c = spg.centring_vectors[k - 1];
            Text<40> image;
            get_symsymbr(m, in_cell(Vec3f{v[0] + c[0], v[1] + c[1], v[2] + c[2]}), image);
            centring_image = known(image);
        }
        if (centring_image) continue;
        if (static_cast<std::size_t>(orbit_size) == orbit.size()) break;
        orbit[orbit_size++] = text;
        if (found <= max_orbit_points) {
            found_m[found] = m;
            found_v[found] = v;
            ++found;
        }
    }
}

namespace {

using I64 = std::int64_t;
using Vec3l = Vec<I64, 3>;

Vec3l primitive_direction(const Vec3l& v) { return math_3d::detail::without_common_factor(v); }

int first_nonzero(const Vec3l& v) { return v[0] != 0 ? 0 : v[1] != 0 ? 1 : 2; }

// a v[p] - b u[p]... : the combination of u and v that is zero at p.
Vec3l eliminated(const Vec3l& v, const Vec3l& u, int p) {
    Vec3l out;
    for (int i = 0; i < 3; ++i) out[i] = u[p] * v[i] - v[p] * u[i];
    return primitive_direction(out);
}

}  // namespace

detail::Representative detail::read_representative(std::string_view text) {
    const bool saved_err = err_symm;
    const Text<150> saved_mess = err_symm_mess;
    Representative rep;
    Vec3f c{};
    read_xsym(text, 1, rep.w, &c);
    err_symm = saved_err;
    err_symm_mess = saved_mess;
    for (int i = 0; i < 3; ++i) {
        const double t = 24.0 * static_cast<double>(c[i]);
        rep.read = rep.read && std::fabs(t - std::nearbyint(t)) <= 1.0e-3;
        rep.c24[i] = static_cast<int>(std::nearbyint(t));
    }
    return rep;
}

std::string detail::carried_representative(std::string_view representative, const Exact_Affine& to_group) {
    return carried_representative(read_representative(representative), to_group);
}

std::string detail::carried_representative(const Representative& rep, const Exact_Affine& to_group) {
    if (!rep.read) return {};
    const Mat3i& w = rep.w;
    // The point x = W p + c in the new coordinates: directions m W (their
    // scale does not matter), constant (m c + v) / den.
    const I64 cden = 24 * to_group.den;
    Vec3l constant{rep.c24[0], rep.c24[1], rep.c24[2]};
    constant = math_3d::detail::mat_vec<I64>(to_group.m, constant);
    for (int i = 0; i < 3; ++i) constant[i] += 24 * to_group.v[i];
    std::vector<Vec3l> dirs;
    for (int j = 0; j < 3; ++j) {
        Vec3l d{};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) d[i] += to_group.m[i][k] * w[k][j];
        if (d != Vec3l{0, 0, 0}) dirs.push_back(primitive_direction(d));
    }
    if (dirs.size() > 2) return {};
    // One free coordinate per direction, at the first component of its
    // echelon form, where the other direction is zero.
    std::array<int, 2> pivot{};
    if (dirs.size() == 2) {
        if (first_nonzero(dirs[1]) < first_nonzero(dirs[0])) std::swap(dirs[0], dirs[1]);
        pivot[0] = first_nonzero(dirs[0]);
        dirs[1] = eliminated(dirs[1], dirs[0], pivot[0]);
        pivot[1] = first_nonzero(dirs[1]);
        dirs[0] = eliminated(dirs[0], dirs[1], pivot[1]);
    } else if (dirs.size() == 1) {
        pivot[0] = first_nonzero(dirs[0]);
    }
    for (std::size_t k = 0; k < dirs.size(); ++k)
        if (dirs[k][pivot[k]] < 0)
            for (I64& e : dirs[k]) e = -e;
    Mat3f m{};
    for (std::size_t k = 0; k < dirs.size(); ++k)
        for (int i = 0; i < 3; ++i) {
            if (dirs[k][i] < -9 || dirs[k][i] > 9) return {};
            m[i][pivot[k]] = static_cast<float>(dirs[k][i]);
        }
    // Any point of the set serves; the texts write fractions of 24ths at
    // most: the constant as it comes, or else moved along the directions to
    // zero at their free coordinates.
    auto written = [](const Vec3l& c, I64 den, Vec3f& t) {
        for (int i = 0; i < 3; ++i) {
            const I64 n = ((c[i] % den) + den) % den;
            const I64 g = std::gcd(n, den);
            if (den / g > 24) return false;
            t[i] = static_cast<float>(static_cast<double>(n / g) / static_cast<double>(den / g));
        }
        return true;
    };
    Vec3f t{};
    bool found = written(constant, cden, t);
    // c + l1 d1 + l2 d2 with the coordinates i (and j) zero: over cden D,
    // D the determinant of the directions' entries there (Cramer's rule).
    for (int i = 0; i < 3 && !found && !dirs.empty(); ++i)
        for (int j = dirs.size() == 2 ? i + 1 : i; j < 3 && !found; ++j) {
            const Vec3l& d1 = dirs[0];
            const Vec3l d2 = dirs.size() == 2 ? dirs[1] : Vec3l{};
            const I64 det = dirs.size() == 2 ? d1[i] * d2[j] - d1[j] * d2[i] : d1[i];
            if (det == 0) continue;
            const I64 l1 = dirs.size() == 2 ? -(constant[i] * d2[j] - constant[j] * d2[i]) : -constant[i];
            const I64 l2 = dirs.size() == 2 ? -(d1[i] * constant[j] - d1[j] * constant[i]) : 0;
            Vec3l c;
            for (int k = 0; k < 3; ++k) c[k] = constant[k] * det + l1 * d1[k] + l2 * d2[k];
            I64 den = cden * det;
            if (den < 0) {
                den = -den;
                for (I64& e : c) e = -e;
            }
            found = written(c, den, t);
        }
    if (!found) return {};
    Text<40> text;
    get_symsymbr(m, t, text);
    return std::string(text.trimmed());
}

}  // namespace zept::crystallographic_symmetry
