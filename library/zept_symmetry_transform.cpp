// A group seen in another basis and origin: the lattice type of a set of
// centrings, the description of the change of basis in words, and the whole
// group carried into the new cell.
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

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

// Entries of a rotation and translations computed from a cell given in
// single precision are integers and fractions only to within this.
constexpr double integral_tol = 1.0e-3;

bool it_convention(std::optional<std::string_view> mat_kind) {
    if (!mat_kind || mat_kind->size() < 2) return false;
    const std::string_view k = mat_kind->substr(0, 2);
    return k == "it" || k == "IT";
}

constexpr std::string_view singular = " Change of basis: the matrix is singular";

// Why a change of basis describes no new cell; empty when it does.  A
// non-finite entry would otherwise reach integer conversions, and a
// singular matrix spans no cell.
std::string_view unusable_change(const Mat3f& mat, const Vec3f& origin) {
    if (!all_finite(mat)) return " Change of basis: the matrix has an entry that is not finite";
    if (!all_finite(origin)) return " Change of basis: the origin has a component that is not finite";
    const float det = zept::math_3d::determ_a_r(mat);
    if (!std::isfinite(det)) return " Change of basis: the determinant of the matrix is not finite";
    if (det == 0.0F) return singular;
    return {};
}

Mat3d widened(const Mat3f& m) {
    Mat3d d;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d[i][j] = m[i][j];
    return d;
}

bool near_integer(double v) { return std::fabs(v - std::nearbyint(v)) < integral_tol; }

// A translation reduced into [0, 1), a value just below a whole number
// taken as that number.
Vec3f reduced(const Vec3d& t) {
    Vec3f r;
    for (int i = 0; i < 3; ++i) {
        double u = t[i] - std::floor(t[i]);
        if (u > 1.0 - integral_tol) u = 0.0;
        r[i] = static_cast<float>(u);
    }
    return r;
}

Vec3d widened(const Vec3f& v) { return {v[0], v[1], v[2]}; }

// Whether the set holds the operator, translations compared modulo whole
// cells.
bool holds(const std::vector<Sym_Op_Type>& set, const Sym_Op_Type& op) {
    return std::any_of(set.begin(), set.end(), [&](const Sym_Op_Type& s) { return equiv_symop(s, op, "P"); });
}

constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// A rotation in a lattice basis: integer entries within the bound and a
// power up to the sixth that is the identity (no integer 3x3 matrix has
// order 5).  The bound keeps every product of two such matrices, 3 x 10^8
// at most, inside int; an entry beyond it would mean a basis vector carried
// onto a lattice row 10^4 cells long, which no cell a user works in needs.
constexpr int max_rotation_entry = 10000;

bool bounded(const Mat3i& r) {
    for (const auto& row : r)
        for (int x : row)
            if (x < -max_rotation_entry || x > max_rotation_entry) return false;
    return true;
}

bool crystallographic(const Mat3i& r) {
    if (!bounded(r)) return false;
    Mat3i power = r;
    for (int n = 1; n <= 6; ++n) {
        if (power == identity) return true;
        // The powers of a rotation of the group are rotations of it, so an
        // entry beyond the bound rules it out before the next product.
        power = mat_mul(power, r);
        if (!bounded(power)) return false;
    }
    return false;
}

// Whether the distinct rotations of the operators form a group, of at most
// the 48 of a crystallographic point group.  Rounded from a change of basis
// that single precision cannot resolve, rotations that are each sound may
// still make an endless group; the closure then meets only the products of
// rotations of the set, each within the bound.
bool rotations_close(const std::vector<Sym_Op_Type>& ops) {
    std::vector<Mat3i> rots;
    for (const Sym_Op_Type& op : ops)
        if (std::find(rots.begin(), rots.end(), op.rot) == rots.end()) rots.push_back(op.rot);
    if (rots.size() > 48) return false;
    for (const Mat3i& a : rots)
        for (const Mat3i& b : rots)
            if (std::find(rots.begin(), rots.end(), mat_mul(a, b)) == rots.end()) return false;
    return true;
}

