// The distance tables measure in the cell the group keeps, and a cell that
// departs from it within the rule (rounding, or a few s.u.s) is searched
// whole there: every image within dmax of the kept cell is found, whatever
// the given cell says of its distance.  Random cells of every crystal system
// departing within the rule, with atoms on special positions written to four
// decimals and atoms in general positions, against a brute force of this
// test's own: every atom on its site, every operator and every translation
// around, measured in the kept cell.
#include "geom_sites.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::geometry_calc;
using namespace geom_sites;

namespace {

enum class System { triclinic, monoclinic, orthorhombic, tetragonal, hexagonal, rhombohedral, cubic };

struct Group {
    const char* symbol;
    System system;
};
const Group groups[] = {
    {"P -1", System::triclinic},       {"P 1 21/a 1", System::monoclinic}, {"C 1 2/c 1", System::monoclinic},
    {"P n m a", System::orthorhombic}, {"F d d d", System::orthorhombic},  {"I 41/a m d", System::tetragonal},
    {"P 4/n", System::tetragonal},     {"R -3 c", System::hexagonal},      {"P 3 2 1", System::hexagonal},
    {"P 63/m m c", System::hexagonal}, {"P -6 m 2", System::hexagonal},    {"-P 3* 2", System::rhombohedral},
    {"F d -3 m", System::cubic},       {"I a -3", System::cubic},          {"P m -3 m", System::cubic},
};

struct Random {
    std::mt19937_64 engine{20261214};
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(engine() >> 11) * 0x1p-53;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }
};

// The constants of a cell the group keeps exactly.
std::array<double, 6> ideal_cell(System s, Random& rnd) {
    std::array<double, 6> p{rnd.uniform(4.5, 11.0), rnd.uniform(4.5, 11.0), rnd.uniform(4.5, 11.0), 90, 90, 90};
    switch (s) {
        case System::triclinic:
            for (int k = 3; k < 6; ++k) p[k] = rnd.uniform(80.0, 110.0);
            break;
        case System::monoclinic: p[4] = rnd.uniform(95.0, 120.0); break;
        case System::orthorhombic: break;
        case System::tetragonal: p[1] = p[0]; break;
        case System::hexagonal:
            p[1] = p[0];
            p[5] = 120;
            break;
        case System::rhombohedral:
            p[1] = p[2] = p[0];
            p[3] = p[4] = p[5] = rnd.uniform(55.0, 100.0);
            break;
        case System::cubic: p[1] = p[2] = p[0]; break;
    }
    return p;
}

// How far the given cell departs from the kept one, for what the rule
// allows: at most 1 is within it.
double departure(const geom_references::Reference& r, const Crystal& c) {
    const std::array<double, 6> kept = c.constants();
    double worst = 0.0;
    for (std::size_t k = 0; k < 6; ++k) {
        const bool length = k < 3;
        const double given = length ? r.len[k] : r.ang[k - 3];
        const double su = length ? r.sl[k] : r.sa[k - 3];
        worst = std::max(worst, std::fabs(given - kept[k]) / std::max(3.0 * su, length ? 5e-4 * given : 0.05));
    }
    return worst;
}

float written(double v) { return static_cast<float>(std::round(v * 1e4) / 1e4); }

// A point on a special position: the mean of the images of a random point
// under the powers of an operator that has a fixed point.
bool special_point(const Crystal& c, Random& rnd, V& s) {
    const Op& o = c.ops[rnd.below(c.ops.size())];
    V p{rnd.uniform(0, 1), rnd.uniform(0, 1), rnd.uniform(0, 1)};
    V sum = p, y = p;
    for (int n = 1; n <= 6; ++n) {
        y = op_image(o, y);
        if (std::fabs(y[0] - p[0]) + std::fabs(y[1] - p[1]) + std::fabs(y[2] - p[2]) < 1e-9) {
            if (n == 1) return false;  // the identity
            s = {sum[0] / n, sum[1] / n, sum[2] / n};
            return true;
        }
        for (int i = 0; i < 3; ++i) sum[i] += y[i];
    }
    return false;  // a screw or glide: no fixed point
}

