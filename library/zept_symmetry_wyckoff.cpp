// Orbits of the special Wyckoff positions of a completed group.
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace zept::crystallographic_symmetry {

void wyckoff_orbit(const Space_Group_Type& spg, std::string_view representative, int& orbit_size, TextSpan orbit) {
    for (std::size_t k = 0; k < orbit.size(); ++k) orbit[k].clear();
    orbit_size = 0;
    if (is_blank(representative) || orbit.size() == 0) return;

    std::string_view rep = representative;
    rep.remove_prefix(std::min(rep.find_first_not_of(' '), rep.size()));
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
                if (same(found_v[k], zept::math_general::modulo_lat(Vec3f{v[0] + t[0], v[1] + t[1], v[2] + t[2]})))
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
        Vec3f v = zept::math_general::modulo_lat(w);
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
        const Vec3f v = zept::math_general::modulo_lat(applyso(op, w));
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
            get_symsymbr(m, zept::math_general::modulo_lat(Vec3f{v[0] + c[0], v[1] + c[1], v[2] + c[2]}), image);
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

}  // namespace zept::crystallographic_symmetry
