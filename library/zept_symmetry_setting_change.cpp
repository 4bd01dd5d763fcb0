// Change of a space group between its conventional descriptions: the
// International Tables (IT) and four published ones (ML, KO, BC, ZA), whose
// coordinates the setting-equivalence table gives as functions of the IT
// coordinates.
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;
using zept::math_3d::mat_mul;
using zept::math_3d::mat_vec;

namespace {

// Translations are carried in 24ths of the cell edges.
constexpr int den = 24;

// x' = M x + t with t in 24ths.  The descriptions that use a primitive cell
// of a centred lattice have |det M| of 2 or 4, so M^-1 = adj(M) / det is
// applied exactly, in integers, and divided at the end.
struct Transform {
    Mat3i m{};
    Mat3i adj{};  // adjugate: M adj = det I
    int det = 1;
    Vec3i t{};
};

int mod24(int v) { return ((v % den) + den) % den; }

// A translation component in 24ths, reduced into the cell.
int in_24ths(float t) { return mod24(detail::nint12(2.0F * t)); }

// Reads a table text; false (with the error state of the inversion) when
// its matrix is singular.
bool read_transform(std::string_view text, Transform& tf) {
    Vec3f tr;
    read_xsym(text, 1, tf.m, &tr);
    Mat3i inv_rot;
    Vec3f inv_tr;
    inverse_symm(tf.m, tr, inv_rot, inv_tr);
    if (err_symm) return false;
    tf.adj = math_3d::adjugate_i(tf.m);
    tf.det = zept::math_3d::determ_a_i(tf.m);
    for (int i = 0; i < 3; ++i) tf.t[i] = in_24ths(tr[i]);
    return true;
}

// One operator {R|s}, s in 24ths.
struct Op24 {
    Mat3i r{};
    Vec3i s{};
};

// Divides every element by d; false when one is not a multiple of it.
bool divide(Vec3i& a, int d) {
    for (int& e : a) {
        if (e % d != 0) return false;
        e /= d;
    }
    return true;
}

bool divide(Mat3i& a, int d) {
    for (Vec3i& row : a)
        if (!divide(row, d)) return false;
    return true;
}

// T S T^-1 = {M R M^-1 | t + M s - (M R M^-1) t}.
bool conjugate(const Transform& tf, Op24& op) {
    Mat3i r = mat_mul(mat_mul(tf.m, op.r), tf.adj);
    if (!divide(r, tf.det)) return false;
    const Vec3i ms = mat_vec(tf.m, op.s);
    const Vec3i rt = mat_vec(r, tf.t);
    for (int i = 0; i < 3; ++i) op.s[i] = mod24(tf.t[i] + ms[i] - rt[i]);
    op.r = r;
    return true;
}

// T^-1 S T = {M^-1 R M | M^-1 (s + R t - t)}.
bool conjugate_inverse(const Transform& tf, Op24& op) {
    Mat3i r = mat_mul(mat_mul(tf.adj, op.r), tf.m);
    if (!divide(r, tf.det)) return false;
    const Vec3i rt = mat_vec(op.r, tf.t);
    Vec3i v;
    for (int i = 0; i < 3; ++i) v[i] = op.s[i] + rt[i] - tf.t[i];
    Vec3i s = mat_vec(tf.adj, v);
    if (!divide(s, tf.det)) return false;
    for (int i = 0; i < 3; ++i) op.s[i] = mod24(s[i]);
    op.r = r;
    return true;
}

// The real matrix and translation of x' = M x + t, and of its inverse.
void real_form(const Transform& tf, bool inverse, Mat3f& m, Vec3f& t) {
    const Vec3i adj_t = mat_vec(tf.adj, tf.t);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = inverse ? static_cast<float>(tf.adj[i][j]) / static_cast<float>(tf.det)
                              : static_cast<float>(tf.m[i][j]);
        t[i] = inverse ? -static_cast<float>(adj_t[i]) / static_cast<float>(tf.det * den)
                       : static_cast<float>(tf.t[i]) / den;
    }
}

// The Jones symbol of the transformation applied: `second` after the inverse
// of `first` (either may be absent), its translation the nearest to zero.
void applied_text(const Transform* first, const Transform* second, TextRef text) {
    Mat3f m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3f t{};
    if (first) real_form(*first, true, m, t);
    if (second) {
        Mat3f m2;
        Vec3f t2;
        real_form(*second, false, m2, t2);
        // t2 + M2 t, accumulated from t2.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) t2[i] += m2[i][k] * t[k];
        m = mat_mul(m2, m);
        t = t2;
    }
    for (float& c : t) c -= std::round(c);
    get_symsymbr(m, t, text);
}

// The change applied, `second` after the inverse of `first` (either may be
// absent), exactly: x' = M2 (adj1 (x - t1) / det1) + t2.
detail::Exact_Affine applied_change(const Transform* first, const Transform* second) {
    const Transform none{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1, {}};
    const Transform& a = first ? *first : none;
    const Transform& b = second ? *second : none;
    const Mat3i ma = mat_mul(b.m, a.adj);
    const Vec3i ta = mat_vec(ma, a.t);
    detail::Exact_Affine change;
    const int sign = a.det < 0 ? -1 : 1;
    change.den = static_cast<std::int64_t>(den) * a.det * sign;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) change.m[i][j] = static_cast<std::int64_t>(den) * ma[i][j] * sign;
        change.v[i] = static_cast<std::int64_t>(a.det * b.t[i] - ta[i]) * sign;
    }
    return change;
}

}  // namespace

