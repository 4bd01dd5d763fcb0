// Orbits, stabilisers and site multiplicities: small groups assembled from
// operator texts, the Wyckoff multiplicities that cctbx gives for a sample of
// settings, and the Wyckoff orbits of every setting of the catalogue.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "group_from_ops.hpp"
#include "jones_text.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using group_from_ops::group;
using zept::Vec3f;

namespace {

const std::vector<std::string> p_1bar{"x,y,z", "-x,-y,-z"};
const std::vector<std::string> p2_m{"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};

std::vector<int> head(const std::array<int, cs::max_ops>& a, std::size_t n) { return {a.begin(), a.begin() + n}; }

// Calls f(symbol, group, j) for position j (0-based) of every setting of the
// Wyckoff catalogue, the group built from the setting's symbol.
template <class F>
void for_each_catalogue_position(F f) {
    zept::symmetry_tables::set_wyckoff_info();
    const auto rows = zept::symmetry_tables::wyckoff_info;  // a copy: each construction refills the table
    for (const auto& row : rows) {
        const std::string symbol(row.hm_symbol.trimmed());
        cs::Space_Group_Type g;
        cs::set_spacegroup(symbol, g);
        EXPECT_EQ(g.wyckoff.num_positions, row.num_positions) << symbol;
        for (int j = 0; j < g.wyckoff.num_positions; ++j) f(symbol, g, j);
    }
}

// The point that a coordinate text ("x,2x,1/4") gives at a general x, y, z;
// false when it does not read.
bool generic_point(std::string_view text, Vec3f& x) {
    static constexpr float generic[3] = {0.137F, 0.291F, 0.413F};
    const auto op = zept::test::read_jones(text);
    if (!op) return false;
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<float>(op->num[i]) / 24.0F;
        for (int k = 0; k < 3; ++k) x[i] += static_cast<float>(op->rot[i][k]) * generic[k];
    }
    return true;
}

}  // namespace

TEST(SiteMultiplicity, InversionCentreAndGeneralPosition) {
    const auto g = group(p_1bar, "P");
    EXPECT_EQ(cs::get_multip_pos({0, 0, 0}, g), 1);
    EXPECT_EQ(cs::get_occ_site({0, 0, 0}, g), 0.5F);
    EXPECT_EQ(cs::get_multip_pos({0.1F, 0.2F, 0.3F}, g), 2);
    EXPECT_EQ(cs::get_occ_site({0.1F, 0.2F, 0.3F}, g), 1.0F);
    // The image (-1/2,-1/2,-1/2) is a whole cell away.
    EXPECT_EQ(cs::get_multip_pos({0.5F, 0.5F, 0.5F}, g), 1);
}

