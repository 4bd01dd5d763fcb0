// The Z-matrix connectivity found from the distances of a Cartesian molecule.
#include "molecule_fixture.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::test::make_molecule;

namespace {

using Conn = std::vector<Vec3i>;

// Runs the search from a clear error state.
Molecule_Type connect(Molecule_Type m, std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt) {
    init_err_molec();
    create_connectivity_cartesian(m, dmin, dmax);
    return m;
}

// Atom labels in their order after the search.
std::vector<std::string> labels(const Molecule_Type& m) {
    std::vector<std::string> l;
    for (const auto& t : m.atom_labels) l.emplace_back(t.trimmed());
    return l;
}

}  // namespace

TEST(MoleculeConnectivity, WorkedExamples) {
    struct Case {
        const char* what;
        std::vector<Vec3f> xyz;
        std::vector<std::string> symbols;
        Conn want;
    };
    const Case cases[] = {
        {"three atoms on a line, 1.0 apart", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"water O H H", {{0, 0, 0}, {0.96F, 0, 0}, {-0.2466F, 0.9278F, 0}}, {"O", "H", "H"},
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
        {"ties go to the lower number", {{1.5F, 0, 0}, {0, 1.5F, 0}, {0, 0, 0}}, {},
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
        // Bonds 1-2, 2-3, 1-4, 3-4 (the other pairs beyond 3.0); atom 4 nearer to 1 than to 3.
        {"N2 of atom 4 from its own bonds", {{0, 0, 0}, {2.5F, 0, 0}, {2.0F, 2.0F, 0}, {0, 1.5F, 0}}, {},
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 3, 2}}},
        {"one atom", {{5, 5, 5}}, {}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Molecule_Type m = make_molecule("C", c.xyz, c.symbols);
        for (auto& k : m.connectivity) k = {7, 7, 7};
        const Molecule_Type out = connect(m, std::nullopt, c.what[0] == 'N' ? std::optional<float>(2.6F) : std::nullopt);
        EXPECT_FALSE(err_molec) << err_molec_mess.trimmed();
        EXPECT_EQ(out.connectivity, c.want);
        EXPECT_EQ(out.coords, m.coords);  // the order was kept
        EXPECT_FALSE(out.connectivity_ok);  // the flag is the caller's
    }
}

TEST(MoleculeConnectivity, BoundsAndHydrogens) {
    // Bounds belong to the bond; a shorter dmax drops the pair 3.0 apart.
    const Molecule_Type two = make_molecule("C", {{0, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(connect(two).connectivity[1], (Vec3i{1, 0, 0}));
    EXPECT_FALSE(err_molec);
    connect(two, std::nullopt, 2.9F);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Connectivity: Some Index are zeros");
    EXPECT_EQ(connect(make_molecule("C", {{0, 0, 0}, {0.6F, 0, 0}})).connectivity[1], (Vec3i{1, 0, 0}));
    EXPECT_FALSE(err_molec);

    // Water numbered H, H, O is renumbered H, O, H; hydrogens written "h" bond.
    const std::vector<Vec3f> hho{{0.96F, 0, 0}, {-0.2466F, 0.9278F, 0}, {0, 0, 0}};
    Molecule_Type w = connect(make_molecule("C", hho, {"H", " H", "O"}));
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(labels(w), (std::vector<std::string>{"A1", "A3", "A2"}));
    EXPECT_EQ(w.coords[1], (Vec3f{0, 0, 0}));
    EXPECT_EQ(w.connectivity, (Conn{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
    w = connect(make_molecule("C", hho, {"h", "h", "O"}));
    EXPECT_EQ(labels(w), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(w.connectivity, (Conn{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
}

TEST(MoleculeConnectivity, RenumberingFailures) {
    // Bonds 1-5, 5-4, 4-3, 3-2 (a chain 1.5 apart, other pairs beyond 3.0):
    // the sweep gives 1, 5, 3, 2, 4 and the new atom 3 has no bond before it.
    const std::vector<Vec3f> chain{{0, 0, 0}, {0, 0, 6}, {0, 0, 4.5F}, {0, 0, 3}, {0, 0, 1.5F}};
    Molecule_Type m = make_molecule("C", chain);
    m.connectivity[2] = {9, 8, 7};
    const Molecule_Type out = connect(m, std::nullopt, 1.6F);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Connectivity: Some Index are zeros");
    EXPECT_EQ(labels(out), (std::vector<std::string>{"A1", "A5", "A3", "A2", "A4"}));
    EXPECT_EQ(out.connectivity[2], (Vec3i{9, 8, 7}));  // old values moved with their atoms

    // An atom with no bond at all ends up last, and fails.
    const Molecule_Type lone = connect(make_molecule("C", {{0, 0, 0}, {9, 9, 9}, {1.5F, 0, 0}}));
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(labels(lone), (std::vector<std::string>{"A1", "A3", "A2"}));

    // Not Cartesian: nothing changes.
    for (const char* type : {"F", "S", "Z", "c"}) {
        Molecule_Type q = make_molecule(type, chain);
        q.connectivity[1] = {5, 5, 5};
        const Molecule_Type r = connect(q);
        EXPECT_EQ(err_molec_mess.trimmed(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
        EXPECT_EQ(r.connectivity, q.connectivity);
    }
    // The flag is never cleared, and no atoms is no work.
    detail::fail("earlier failure");
    Molecule_Type e;
    e.coordinates_type = "C";
    create_connectivity_cartesian(e);
    EXPECT_TRUE(err_molec);
    Molecule_Type ok = make_molecule("C", {{0, 0, 0}, {1, 0, 0}});
    create_connectivity_cartesian(ok);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(ok.connectivity[1], (Vec3i{1, 0, 0}));

    // A distance limit or a coordinate that is not a number bonds nothing:
    // refused, with the atoms in their order.
    Molecule_Type with_nan = make_molecule("C", chain);
    with_nan.coords[3][0] = std::nanf("");
    const float nan = std::nanf("");
    for (const auto& [mol, dmin, dmax] : {std::tuple{make_molecule("C", chain), nan, 3.0F},
                                          std::tuple{make_molecule("C", chain), 0.6F, INFINITY},
                                          std::tuple{with_nan, 0.6F, 3.0F}}) {
        const Molecule_Type r = connect(mol, dmin, dmax);
        EXPECT_EQ(err_molec_mess.trimmed(), "Error in Connectivity: a distance limit or a coordinate that is not finite");
        EXPECT_EQ(labels(r), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
    }
}

TEST(MoleculeConnectivity, EveryAtomGetsEarlierDistinctReferences) {
    // A zig-zag chain with branches: every reference atom lies below its atom,
    // atom 3 gets 1 and 2, later atoms three distinct ones, N1 bonded.
    std::vector<Vec3f> xyz;
    for (int i = 0; i < 12; ++i)
        xyz.push_back({1.25F * static_cast<float>(i), (i % 2) ? 0.85F : 0.0F, (i % 3 == 0) ? 0.4F : -0.3F});
    xyz.push_back({2.5F, -1.2F, 0.9F});
    xyz.push_back({6.25F, 1.9F, -1.1F});
    const Molecule_Type m = connect(make_molecule("C", xyz), std::nullopt, 1.7F);
    ASSERT_FALSE(err_molec);
    for (int k = 2; k <= static_cast<int>(xyz.size()); ++k) {
        const Vec3i& c = m.connectivity[static_cast<std::size_t>(k - 1)];
        SCOPED_TRACE(k);
        EXPECT_GE(c[0], 1);
        EXPECT_LT(c[0], k);
        EXPECT_LE(zept::test::distance(m.coords[static_cast<std::size_t>(k - 1)], m.coords[static_cast<std::size_t>(c[0] - 1)]), 1.7);
        if (k >= 3) {
            EXPECT_GE(c[1], 1);
            EXPECT_LT(c[1], k);
            EXPECT_NE(c[1], c[0]);
        }
        if (k >= 4) {
            EXPECT_GE(c[2], 1);
            EXPECT_LT(c[2], k);
            EXPECT_NE(c[2], c[0]);
            EXPECT_NE(c[2], c[1]);
        }
    }
}
