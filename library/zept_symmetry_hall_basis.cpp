// Changes of basis as Hall symbols write them after the matrix symbols,
// "(y,-x,z)", "(x+y+1/2,-1/2*x+1/2*y,z)": their texts, and the group that
// the Hall interpreter gives carried into the setting such a change names.
#include "zept_math_3d.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

using I64 = std::int64_t;
using Mat3l = Mat<I64, 3>;
using Vec3l = Vec<I64, 3>;

namespace {

using detail::mod;

// n/d in lowest terms with d > 0, as cctbx writes it: "1/2", "-3", "0".
std::string fraction(I64 n, I64 d) {
    // std::gcd is never negative, so with d > 0 the sign stays on the numerator; fraction(-6, 4)
    // divides by 2 to give "-3/2", and fraction(0, 12) divides by 12 to give "0".
    const I64 g = std::gcd(n, d);
    n /= g;
    d /= g;
    return d == 1 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(d);
}

constexpr I64 max_den = detail::affine_max_den;
constexpr I64 max_entry = detail::affine_max_entry;
constexpr I64 max_constant = detail::affine_max_constant;

// One row of a triplet: signed terms "x", "-1/2*y", "2*z", then the
// constant "+1/4"; its value into m (coefficients) and c (constant), over
// the common denominator the caller fixes afterwards.  Terms are at most
// 10^6 over 10^6 (read_number); false when a sum leaves what a change of
// basis holds.
struct Term_Sum {
    // Columns 0 to 2 hold the coefficients of x, y and z, and column 3 holds the constant; each is
    // an exact fraction that starts at 0/1.
    std::array<I64, 4> num{};  // x, y, z, constant
    std::array<I64, 4> den{1, 1, 1, 1};
    bool add(int k, I64 n, I64 d) {
        // Exact fraction addition over the lcm of the two denominators, then reduced to lowest
        // terms. For example, 1/2 plus 1/3 gives g = 1, num = 1*3 + 1*2 = 5 and den = 6. The bound
        // on max_constant applies to the coefficient columns as well as the constant.
        const I64 g = std::gcd(den[k], d);
        num[k] = num[k] * (d / g) + n * (den[k] / g);
        den[k] = den[k] / g * d;
        const I64 h = std::gcd(num[k], den[k]);
        if (h > 1) {
            num[k] /= h;
            den[k] /= h;
        }
        return den[k] <= max_den && num[k] >= -max_constant && num[k] <= max_constant;
    }
};

// On a non-digit at i this returns at once and leaves value untouched, so a caller's default
// survives. Otherwise i moves past every digit, unless the running value passes 10^6.
bool read_number(std::string_view s, std::size_t& i, I64& value) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + (s[i] - '0');
        if (value > 1000000) return false;
        ++i;
    }
    return true;
}

int letter_index(char c) {
    switch (c) {
        case 'x': case 'X': return 0;
        case 'y': case 'Y': return 1;
        case 'z': case 'Z': return 2;
        default: return -1;
    }
}

// Accepted terms are n, n/d, n*L, n/d*L, L and L/d, where L is a letter. Only the first term may
// be unsigned. A repeated letter adds up, so "x+x" gives 2x. An empty row, or a lone sign, gives
// false.
bool read_row(std::string_view s, Term_Sum& sum) {
    std::size_t i = 0;
    bool any = false;
    while (i < s.size()) {
        int sign = 1;
        if (s[i] == '+' || s[i] == '-') {
            sign = s[i] == '-' ? -1 : 1;
            ++i;
        } else if (any) {
            return false;  // terms are joined by their signs
        }
        I64 n = 1, d = 1;
        int letter = -1;
        // When no number starts here, n keeps its default of 1, so a bare "x" or "-y" has
        // coefficient ±1.
        if (read_number(s, i, n)) {
            if (i < s.size() && s[i] == '/') {
                ++i;
                if (!read_number(s, i, d) || d == 0) return false;
            }
            if (i < s.size() && s[i] == '*') {
                ++i;
                if (i >= s.size() || (letter = letter_index(s[i])) < 0) return false;
                ++i;
            }
        } else if (i < s.size() && (letter = letter_index(s[i])) >= 0) {
            ++i;
            if (i < s.size() && s[i] == '/') {
                ++i;
                if (!read_number(s, i, d) || d == 0) return false;
            }
        } else {
            return false;
        }
        // A term without a letter goes to column 3, the constant.
        if (!sum.add(letter < 0 ? 3 : letter, sign * n, d)) return false;
        any = true;
    }
    return any;
}

}  // namespace

