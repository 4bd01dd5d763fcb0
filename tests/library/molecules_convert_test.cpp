// Conversions between Cartesian, fractional and spherical coordinates, and
// the calling convention they share.
#include "molecule_fixture.hpp"
#include "zept_cryst_types.hpp"
#include "zept_math_3d.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::crystal_metrics::Cell_Type;
using zept::test::expect_near;
using zept::test::make_molecule;

namespace {

// The beta angle of 103.5 degrees makes the cell non-orthogonal, so fractional and Cartesian axes
// are not just scaled copies of each other and a mixed-up matrix index would show in the results.
Cell_Type monoclinic() { return zept::test::cell_of({7.5F, 9.25F, 11.0F}, {90.0F, 103.5F, 90.0F}); }

// A placed molecule of four atoms with codes and connectivity to follow.
Molecule_Type placed_fractional() {
    Molecule_Type m = make_molecule("F", {{0.31F, 0.22F, 0.13F}, {0.45F, 0.2F, 0.1F}, {0.3F, 0.35F, 0.2F},
                                          {0.2F, 0.1F, 0.05F}});
    // With in_crystal set, the conversions below place the atoms about centre_xyz and turn them by
    // the Euler matrix built from orientation with rotation_type "P", as checked against
    // set_euler_matrix further down.
    m.in_crystal = true;
    m.centre_xyz = {0.3F, 0.2F, 0.1F};
    m.orientation = {25.0F, 40.0F, -70.0F};
    m.rotation_type = "P";
    // The coords_code and connectivity entries are arbitrary marks; later checks expect them
    // copied unchanged into the output record.
    m.coords_code[1] = {11, 21, 31};
    m.connectivity[2] = {1, 2, 0};
    return m;
}

}  // namespace