// The group that the generators make, modulo whole cells, the identity
// first; false when it outgrows a record.  Their translations are
// multiples of 1/12, and their rotations form a group (rotations_close).
bool closure(std::span<const Sym_Op_Type> generators, std::vector<Sym_Op_Type>& set) {
    std::vector<detail::Seitz> given;
    for (const Sym_Op_Type& g : generators)
        given.push_back({g.rot, {detail::nint12(g.tr[0]), detail::nint12(g.tr[1]), detail::nint12(g.tr[2])}});
    std::vector<detail::Seitz> group;
    const bool whole = detail::close_group(given, group);
    set.clear();
    for (const detail::Seitz& s : group)
        set.push_back({s.r, {s.t[0] / 12.0F, s.t[1] / 12.0F, s.t[2] / 12.0F}});
    return whole;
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

// Generators of a group for its construction: the pure translations, then
// rotations, highest order and proper ones first, each one that the
// previous ones do not give, and last an inversion, at the origin when the
// group has one there.  No two of them share a rotation or have opposite
// ones, which the construction would read as a translation or a centre.
std::vector<Sym_Op_Type> generators_of(const std::vector<Sym_Op_Type>& group) {
    std::vector<Sym_Op_Type> base;
    for (const Sym_Op_Type& op : group)
        if (op.rot == identity && op.tr != Vec3f{}) base.push_back(op);
    const Sym_Op_Type* inv = nullptr;
    for (const Sym_Op_Type& op : group) {
        if (op.rot != inversion) continue;
        const bool at_origin = near_integer(op.tr[0]) && near_integer(op.tr[1]) && near_integer(op.tr[2]);
        if (!inv || at_origin) inv = &op;
        if (at_origin) break;
    }
    if (inv) base.push_back(*inv);
    std::vector<const Sym_Op_Type*> candidates;
    for (const Sym_Op_Type& op : group)
        if (op.rot != identity && op.rot != inversion) candidates.push_back(&op);
    auto rank = [](const Sym_Op_Type* op) {
        const int order = axes_rotation(op->rot);
        return order > 0 ? 10 - order : 20 + order;  // proper first, then higher orders
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Sym_Op_Type* a, const Sym_Op_Type* b) { return rank(a) < rank(b); });
    std::vector<Sym_Op_Type> chosen;
    std::vector<Sym_Op_Type> made;
    std::vector<Sym_Op_Type> all = base;
    closure(all, made);
    for (const Sym_Op_Type* op : candidates) {
        if (holds(made, *op)) continue;
        chosen.push_back(*op);
        all = base;
        all.insert(all.end() - (inv ? 1 : 0), chosen.begin(), chosen.end());
        closure(all, made);
    }
    return all;
}