// Each row is written over a.den. For example, row m = {12, 12, 0}, v = 6 and den = 12 gives
// "x+y+1/2", and an all-zero row gives "0".
std::string detail::change_of_basis_text(const Exact_Affine& a) {
    static constexpr char letters[] = "xyz";
    std::string out;
    for (int i = 0; i < 3; ++i) {
        std::string row;
        for (int j = 0; j < 3; ++j) {
            const I64 n = a.m[i][j];
            if (n == 0) continue;
            // A coefficient of 1 or -1 is written as its sign.
            const std::string c = fraction(n, a.den);
            const bool unit = c == "1" || c == "-1";
            // A '+' is added only between terms; a negative fraction already carries its '-'.
            if (!row.empty() && c[0] != '-') row += '+';
            if (!unit) row += c + '*';
            else if (c[0] == '-') row += '-';
            row += letters[j];
        }
        if (a.v[i] != 0) {
            const std::string c = fraction(a.v[i], a.den);
            if (!row.empty() && c[0] != '-') row += '+';
            row += c;
        }
        if (row.empty()) row.push_back('0');
        if (i > 0) out += ',';
        out += row;
    }
    return out;
}

// Spaces are dropped, and rows one and two end at the first two commas while row three takes the
// rest. For example, "x+y+1/2,-1/2*x+1/2*y,z" gets den = 2, m rows {2,2,0}, {-1,1,0} and {0,0,2},
// and v = {1,0,0}. a is written only when the text is accepted.
bool detail::read_change_of_basis(std::string_view text, Exact_Affine& a) {
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    std::array<Term_Sum, 3> rows;
    std::size_t start = 0;
    for (int r = 0; r < 3; ++r) {
        const std::size_t comma = r < 2 ? s.find(',', start) : s.size();
        if (comma == std::string::npos || !read_row(std::string_view(s).substr(start, comma - start), rows[r]))
            return false;
        start = comma + 1;
    }
    // The text must have exactly two commas.
    if (s.find(',', 0) == std::string::npos || std::count(s.begin(), s.end(), ',') != 2) return false;
    I64 den = 1;
    for (const Term_Sum& row : rows)
        for (I64 d : row.den)
            if ((den = std::lcm(den, d)) > max_den) return false;
    Exact_Affine out;
    out.den = den;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // den is a multiple of every row denominator, so this division is exact.
            out.m[i][j] = rows[i].num[j] * (den / rows[i].den[j]);
            if (out.m[i][j] < -max_entry || out.m[i][j] > max_entry) return false;
        }
        out.v[i] = rows[i].num[3] * (den / rows[i].den[3]);
        if (out.v[i] < -max_constant || out.v[i] > max_constant) return false;
    }
    // A singular matrix names no change of basis and is refused.
    if (math_3d::detail::determinant_exact(out.m) == 0) return false;
    a = out;
    return true;
}

