// The frame of three atoms: reordering and re-orienting a molecule.
#include "molecule_fixture.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::test::expect_near;
using zept::test::make_molecule;

namespace {

// n atoms whose x coordinate is their number, so the order can be read back.
Molecule_Type numbered(int n) {
    std::vector<Vec3f> xyz;
    // Atom i sits at x = i, so order() can read each atom's original number back from its x
    // coordinate.
    for (int i = 1; i <= n; ++i) xyz.push_back({static_cast<float>(i), 0.0F, 0.0F});
    return make_molecule("C", xyz);
}

std::vector<int> order(const Molecule_Type& m) {
    std::vector<int> o;
    for (const Vec3f& c : m.coords) o.push_back(static_cast<int>(c[0]));
    return o;
}

}  // namespace

// For every choice of three distinct atoms out of five, the chosen origin, x-axis and plane atoms
// come first and the rest follow in ascending order, with the input kept unchanged.
TEST(MoleculeReference, EveryChoiceOfThreeAtomsComesFirst) {
    // Origin, x-axis and plane atom first, the others in their order.
    const int n = 5;
    for (int o = 1; o <= n; ++o)
        for (int x = 1; x <= n; ++x)
            for (int p = 1; p <= n; ++p) {
                if (o == x || p == o || p == x) continue;
                Molecule_Type m = numbered(n);
                Molecule_Type out;
                fix_reference(m, &out, o, x, p);
                ASSERT_FALSE(err_molec);
                std::vector<int> want{o, x, p};
                for (int i = 1; i <= n; ++i)
                    if (i != o && i != x && i != p) want.push_back(i);
                EXPECT_EQ(order(out), want) << o << " " << x << " " << p;
                EXPECT_EQ(order(m), (std::vector<int>{1, 2, 3, 4, 5}));
            }
    Molecule_Type six = numbered(6);
    // Unspecified references default to atoms 1, 2 and 3. Here origin 4 and x-axis 1 leave plane
    // atom 3, then 2, 5, 6 follow.
    fix_reference(six, nullptr, 4, 1);
    EXPECT_EQ(order(six), (std::vector<int>{4, 1, 3, 2, 5, 6}));
}

