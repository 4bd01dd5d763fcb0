// Lattice centrings: the module's current lattice, naming and completing sets
// of centring vectors, lattice translations, reduction into the cell.
#include "zept_math_gen.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zept::crystallographic_symmetry {

using namespace std::string_view_literals;

namespace mg = zept::math_general;
namespace tab = zept::symmetry_tables;

namespace {

// Thirds for the two non-zero R centring vectors set in latsym.
constexpr float third = 1.0F / 3.0F;
constexpr float two_thirds = 2.0F / 3.0F;
// get_centring_vectors treats two vectors as one centring when the sum of the absolute differences
// of their components is below this. It treats a vector whose absolute components sum below it as
// the origin.
constexpr float centring_tol = 0.0006F;  // sum of absolute differences


Vec3f reduced(const Vec3f& v) { return mg::modulo_lat(v); }

bool integral(const Vec3f& v) { return mg::zbelongv(v); }

float abs_sum(const Vec3f& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

float abs_diff_sum(const Vec3f& a, const Vec3f& b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The order of a centring vector: the nearest integer to the largest
// reciprocal of its non-negligible components.
int vector_order(const Vec3f& v) {
    float big = 0.0F;
    for (int i = 0; i < 3; ++i) {
        // Components within 0.0002 of zero give no reciprocal, and negative components give
        // negative ones. Example: (0, 0.5, 0.5) gives 0, 2, 2 and order 2. (2/3, 1/3, 1/3) gives
        // 1.5, 3, 3 and order 3.
        const float r = std::fabs(v[i]) > 0.0002F ? 1.0F / v[i] : 0.0F;
        // The first component seeds big even when it is negative or zero, so the result is the
        // largest of all three reciprocals.
        if (i == 0 || r > big) big = r;
    }
    return static_cast<int>(std::lround(big));
}

Vec3f scaled(int m, const Vec3f& v) {
    const float f = static_cast<float>(m);
    return {f * v[0], f * v[1], f * v[2]};
}

Vec3f sum(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// True when v minus one of the given centring vectors is integral, as the
// test `whole` decides.
template <class Vectors, class Whole>
bool near_centring(const Vec3f& v, const Vectors& vectors, std::size_t first, std::size_t last, Whole whole) {
    for (std::size_t k = first; k < last; ++k) {
        const Vec3f& c = vectors[k];
        if (whole(Vec3f{c[0] - v[0], c[1] - v[1], c[2] - v[2]})) return true;
    }
    return false;
}

// True when v is a translation of the lattice `letter`, as the test `whole`
// of integral vectors decides.
template <class Whole>
bool translation_of(const Vec3f& v, std::string_view letter, Whole whole) {
    // The zero centring is checked here, so each table search below starts at index 1.
    if (whole(v)) return true;
    // An empty letter falls to the default case, so then only integral vectors count as
    // translations.
    const char c = letter.empty() ? ' ' : letter[0];
    switch (c) {
        case 'A': case 'a': return near_centring(v, tab::ltr_a, 1, 2, whole);
        case 'B': case 'b': return near_centring(v, tab::ltr_b, 1, 2, whole);
        case 'C': case 'c': return near_centring(v, tab::ltr_c, 1, 2, whole);
        case 'I': case 'i': return near_centring(v, tab::ltr_i, 1, 2, whole);
        case 'R': case 'r': return near_centring(v, tab::ltr_r, 1, 3, whole);
        case 'F': case 'f': return near_centring(v, tab::ltr_f, 1, 4, whole);
        case 'Z':
            // Z reads the ltr and nlat left by the last latsym call. With fewer than two lattice
            // points only integral vectors pass, and the bound keeps the scan inside
            // max_lattice_points.
            return nlat >= 2 &&
                   near_centring(v, ltr, 1, static_cast<std::size_t>(std::min(nlat, max_lattice_points)), whole);
        default: return false;
    }
}

}  // namespace

void latsym(std::string_view symbol, std::optional<int> count, std::optional<std::span<const Vec3f>> vectors) {
    init_err_symm();
    char c = ' ';
    // The first character that is neither blank nor '-' names the lattice, so "-C 2" gives C. An
    // all-blank symbol leaves a blank, which reaches the error branch.
    for (char ch : symbol) {
        if (ch != ' ' && ch != '-') {
            c = ch;
            break;
        }
    }
    // The lattice is reset to primitive before the switch, so every error branch leaves nlat 1
    // with only the origin.
    nlat = 1;
    ltr[0] = {0.0F, 0.0F, 0.0F};
    char letter = ascii_upper(c);
    switch (letter) {
        // inlat numbers the lattices in switch order, 1 for P through 8 for Z.
        case 'P': inlat = 1; break;
        case 'A': nlat = 2; inlat = 2; ltr[1] = {0.0F, 0.5F, 0.5F}; break;
        case 'B': nlat = 2; inlat = 3; ltr[1] = {0.5F, 0.0F, 0.5F}; break;
        case 'C': nlat = 2; inlat = 4; ltr[1] = {0.5F, 0.5F, 0.0F}; break;
        case 'I': nlat = 2; inlat = 5; ltr[1] = {0.5F, 0.5F, 0.5F}; break;
        case 'R':
            nlat = 3;
            inlat = 6;
            ltr[1] = {two_thirds, third, third};
            ltr[2] = {third, two_thirds, two_thirds};
            break;
        case 'F':
            nlat = 4;
            inlat = 7;
            ltr[1] = {0.5F, 0.5F, 0.0F};
            ltr[2] = {0.5F, 0.0F, 0.5F};
            ltr[3] = {0.0F, 0.5F, 0.5F};
            break;
        case 'Z':
            if (count && vectors) {
                // ltr[0] holds the origin, so at most max_lattice_points - 1 vectors are taken. A
                // negative count clamps to 0 and gives nlat 1.
                const int given = static_cast<int>(std::min<std::size_t>(vectors->size(), max_lattice_points - 1));
                const int n = std::clamp(*count, 0, given);
                // A vector that is not finite is no translation: every
                // position would differ from its images by it.
                if (!all_finite(vectors->first(static_cast<std::size_t>(n)))) {
                    // Error branches store the character as written, not upper-cased.
                    letter = c;
                    detail::set_error("Unconventional Lattice Symbol Z: a centring vector is not finite");
                    break;
                }
                nlat = n + 1;
                inlat = 8;
                for (int k = 0; k < n; ++k) ltr[k + 1] = (*vectors)[k];
            } else {
                letter = c;
                detail::set_error("Unconventional Lattice Symbol Z needs centring vectors");
            }
            break;
        default: {
            letter = c;
            std::string m = "Wrong Lattice Symbol ";
            m += c;
            detail::set_error(m);
        }
    }
    lat_ch = std::string_view(&letter, 1);
}

void get_lattice_type(int count, std::span<const Vec3f> vectors, TextRef letter) {
    // More than three vectors match no conventional centring here, and none means primitive.
    if (count > 3) {
        letter = "Z"sv;
        return;
    }
    if (count <= 0) {
        letter = "P"sv;
        return;
    }
    struct Pattern {
        float v[3];
        int flag;  // 0 A, 1 B, 2 C, 3 I, 4 R
    };
    static constexpr Pattern patterns[] = {{{0, 6, 6}, 0}, {{6, 0, 6}, 1}, {{6, 6, 0}, 2},
                                           {{6, 6, 6}, 3}, {{8, 4, 4}, 4}, {{4, 8, 8}, 4}};
    bool flag[5] = {};
    // Only as many vectors as the span holds are read.
    const std::size_t n = std::min(static_cast<std::size_t>(count), vectors.size());
    for (std::size_t k = 0; k < n; ++k) {
        // Twelfths, rounded half away from zero; compared as reals so that no
        // value can overflow an integer.
        float t[3];
        // Example: (0.5, 0.5, 0) becomes (6, 6, 0) and flags C, and (2/3, 1/3, 1/3) becomes (8, 4,
        // 4) and flags R. Vectors are not reduced first, so (0.5, -0.5, 0) gives (6, -6, 0),
        // matches nothing and yields Z.
        for (int i = 0; i < 3; ++i) t[i] = std::round(12.0F * vectors[k][i]);
        bool matched = false;
        for (const auto& p : patterns) {
            if (t[0] == p.v[0] && t[1] == p.v[1] && t[2] == p.v[2]) {
                flag[p.flag] = true;
                matched = true;
            }
        }
        if (!matched) {
            letter = "Z"sv;
            return;
        }
    }
    // Two of A, B and C together make F, for example (0.5, 0.5, 0) with (0.5, 0, 0.5).
    if (int(flag[0]) + int(flag[1]) + int(flag[2]) >= 2) {
        letter = "F"sv;
        return;
    }
    static constexpr char names[] = "ABCIR";
    char l = 'P';
    for (int f = 0; f < 5; ++f)
        if (flag[f]) l = names[f];
    letter = std::string_view(&l, 1);
}

void get_centring_vectors(int& count, std::span<Vec3f> vectors) {
    const int cap = static_cast<int>(vectors.size());
    // A non-positive count leaves the list untouched, and a count above the span is cut to its
    // size.
    if (count <= 0) return;
    count = std::min(count, cap);

    if (count == 1) {
        // With one vector, its multiples 2 to order-1, reduced, follow it. Example: (1/3, 2/3,
        // 2/3) has order 3 and adds twice itself reduced into the cell, while an order-2 vector
        // adds nothing.
        const int n = vector_order(vectors[0]);
        for (int m = 2; m <= n - 1 && m <= cap; ++m) {
            vectors[m - 1] = reduced(scaled(m, vectors[0]));
            count = m;
        }
        return;
    }
    // A full list has no room for combinations.
    if (count >= cap) return;

    // Offers v to the list; false once the list is full.
    auto offer = [&](const Vec3f& v) {
        // The origin and any vector within centring_tol of one already listed are skipped, and the
        // search goes on.
        if (abs_sum(v) < centring_tol) return true;
        for (int m = 0; m < count; ++m)
            if (abs_diff_sum(v, vectors[m]) < centring_tol) return true;
        vectors[count++] = v;
        return count < cap;
    };

    const int p = vector_order(vectors[0]);
    const int q = vector_order(vectors[1]);
    if (count == 2) {
        const Vec3f v1 = vectors[0], v2 = vectors[1];
        // Every combination i*v1 + j*v2 below the two orders is offered. Example: A (0, 0.5, 0.5)
        // and B (0.5, 0, 0.5) both have order 2, and (0.5, 0.5, 1) reduces to (0.5, 0.5, 0), the
        // one new vector, giving F's three.
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < q; ++j)
                if (!offer(reduced(sum(scaled(j, v2), scaled(i, v1))))) return;
        return;
    }
    // With three or more vectors given, only the first three generate combinations; the entries
    // after them stay and catch duplicates.
    const int s = vector_order(vectors[2]);
    const Vec3f v1 = vectors[0], v2 = vectors[1], v3 = vectors[2];
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < q; ++j)
            for (int k = 0; k < s; ++k)
                if (!offer(reduced(sum(sum(scaled(k, v3), scaled(j, v2)), scaled(i, v1))))) return;
}

// Integrality is exact as mg::zbelongv decides, unlike the tolerance used by same_site.
bool lattice_trans(const Vec3f& v, std::string_view letter) { return translation_of(v, letter, integral); }

bool same_site(const Vec3f& v, std::string_view letter) {
    // Each difference component must lie within site_tolerance of its nearest integer, compared in
    // double.
    return translation_of(v, letter, [](const Vec3f& d) {
        return std::all_of(d.begin(), d.end(), [](float x) {
            return std::fabs(static_cast<double>(x) - std::nearbyint(static_cast<double>(x))) <= site_tolerance;
        });
    });
}

void mod_trans(int count, int order, std::span<Vec3f> translations, int* code) {
    // A negative count is treated as zero, and the span bounds the count.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), translations.size());
    for (std::size_t k = 0; k < n; ++k) translations[k] = reduced(translations[k]);
    // When code is given, it receives 2 - order, for example 1 for order 1.
    if (code) *code = 2 - order;
}

}  // namespace zept::crystallographic_symmetry