// First each constant is reduced modulo den, and a value with 2v > den is moved down by den. Then
// one common factor is divided out of den, v and m. For example, den = 12, m = 12I and v = {18, 0,
// 0} become v = {6, 0, 0}, h = 6, and finally den = 2, m = 2I and v = {1, 0, 0}.
void detail::normalize_affine(Exact_Affine& a) {
    I64 h = a.den;
    for (int i = 0; i < 3; ++i) {
        a.v[i] = mod(a.v[i], a.den);
        if (2 * a.v[i] > a.den) a.v[i] -= a.den;
    }
    for (int i = 0; i < 3; ++i) {
        h = std::gcd(h, a.v[i]);
        for (int j = 0; j < 3; ++j) h = std::gcd(h, a.m[i][j]);
    }
    if (h <= 1) return;
    a.den /= h;
    for (int i = 0; i < 3; ++i) {
        a.v[i] /= h;
        for (int j = 0; j < 3; ++j) a.m[i][j] /= h;
    }
}

bool detail::read_hall_change_of_basis(std::string_view text, Exact_Affine& a) {
    // Any letter or comma selects the triplet form. Otherwise the text must be three signed whole
    // numbers separated by spaces; for example, "0 0 -1" is a shift of -1/12 along z.
    if (text.find_first_of("XYZxyz,") != std::string_view::npos) return read_change_of_basis(text, a);
    // Three signed whole numbers: a shift in twelfths of the cell edges.
    Exact_Affine shift;
    shift.den = 12;
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        while (i < text.size() && text[i] == ' ') ++i;
        I64 sign = 1;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
        I64 n = 0;
        if (!read_number(text, i, n)) return false;
        // A number must end at a space or at the end of the text, so "1/2" is refused here.
        if (i < text.size() && text[i] != ' ') return false;
        shift.m[k][k] = 12;
        shift.v[k] = sign * n;
    }
    // Anything after the third number is refused.
    if (text.find_first_not_of(' ', i) != std::string_view::npos) return false;
    a = shift;
    return true;
}

// This succeeds only when m is den times the identity and each constant is a whole number of
// twelfths. For example, den = 4 and v = {1, 0, 0} give shift {3, 0, 0}, while den = 8 and v = {1,
// 0, 0} fail because 12 % 8 = 4.
bool detail::twelfths_shift_of(const Exact_Affine& a, Vec3i& shift) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (a.m[i][j] != (i == j ? a.den : 0)) return false;
        if ((12 * a.v[i]) % a.den != 0) return false;
    }
    for (int i = 0; i < 3; ++i) shift[i] = static_cast<int>(mod(12 * a.v[i] / a.den, 12));
    return true;
}

// ---------------------------------------------------------------------------
// The interpreter's group in another setting

namespace {

// An operator in the new setting: translation over the common denominator.
struct Op_Q {
    Mat3i r{};
    // Units of 1/den, with den = 12 * v.den inside change_hall_basis.
    Vec3l t{};
};

Mat3l wide(const Mat3i& r) { return math_3d::detail::converted<I64>(r); }

// The translation among t + c (c the lattice translations) that comes first
// in the order of its components.
Vec3l least_image(const Vec3l& t, const std::vector<Vec3l>& lattice, I64 den) {
    Vec3l best{den, den, den};
    for (const Vec3l& c : lattice) {
        const Vec3l v{mod(t[0] + c[0], den), mod(t[1] + c[1], den), mod(t[2] + c[2], den)};
        if (v < best) best = v;
    }
    return best;
}

}  // namespace