// A structure of the group in a cell within the rule: two atoms on special
// positions, two in general ones, none with an image between 0.005 and 0.05
// angstrom of itself (so that where each stands is not a matter of
// rounding).  With s.u.s the cell departs by up to some three of them,
// without by up to its rounding.
geom_references::Reference structure(const Group& grp, bool with_su, Random& rnd) {
    geom_references::Reference r;
    r.group = grp.symbol;
    const std::array<double, 6> ideal = ideal_cell(grp.system, rnd);
    std::array<double, 6> shift{}, su{};
    for (std::size_t k = 0; k < 6; ++k) {
        su[k] = !with_su ? 0.0 : k < 3 ? ideal[k] * rnd.uniform(2e-4, 1.5e-3) : rnd.uniform(0.005, 0.05);
        const double reach = with_su ? 3.0 * su[k] : k < 3 ? 5e-4 * ideal[k] : 0.05;
        shift[k] = rnd.uniform(-reach, reach);
    }
    r.dmax = static_cast<float>(rnd.uniform(3.0, 6.0));
    Crystal c;
    for (double scale = 1.0;; scale *= 0.7) {
        for (int k = 0; k < 3; ++k) {
            r.len[k] = static_cast<float>(ideal[k] + scale * shift[k]);
            r.ang[k] = static_cast<float>(ideal[k + 3] + scale * shift[k + 3]);
            r.sl[k] = static_cast<float>(su[k]);
            r.sa[k] = static_cast<float>(su[k + 3]);
        }
        c = crystal_of(r);
        if (departure(r, c) <= 0.95) break;
    }
    const char* labels[] = {"S1", "S2", "G1", "G2"};
    for (int n = 0; n < 4; ++n) {
        for (;;) {
            V x{rnd.uniform(0, 1), rnd.uniform(0, 1), rnd.uniform(0, 1)};
            if (n < 2 && !special_point(c, rnd, x)) continue;
            atom_typedef::Atom_Type a;
            a.label = labels[n];
            a.x = {written(x[0]), written(x[1]), written(x[2])};
            a.x_std = {0.001F, 0.001F, 0.001F};
            const V xa{a.x[0], a.x[1], a.x[2]};
            bool clear = true;
            for (const Op& o : c.ops) {
                const double d = c.length(minus(c.nearest_translate(op_image(o, xa), xa), xa));
                clear = clear && !(d > 0.005 && d < 0.05);
            }
            if (!clear) continue;
            r.atoms.push_back(a);
            break;
        }
    }
    return r;
}

struct Image {
    int k = 0;  // 1-based
    V y{};
};

// Every image of an atom of c within dmax of atom i's site, measured in the
// kept cell, farther than 0.05 angstrom.
std::vector<Image> brute_force(const Crystal& c, std::size_t i, double dmax) {
    // |a*|, |b*|, |c*| of the kept cell: the translations that reach dmax.
    const auto& g = c.g;
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    const V rec{std::sqrt((g[1][1] * g[2][2] - g[1][2] * g[1][2]) / det),
                std::sqrt((g[0][0] * g[2][2] - g[0][2] * g[0][2]) / det),
                std::sqrt((g[0][0] * g[1][1] - g[0][1] * g[0][1]) / det)};
    std::array<int, 3> n{};
    for (int a = 0; a < 3; ++a) n[a] = static_cast<int>(std::ceil(dmax * rec[a])) + 1;
    const V& xo = c.sites[i];
    std::vector<Image> out;
    for (std::size_t k = 0; k < c.sites.size(); ++k)
        for (const Op& o : c.ops) {
            const V y0 = op_image(o, c.sites[k]);
            const V t0{std::round(xo[0] - y0[0]), std::round(xo[1] - y0[1]), std::round(xo[2] - y0[2])};
            for (int t1 = -n[0]; t1 <= n[0]; ++t1)
                for (int t2 = -n[1]; t2 <= n[1]; ++t2)
                    for (int t3 = -n[2]; t3 <= n[2]; ++t3) {
                        const V y{y0[0] + t0[0] + t1, y0[1] + t0[1] + t2, y0[2] + t0[2] + t3};
                        const double d = c.length(minus(y, xo));
                        if (d > 0.05 && d <= dmax) out.push_back({static_cast<int>(k) + 1, y});
                    }
        }
    return out;
}

