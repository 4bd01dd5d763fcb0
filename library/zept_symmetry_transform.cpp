// A group seen in another basis and origin: the lattice of the new cell, the
// description of the change of basis in words, and the group rebuilt from
// its transformed generators.
#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace mg = zept::math_general;
namespace su = zept::string_utilities;
using zept::math_3d::mat_mul;
using zept::math_3d::mat_vec;
using zept::math_3d::real_matrix;
using zept::math_3d::transposed;

namespace {

// The conventional centring translations in twelfths, with the flag each
// sets: A, B, C, I, R, R.
constexpr const auto& lattice = detail::centring_twelfths;
constexpr std::array<int, 6> lattice_flag = {0, 1, 2, 3, 4, 4};

constexpr std::size_t max_newlat = 48;
constexpr std::size_t max_generators = 60;
constexpr float sum_limit = 0.0002F;
// Translations are fractions of small denominators; a rounding error of the
// products must not move one across the edge of a window.
constexpr float window_tol = 1.0e-4F;

bool it_convention(std::optional<std::string_view> mat_kind) {
    if (!mat_kind || mat_kind->size() < 2) return false;
    const std::string_view k = mat_kind->substr(0, 2);
    return k == "it" || k == "IT";
}

float component_sum(const Vec3f& v) { return v[0] + v[1] + v[2]; }

// The translation window: a component passes at or below zero or within
// [low, high].
struct Window {
    float low;
    float high;
    bool passes(float u) const { return u <= window_tol || (u >= low - window_tol && u <= high + window_tol); }
    bool passes(const Vec3f& t) const { return passes(t[0]) && passes(t[1]) && passes(t[2]); }
};

Window window_of_system(std::string_view system, char lattice_letter) {
    const Text<12> s = system;
    if (s == "Triclinic") return {0.0F, 1.0F};
    if (s == "Monoclinic") return {0.5F, 0.5F};
    if (s == "Orthorhombic") return lattice_letter == 'F' ? Window{0.25F, 0.75F} : Window{0.5F, 0.5F};
    if (s == "Tetragonal" || s == "Cubic") return {0.25F, 0.75F};
    if (s == "Hexagonal" || s == "Trigonal" || s == "Rhombohedral") return {1.0F / 6.0F, 5.0F / 6.0F};
    return {0.5F, 0.5F};
}

Window window_of_number(int system, char lattice_letter) {
    switch (system) {
        case 2: return {0.5F, 0.5F};
        case 3: return lattice_letter == 'F' ? Window{0.25F, 0.75F} : Window{0.5F, 0.5F};
        case 4: case 7: return {0.25F, 0.75F};
        case 5: case 6: return {1.0F / 6.0F, 5.0F / 6.0F};
        default: return {0.0F, 1.0F};
    }
}

// Whether the text of a generator mixes the coordinates across the axes
// that its crystal system keeps apart.
bool mixes_axes(std::string_view text, int system) {
    text = trim_right(text);
    const auto first = text.find(',');
    const auto last = text.rfind(',');
    const std::string_view c1 = text.substr(0, first == std::string_view::npos ? 0 : first + 1);
    const std::string_view c12 = text.substr(0, last == std::string_view::npos ? 0 : last);
    const std::string_view c2 = first == std::string_view::npos || last == std::string_view::npos || last < first
                                    ? std::string_view()
                                    : text.substr(first, last - first + 1);
    const std::string_view c3 = last == std::string_view::npos ? text : text.substr(last);
    auto has = [](std::string_view s, std::string_view any) { return s.find_first_of(any) != std::string_view::npos; };
    if (system >= 1 && system <= 3) return has(c1, "yz") || has(c2, "xz") || has(c3, "xy");
    if (system >= 4 && system <= 6) return has(c12, "z") || has(c3, "xy");
    return false;
}

std::vector<std::string_view> centring_generators(char letter) {
    switch (letter) {
        case 'A': return {"x,y+1/2,z+1/2"};
        case 'B': return {"x+1/2,y,z+1/2"};
        case 'C': return {"x+1/2,y+1/2,z"};
        case 'I': return {"x+1/2,y+1/2,z+1/2"};
        case 'F': return {"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"};
        case 'R': return {"x+2/3,y+1/3,z+1/3"};
        default: return {};
    }
}

// The centring translations of the new cell: the old ones, and the
// translations of the old lattice that the new cell holds inside it.
int new_lattice(const Space_Group_Type& spg, const Mat3f& pinv, float det, std::array<Vec3f, max_newlat>& newlat) {
    int n = 0;
    auto add = [&](const Vec3f& v) {
        if (n < static_cast<int>(max_newlat)) newlat[n++] = v;
    };
    for (int k = 2; k <= std::min(spg.num_lattice_points, max_lattice_points); ++k) {
        const Vec3f v = mg::modulo_lat(mat_vec(pinv, spg.centring_vectors[k - 1]));
        if (component_sum(v) >= sum_limit) add(v);
    }
    // A cell of more lattice points than the list holds is searched only as
    // far as the list has room for.
    const float bounded = std::clamp(det, -1.0F, static_cast<float>(max_newlat + 1));
    const int d = static_cast<int>(bounded);
    if (d >= 2) {
        const int target = std::min(n + d - 1, static_cast<int>(max_newlat));
        for (int i = 0; i < d && n < target; ++i)
            for (int j = 0; j < d && n < target; ++j)
                for (int k = 0; k < d && n < target; ++k) {
                    if (i == 0 && j == 0 && k == 0) continue;
                    const Vec3f v = mg::modulo_lat(
                        mat_vec(pinv, Vec3f{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
                    if (component_sum(v) < sum_limit) continue;
                    const bool stored = std::any_of(newlat.begin(), newlat.begin() + n, [&](const Vec3f& w) {
                        return std::fabs(v[0] - w[0]) + std::fabs(v[1] - w[1]) + std::fabs(v[2] - w[2]) < sum_limit;
                    });
                    if (!stored) add(v);
                }
    }
    if (n >= 2) get_centring_vectors(n, newlat);
    return n;
}

// The image of an operator in the new setting: P^-1 R P and
// P^-1 (t - (I - R) p), reduced into the cell.
Vec3f new_translation(const Sym_Op_Type& op, const Mat3f& pinv, const Vec3f& origin) {
    const Vec3f rp = mat_vec(op.rot, origin);
    Vec3f u;
    for (int i = 0; i < 3; ++i) u[i] = op.tr[i] - (origin[i] - rp[i]);
    return mg::modulo_lat(mat_vec(pinv, u));
}

// The nearest integers, bounded so that no rounding overflows.
Mat3i rounded(const Mat3f& m) {
    Mat3i r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = static_cast<int>(std::lround(std::clamp(m[i][j], -1.0e6F, 1.0e6F)));
    return r;
}

// The rotation P^-1 R P rounded, and whether it is integral with entries
// of at most 1 in magnitude.
bool new_rotation(const Mat3i& rot, const Mat3f& p, const Mat3f& pinv, Mat3i& r) {
    const Mat3f rn = mat_mul(mat_mul(pinv, real_matrix(rot)), p);
    r = rounded(rn);
    for (const Vec3i& row : r)
        for (int e : row)
            if (std::abs(e) >= 2) return false;
    return mg::zbelongm(MatView<const float>(rn));
}

bool near_integral(const Vec3f& v) {
    return std::all_of(v.begin(), v.end(), [](float c) { return std::fabs(c - std::round(c)) < 2.0e-3F; });
}

// Whether the built group is the old one seen in the new cell: every
// operator of it carried back is an operator of the old group, and it has
// as many as the old group has operators whose rotation the new cell keeps,
// times the volume ratio of the cells.  The filters that pick the
// generators can lose operators, and a centring letter can bring in
// translations the group lacks.
bool whole_image(const Space_Group_Type& spg, const Space_Group_Type& built, const Mat3f& p, const Mat3f& pinv,
                 const Vec3f& origin, float det) {
    const int old_count = std::min(spg.multiplicity, max_ops);
    int kept = 0;
    for (int k = 0; k < old_count; ++k) {
        Mat3i r;
        if (new_rotation(spg.ops[k].rot, p, pinv, r)) ++kept;
    }
    if (std::fabs(static_cast<float>(built.multiplicity) - static_cast<float>(kept) * std::fabs(det)) > 0.5F)
        return false;
    for (int k = 0; k < std::min(built.multiplicity, max_ops); ++k) {
        const Sym_Op_Type& op = built.ops[k];
        // Back in the old cell: {P R' P^-1 | P t' + (I - R) p}.
        const Mat3f rf = mat_mul(mat_mul(p, real_matrix(op.rot)), pinv);
        const Mat3i r = rounded(rf);
        const Vec3f pt = mat_vec(p, op.tr);
        const Vec3f rp = mat_vec(rf, origin);
        Vec3f t;
        for (int i = 0; i < 3; ++i) t[i] = pt[i] + origin[i] - rp[i];
        const bool found = std::any_of(spg.ops.begin(), spg.ops.begin() + old_count, [&](const Sym_Op_Type& o) {
            return o.rot == r && near_integral(Vec3f{t[0] - o.tr[0], t[1] - o.tr[1], t[2] - o.tr[2]});
        });
        if (!found) return false;
    }
    return true;
}

}  // namespace

void max_conv_lattice_type(int num_vec, std::span<const Vec3f> vectors, TextRef lat_type) {
    if (num_vec == 0) {
        lat_type = "P";
        return;
    }
    std::array<bool, 5> flag{};  // A, B, C, I, R
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(num_vec, 0)), vectors.size());
    for (std::size_t j = 0; j < n; ++j) {
        Vec3i t;
        for (int i = 0; i < 3; ++i)
            t[i] = static_cast<int>(std::lround(std::clamp(12.0F * vectors[j][i], -1.0e6F, 1.0e6F)));
        for (std::size_t r = 0; r < lattice.size(); ++r) {
            if (t == lattice[r]) {
                flag[lattice_flag[r]] = true;
                break;
            }
        }
    }
    const int abc = int(flag[0]) + int(flag[1]) + int(flag[2]);
    if (abc >= 2) lat_type = "F";
    else if (flag[4]) lat_type = "R";
    else if (flag[3]) lat_type = "I";
    else if (abc == 1) lat_type = flag[0] ? "A" : flag[1] ? "B" : "C";
    else lat_type = "P";
}

void get_setting_info(const Mat3f& mat, const Vec3f& origin, TextRef setting, std::optional<std::string_view> mat_kind) {
    const Mat3f m = it_convention(mat_kind) ? transposed(mat) : mat;
    get_symsymbr(m, Vec3f{0.0F, 0.0F, 0.0F}, setting);
    std::string s(setting.view());
    const auto first = s.find(',');
    const std::size_t i = first == std::string::npos ? 0 : first + 1;
    s = padded("a'=" + s.substr(0, i) + " b'=" + s.substr(i), setting.size());
    const auto last = s.rfind(',');
    const std::size_t k = last == std::string::npos ? 0 : last + 1;
    s = padded(s.substr(0, k) + " c'=" + s.substr(k), setting.size());
    for (std::size_t c = 0; c < len_trim(s); ++c) {
        if (s[c] == 'x') s[c] = 'a';
        else if (s[c] == 'y') s[c] = 'b';
        else if (s[c] == 'z') s[c] = 'c';
    }
    Text<22> shift;
    su::frac_trans_2dig(origin, shift);
    s.resize(len_trim(s));
    setting = s + "  -> Origin: " + std::string(shift.trimmed());
}

void similar_transf_sg(const Mat3f& mat, const Vec3f& origin, const Space_Group_Type& group,
                       Space_Group_Type& new_group, std::optional<std::string_view> mat_kind,
                       std::optional<std::string_view> fix_lat) {
    // The old group is read after the new one is built: one record given
    // for both is read from a copy.
    std::optional<Space_Group_Type> copy;
    if (&group == &new_group) copy = group;
    const Space_Group_Type& spg = copy ? *copy : group;
    err_symm = false;
    Text<80> setting;
    get_setting_info(mat, origin, setting, mat_kind);
    const std::string old_symbol(trim_right(su::pack_string(spg.hm_symbol.view())));
    const Text<12> old_system = spg.crystal_system;

    const Mat3f p = it_convention(mat_kind) ? mat : transposed(mat);
    const float det = zept::math_3d::determ_a_r(mat);
    Mat3f pinv;
    int ifail = 0;
    zept::math_3d::matrix_inverse(p, pinv, ifail);
    if (ifail != 0) {
        detail::set_error("Inversion Matrix Failed on: similar_SG");
        return;
    }

    char letter = ' ';
    if (fix_lat) {
        if (!fix_lat->empty()) letter = (*fix_lat)[0];
    } else {
        std::array<Vec3f, max_newlat> newlat{};
        const int n = new_lattice(spg, pinv, det, newlat);
        Text<1> l;
        max_conv_lattice_type(n, newlat, l);
        letter = l[0];
    }

    std::vector<Text<40>> gens;
    auto append = [&](const Text<40>& t) {
        if (gens.size() < max_generators) gens.push_back(t);
    };
    for (std::string_view g : centring_generators(letter)) append(Text<40>(g));

    const Window first = window_of_system(old_system.view(), letter);
    for (int k = 2; k <= std::min(spg.num_reduced_ops, max_ops); ++k) {
        const Sym_Op_Type& op = spg.ops[k - 1];
        Mat3i r;
        if (!new_rotation(op.rot, p, pinv, r)) continue;
        const Vec3f tn = new_translation(op, pinv, origin);
        if (!first.passes(tn)) continue;
        Text<40> text;
        get_symsymbi(r, tn, text);
        append(text);
    }

    int system = 0;
    Text<1> family;
    get_crystal_system_r_st(static_cast<int>(gens.size()), gens, system, family);
    const Window second = window_of_number(system, letter);
    std::vector<Text<40>> kept;
    for (const Text<40>& g : gens) {
        Mat3i r;
        Vec3f t;
        read_xsym(g, 1, r, &t);
        if (!second.passes(t) || mixes_axes(g.view(), system)) continue;
        kept.push_back(g);
    }
    gens = kept;

    if (spg.centre_code != 1 && spg.num_reduced_ops >= 0 && spg.num_reduced_ops < max_ops) {
        const Sym_Op_Type& inv = spg.ops[spg.num_reduced_ops];
        Vec3f tn = new_translation(inv, pinv, origin);
        if (lattice_trans(tn, std::string_view(&letter, 1))) tn = {0.0F, 0.0F, 0.0F};
        if (second.passes(tn)) {
            Text<40> text;
            get_symsymbi(inv.rot, tn, text);
            append(text);
        }
    }

    // A generator that brings in a translation the new lattice lacks does
    // not belong to the group in this cell: drop generators from the end
    // until none does.
    for (;;) {
        set_spacegroup("  ", new_group, CTextSpan(gens), static_cast<int>(gens.size()), "GEN");
        if (new_group.multiplicity <= 0 || gens.empty()) break;
        bool foreign = false;
        for (int k = 0; k < std::min(new_group.multiplicity, max_ops) && !foreign; ++k) {
            Text<80> symbol;
            symmetry_symbol_op(new_group.ops[k], symbol);
            std::string_view s = symbol.view();
            s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
            foreign = !s.empty() && s[0] == 't' &&
                      !lattice_trans(new_group.ops[k].tr, new_group.lattice_letter.view());
        }
        if (!foreign) break;
        gens.pop_back();
    }

    std::string name = "From(";
    name.append(old_symbol).append(")");
    if (fix_lat) name.append(" Lat:").append(*fix_lat);
    new_group.hm_symbol = name;
    get_hallsymb_from_gener(new_group, TextRef(new_group.hall_symbol));
    new_group.setting_type = setting;
    if (!err_symm && !whole_image(spg, new_group, p, pinv, origin, det))
        detail::set_error(" Transformed group incomplete: the generators found do not give the group in the new cell");
}

}  // namespace zept::crystallographic_symmetry
