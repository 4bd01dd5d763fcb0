// Orbits of the special Wyckoff positions of a completed group.
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>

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
    Text<40> text;
    for (int p = 2; p <= n; ++p) {
        const Sym_Op_Type& op = spg.ops[p - 1];
        const Vec3f v = zept::math_general::modulo_lat(applyso(op, w));
        Mat3f m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int l = 0; l < 3; ++l)
                    m[i][j] += static_cast<float>(op.rot[i][l]) * static_cast<float>(w_rot[l][j]);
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
    }
}

}  // namespace zept::crystallographic_symmetry
