// Bonds and angles that symmetry makes equal print equal.  For every atom
// of the structures of the geometry tests (and of files that write their
// special positions rounded), this test places each atom on its site by
// its own routine, finds the operators that keep the atom in place, and
// maps every bond and every angle of the listings through them: the image
// must be listed too (a set of equal bonds is in the table whole or not at
// all) and print the same text, value and s.u. alike.  Each printed value
// must also hold its last digit against the value formed here in double
// precision.
#include "geom_references.hpp"
#include "geom_sites.hpp"
#include "unit_records.hpp"
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::geometry_calc;
using geom_references::Reference;
using namespace geom_sites;

namespace {

// The operators that keep site x in place, each followed by the lattice
// translation that brings the image back onto it.
std::vector<std::pair<Op, V>> site_operators(const Crystal& c, const V& x) {
    std::vector<std::pair<Op, V>> out;
    for (const Op& o : c.ops) {
        const V y = op_image(o, x);
        const V back = c.nearest_translate(y, x);
        if (c.length({back[0] - x[0], back[1] - x[1], back[2] - x[2]}) < 1e-6)
            out.push_back({o, {back[0] - y[0], back[1] - y[1], back[2] - y[2]}});
    }
    return out;
}

// What a listing prints of one atom's neighbours and triangles.
struct Bond {
    int k = 0;
    V image{};
    std::string value, key;  // key: the neighbour's name and printed position
};
struct Triangle {
    std::size_t p = 0, q = 0;                         // its two neighbours
    std::string d13, at_vertex, at_q, at_p;           // as printed
};
struct Atom_Listing {
    std::vector<Bond> bonds;
    std::vector<Triangle> triangles;
};

std::string after(const std::string& line, const std::string& mark) {
    std::istringstream in(line.substr(line.find(mark) + mark.size()));
    std::string word;
    in >> word;
    return word;
}

// The words of a record after its last ':' up to the end, or before the
// second name of a positions line.
std::string position_key(const std::string& name, const std::string& numbers) {
    std::istringstream in(numbers);
    std::string x, y, z;
    in >> x >> y >> z;
    return name + " " + x + " " + y + " " + z;
}

// The listing, atom by atom, with the images of the neighbours from the
// table's rows (atom, operator and translation) and this test's sites.
std::vector<Atom_Listing> read_listing(const Crystal& c, const std::vector<std::string>& recs,
                                       const std::string& what) {
    std::vector<Atom_Listing> out;
    const Coordination_Type& t = coord_info;
    std::size_t atom = 0;
    for (std::size_t n = 0; n < recs.size(); ++n) {
        const std::string& r = recs[n];
        if (r.find("Distances less than") != std::string::npos) {
            out.emplace_back();
            atom = out.size() - 1;
            continue;
        }
        if (r.size() > 16 && r[0] == ' ' && r.find(")-(") != std::string::npos && r.find("):") != std::string::npos &&
            r.rfind("    (", 0) != 0) {
            Atom_Listing& l = out[atom];
            const std::size_t e = t.nb(atom, l.bonds.size());
            Bond b;
            b.k = t.neighbour_index[e];
            const Op& o = c.ops[static_cast<std::size_t>(t.neighbour_op[e] - 1)];
            b.image = op_image(o, c.sites[static_cast<std::size_t>(b.k - 1)]);
            for (int i = 0; i < 3; ++i) b.image[i] += fraction(t.neighbour_translation[e][i]);
            b.value = after(r, "):");
            const std::size_t open = r.find(")-(") + 3;
            const std::string name = r.substr(open, r.find(')', open) - open);
            std::istringstream words(r);
            std::vector<std::string> w;
            for (std::string s; words >> s;) w.push_back(s);
            b.key = name + " " + w[w.size() - 3] + " " + w[w.size() - 2] + " " + w[w.size() - 1];
            l.bonds.push_back(b);
            continue;
        }
        if (r.rfind("     Atm-1", 0) == 0) {
            EXPECT_LT(n + 4, recs.size()) << what;
            if (n + 4 >= recs.size()) break;
            Atom_Listing& l = out[atom];
            Triangle tri;
            tri.d13 = after(r, "d13 =");
            tri.at_vertex = after(recs[n + 1], "):");
            tri.at_q = after(recs[n + 2], "):");
            tri.at_p = after(recs[n + 3], "):");
            const std::string& pos = recs[n + 4];  // "(name) : x y z  (name) : x y z"
            const std::size_t o1 = pos.find('('), c1 = pos.find(')', o1), s1 = pos.find(':', c1);
            const std::size_t o2 = pos.find('(', s1), c2 = pos.find(')', o2), s2 = pos.find(':', c2);
            const std::string kp = position_key(pos.substr(o1 + 1, c1 - o1 - 1), pos.substr(s1 + 1, o2 - s1 - 1));
            const std::string kq = position_key(pos.substr(o2 + 1, c2 - o2 - 1), pos.substr(s2 + 1));
            auto index = [&](const std::string& key) {
                for (std::size_t b = 0; b < l.bonds.size(); ++b)
                    if (l.bonds[b].key == key) return b;
                ADD_FAILURE() << what << ": no neighbour at " << key;
                return std::size_t{0};
            };
            tri.p = index(kp);
            tri.q = index(kq);
            l.triangles.push_back(tri);
            n += 4;
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].bonds.size(), static_cast<std::size_t>(t.neighbour_count[i])) << what << " atom " << i + 1;
    return out;
}

// A printed value and the unit of its last digit.
std::pair<double, double> printed(const std::string& text) {
    const std::size_t open = text.find('('), point = text.find('.');
    const std::size_t end = open == std::string::npos ? text.size() : open;
    const std::size_t decimals = point == std::string::npos || point > end ? 0 : end - point - 1;
    return {std::stod(text.substr(0, end)), std::pow(10.0, -static_cast<double>(decimals))};
}

void expect_holds(const std::string& text, double want, const std::string& what) {
    const auto [value, unit] = printed(text);
    EXPECT_LE(std::fabs(value - want), unit / 2 + 1e-9 * std::fabs(want)) << what << ": " << text << " against " << want;
}

struct Counts {
    int bonds = 0, bond_images = 0, angles = 0, angle_images = 0;
};

// Every bond and triangle of the listing mapped through the operators that
// keep its atom in place.
void expect_equal_sets(const Crystal& c, const std::vector<Atom_Listing>& listing, const std::string& what,
                       Counts& counts) {
    auto same = [](const V& a, const V& b) {
        return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 && std::fabs(a[2] - b[2]) < 1e-6;
    };
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const Atom_Listing& l = listing[i];
        const V& xo = c.sites[i];
        const std::string atom = what + ", around " + std::string(c.atoms.atoms[i].label.trimmed());
        for (const Bond& b : l.bonds) {
            expect_holds(b.value, c.length({b.image[0] - xo[0], b.image[1] - xo[1], b.image[2] - xo[2]}), atom);
            ++counts.bonds;
        }
        for (const Triangle& t : l.triangles) {
            const V &p = l.bonds[t.p].image, &q = l.bonds[t.q].image;
            expect_holds(t.at_vertex, c.angle(xo, p, q), atom);
            expect_holds(t.at_q, c.angle(q, xo, p), atom);
            expect_holds(t.at_p, c.angle(p, xo, q), atom);
            expect_holds(t.d13, c.length({p[0] - q[0], p[1] - q[1], p[2] - q[2]}), atom);
            ++counts.angles;
        }
        for (const auto& [s, back] : site_operators(c, xo)) {
            // The bond that s makes of bond b.
            auto mapped = [&](std::size_t b) -> std::optional<std::size_t> {
                V y = op_image(s, l.bonds[b].image);
                for (int a = 0; a < 3; ++a) y[a] += back[a];
                for (std::size_t m = 0; m < l.bonds.size(); ++m)
                    if (l.bonds[m].k == l.bonds[b].k && same(l.bonds[m].image, y)) return m;
                return std::nullopt;
            };
            for (std::size_t b = 0; b < l.bonds.size(); ++b) {
                const auto m = mapped(b);
                ASSERT_TRUE(m) << atom << ": the bond printed " << l.bonds[b].value << " to " << l.bonds[b].key
                               << " is listed without its image";
                EXPECT_EQ(l.bonds[*m].value, l.bonds[b].value) << atom << ": " << l.bonds[b].key << " and "
                                                               << l.bonds[*m].key;
                ++counts.bond_images;
            }
            for (const Triangle& t : l.triangles) {
                const auto mp = mapped(t.p), mq = mapped(t.q);
                ASSERT_TRUE(mp && mq) << atom;
                const Triangle* found = nullptr;
                bool swapped = false;
                for (const Triangle& u : l.triangles)
                    if ((u.p == *mp && u.q == *mq) || (u.p == *mq && u.q == *mp)) {
                        found = &u;
                        swapped = u.p == *mq && *mp != *mq;
                    }
                const std::string angle = l.bonds[t.p].key + " - " + l.bonds[t.q].key;
                ASSERT_NE(found, nullptr) << atom << ": the angle of " << angle << " is listed without its image";
                EXPECT_EQ(found->at_vertex, t.at_vertex) << atom << ": " << angle;
                EXPECT_EQ(found->d13, t.d13) << atom << ": " << angle;
                EXPECT_EQ(swapped ? found->at_p : found->at_q, t.at_q) << atom << ": " << angle;
                EXPECT_EQ(swapped ? found->at_q : found->at_p, t.at_p) << atom << ": " << angle;
                ++counts.angle_images;
            }
        }
    }
}

