// The Hall symbol interpreter: the generators that a Hall symbol spells out,
// closed into the reduced set of the group modulo its lattice.
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zept::crystallographic_symmetry {

using detail::Seitz;

namespace {

constexpr std::string_view red = "PABCIRF";  // lattice letters by index
constexpr std::string_view rotacion = "12346";
constexpr std::string_view ejes_rotacion = "XYZ'\"*";
constexpr std::string_view traslacion = detail::hall_letters;
constexpr std::string_view shift_digits = "12345";  // screw digits
constexpr const auto& tras_val = detail::hall_letter_vectors;

constexpr int max_generators = 4;
constexpr int max_list = 24;

enum Axis { ax_x = 1, ax_y, ax_z, ax_prime, ax_dprime, ax_star };

constexpr Mat3i identidad{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr const auto& axis_rotations = detail::hall_axis_rotations;
constexpr const auto& diagonal_2p = detail::hall_diagonal_2p;
constexpr const auto& diagonal_2pp = detail::hall_diagonal_2pp;
constexpr const auto& xyz_3 = detail::hall_xyz_3;

int index_in(std::string_view set, char c) {
    const auto k = set.find(c);
    return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

// The rotation of a matrix symbol of the given order and axis; the first
// matrix symbol's axis chooses the face diagonal.  False for a pairing that
// has no matrix.
bool rotation_of(int order, int axis, int first_axis, Mat3i& r) {
    if (axis >= ax_x && axis <= ax_z) {
        if (order == 1) r = identidad;
        else r = axis_rotations[index_in("2346", rotacion[order - 1]) - 1][axis - 1];
        return true;
    }
    const char o = rotacion[order - 1];
    if (axis == ax_star) {
        if (o != '3') return false;
        r = xyz_3;
        return true;
    }
    if (o != '2') return false;
    const int base = first_axis == ax_star && axis == ax_prime ? ax_z : first_axis;
    if (base < ax_x || base > ax_z) return false;
    r = axis == ax_prime ? diagonal_2p[base - 1] : diagonal_2pp[base - 1];
    return true;
}

// The order by which the powers of a rotation close: rotoinversions of odd
// order have twice their order.
int power_order(const Mat3i& r) {
    switch (const int n = axes_rotation(r)) {
        case -1: case -2: return 2;
        case -3: return 6;
        default: return n < 0 ? -n : n;
    }
}

}  // namespace

void get_so_from_hall(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                      std::span<Vec3f> trs, TextRef lattice_symbol, Vec3f& centre_at, int& num_generators,
                      std::string_view symbol) {
    system = 0;
    centre = 1;
    lattice = 0;
    nops = 0;
    std::fill(rots.begin(), rots.end(), Mat3i{});
    std::fill(trs.begin(), trs.end(), Vec3f{});
    lattice_symbol.clear();
    centre_at = {0.0F, 0.0F, 0.0F};
    num_generators = 1;
    init_err_symm();

    // The whole text, upper case, left-adjusted: a change of basis may make
    // it long.
    std::string work = zept::string_utilities::u_case(trim_right(symbol));
    work.erase(0, std::min(work.find_first_not_of(' '), work.size()));
    const int full_length = static_cast<int>(work.size());
    auto c = [&](int i) { return i >= 1 && i <= full_length ? work[i - 1] : ' '; };
    int L = full_length;
    // A text that is no Hall symbol (a Hermann-Mauguin symbol written without
    // blanks, a word) is refused rather than read as the few operators its
    // characters happen to spell.
    auto fail_symbol = [&] { detail::set_error(std::string(" Not a valid Hall symbol: ") + work); };

    // The change of basis in parentheses closes the symbol: a shift in
    // twelfths of the cell edges ("(0 0 -1)"), which moves the generators as
    // the notation defines it, or the new coordinates ("(y,-x,z)"), which
    // carry the whole group.
    const auto open = work.find('(');
    if (open != std::string::npos) L = static_cast<int>(len_trim(std::string_view(work).substr(0, open)));

    // Centrosymmetry: a leading "-", or a "-1" followed by the translation
    // of the centre.
    int lattice_pos = 1;
    if (c(1) == '-') {
        centre = 2;
        lattice_pos = 2;
    } else {
        int k = 0;
        for (int i = L - 1; i >= 1; --i)
            if (c(i) == '-' && c(i + 1) == '1') {
                k = i;
                break;
            }
        if (k > 0) {
            Vec3i sum{};
            for (int i = k + 2; i <= L; ++i) {
                if (const int m = index_in(traslacion, c(i)); m > 0)
                    for (int j = 0; j < 3; ++j) sum[j] += tras_val[m - 1][j];
                else if (c(i) != ' ') {
                    fail_symbol();
                    return;
                }
            }
            detail::mod12(sum);
            for (int j = 0; j < 3; ++j) centre_at[j] = static_cast<float>(sum[j]) / 12.0F * 0.5F;
            centre = sum == Vec3i{0, 0, 0} ? 2 : 0;
            L = k - 2;
        }
    }

    const char lattice_char = c(lattice_pos);
    lattice = lattice_char == ' ' ? 0 : index_in(red, lattice_char);
    if (lattice == 0) {
        detail::set_error(" IBRAVL is Equal Zero");
        return;
    }
    if (lattice_pos + 1 <= L && c(lattice_pos + 1) != ' ') {
        fail_symbol();
        return;
    }

    // Matrix symbols, one generator each; an origin shift ends them.
    std::array<Seitz, max_generators> gens{};
    std::array<int, max_generators> gen_order{};  // index in rotacion
    int ngen = 0;
    int first_order = 0, first_axis = 0;

    int pos = lattice_pos + 2;
    while (pos <= L) {
        int end = pos;
        while (end + 1 <= L && c(end + 1) != ' ') ++end;
        if (ngen == max_generators) {
            fail_symbol();
            return;
        }
        int q = pos;
        const bool improper = c(q) == '-';
        if (improper) ++q;
        const int order = q <= end ? index_in(rotacion, c(q)) : 0;
        if (order == 0) {
            fail_symbol();
            return;
        }
        const char oc = rotacion[order - 1];
        int axis = 0;
        switch (ngen) {
            case 0: axis = ax_z; break;
            case 1: axis = (oc == '2' && (first_order == 3 || first_order == 5)) ? ax_prime : ax_x; break;
            case 2: axis = oc == '3' ? ax_star : ax_x; break;
            default: axis = ax_x; break;
        }
        Vec3i t{};
        bool screw = false;
        bool axis_given = false;
        for (int i = q + 1; i <= end; ++i) {
            const char ch = c(i);
            if (const int a = index_in(ejes_rotacion, ch); a > 0) {
                axis = a;
                axis_given = true;
            } else if (const int m = index_in(traslacion, ch); m > 0) {
                for (int j = 0; j < 3; ++j) t[j] += tras_val[m - 1][j];
            } else if (const int d = index_in(shift_digits, ch); d > 0) {
                // A screw: d / N of the edge along the axis in force, one
                // digit below N ("6122" is no matrix symbol).
                const int n = oc - '0';
                if (oc == '1' || oc == '2' || axis > ax_z || screw || d >= n) {
                    fail_symbol();
                    return;
                }
                screw = true;
                t = {0, 0, 0};
                t[axis - 1] = 12 * d / n;
            } else {
                fail_symbol();
                return;
            }
        }
        // Hall's default axes: c for the first rotation, a (after a 2 or a
        // 4) or a-b (after a 3 or a 6) for a second two-fold one, a+b+c for
        // a third three-fold one.  Any other rotation names its axis.
        const bool by_default = oc == '1' || ngen == 0 || (ngen == 1 && oc == '2' && first_order >= 2) ||
                                (ngen == 2 && oc == '3');
        if (!axis_given && !by_default) {
            fail_symbol();
            return;
        }
        if (ngen == 0) {
            first_order = order;
            first_axis = axis;
        }
        Seitz g;
        if (!rotation_of(order, axis, first_axis, g.r)) {
            fail_symbol();
            return;
        }
        if (improper) g.r = detail::rot_negated(g.r);
        g.t = t;
        gens[ngen] = g;
        gen_order[ngen] = order;
        ++ngen;
        pos = end + 2;
    }
    bool have_shift = false, have_basis = false;
    Vec3i shift{};
    detail::Exact_Affine basis;
    if (open != std::string::npos) {
        const auto close = work.find(')', open);
        if (open == 0 || close == std::string::npos || close + 1 != work.size() ||
            !detail::read_hall_change_of_basis(std::string_view(work).substr(open + 1, close - open - 1), basis)) {
            fail_symbol();
            return;
        }
        have_shift = detail::twelfths_shift_of(basis, shift);
        have_basis = !have_shift;
    }
    num_generators = ngen;
    // A lone identity with a translation ("P 1c") would be a centring the
    // lattice letter does not name, and the list below leaves it out.
    if (ngen == 1 && gen_order[0] == 1 && gens[0].t != Vec3i{0, 0, 0}) {
        fail_symbol();
        return;
    }

    if (have_shift) {
        // V G V^-1 with V = {1 | v}: t + v - R v.
        for (int k = 0; k < ngen; ++k) {
            Seitz& g = gens[k];
            for (int i = 0; i < 3; ++i) {
                g.t[i] += shift[i];
                for (int j = 0; j < 3; ++j) g.t[i] -= g.r[i][j] * shift[j];
            }
        }
        // The inversion {-1 | w} moves too, to {-1 | w + 2 v}.
        if (centre == 0 || centre == 2) {
            Vec3i w;
            for (int i = 0; i < 3; ++i) w[i] = detail::nint12(2.0F * centre_at[i]) + 2 * shift[i];
            detail::mod12(w);
            centre = w == Vec3i{0, 0, 0} ? 2 : 0;
            for (int i = 0; i < 3; ++i) centre_at[i] = static_cast<float>(w[i]) / 24.0F;
        }
    }

    // The list: the identity, then the generators as read (one generator of
    // order 1 alone adds nothing).
    std::array<Seitz, max_list> list{};
    int size = 1;
    list[0].r = identidad;
    if (!(ngen == 1 && gen_order[0] == 1)) {
        for (int k = 0; k < ngen; ++k) {
            list[size] = gens[k];
            detail::mod12(list[size].t);
            ++size;
        }
    }
    const int entered = size;
    auto known = [&](const Seitz& s) {
        return std::find(list.begin(), list.begin() + size, s) != list.begin() + size;
    };

    // Powers of each generator.
    for (int e = 1; e < entered; ++e) {
        const Seitz g = list[e];
        const int n = power_order(g.r);
        Seitz p;
        p.r = identidad;
        for (int k = 1; k < n; ++k) {
            p = detail::seitz_product(p, g);
            detail::mod12(p.t);
            if (known(p)) continue;
            Vec3i t = p.t;
            if (detail::reduce_by_lattice(t, lattice) && detail::centring_components_zero(t, lattice)) continue;
            p.t = t;
            if (size == max_list) {
                detail::set_error(" Dimension of Table exceeded (I)");
                return;
            }
            list[size++] = p;
        }
    }

    if (size > 1 && !detail::close_under_products(list, size, lattice)) {
        detail::set_error(" Dimension of Table exceeded (II)");
        return;
    }

    nops = size;
    const std::size_t out = std::min({static_cast<std::size_t>(size), rots.size(), trs.size()});
    for (std::size_t k = 0; k < out; ++k) {
        rots[k] = list[k].r;
        for (int i = 0; i < 3; ++i) trs[k][i] = static_cast<float>(list[k].t[i]) / 12.0F;
    }
    std::array<Mat3i, max_list> list_rots;
    for (int k = 0; k < size; ++k) list_rots[k] = list[k].r;
    Text<1> family;
    get_crystal_system_r_op(size, std::span<const Mat3i>(list_rots.data(), static_cast<std::size_t>(size)), system,
                            family);
    const char sym[2] = {family[0], lattice_char};
    lattice_symbol = std::string_view(sym, 2);
    latsym(std::string_view(&lattice_char, 1));
    if (have_basis &&
        !detail::change_hall_basis(basis, system, centre, lattice, nops, rots, trs, lattice_symbol, centre_at))
        nops = 0;
}

}  // namespace zept::crystallographic_symmetry