TEST(MoleculeReference, EveryPerAtomValueMovesAndValidConnectivityIsRenumbered) {
    Molecule_Type m = numbered(4);
    for (int i = 0; i < 4; ++i) {
        m.biso[i] = 10.0F + i;
        m.occ_code_num[i] = 20 + i;
        m.aux_values[i][9] = 30.0F + i;
        m.atom_aux[i][1] = 40 + i;
    }
    // Marked valid, the connectivity is renumbered when the atoms move. Swapping 1 and 2 turns old
    // atom 3's {2,1,0} into {1,2,0} and moves old atom 2's {1,0,0} to the front as {2,0,0}.
    m.connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
    m.connectivity_ok = true;
    Molecule_Type out;
    fix_reference(m, &out, 2, 1);
    EXPECT_EQ(order(out), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(out.atom_labels[0], "A2");
    EXPECT_EQ(out.biso[0], 11.0F);
    EXPECT_EQ(out.occ_code_num[1], 20);
    EXPECT_EQ(out.aux_values[0][9], 31.0F);
    EXPECT_EQ(out.atom_aux[1][1], 40);
    // Numbers 1 and 2 exchanged everywhere; 0 and 3 unchanged.
    EXPECT_EQ(out.connectivity, (std::vector<Vec3i>{{2, 0, 0}, {0, 0, 0}, {1, 2, 0}, {3, 1, 2}}));
    EXPECT_TRUE(out.connectivity_ok);

    // Not marked valid: the numbers move with their atoms unchanged.
    m.connectivity_ok = false;
    fix_reference(m, &out, 2, 1);
    EXPECT_EQ(out.connectivity, (std::vector<Vec3i>{{1, 0, 0}, {0, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
}

TEST(MoleculeReference, Failures) {
    struct Case {
        std::optional<int> o, x, p;
        std::string_view message;
    };
    const char* same = "The atom defining origin and X axis is the same";
    const char* plane = "The atom defining the Plane XY is equal to the origin or that define the X axis";
    const char* outside = "Error in Fix_Reference: the reference atoms are not atoms of the molecule";
    // Defaults 1, 2, 3 explain the first two rows: origin 2 meets the default x-axis 2, and x-axis
    // 3 meets the default plane 3. {1,1,1} shows the same-atom check comes before the plane check.
    // 5, 0 and -1 lie outside four atoms.
    const Case cases[] = {
        {2, {}, {}, same},   {{}, 3, {}, plane}, {1, 1, 1, same}, {4, 1, 4, plane},
        {5, {}, {}, outside}, {{}, {}, 0, outside}, {3, 0, 2, outside}, {-1, {}, {}, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Molecule_Type m = numbered(4);
        // A six-atom output record must come back empty, and the in-place call below must leave
        // the order alone.
        Molecule_Type out = numbered(6);
        fix_reference(m, &out, c.o, c.x, c.p);
        EXPECT_TRUE(err_molec);
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        EXPECT_EQ(out.natoms, 0);
        EXPECT_TRUE(out.coords.empty());
        fix_reference(m, nullptr, c.o, c.x, c.p);
        EXPECT_EQ(order(m), (std::vector<int>{1, 2, 3, 4}));
    }
    // Without atoms: nothing to do in place, a failure with an output record.
    Molecule_Type e;
    e.name = "Empty";
    // An empty molecule reordered in place is no error, but an output record gets one.
    fix_reference(e);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(e.name, "Empty");
    Molecule_Type out = numbered(2);
    fix_reference(e, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Fix_Reference: The optional variable was not dimensioned!");
    EXPECT_EQ(out.natoms, 0);
    // Two atoms can still be exchanged.
    Molecule_Type two = numbered(2);
    // The default plane atom 3 does not exist, yet two atoms are simply exchanged without an
    // error.
    fix_reference(two, nullptr, 2, 1);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(order(two), (std::vector<int>{2, 1}));
}

TEST(MoleculeOrient, WorkedExamples) {
    Molecule_Type m = make_molecule("F", {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}});
    Mat3f axes;
    detail::fail("earlier failure");
    // The flag raised beforehand is cleared, and the "F" type is not checked. These atoms already
    // lie on the frame after the shift by (1,1,1), so the axes come out as the identity.
    fix_orient_cartesian(m, nullptr, std::nullopt, std::nullopt, std::nullopt, &axes);
    EXPECT_FALSE(err_molec);
    EXPECT_TRUE(err_molec_mess.is_blank());
    EXPECT_EQ(m.coordinates_type, "F");  // not looked at
    EXPECT_EQ(m.coords, (std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}));
    EXPECT_EQ(axes, (Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    Molecule_Type n = make_molecule("C", {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 1}});
    Molecule_Type out;
    // Atom 2 lies on +y, so the new x axis is (0,1,0), y is (1,0,0) and z = x cross y = (0,0,-1).
    // Atom 4 at (1,1,1) therefore becomes (1, 1, -1).
    fix_orient_cartesian(n, &out, std::nullopt, std::nullopt, std::nullopt, &axes);
    EXPECT_EQ(out.coords, (std::vector<Vec3f>{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, -1}}));
    EXPECT_EQ(axes, (Mat3f{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}));
    EXPECT_EQ(n.coords[1], (Vec3f{0, 2, 0}));  // the input stays

    // Three atoms on a line: no error, and not-a-number where no plane is.
    Molecule_Type l = make_molecule("C", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    init_err_molec();
    // Collinear atoms give a valid x axis but no plane; y and z become NaN and no error is raised.
    fix_orient_cartesian(l);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(l.coords[1][0], 1.0F);
    EXPECT_TRUE(std::isnan(l.coords[1][1]) && std::isnan(l.coords[1][2]));
    EXPECT_EQ(l.coords[2][0], 2.0F);
    EXPECT_TRUE(std::isnan(l.coords[2][1]));

    // A coordinate that is not finite would turn every atom into
    // not-a-numbers: refused, the molecule as it was.
    Molecule_Type bad = make_molecule("C", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, INFINITY, 0}});
    bad.name = "water";
    init_err_molec();
    fix_orient_cartesian(bad, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Fix_Orient_Cartesian: a coordinate that is not finite in the molecule water");
    EXPECT_EQ(out.natoms, 0);
    fix_orient_cartesian(bad);
    EXPECT_EQ(bad.coords[1], (Vec3f{1, 0, 0}));
}

TEST(MoleculeOrient, RigidMotionOfAGeneralMolecule) {
    const std::vector<Vec3f> xyz{{0.3F, -1.2F, 2.2F}, {1.4F, 0.5F, -0.7F}, {-2.1F, 0.9F, 1.3F},
                                 {0.8F, 2.6F, -1.9F}, {-0.4F, -0.6F, -1.1F}};
    Molecule_Type m = make_molecule("C", xyz);
    Molecule_Type out;
    Mat3f f;
    fix_orient_cartesian(m, &out, 3, 5, 1, &f);
    ASSERT_FALSE(err_molec);
    // New order 3, 5, 1, 2, 4; frame_axes . new + old origin gives back the input.
    const int old_of[5] = {3, 5, 1, 2, 4};
    for (int a = 0; a < 5; ++a) {
        const Vec3f& p = out.coords[a];
        Vec3f back;
        for (int i = 0; i < 3; ++i) back[i] = f[i][0] * p[0] + f[i][1] * p[1] + f[i][2] * p[2] + xyz[2][i];
        expect_near(back, xyz[old_of[a] - 1], 3e-6F);
    }
    EXPECT_GT(out.coords[2][1], 0.0F);
    // A right-handed orthonormal frame.
    double det = f[0][0] * (f[1][1] * f[2][2] - f[1][2] * f[2][1]) - f[0][1] * (f[1][0] * f[2][2] - f[1][2] * f[2][0]) +
                 f[0][2] * (f[1][0] * f[2][1] - f[1][1] * f[2][0]);
    EXPECT_NEAR(det, 1.0, 1e-6);

    // Failures come from the reordering, or from a molecule too small.
    fix_orient_cartesian(m, &out, 1, 1);
    EXPECT_EQ(err_molec_mess.trimmed(), "The atom defining origin and X axis is the same");
    Molecule_Type two = make_molecule("C", {{0, 0, 0}, {1, 0, 0}});
    fix_orient_cartesian(two);
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(two.coords[1], (Vec3f{1, 0, 0}));
}