void setting_change(std::string_view from_option, std::string_view to_option, Space_Group_Type& spg,
                    TextRef equiv_text, TextRef extra_text) {
    init_err_symm();
    tab::set_system_equiv();
    Text<2> from = from_option.substr(0, std::min<std::size_t>(from_option.size(), 2));
    Text<2> to = to_option.substr(0, std::min<std::size_t>(to_option.size(), 2));
    equiv_text.clear();
    extra_text.clear();
    zept::string_utilities::ucase(from);
    zept::string_utilities::ucase(to);
    if (from.is_blank() || to.is_blank()) {
        detail::set_error(" Blank Option");
        return;
    }
    if (spg.number < 1 || spg.number > tab::num_space_groups) {
        detail::set_error(" Space Group Not Defined...");
        return;
    }
    std::string changed_text = "Changed from ";
    changed_text.append(from.view()).append(" to ").append(to.view());
    spg.setting_type = changed_text;
    if (from == to) return;

    const tab::System_Equiv_Type& row = tab::system_equiv[spg.number - 1];
    auto text_of = [&](const Text<2>& code) -> std::string_view {
        if (code == "ML") return row.ml_setting.view();
        if (code == "KO") return row.ko_setting.view();
        if (code == "BC") return row.bc_setting.view();
        if (code == "ZA") return row.za_setting.view();
        return {};
    };
    auto take = [&](std::string_view table_text, Transform& tf) {
        equiv_text = table_text;
        return read_transform(equiv_text.view(), tf);
    };

    // The operators move from `from` to IT through `back`, then from IT to
    // `to` through `forth`.
    Transform back, forth;
    bool has_back = false, has_forth = false;
    if (from == "IT") {
        // A code the table lacks reads a blank text, which has no inverse.
        if (!take(text_of(to), forth)) return;
        has_forth = true;
    } else if (!text_of(from).empty()) {
        if (!take(text_of(from), back)) return;
        has_back = true;
        if (!text_of(to).empty()) {
            if (!take(text_of(to), forth)) return;
            has_forth = true;
        } else if (to != "IT") {
            has_back = false;  // an unknown code: the operators stay
        }
    }
    applied_text(has_back ? &back : nullptr, has_forth ? &forth : nullptr, extra_text);

    const int n = std::clamp(spg.multiplicity, 0, max_ops);
    std::array<Op24, max_ops> changed;
    std::array<Text<40>, max_ops> texts;
    for (int k = 0; k < n; ++k) {
        Op24& op = changed[k];
        // A translation that is not finite has no place in 24ths; taken as
        // zero it would pass for an operator of the group.
        const Vec3f& tr = spg.ops[k].tr;
        if (!all_finite(tr)) {
            detail::set_error(" Setting change: operator " + std::to_string(k + 1) +
                              " has a translation that is not finite");
            return;
        }
        op.r = spg.ops[k].rot;
        for (int i = 0; i < 3; ++i) op.s[i] = in_24ths(spg.ops[k].tr[i]);
        const bool ok = (!has_back || conjugate_inverse(back, op)) && (!has_forth || conjugate(forth, op));
        if (!ok) {
            // Only an operator that is none of the group's can land off the
            // integers; the record is left as it was.
            detail::set_error(" Setting change: operator " + std::to_string(k + 1) +
                              " does not transform into integers");
            return;
        }
        // The table's shifts of 1/8 move a group in another setting than the
        // one its number tabulates onto 24ths that a record does not hold.
        if (std::any_of(op.s.begin(), op.s.end(), [](int s) { return s % 2 != 0; })) {
            detail::set_error(" Setting change: operator " + std::to_string(k + 1) +
                              " gets a translation that is not a multiple of 1/12, which a record cannot hold");
            return;
        }
        const Sym_Op_Type image{op.r, {op.s[0] / 24.0F, op.s[1] / 24.0F, op.s[2] / 24.0F}};
        get_symsymbi(image.rot, image.tr, texts[k]);
        if (!detail::spelt_whole(image, texts[k])) {
            detail::set_error(" Setting change: operator " + std::to_string(k + 1) +
                              " gets no text of 40 characters, one digit a coefficient, that a record holds");
            return;
        }
    }
    for (int k = 0; k < n; ++k) {
        spg.ops[k].rot = changed[k].r;
        for (int i = 0; i < 3; ++i) spg.ops[k].tr[i] = static_cast<float>(changed[k].s[i]) / den;
        spg.op_symbols[k] = texts[k];
    }
    // The operators may now be those of another catalogue setting of the
    // group, whose name and positions they get; in any other setting they
    // get a Hall symbol that spells them and the old positions carried
    // along with them.
    // The number stays: the table row of a further change is the number's.
    // Where a table text keeps only a subgroup of another type, the record
    // keeps its name and loses its positions, which no longer fit.
    Space_Group_Type named = spg;
    const bool catalogue = detail::identify_setting(named);
    if (named.number == spg.number) {
        if (!catalogue && spg.wyckoff.num_positions > 0)
            detail::carry_wyckoff(named, spg.wyckoff, applied_change(has_back ? &back : nullptr,
                                                                     has_forth ? &forth : nullptr));
        spg = named;
    } else {
        spg.hall_symbol = named.hall_symbol;
        spg.wyckoff = Wyckoff_Type{};
    }
}

}  // namespace zept::crystallographic_symmetry