bool detail::change_hall_basis(const Exact_Affine& v, int& system, int& centre, int& lattice, int& nops,
                               std::span<Mat3i> rots, std::span<Vec3f> trs, TextRef lattice_symbol,
                               Vec3f& centre_at) {
    const Mat3l& m = v.m;
    // Since m = v.den·A, m R adj(m) / det(m) equals A R A^-1 exactly: v.den cancels, and adj/det
    // is m's inverse.
    const Mat3l adj = math_3d::detail::adjugate_exact(m);
    const I64 det = math_3d::detail::determinant_exact(m);
    // Translations of the new setting in 1/(12 den) of its cell edges.
    const I64 den = 12 * v.den;
    auto fail = [](std::string_view why) {
        detail::set_error(std::string(" Change of basis in the Hall symbol: ") + std::string(why));
        return false;
    };
    // m applied to a vector in twelfths, read in units of 1/(12 v.den), is A·t, reduced to one new
    // cell.
    auto carried = [&](const Vec3l& twelfths) {  // A t, t in twelfths
        const Vec3l a = math_3d::detail::mat_vec<I64>(m, twelfths);
        return Vec3l{mod(a[0], den), mod(a[1], den), mod(a[2], den)};
    };

    // The lattice of the new setting: its whole cells, and the old cells and
    // centrings carried into it.
    std::vector<Vec3l> points{Vec3l{0, 0, 0}};
    std::vector<Vec3l> generators;
    // The old unit cell edges carried into the new setting are lattice points of it. When the new
    // cell is larger, they are its centrings rather than whole cells.
    for (int j = 0; j < 3; ++j) generators.push_back(carried({12 * (j == 0), 12 * (j == 1), 12 * (j == 2)}));
    // Entry 0 of ltr is skipped, as points already starts from the zero vector.
    for (int k = 1; k < std::clamp(nlat, 1, max_lattice_points); ++k)
        generators.push_back(
            carried({detail::nint12(ltr[k][0]), detail::nint12(ltr[k][1]), detail::nint12(ltr[k][2])}));
    // This is closure: every point plus every generator is added until nothing new appears. The
    // index loop stays valid while points grows.
    for (std::size_t k = 0; k < points.size(); ++k)
        for (const Vec3l& g : generators) {
            const Vec3l p{mod(points[k][0] + g[0], den), mod(points[k][1] + g[1], den), mod(points[k][2] + g[2], den)};
            if (std::find(points.begin(), points.end(), p) != points.end()) continue;
            if (points.size() == static_cast<std::size_t>(max_lattice_points))
                return fail("the new cell holds more lattice points than a record holds");
            points.push_back(p);
        }

    // V {R|t} V^-1 = {A R A^-1 | A t + a - A R A^-1 a}.
    // m R adj in 128 bits: its entries reach 18 times the cube of the
    // largest entry of m.
    __extension__ typedef __int128 I128;
    auto transformed = [&](const Mat3i& r, const Vec3l& twelfths, Op_Q& out) {
        const Mat<I128, 3> mr = math_3d::detail::converted<I128>(math_3d::detail::mat_mul(m, wide(r)));
        const Mat<I128, 3> n = math_3d::detail::mat_mul(mr, math_3d::detail::converted<I128>(adj));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // The rotation must come out integral, with entries in -9..9, to fit Mat3i.
                if (n[i][j] % det != 0) return false;
                const I128 e = n[i][j] / det;
                if (e < -9 || e > 9) return false;
                out.r[i][j] = static_cast<int>(e);
            }
        const Vec3l ra = math_3d::detail::mat_vec<I64>(wide(out.r), v.v);
        const Vec3l at = math_3d::detail::mat_vec<I64>(m, twelfths);
        // a = v.v/v.den, so 12*(v.v - R'v.v) expresses a - R'a in the same 1/(12 v.den) units as A
        // t.
        for (int i = 0; i < 3; ++i) out.t[i] = mod(at[i] + 12 * (v.v[i] - ra[i]), den);
        // Any matrix that axes_rotation gives 0 for makes the whole change fail.
        return axes_rotation(out.r) != 0;
    };
    const int n = std::clamp(nops, 0, static_cast<int>(std::min(rots.size(), trs.size())));
    std::vector<Op_Q> reduced;
    for (int k = 0; k < n; ++k) {
        Op_Q op;
        const Vec3l t{detail::nint12(trs[k][0]), detail::nint12(trs[k][1]), detail::nint12(trs[k][2])};
        if (!transformed(rots[k], t, op)) return fail("an operator is no crystallographic rotation in the new cell");
        // Each translation is replaced by its least image among the new lattice points, so equal
        // operators compare equal.
        op.t = least_image(op.t, points, den);
        reduced.push_back(op);
    }
    // Centre code 0 is an inversion whose translation is twice centre_at, 2 is one through the
    // origin, and 1 is no inversion.
    const bool centric = centre == 0 || centre == 2;
    Vec3l inversion{};
    if (centric) {
        Op_Q op;
        const Vec3l t = centre == 0 ? Vec3l{detail::nint12(2.0F * centre_at[0]), detail::nint12(2.0F * centre_at[1]),
                                            detail::nint12(2.0F * centre_at[2])}
                                    : Vec3l{};
        // -I commutes with A, so only the carried translation of the inversion matters here.
        transformed(detail::rot_negated(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), t, op);
        inversion = least_image(op.t, points, den);
    }
    const std::size_t total = reduced.size() * (centric ? 2 : 1) * points.size();
    if (total > static_cast<std::size_t>(max_ops)) return fail("the group has more operators than a record holds");
    if (reduced.size() > std::min(rots.size(), trs.size())) return fail("the reduced set is longer than the list");
    // What the record holds: twelfths of the cell edges.
    auto in_twelfths = [&](const Vec3l& t) { return t[0] % v.den == 0 && t[1] % v.den == 0 && t[2] % v.den == 0; };
    bool exact = in_twelfths(inversion);
    for (const Vec3l& p : points) exact = exact && in_twelfths(p);
    for (const Op_Q& op : reduced) exact = exact && in_twelfths(op.t);
    if (!exact) return fail("a translation in the new cell is not a multiple of 1/12");

    // t / v.den is exact after the check above and gives twelfths, which are then divided by 12.
    auto real = [&](I64 t) { return static_cast<float>(t / v.den) / 12.0F; };
    // Both spans are cleared first, so entries past the new nops read as zero.
    std::fill(rots.begin(), rots.end(), Mat3i{});
    std::fill(trs.begin(), trs.end(), Vec3f{});
    for (std::size_t k = 0; k < reduced.size(); ++k) {
        rots[k] = reduced[k].r;
        trs[k] = {real(reduced[k].t[0]), real(reduced[k].t[1]), real(reduced[k].t[2])};
    }
    nops = static_cast<int>(reduced.size());
    // An inversion whose reduced translation is zero is recorded as code 2, at the origin.
    centre = centric ? (inversion == Vec3l{0, 0, 0} ? 2 : 0) : 1;
    centre_at = {0.0F, 0.0F, 0.0F};
    // The inversion's translation is twice the centre, so the centre is half of it.
    if (centre == 0) centre_at = {real(inversion[0]) / 2.0F, real(inversion[1]) / 2.0F, real(inversion[2]) / 2.0F};

    std::array<Vec3f, max_lattice_points - 1> vectors{};
    // The zero point is left out; vectors and count hold only the non-trivial centrings.
    for (std::size_t k = 1; k < points.size(); ++k)
        vectors[k - 1] = {real(points[k][0]), real(points[k][1]), real(points[k][2])};
    const int count = static_cast<int>(points.size()) - 1;
    Text<1> letter;
    get_lattice_type(count, vectors, letter);
    latsym(letter.view(), count, vectors);
    static constexpr std::string_view letters = "PABCIRFZ";
    // The letter's position plus one gives the index, for example 'P' gives 1 and 'F' gives 7.
    lattice = static_cast<int>(letters.find(letter[0])) + 1;
    Text<1> family;
    get_crystal_system_r_op(nops, rots, system, family);
    // The lattice symbol is two characters: the family letter, then the lattice letter.
    const char sym[2] = {family[0], letter[0]};
    lattice_symbol = std::string_view(sym, 2);
    return true;
}

}  // namespace zept::crystallographic_symmetry