std::vector<Reference> structures() {
    const std::string dir = std::string(ZEPT_TEST_DATA) + "/geometry/";
    std::vector<Reference> all;
    for (const char* file : {"sigma_through_operators.txt", "gemmi_neighbours.txt", "symmetry_sets.txt"})
        for (Reference& r : geom_references::read(dir + file)) all.push_back(std::move(r));
    return all;
}

}  // namespace

// Both tables, with uncertainties and without, over every structure.
TEST(GeomSymmetrySets, SymmetryEqualBondsAndAnglesPrintEqual) {
    Counts counts;
    int structures_read = 0;
    for (const Reference& r : structures()) {
        ++structures_read;
        const Crystal c = crystal_of(r);
        ASSERT_FALSE(crystallographic_symmetry::err_symm) << r.name;
        const std::string name = r.name + " (" + r.group + ")";
        const auto sigma = geom_references::sigma_listing(r, c);
        ASSERT_FALSE(err_geom) << name << err_geom_mess.trimmed();
        expect_equal_sets(c, read_listing(c, sigma, name + " with uncertainties"), name + " with uncertainties", counts);
        const auto plain = test::records_of([&](int u) { calc_dist_angle(r.dmax, r.dangl, c.cell, c.spg, c.atoms, u); });
        ASSERT_FALSE(err_geom) << name << err_geom_mess.trimmed();
        expect_equal_sets(c, read_listing(c, plain, name), name, counts);
    }
    EXPECT_EQ(structures_read, 15 + 10 + 7);
    // The sets are not trivial: most bonds and angles have images.
    EXPECT_GT(counts.bond_images, counts.bonds);
    EXPECT_GT(counts.angle_images, counts.angles);
    deallocate_coordination_type();
}

// The cases of the file that writes its special positions rounded, as the
// table with uncertainties prints them.
TEST(GeomSymmetrySets, RoundedSpecialPositionsPrintAsOnTheirSites) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // The straight angle on a two-fold axis, the axis along b.
        {"straight_along_b", "    ( O3  )-( Fe  )-( O4  ): 180.00000  "},
        // Each image of the bond 1.9512 A on the site: dmax 1.9515 takes all six.
        {"cut_between_images", "    1   2  24  ( Fe  )-( C2  ): 1.9512(19)    ( 0  , 0  , 0  )    0.14227  0.59103  0.39973"},
        // a / root 3 for K-F: 2.94502 from .33333 and .66667, in every image.
        {"p6m2_rounded", "    1   2   1  (  K  )-(  F  ): 2.94501(12)   ( 0  , 1  , 0  )    0.00000  1.00000  0.00000"},
        // Six decimals that the value holds.
        {"cell_su_only", "    (  K  )-( Ca  )-(  K  ): 131.133450(5)"},
    };
    geom_references::expect_listed(structures(), cases);
    deallocate_coordination_type();
}