TEST(SiteMultiplicity, CentredGroupCountsTheWholeCell) {
    const auto g = group(p2_m, "C");
    ASSERT_EQ(g.multiplicity, 8);
    const Vec3f x{0.1F, 0.2F, 0.3F};
    EXPECT_EQ(cs::get_multip_pos(x, g), 8);
    EXPECT_EQ(cs::get_multip_pos({0, 0, 0}, g), 2);
    EXPECT_EQ(cs::get_occ_site({0, 0, 0}, g), 0.25F);

    std::array<Vec3f, cs::max_ops> orb{};
    std::array<int, cs::max_ops> ptr{};
    int mult = 0;
    cs::get_orbit(x, g, mult, orb, ptr);
    EXPECT_EQ(mult, 8);
    EXPECT_EQ(head(ptr, 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(orb[4][i], x[i] + (i < 2 ? 0.5F : 0.0F), 1e-6);
    cs::get_orbit(x, g, mult, orb, ptr, std::nullopt, "primitive");
    EXPECT_EQ(mult, 4);
    EXPECT_EQ(head(ptr, 5), (std::vector<int>{1, 2, 3, 4, 0}));
}

// Same position when the difference is within 2.0e-4 of a lattice vector:
// the precision coordinates are written with in files.
TEST(SiteMultiplicity, PositionsCompareWithinTheSiteTolerance) {
    struct Case {
        const char* op;
        const char* lattice;
        int mult;
    };
    for (const Case c : {Case{"x+0.00015,y,z", "P", 1}, Case{"x+0.0003,y,z", "P", 2},
                         Case{"x+1.00015,y-2,z", "P", 1}, Case{"x+0.5,y+0.5,z+0.00015", "P", 2},
                         Case{"x+0.5,y+0.5,z+0.00015", "C", 2}, Case{"x+0.5,y+0.5,z+0.0003", "C", 4}}) {
        const auto g = group({"x,y,z", c.op}, c.lattice);
        EXPECT_EQ(cs::get_multip_pos({0.2F, 0.3F, 0.4F}, g), c.mult) << c.op << " " << c.lattice;
    }
}

// A special position written to four decimals, as files write 1/3 and 2/3:
// the boron site of MgB2 (2d of P 6/m m m) and the oxygen of rutile written
// with a rounded x = y.
TEST(SiteMultiplicity, SpecialPositionsWrittenToFourDecimals) {
    cs::Space_Group_Type g;
    cs::set_spacegroup("P 6/m m m", g);
    EXPECT_EQ(cs::get_multip_pos({0.3333F, 0.6667F, 0.5F}, g), 2);
    EXPECT_EQ(cs::get_multip_pos({0.6667F, 0.3333F, 0.0F}, g), 2);
    EXPECT_FLOAT_EQ(cs::get_occ_site({0.3333F, 0.6667F, 0.5F}, g), 2.0F / 24.0F);
    int mult = 0;
    std::array<Vec3f, 24> orb{};
    cs::get_orbit({0.3333F, 0.6667F, 0.5F}, g, mult, orb);
    EXPECT_EQ(mult, 2);
    // Distinct sites a few hundredths of an angstrom apart stay distinct.
    EXPECT_EQ(cs::get_multip_pos({0.3333F, 0.6600F, 0.5F}, g), 12);
    cs::set_spacegroup("P 42/m n m", g);
    EXPECT_EQ(cs::get_multip_pos({0.3049F, 0.3048F, 0.0F}, g), 4);
}

TEST(Orbit, FirstPointAsGivenImagesReduced) {
    const auto g = group(p_1bar, "P");
    std::array<Vec3f, 4> orb{};
    std::array<int, 4> stab{};
    int mult = 0;
    cs::get_orbit({1.25F, 0, 0}, g, mult, orb, std::nullopt, stab);
    EXPECT_EQ(mult, 2);
    EXPECT_EQ(orb[0], (Vec3f{1.25F, 0, 0}));
    EXPECT_EQ(orb[1], (Vec3f{0.75F, 0, 0}));
    EXPECT_EQ(stab, (std::array<int, 4>{1, 0, 0, 0}));
    cs::get_orbit({0, 0, 0}, g, mult, orb, std::nullopt, stab);
    EXPECT_EQ(mult, 1);
    EXPECT_EQ(stab, (std::array<int, 4>{1, 2, 0, 0}));

    // A list shorter than the orbit receives its first points; the count is whole.
    std::array<Vec3f, 1> one{};
    cs::get_orbit({0.1F, 0.2F, 0.3F}, g, mult, one);
    EXPECT_EQ(mult, 2);
    EXPECT_EQ(one[0], (Vec3f{0.1F, 0.2F, 0.3F}));
}

TEST(Stabilizer, OnlyOperatorsThatFixThePointItself) {
    const auto g = group(p2_m, "C");
    std::array<int, 10> ptr{};
    int order = 0;
    cs::get_stabilizer({0, 0, 0}, g, order, ptr);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(ptr, (std::array<int, 10>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    // The inversion and the two-fold axis map (1/2,0,1/2) a cell away: only
    // the mirror counts.
    cs::get_stabilizer({0.5F, 0, 0.5F}, g, order, ptr);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(ptr, (std::array<int, 10>{1, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    cs::get_stabilizer({0.5F, 0.5F, 0.5F}, g, order, ptr);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(ptr[1], 0);
    cs::get_stabilizer({0.3F, 0.0001F, 0.2F}, g, order, ptr);  // moved by 0.0002 in all: fixed
    EXPECT_EQ(order, 2);
    cs::get_stabilizer({0.3F, 0.00021F, 0.2F}, g, order, ptr);
    EXPECT_EQ(order, 1);
}

TEST(SubOrbits, PiecesConnectedByTheSubset) {
    const auto g = group(p2_m, "P");
    const Vec3f x{0.1F, 0.2F, 0.3F};
    std::array<Vec3f, 8> orb{};
    std::array<int, 8> ind{};
    int mult = 0;

    cs::get_suborbits(x, g, std::array<int, 2>{1, 0}, mult, orb, ind);
    EXPECT_EQ(mult, 4);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 2, 3, 4, 0, 0, 0, 0}));

    cs::get_suborbits(x, g, std::array<int, 3>{1, 2, 0}, mult, orb, ind);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 1, 2, 2, 0, 0, 0, 0}));
    // A subset without its closing 0 ends with the list; a number outside the
    // group ends it too.
    cs::get_suborbits(x, g, std::array<int, 2>{1, 3}, mult, orb, ind);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 2, 1, 2, 0, 0, 0, 0}));
    cs::get_suborbits(x, g, std::array<int, 3>{1, 9, 3}, mult, orb, ind);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 2, 3, 4, 0, 0, 0, 0}));

    // Modulo the group's lattice, or modulo whole cells only.
    const auto c = group(p2_m, "C");
    cs::get_suborbits(x, c, std::array<int, 5>{1, 2, 3, 4, 0}, mult, orb, ind);
    EXPECT_EQ(mult, 4);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
    cs::get_suborbits(x, c, std::array<int, 5>{1, 2, 3, 4, 0}, mult, orb, ind, "P");
    EXPECT_EQ(mult, 8);
    EXPECT_EQ(ind, (std::array<int, 8>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(Orbit, GroupWithoutOperators) {
    const cs::Space_Group_Type g;  // as a failed construction leaves it
    const Vec3f x{0.1F, 0.2F, 0.3F};
    EXPECT_EQ(cs::get_multip_pos(x, g), 0);
    EXPECT_EQ(cs::get_occ_site(x, g), 0.0F);
    std::array<Vec3f, 2> orb{};
    std::array<int, 2> ptr{9, 9}, ind{9, 9};
    int mult = 0;
    cs::get_orbit(x, g, mult, orb, ptr);
    EXPECT_EQ(mult, 1);
    EXPECT_EQ(orb[0], x);
    EXPECT_EQ(ptr, (std::array<int, 2>{1, 0}));
    cs::get_stabilizer(x, g, mult, ptr);
    EXPECT_EQ(mult, 1);
    cs::get_suborbits(x, g, std::array<int, 2>{1, 0}, mult, orb, ind);
    EXPECT_EQ(mult, 1);
    EXPECT_EQ(ind, (std::array<int, 2>{0, 0}));
}

// Every Wyckoff position of a sample of settings (cctbx): the site
// multiplicity, and the orbit with and without the centring translations.
TEST(SiteMultiplicity, AgreesWithTheWyckoffPositionsOfCctbx) {
    const auto rows = fx::rows("symmetry_sites.tsv");
    ASSERT_GT(rows.size(), 2000U);
    cs::Space_Group_Type g;
    std::string hall;
    int sites = 0;
    for (const auto& row : rows) {
        if (row[0] == "G") {
            hall = row[1];
            std::vector<Vec3f> centring;
            const auto vectors = fx::split(row[3], ';');
            for (std::size_t k = 1; k < vectors.size(); ++k) centring.push_back(fx::translation(vectors[k]));
            g = group(fx::split(row[4], ';'), row[2], centring);
            continue;
        }
        SCOPED_TRACE(hall + " position " + row[1]);
        const auto p = fx::split(row[3], ',');
        const Vec3f x{std::stof(p[0]), std::stof(p[1]), std::stof(p[2])};
        const int m = std::stoi(row[2]);
        EXPECT_EQ(cs::get_multip_pos(x, g), m);
        EXPECT_FLOAT_EQ(cs::get_occ_site(x, g), static_cast<float>(m) / static_cast<float>(g.multiplicity));
        std::array<Vec3f, cs::max_ops> orb;
        int mult = 0;
        cs::get_orbit(x, g, mult, orb);
        EXPECT_EQ(mult, m);
        cs::get_orbit(x, g, mult, orb, std::nullopt, std::nullopt, "primitive");
        EXPECT_EQ(mult * g.num_lattice_points, m);
        ++sites;
    }
    EXPECT_GT(sites, 2000);
}

// Every special position of every setting of the Wyckoff catalogue: the site
// multiplicity of a point of the position is the multiplicity of its orbit.
TEST(SiteMultiplicity, EqualsTheWyckoffOrbitsOfTheCatalogue) {
    int sites = 0;
    for_each_catalogue_position([&](const std::string& symbol, const cs::Space_Group_Type& g, int j) {
        const auto& pos = g.wyckoff.positions[j];
        SCOPED_TRACE(symbol + " " + std::string(pos.orbit[0].trimmed()));
        // A point of the position: its representative at a general x, y, z.
        Vec3f x{};
        ASSERT_TRUE(generic_point(pos.orbit[0].trimmed(), x));
        EXPECT_EQ(cs::get_multip_pos(x, g), pos.multiplicity);
        std::array<Vec3f, cs::max_ops> orb;
        int mult = 0;
        cs::get_orbit(x, g, mult, orb, std::nullopt, std::nullopt, "primitive");
        EXPECT_EQ(mult, pos.orbit_size);
        ++sites;
    });
    EXPECT_GT(sites, 1500);
}

// The orbit texts of every special position of the catalogue, as the
// construction writes them, against tests/data/symmetry_wyckoff_orbits.tsv
// (tools/wyckoff_orbit_texts.cpp): the texts are what the records and the
// printed descriptions carry, so none may change unnoticed.
TEST(WyckoffOrbit, TextsOfTheWholeCatalogue) {
    std::map<std::pair<std::string, int>, std::vector<std::string>> expected;
    for (const auto& f : fx::rows("symmetry_wyckoff_orbits.tsv")) {
        ASSERT_GE(f.size(), 4u);
        ASSERT_EQ(std::stoul(f[2]), f.size() - 3);
        expected[{f[0], std::stoi(f[1])}] = std::vector<std::string>(f.begin() + 3, f.end());
    }
    std::size_t positions = 0;
    for_each_catalogue_position([&](const std::string& symbol, const cs::Space_Group_Type& g, int j) {
        const auto& pos = g.wyckoff.positions[j];
        std::vector<std::string> got;
        for (int k = 0; k < pos.orbit_size; ++k) got.emplace_back(pos.orbit[k].trimmed());
        const auto e = expected.find({symbol, j + 1});
        ASSERT_NE(e, expected.end()) << symbol << " position " << j + 1;
        EXPECT_EQ(got, e->second) << symbol << " position " << j + 1;
        ++positions;
    });
    EXPECT_EQ(positions, expected.size());
    EXPECT_EQ(positions, 1783u);
}

// Every point of every orbit of the catalogue is written so that it reads
// back to a point of the orbit: at a general value of the free coordinates,
// the point that the text gives is an image of the representative.  The
// twelfths of the 6-fold screws (P 61 2 2 and P 65 2 2, position b) take
// two digits; the points are those cctbx gives.
TEST(WyckoffOrbit, EveryPointReadsBackToAPointOfTheOrbit) {
    int points = 0;
    for_each_catalogue_position([&](const std::string& symbol, const cs::Space_Group_Type& g, int j) {
        const auto& pos = g.wyckoff.positions[j];
        Vec3f x{};
        ASSERT_TRUE(generic_point(pos.orbit[0].trimmed(), x)) << symbol;
        std::array<Vec3f, cs::max_ops> orb;
        int mult = 0;
        cs::get_orbit(x, g, mult, orb);
        for (int k = 0; k < pos.orbit_size; ++k) {
            const std::string text(pos.orbit[k].trimmed());
            Vec3f y{};
            ASSERT_TRUE(generic_point(text, y)) << symbol << " " << text;
            bool found = false;
            for (int m = 0; m < mult && !found; ++m) {
                found = true;
                for (int i = 0; i < 3; ++i) {
                    const float d = y[i] - orb[m][i];
                    found = found && std::fabs(d - std::nearbyint(d)) < 1.0e-4F;
                }
            }
            EXPECT_TRUE(found) << symbol << " position " << j + 1 << ": " << text;
            ++points;
        }
    });
    EXPECT_EQ(points, 7613);

    const std::pair<const char*, std::vector<std::string>> screws[] = {
        {"P 61 2 2", {"x,2x,1/4", "-x,x,5/12", "-2x,-x,7/12", "-x,-2x,3/4", "x,-x,11/12", "2x,x,1/12"}},
        {"P 65 2 2", {"x,2x,3/4", "-x,x,7/12", "-2x,-x,5/12", "-x,-2x,1/4", "x,-x,1/12", "2x,x,11/12"}},
    };
    for (const auto& [symbol, texts] : screws) {
        cs::Space_Group_Type g;
        cs::set_spacegroup(symbol, g);
        const auto& pos = g.wyckoff.positions[1];
        std::vector<std::string> got;
        for (int k = 0; k < pos.orbit_size; ++k) got.emplace_back(pos.orbit[k].trimmed());
        EXPECT_EQ(got, texts) << symbol;
    }
}