// Two operator lists hold the same operators modulo whole cells.
bool same_set(const std::vector<Sym_Op_Type>& a, const Space_Group_Type& g) {
    const int n = std::min(g.multiplicity, max_ops);
    if (n != static_cast<int>(a.size())) return false;
    for (int k = 0; k < n; ++k)
        if (!holds(a, g.ops[k])) return false;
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
    if (const std::string_view why = unusable_change(mat, origin); !why.empty()) {
        detail::set_error(why);
        return;
    }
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
    if (const std::string_view why = unusable_change(mat, origin); !why.empty()) {
        detail::set_error(why == singular ? "Inversion Matrix Failed on: similar_SG" : why);
        return;
    }
    Text<80> setting;
    get_setting_info(mat, origin, setting, mat_kind);
    const std::string old_symbol(trim_right(su::pack_string(spg.hm_symbol.view())));

    // P holds the new basis vectors in its columns.
    const Mat3d p = widened(it_convention(mat_kind) ? mat : transposed(mat));
    const Mat3d pinv = zept::math_3d::invert_dp(p);
    if (pinv == Mat3d{}) {
        detail::set_error("Inversion Matrix Failed on: similar_SG");
        return;
    }
    const int old_count = std::min(spg.multiplicity, max_ops);
    if (old_count <= 0) {
        detail::set_error(" Change of basis: the group has no operators");
        return;
    }

    // The new basis vectors must be translations of the group, or whole
    // cells of the new basis would be translations the group lacks.  Each is
    // taken as the translation it lies near, so that the cell they span is
    // counted exactly: a vector within the tolerance of zero spans nothing.
    Mat3d lattice_basis{};
    int lattice_points = 0;
    for (int k = 0; k < old_count; ++k) lattice_points += spg.ops[k].rot == identity;
    for (int j = 0; j < 3; ++j) {
        const Vec3d a{p[0][j], p[1][j], p[2][j]};
        const auto match = std::find_if(spg.ops.begin(), spg.ops.begin() + old_count, [&](const Sym_Op_Type& o) {
            return o.rot == identity && near_integer(a[0] - o.tr[0]) && near_integer(a[1] - o.tr[1]) &&
                   near_integer(a[2] - o.tr[2]);
        });
        if (match == spg.ops.begin() + old_count) {
            detail::set_error(" Change of basis: a new basis vector is no lattice translation of the group");
            return;
        }
        for (int i = 0; i < 3; ++i) lattice_basis[i][j] = match->tr[i] + std::nearbyint(a[i] - match->tr[i]);
    }
    // The lattice points of the new cell: |det| primitive cells of the lattice.
    const double new_points = std::fabs(zept::math_3d::detail::determinant_exact(lattice_basis)) * lattice_points;
    if (new_points < 0.5) {
        detail::set_error(" Change of basis: a new basis vector is no lattice translation of the group");
        return;
    }

    // Every operator {R|t} of the group becomes {P^-1 R P | P^-1 (t - (I - R) p)}
    // and every whole cell of the old basis a translation P^-1 e; these
    // generate the group in the new cell.
    const Vec3d shift = widened(origin);
    std::vector<Sym_Op_Type> images;
    for (int k = 0; k < old_count; ++k) {
        const Sym_Op_Type& op = spg.ops[k];
        const Mat3d r = widened(real_matrix(op.rot));
        const Mat3d rn = mat_mul(mat_mul(pinv, r), p);
        Sym_Op_Type image;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (!near_integer(rn[i][j]) || std::fabs(rn[i][j]) > 1.0e6) {
                    detail::set_error(" Change of basis: an operator of the group is not integral in the new cell");
                    return;
                }
                image.rot[i][j] = static_cast<int>(std::nearbyint(rn[i][j]));
            }
        if (!crystallographic(image.rot)) {
            detail::set_error(" Change of basis: an operator of the group is no crystallographic rotation in the new cell");
            return;
        }
        const Vec3d rp = mat_vec(r, shift);
        Vec3d u;
        for (int i = 0; i < 3; ++i) u[i] = op.tr[i] - (shift[i] - rp[i]);
        image.tr = reduced(mat_vec(pinv, u));
        if (!holds(images, image)) images.push_back(image);
    }
    if (!rotations_close(images)) {
        detail::set_error(" Change of basis: the rotations of the group in the new cell form no group");
        return;
    }
    for (int j = 0; j < 3; ++j) images.push_back(Sym_Op_Type{identity, reduced({pinv[0][j], pinv[1][j], pinv[2][j]})});
    // The construction works in twelfths of the cell edges: a translation
    // such as the 1/8 of a 4-fold screw in a doubled cell would be rounded
    // into another group.  The lattice points of the new cell are a group of
    // translations within the 12^3 twelfths of a cell, so their number
    // divides 1728; a cell of 13 or 10^7 old cells has translations off
    // twelfths, though those of the latter, 10^-7, pass the test below for 0.
    const double points_whole = std::nearbyint(new_points);
    if (points_whole > 1728.0 || std::fabs(new_points - points_whole) > 1.0e-6 * points_whole ||
        1728 % static_cast<int>(points_whole) != 0) {
        detail::set_error(" Change of basis: a translation in the new cell is not a multiple of 1/12");
        return;
    }
    for (const Sym_Op_Type& op : images)
        for (float t : op.tr)
            if (!near_integer(12.0 * t)) {
                detail::set_error(" Change of basis: a translation in the new cell is not a multiple of 1/12");
                return;
            }
    std::vector<Sym_Op_Type> whole;
    if (!closure(images, whole)) {
        detail::set_error(" Change of basis: the group in the new cell has more operators than a record holds");
        return;
    }

    // An imposed lattice letter brings in its centring.
    std::vector<Sym_Op_Type> built = whole;
    std::vector<std::string_view> imposed;
    if (fix_lat && !fix_lat->empty()) imposed = centring_generators((*fix_lat)[0]);
    if (!imposed.empty()) {
        std::vector<Sym_Op_Type> more = whole;
        for (std::string_view text : imposed) {
            Sym_Op_Type c;
            read_xsym(text, 1, c.rot, &c.tr);
            more.push_back(c);
        }
        if (!closure(more, built)) {
            detail::set_error(" Change of basis: the group in the new cell has more operators than a record holds");
            return;
        }
    }

    // A supercell of a centred cell can hold more lattice points than the
    // record's list of centring vectors.
    const auto points = std::count_if(built.begin(), built.end(), [](const Sym_Op_Type& op) { return op.rot == identity; });
    if (points > max_lattice_points) {
        detail::set_error(" Change of basis: the new cell holds more lattice points than a record holds");
        return;
    }
    // The operators themselves, which in a cell far from the old one may
    // have no text that reads back; a group the construction refuses leaves
    // the new record as it was.
    Space_Group_Type made;
    detail::set_spacegroup_gen(generators_of(built), made);
    if (err_symm) return;
    new_group = made;

    std::string name = "From(";
    name.append(old_symbol).append(")");
    if (fix_lat) name.append(" Lat:").append(*fix_lat);
    new_group.hm_symbol = name;
    // A setting that no Hall symbol describes keeps its operators and the
    // name above: no error.
    const Text<150> message = err_symm_mess;
    get_hallsymb_from_gener(new_group, TextRef(new_group.hall_symbol));
    err_symm = false;
    err_symm_mess = message;
    new_group.setting_type = setting;
    // A catalogue setting gets its own name; any other keeps the Hall symbol
    // derived above, or else the one its identification gave.
    // The positions of the old setting follow the change, so that each keeps
    // its letter where the change put it.
    if (built.size() == whole.size() && !detail::identify_setting(new_group, true) &&
        spg.wyckoff.num_positions > 0) {
        const Vec3d moved = mat_vec(pinv, shift);
        detail::Exact_Affine change;
        if (detail::exact_affine_of(pinv, {-moved[0], -moved[1], -moved[2]}, change))
            detail::carry_wyckoff(new_group, spg.wyckoff, change);
    }
    if (!same_set(built, new_group))
        detail::set_error(" Transformed group incomplete: the generators found do not give the group in the new cell");
    else if (built.size() != whole.size())
        detail::set_error(" Change of basis: the imposed lattice brings in translations the group lacks");
}

}  // namespace zept::crystallographic_symmetry