TEST(MoleculeSpherical, BothDirections) {
    Molecule_Type m = make_molecule("C", {{0, 0, 0}, {0, 0, 2}, {0, 0, -1}, {0, -1, 0}, {1, 1, 1}});
    // Spherical triples are (r, theta, phi) in degrees, with theta from +z and phi from +x. For
    // example (0,-1,0) gives r 1, theta 90, phi -90, and (1,1,1) gives sqrt 3, acos(1/sqrt 3) =
    // 54.7356, 45; the origin gets angles of 0.
    cartesian_to_spherical(m);
    EXPECT_EQ(m.coordinates_type, "S");
    EXPECT_EQ(m.coords[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(m.coords[1], (Vec3f{2, 0, 0}));
    EXPECT_EQ(m.coords[2], (Vec3f{1, 180, 0}));
    EXPECT_EQ(m.coords[3], (Vec3f{1, 90, -90}));
    expect_near(m.coords[4], {std::sqrt(3.0F), 54.7356F, 45.0F}, 1e-4F);

    Molecule_Type s = make_molecule("S", {{2, 90, 90}, {1, 180, 0}});
    // (2, 90, 90) lies in the xy plane along +y, giving (0, 2, 0).
    spherical_to_cartesian(s);
    EXPECT_EQ(s.coordinates_type, "C");
    expect_near(s.coords[0], {0, 2, 0}, 1e-6F);
    expect_near(s.coords[1], {0, 0, -1}, 1e-6F);
    // Back and forth; an output record that is the input is no second record.
    spherical_to_cartesian(m, &m);
    // Passing m as its own output converts in place, and the round trip brings (1,1,1) back to
    // within 1e-6.
    EXPECT_EQ(m.coordinates_type, "C");
    expect_near(m.coords[4], {1, 1, 1}, 1e-6F);
}

// Every conversion checks the coordinate type first, then the atom count, then finiteness. On any
// failure the output record is emptied and the input is left untouched.
TEST(MoleculeConversion, ChecksInOrderAndNewmolStaysEmpty) {
    struct Case {
        const char* type;
        int natoms;
        const char* message;
    };
    const Cell_Type cell = monoclinic();
    Molecule_Type held = make_molecule("C", {{1, 2, 3}});
    // Only the three conversions to or from fractional coordinates take the cell; the name picks
    // exactly one call.
    auto run = [&](const char* name, Molecule_Type& m, Molecule_Type* out) {
        const std::string n = name;
        if (n == "S->C") spherical_to_cartesian(m, out);
        if (n == "C->S") cartesian_to_spherical(m, out);
        if (n == "F->C") fractional_to_cartesian(m, cell, out);
        if (n == "C->F") cartesian_to_fractional(m, cell, out);
        if (n == "F->S") fractional_to_spherical(m, cell, out);
        if (n == "S->F") spherical_to_fractional(m, cell, out);
    };
    struct Conv {
        const char* name;
        const char* wrong;
        const char* none;
    };
    const Conv convs[] = {
        {"S->C", "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
         "Error in Spherical_to_Cartesian: No atoms are defined"},
        {"C->S", "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
         "Error in Cartesian_to_Spherical: No atoms are defined"},
        {"F->C", "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
         "Error in Fractional_to_Cartesian: No atoms are defined"},
        {"C->F", "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
         "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
        {"F->S", "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
         "Error in Fractional_to_Spherical: No atoms are defined"},
        {"S->F", "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
         "Error in Spherical_to_Fractional: No atoms are defined"},
    };
    for (const Conv& c : convs) {
        SCOPED_TRACE(c.name);
        // The first letter of the conversion name is the coordinate type that conversion reads, so
        // 'C'+32 gives 'c', which the case-sensitive check rejects.
        const char source = c.name[0];
        // A lower-case source letter is the wrong type.
        Molecule_Type m = make_molecule(std::string(1, static_cast<char>(source + 32)), {{1, 1, 1}});
        const Molecule_Type before = m;
        // out starts as a one-atom record, so natoms 0 afterwards shows that the failure cleared
        // it instead of leaving it alone.
        Molecule_Type out = held;
        init_err_molec();
        run(c.name, m, &out);
        EXPECT_EQ(err_molec_mess.trimmed(), c.wrong);
        EXPECT_EQ(out.natoms, 0);
        EXPECT_TRUE(out.coords.empty());
        EXPECT_EQ(m.coords, before.coords);
        // No atoms.
        Molecule_Type e;
        // The right type with no atoms gets past the type check to the count check. The message
        // wording there is not uniform: C->F adds "on molecule variable".
        e.coordinates_type = std::string(1, source);
        out = held;
        init_err_molec();
        run(c.name, e, &out);
        EXPECT_EQ(err_molec_mess.trimmed(), c.none);
        EXPECT_EQ(out.natoms, 0);
        // A coordinate that is not finite would convert into not-a-numbers
        // that pass for coordinates; so would the placement of a molecule in
        // a crystal.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        Molecule_Type bad = placed_fractional();
        bad.coordinates_type = std::string(1, source);
        bad.name = "benzene";
        // The NaN is on atom 4, not the first, so the finiteness check must scan every atom. The
        // second record is finite apart from an infinite orientation angle, and it fails the same
        // way even for S->C, with the molecule's name in the message.
        bad.coords[3][1] = nan;
        Molecule_Type placed = placed_fractional();
        placed.coordinates_type = std::string(1, source);
        placed.name = "benzene";
        placed.orientation[2] = std::numeric_limits<float>::infinity();
        for (Molecule_Type* q : {&bad, &placed}) {
            const Molecule_Type given = *q;
            out = held;
            init_err_molec();
            run(c.name, *q, &out);
            EXPECT_EQ(err_molec_mess.trimmed(), "Error in the conversion: a coordinate that is not finite in the molecule benzene");
            EXPECT_EQ(out.natoms, 0);
            // memcmp is used instead of == because a NaN never equals itself; the byte comparison
            // over all four atoms shows the input came back untouched.
            EXPECT_EQ(std::memcmp(q->coords.data(), given.coords.data(), 4 * sizeof(Vec3f)), 0);
        }
    }
    // A cell that is not finite, in the two conversions to and from
    // fractional coordinates that read it.
    Cell_Type broken = cell;
    // Both matrices are broken at once, so either direction meets a non-finite cell. In each case
    // the type stays as it was, which shows nothing was converted.
    broken.Cr_Orth_cel[1][1] = std::numeric_limits<float>::quiet_NaN();
    broken.Orth_Cr_cel[0][2] = std::numeric_limits<float>::infinity();
    Molecule_Type f = placed_fractional();
    init_err_molec();
    fractional_to_cartesian(f, broken);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Fractional_to_Cartesian: the cell is not finite");
    EXPECT_EQ(f.coordinates_type, "F");
    // Retyping the fractional record as Cartesian reaches the reverse conversion's cell check
    // without converting anything first.
    f.coordinates_type = "C";
    init_err_molec();
    cartesian_to_fractional(f, broken);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Cartesian_to_Fractional: the cell is not finite");
    EXPECT_EQ(f.coordinates_type, "C");
}

TEST(MoleculeFractional, PlacedMoleculeRoundTrip) {
    const Cell_Type cell = monoclinic();
    Molecule_Type f = placed_fractional();
    Molecule_Type c;
    init_err_molec();
    fractional_to_cartesian(f, cell, &c);
    ASSERT_FALSE(err_molec);
    // With an output record given, the input's euler_set and type stay as they were; only the
    // output gets the matrix.
    EXPECT_FALSE(f.euler_set);  // the input is left as it was
    EXPECT_EQ(f.coordinates_type, "F");
    EXPECT_TRUE(c.euler_set);
    Mat3f e;
    set_euler_matrix("P", 25, 40, -70, e);
    EXPECT_EQ(c.euler_matrix, e);
    EXPECT_EQ(c.coordinates_type, "C");
    EXPECT_EQ(c.centre_xyz, f.centre_xyz);

    // Independent: p = E^T Cr_Orth (f - centre), in double precision.
    for (int a = 0; a < 4; ++a) {
        // v = Cr_Orth (f - centre); p_j then sums e[i][j] v[i], which is the transpose of the
        // Euler matrix applied to v.
        double v[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) v[i] += double(cell.Cr_Orth_cel[i][j]) * (double(f.coords[a][j]) - f.centre_xyz[j]);
        for (int j = 0; j < 3; ++j) {
            double p = 0;
            for (int i = 0; i < 3; ++i) p += double(e[i][j]) * v[i];
            EXPECT_NEAR(c.coords[a][j], p, 2e-6);
        }
    }
    // Codes, labels and connectivity travel unconverted.
    EXPECT_EQ(c.coords_code, f.coords_code);
    EXPECT_EQ(c.connectivity, f.connectivity);
    EXPECT_EQ(c.atom_labels, f.atom_labels);

    Molecule_Type back;
    // The way back runs through c's stored Euler matrix and centre, and reproduces the fractional
    // input to 1e-6.
    cartesian_to_fractional(c, cell, &back);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(back.coordinates_type, "F");
    for (int a = 0; a < 4; ++a) expect_near(back.coords[a], f.coords[a], 1e-6F);

    // The centre itself maps to the Cartesian origin.
    Molecule_Type centre = placed_fractional();
    // f - centre is exactly zero here, so the result is compared exactly, with no tolerance.
    centre.coords[0] = centre.centre_xyz;
    fractional_to_cartesian(centre, cell);
    EXPECT_EQ(centre.coords[0], (Vec3f{0, 0, 0}));
}

// g differs from f only in its orientation angles. Identical results show that once euler_set is
// true, the stored matrix is used and the angles are ignored.
TEST(MoleculeFractional, StoredMatrixTakesPrecedenceOverTheAngles) {
    const Cell_Type cell = monoclinic();
    Molecule_Type f = placed_fractional();
    fractional_to_cartesian(f, cell);
    ASSERT_TRUE(f.euler_set);
    Molecule_Type g = f;
    g.orientation = {0, 0, 0};
    Molecule_Type a, b;
    cartesian_to_fractional(f, cell, &a);
    cartesian_to_fractional(g, cell, &b);
    EXPECT_EQ(a.coords, b.coords);
}

// Without crystal placement, atom 1 becomes the origin, atom 2 lies on +x and atom 3 in the xy
// plane with y > 0. No Euler matrix is recorded.
TEST(MoleculeFractional, UnplacedMoleculeGetsTheFrameOfItsFirstAtoms) {
    const Cell_Type cell = monoclinic();
    Molecule_Type f = placed_fractional();
    f.in_crystal = false;
    detail::fail("earlier failure");
    Molecule_Type c;
    fractional_to_cartesian(f, cell, &c);
    EXPECT_FALSE(err_molec);  // the frame clears the error state
    EXPECT_TRUE(err_molec_mess.is_blank());
    EXPECT_FALSE(c.euler_set);
    EXPECT_EQ(c.coords[0], (Vec3f{0, 0, 0}));
    EXPECT_NEAR(c.coords[1][1], 0.0F, 1e-6F);
    EXPECT_NEAR(c.coords[1][2], 0.0F, 1e-6F);
    EXPECT_GT(c.coords[2][1], 0.0F);
    EXPECT_NEAR(c.coords[2][2], 0.0F, 1e-6F);
    // Distances as in the cell.
    auto cart = [&cell](const Vec3f& x) { return math_3d::mat_vec(cell.Cr_Orth_cel, x); };
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NEAR(zept::test::distance(c.coords[a], c.coords[b]),
                        zept::test::distance(cart(f.coords[a]), cart(f.coords[b])), 2e-6);

    // The frame needs three atoms.
    Molecule_Type two = make_molecule("F", {{0, 0, 0}, {0.1F, 0, 0}});
    init_err_molec();
    // With only two atoms the frame cannot be built, and the molecule stays fractional.
    fractional_to_cartesian(two, cell);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(two.coordinates_type, "F");
}

TEST(MoleculeFractional, UnplacedMoleculesHaveNoWayBack) {
    const Cell_Type cell = monoclinic();
    Molecule_Type c = make_molecule("C", {{1, 0, 0}});
    init_err_molec();
    // The molecule has no crystal placement to undo, so there is no path back to fractional.
    cartesian_to_fractional(c, cell);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    Molecule_Type s = make_molecule("S", {{1, 90, 0}});
    init_err_molec();
    // S->F runs S->C and then C->F; the "(II)" marks the second step as the one that failed, and
    // the molecule stays spherical.
    spherical_to_fractional(s, cell);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
    EXPECT_EQ(s.coordinates_type, "S");
}

TEST(MoleculeChains, ThroughCartesianCoordinates) {
    const Cell_Type cell = monoclinic();
    Molecule_Type f = placed_fractional();
    Molecule_Type s, back;
    init_err_molec();
    fractional_to_spherical(f, cell, &s);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(s.coordinates_type, "S");
    EXPECT_TRUE(s.euler_set);
    spherical_to_fractional(s, cell, &back);
    ASSERT_FALSE(err_molec);
    for (int a = 0; a < 4; ++a) expect_near(back.coords[a], f.coords[a], 2e-6F);

    // A flag already up ends a chain after its first step...
    detail::fail("earlier failure");
    Molecule_Type out = f;
    spherical_to_fractional(s, cell, &out);
    // The flag raised beforehand makes the first step look failed, so the chain stops with "(I)"
    // and empties out.
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
    EXPECT_EQ(out.natoms, 0);
    detail::fail("earlier failure");
    fractional_to_spherical(f, cell, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
    // ...unless that step clears it.
    Molecule_Type u = placed_fractional();
    u.in_crystal = false;
    detail::fail("earlier failure");
    // An unplaced molecule's first step goes through the three-atom frame, which clears the flag,
    // so the chain completes.
    fractional_to_spherical(u, cell);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(u.coordinates_type, "S");
}
