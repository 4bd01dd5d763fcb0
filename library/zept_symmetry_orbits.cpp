// Orbits of a point under the operators of a group, its stabiliser and its
// site multiplicity.
#include "zept_math_gen.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cmath>

namespace zept::crystallographic_symmetry {

namespace {

using Points = std::array<Vec3f, max_ops>;

// Operators 1 to this many of the record are used.
int op_count(const Space_Group_Type& spg) { return std::clamp(spg.multiplicity, 0, max_ops); }

Vec3f image(const Space_Group_Type& spg, int j, const Vec3f& x) {
    return zept::math_general::modulo_lat(applyso(spg.ops[j - 1], x));
}

// Index of the first of points[0, count) that is the site of p modulo the
// lattice `letter`, or -1.
int find_position(const Points& points, int count, const Vec3f& p, std::string_view letter) {
    for (int i = 0; i < count; ++i) {
        const Vec3f d{points[i][0] - p[0], points[i][1] - p[1], points[i][2] - p[2]};
        if (same_site(d, letter)) return i;
    }
    return -1;
}

// Sum of the absolute coordinate differences between a point and its
// unreduced image: the point is fixed when this is below 0.0004.
float displacement(const Vec3f& x, const Vec3f& img) {
    return std::fabs(x[0] - img[0]) + std::fabs(x[1] - img[1]) + std::fabs(x[2] - img[2]);
}
constexpr float fixed_tol = 0.0004F;

void copy_points(const Points& from, int count, std::span<Vec3f> to) {
    std::copy_n(from.begin(), std::min(static_cast<std::size_t>(count), to.size()), to.begin());
}

// Clears a list and sets its first entry to operator 1.
void start_list(std::span<int> list) {
    std::fill(list.begin(), list.end(), 0);
    if (!list.empty()) list[0] = 1;
}

void put(std::span<int> list, int k, int value) {
    if (static_cast<std::size_t>(k) < list.size()) list[k] = value;
}

// The orbit of x modulo the lattice `letter`; made[k] is the operator that
// made point k.
int build_orbit(const Vec3f& x, const Space_Group_Type& spg, std::string_view letter, Points& orbit,
                std::array<int, max_ops>* made = nullptr) {
    orbit[0] = x;
    if (made) (*made)[0] = 1;
    int count = 1;
    const int n = op_count(spg);
    for (int j = 2; j <= n; ++j) {
        const Vec3f r = image(spg, j, x);
        if (find_position(orbit, count, r, letter) >= 0) continue;
        if (made) (*made)[count] = j;
        orbit[count++] = r;
    }
    return count;
}

}  // namespace

int get_multip_pos(const Vec3f& x, const Space_Group_Type& spg) {
    Points kept;
    return build_orbit(x, spg, spg.lattice_letter.view(), kept) * spg.num_lattice_points;
}

float get_occ_site(const Vec3f& x, const Space_Group_Type& spg) {
    // A group without operators has no sites: 0 rather than 0/0.
    if (spg.multiplicity == 0) return 0.0F;
    return static_cast<float>(get_multip_pos(x, spg)) / static_cast<float>(spg.multiplicity);
}

void get_orbit(const Vec3f& x, const Space_Group_Type& spg, int& mult, std::span<Vec3f> orb,
               std::optional<std::span<int>> ptr, std::optional<std::span<int>> stabl,
               std::optional<std::string_view> primitive) {
    // Whole cells only, unless the centring translations are to be divided out.
    const std::string_view letter = primitive ? spg.lattice_letter.view() : std::string_view("P");
    Points orbit;
    std::array<int, max_ops> made{};
    mult = build_orbit(x, spg, letter, orbit, &made);
    copy_points(orbit, mult, orb);
    if (ptr) {
        start_list(*ptr);
        for (int k = 1; k < mult; ++k) put(*ptr, k, made[k]);
    }
    if (stabl) {
        start_list(*stabl);
        int order = 1;
        for (int j = 2; j <= op_count(spg); ++j)
            if (displacement(x, applyso(spg.ops[j - 1], x)) < fixed_tol) put(*stabl, order++, j);
    }
}

void get_stabilizer(const Vec3f& x, const Space_Group_Type& spg, int& order, std::span<int> ptr) {
    start_list(ptr);
    order = 1;
    for (int j = 2; j <= op_count(spg); ++j)
        if (displacement(x, applyso(spg.ops[j - 1], x)) <= fixed_tol) put(ptr, order++, j);
}

void get_suborbits(const Vec3f& x, const Space_Group_Type& spg, std::span<const int> subset, int& mult,
                   std::span<Vec3f> orb, std::span<int> ind, std::optional<std::string_view> primitive) {
    const std::string_view letter = primitive ? std::string_view("P") : spg.lattice_letter.view();
    Points orbit;
    mult = build_orbit(x, spg, letter, orbit);
    copy_points(orbit, mult, orb);

    const int n = op_count(spg);
    const std::size_t listed = std::min(subset.size(), static_cast<std::size_t>(n));
    std::array<int, max_ops> piece_of{};
    int piece = 1;
    for (int i = 0; i < mult; ++i) {
        if (piece_of[i] != 0) continue;
        for (std::size_t k = 0; k < listed; ++k) {
            const int j = subset[k];
            if (j < 1 || j > n) break;  // the end of the list
            const Vec3f r = image(spg, j, orbit[i]);
            for (int l = 0; l < mult; ++l) {
                const Vec3f d{orbit[l][0] - r[0], orbit[l][1] - r[1], orbit[l][2] - r[2]};
                if (piece_of[l] == 0 && same_site(d, letter)) {
                    piece_of[l] = piece;
                    break;
                }
            }
        }
        ++piece;
    }
    std::fill(ind.begin(), ind.end(), 0);
    std::copy_n(piece_of.begin(), std::min(static_cast<std::size_t>(mult), ind.size()), ind.begin());
}

}  // namespace zept::crystallographic_symmetry