// The table's rows against the brute force: every image of the brute force
// within dmax (less a margin for the rounding the tables allow) is in the
// row of its atom, and every neighbour in a row lies within dmax (plus that
// margin) in the kept cell.
int expect_searched_whole(const Crystal& c, double dmax, const std::string& what) {
    constexpr double margin = 1e-4;
    const Coordination_Type& t = coord_info;
    int images = 0;
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
        std::vector<Image> row;
        for (int m = 0; m < t.neighbour_count[i]; ++m) {
            const std::size_t e = t.nb(i, static_cast<std::size_t>(m));
            Image im{t.neighbour_index[e], op_image(c.ops[static_cast<std::size_t>(t.neighbour_op[e] - 1)],
                                                 c.sites[static_cast<std::size_t>(t.neighbour_index[e] - 1)])};
            for (int a = 0; a < 3; ++a) im.y[a] += fraction(t.neighbour_translation[e][a]);
            EXPECT_LE(c.length(minus(im.y, c.sites[i])), dmax + margin) << what << ", atom " << i + 1;
            row.push_back(im);
        }
        int missing = 0;
        for (const Image& b : brute_force(c, i, dmax - margin)) {
            ++images;
            bool found = false;
            for (const Image& r : row) found = found || (r.k == b.k && c.length(minus(r.y, b.y)) < margin);
            if (!found && ++missing <= 3)
                ADD_FAILURE() << what << ": atom " << i + 1 << " misses the image of atom " << b.k << " at " << b.y[0]
                              << " " << b.y[1] << " " << b.y[2] << ", " << c.length(minus(b.y, c.sites[i]))
                              << " A away in the kept cell";
        }
    }
    return images;
}

}  // namespace

TEST(GeomKeptCell, ACellWithinTheRuleIsSearchedWholeInTheCellTheGroupKeeps) {
    Random rnd;
    int departing = 0, images = 0;
    for (const Group& grp : groups)
        for (const bool with_su : {false, true, true}) {
            const geom_references::Reference r = structure(grp, with_su, rnd);
            const Crystal c = crystal_of(r);
            ASSERT_FALSE(crystallographic_symmetry::err_symm) << grp.symbol;
            char cell[160];
            std::snprintf(cell, sizeof cell, "%s in %.5f %.5f %.5f %.4f %.4f %.4f, dmax %.5f", grp.symbol, r.len[0],
                          r.len[1], r.len[2], r.ang[0], r.ang[1], r.ang[2], static_cast<double>(r.dmax));
            departing += departure(r, c) > 0.1;
            calc_dist_angle_sigma(r.dmax, 0.0F, c.cell, c.spg, c.atoms);
            ASSERT_FALSE(err_geom) << cell << ": " << err_geom_mess.trimmed();
            images += expect_searched_whole(c, r.dmax, std::string(cell) + ", with uncertainties");
            calc_dist_angle(r.dmax, 0.0F, c.cell, c.spg, c.atoms);
            ASSERT_FALSE(err_geom) << cell << ": " << err_geom_mess.trimmed();
            expect_searched_whole(c, r.dmax, cell);
        }
    // The cells do depart (the triclinic ones cannot), and the atoms have
    // neighbours enough (some 500 in each structure).
    EXPECT_GT(departing, 35);
    EXPECT_GT(images, 20000);
    deallocate_coordination_type();
}
