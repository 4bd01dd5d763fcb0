// Z-matrices: the kernels, the direct conversions, the chains, and round
// trips of generated molecules.
#include "molecule_fixture.hpp"
#include "zept_cryst_types.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::crystal_metrics::Cell_Type;
using zept::test::expect_near;
using zept::test::make_molecule;

namespace {

// A cell with three unequal edges and no right angle, shared by the placed-molecule and chain
// tests.
Cell_Type triclinic() { return zept::test::cell_of({8.1F, 9.3F, 10.7F}, {78.0F, 96.5F, 104.0F}); }

// A deterministic molecule: a chain of bonds 1.5 long with angles near the
// tetrahedral one and scattered torsions, and a branch on every third atom.
std::vector<Vec3f> generated_molecule(std::uint32_t seed, int n) {
    // A linear congruential step on a 32-bit unsigned seed, where wrap-around is defined, so each
    // seed always yields the same molecule.
    auto next = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        // Dropping the low 8 bits leaves 24 bits, and dividing by 2^24 gives a value in [0, 1);
        // for seed 1 the seed becomes 1015568748, shifted 3967065, giving about 0.2365.
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    // Three seed atoms: bond 1.5 along x, then a bond of about 1.496 making an angle of about
    // 109.5 degrees at the second atom, near the tetrahedral value.
    std::vector<Vec3f> x{{0, 0, 0}, {1.5F, 0, 0}, {2.0F, 1.41F, 0}};
    // A rejected position leaves the size unchanged, so the loop draws new angles and tries again
    // until n atoms are placed.
    while (static_cast<int>(x.size()) < n) {
        const std::size_t k = x.size();
        // For k = 6, 9, 12, ... the new atom hangs on atom k-2 instead of the last one; for k = 6,
        // a = 4 with references x[4], x[3], x[2]. Because k starts at 3, a is at least 2 and a - 2
        // never underflows.
        const std::size_t a = (k % 3 == 0 && k >= 4) ? k - 2 : k - 1;  // branch or extend
        const Vec3f& p1 = x[a];
        const Vec3f& p2 = x[a - 1];
        const Vec3f& p3 = x[a - 2];
        Vec3f pos;
        // Bond 1.5, angle drawn from [105, 115) and torsion from [-170, 170) degrees, placed
        // against the three references.
        get_cartesian_from_z({1.5F, static_cast<float>(105.0 + 10.0 * next()), static_cast<float>(-170.0 + 340.0 * next())},
                             pos, p1, p2, p3);
        bool clash = false;
        // The bonded atom p1 sits at exactly 1.5 and is excluded by address; any other atom closer
        // than 1.7 rejects the position.
        for (const Vec3f& q : x) clash = clash || (zept::test::distance(q, pos) < 1.7 && &q != &p1);
        if (!clash) x.push_back(pos);
    }
    return x;
}

// Every distance of b equals that of a.
void expect_same_shape(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b, double tol) {
    // Pairwise distances do not change under translation or rotation, so a rebuilt molecule in
    // another frame passes as long as its internal geometry is kept.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i + 1; j < a.size(); ++j)
            EXPECT_NEAR(zept::test::distance(a[i], a[j]), zept::test::distance(b[i], b[j]), tol) << i << " " << j;
}

}  // namespace

TEST(MoleculeZKernels, WorkedExamples) {
    // N1 at the origin, N2 on the z axis and N3 at (1,0,1) put the reference plane in xz. Each
    // triple is the distance to N1, the angle X-N1-N2, then the torsion.
    const Vec3f n1{0, 0, 0}, n2{0, 0, 1}, n3{1, 0, 1};
    const float e_short = 1.0F / 4096;
    Vec3f x;
    // Distance 1, a right angle to the N1-N2 axis, and torsion +90 lead to +y in this frame.
    get_cartesian_from_z({1, 90, 90}, x, n1, n2, n3);
    expect_near(x, {0, 1, 0}, 1e-6F);
    get_cartesian_from_z({1, 90, -90}, x, n1, n2, n3);
    expect_near(x, {0, -1, 0}, 1e-6F);
    get_cartesian_from_z({1, 90, 0}, x, n1, n2, n3);
    expect_near(x, {1, 0, 0}, 1e-6F);  // in the plane, on the side of N3
    get_cartesian_from_z({1, 90, 180}, x, n1, n2, n3);
    expect_near(x, {-1, 0, 0}, 1e-6F);
    Vec3f z;
    get_z_from_cartesian(z, {0, 1, 0}, n1, n2, n3);
    expect_near(z, {1, 90, 90}, 1e-5F);

    // 250 is placed where 110 is, and read back as 110.
    Vec3f a, b;
    get_cartesian_from_z({1.3F, 100, 250}, a, n1, n2, n3);
    get_cartesian_from_z({1.3F, 100, 110}, b, n1, n2, n3);
    // Exact equality: both torsions must give bit-identical coordinates, not just nearby ones.
    EXPECT_EQ(a, b);
    get_z_from_cartesian(z, a, n1, n2, n3);
    EXPECT_NEAR(z[2], 110.0F, 1e-3F);

    // A bond angle 0.014 degree short of straight.
    get_z_from_cartesian(z, {e_short, 0, -1}, n1, n2, n3);
    // The point (1/4096, 0, -1) makes an angle of 180 - atan(1/4096), about 179.986 degrees, with
    // the N2 direction, and it must be resolved to 2e-5 degrees.
    EXPECT_NEAR(z[1], 180 - std::atan(1.0 / 4096) * 180 / M_PI, 2e-5);

    // -180 and torsions within 0.001 above it are stored as 180.
    get_z_from_cartesian(z, {-1, 0, 0}, n1, n2, n3);
    // Only the magnitude is checked for the exactly opposite point.
    EXPECT_EQ(std::fabs(z[2]), 180.0F);
    for (float t : {-179.9995F, -179.9F}) {
        const Vec3f p{std::cos(t * static_cast<float>(M_PI) / 180), std::sin(t * static_cast<float>(M_PI) / 180), 0};
        get_z_from_cartesian(z, p, n1, n2, n3);
        // -179.9995 lies within 0.001 of -180 and must come back as +180; -179.9 is outside that
        // band and keeps its sign.
        if (t < -179.999F) {
            EXPECT_EQ(z[2], 180.0F);
        } else {
            EXPECT_NEAR(z[2], -179.9F, 1e-3F);
        }
    }
}

TEST(MoleculeZKernels, AtomOnTheAxisOfCollinearReferences) {
    // N1, N2 and N3 on one line span no plane; an atom on that line is still
    // placed (the end of acetylene), where the plane's axes would be NaN.
    Vec3f x;
    // All three references lie on the x axis; an angle of 180 puts the atom 1.06 beyond N1, away
    // from N2, at 2.26 + 1.06 = 3.32.
    get_cartesian_from_z({1.06F, 180, 0}, x, {2.26F, 0, 0}, {1.06F, 0, 0}, {0, 0, 0});
    EXPECT_EQ(x, (Vec3f{3.32F, 0, 0}));
    // An angle of 0 puts the atom on the N1-to-N2 direction: (1,1,1) + 0.5·(1,1,1)/√3 ≈ 1.2886751
    // on each axis, and torsion 37 has no effect on the axis.
    get_cartesian_from_z({0.5F, 0, 37}, x, {1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    expect_near(x, {1.2886751F, 1.2886751F, 1.2886751F}, 1e-6F);
}

TEST(MoleculeZKernels, InverseOfEachOtherAndSignOppositeToIupac) {
    const Vec3f n1{0.3F, -0.2F, 0.5F}, n2{1.7F, 0.4F, 0.1F}, n3{2.1F, 1.9F, -0.6F};
    // 12.5 is exact in binary, so t takes exactly -175, -162.5, ..., 175: 29 torsions times 4
    // angles.
    for (float t = -175.0F; t < 180.0F; t += 12.5F)
        for (float ang : {35.0F, 90.0F, 119.5F, 160.0F}) {
            Vec3f x, z;
            get_cartesian_from_z({1.4F, ang, t}, x, n1, n2, n3);
            get_z_from_cartesian(z, x, n1, n2, n3);
            // Single-precision arc cosines lose digits near 0 and 180.
            expect_near(z, {1.4F, ang, t}, 0.03F);
            // The test helper's torsion of X about N1, N2, N3 is the negative of the stored value,
            // the sign convention the test name calls opposite to IUPAC.
            EXPECT_NEAR(zept::test::torsion(x, n1, n2, n3), -t, 0.03);
        }
}

TEST(MoleculeZMatrix, WorkedExamples) {
    Molecule_Type m = make_molecule("C", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Connectivity triples hold 1-based references (bond, angle, torsion) with 0 for none; atom 3
    // bonds to atom 1 and takes its angle against atom 2.
    m.connectivity = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    m.connectivity_ok = true;
    Molecule_Type z;
    init_err_molec();
    cartesian_to_zmatrix(m, &z);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(z.coordinates_type, "Z");
    // Atom 2 stores only its distance 1; atom 3 stores distance 1 and the 90-degree angle 3-1-2,
    // with torsion 0 because no third reference exists.
    EXPECT_EQ(z.coords, (std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 90, 0}}));
    zmatrix_to_cartesian(z);
    EXPECT_EQ(z.coordinates_type, "C");
    expect_near(z.coords[2], {0, 1, 0}, 1e-6F);

    // Atom 3 hanging on atom 2: any N1 other than 1 counts as 2.
    for (int n1 : {2, 0, 3}) {
        // Apart from distances, the first two rows are ignored: atom 1 goes to the origin and atom
        // 2 goes to (1.5, 0, 0).
        Molecule_Type q = make_molecule("Z", {{5, 5, 5}, {1.5F, 7, 7}, {1, 90, 9}});
        q.connectivity[2] = {n1, 0, 0};
        zmatrix_to_cartesian(q);
        // Atom 3 is 1 away from atom 2 at 90 degrees to the 2-1 bond, which gives (1.5, 1, 0); its
        // torsion 9 is ignored.
        expect_near(q.coords[2], {1.5F, 1, 0}, 1e-6F);
        EXPECT_EQ(q.coords[0], (Vec3f{0, 0, 0}));
        EXPECT_EQ(q.coords[1], (Vec3f{1.5F, 0, 0}));
        EXPECT_EQ(q.connectivity[2], (Vec3i{2, 1, 0}));
    }

    // An atom with a reference 0 keeps its Z-matrix values.
    Molecule_Type six = make_molecule("Z", {{0, 0, 0}, {1.5F, 0, 0}, {1.5F, 109, 0}, {1.5F, 109, 60}, {1.5F, 109, -60},
                                            {1.4F, 120, 33}});
    // Atom 6 has angle reference 0, so its row is left as raw Z values while the other five atoms
    // are converted.
    six.connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {3, 2, 1}, {5, 0, 2}};
    zmatrix_to_cartesian(six);
    EXPECT_EQ(six.coordinates_type, "C");
    EXPECT_EQ(six.coords[5], (Vec3f{1.4F, 120, 33}));

    // One or two atoms: as far as the molecule goes.
    Molecule_Type two = make_molecule("Z", {{3, 3, 3}, {1.25F, 9, 9}});
    init_err_molec();
    // A two-atom molecule is no error: only the second atom's distance is used.
    zmatrix_to_cartesian(two);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(two.coords, (std::vector<Vec3f>{{0, 0, 0}, {1.25F, 0, 0}}));

    // From a Z-matrix to spherical coordinates.
    Molecule_Type zs = make_molecule("Z", {{0, 0, 0}, {1.25F, 0, 0}, {1, 90, 0}});
    zs.connectivity[2] = {1, 2, 0};
    init_err_molec();
    zmatrix_to_spherical(zs);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(zs.coords[0], (Vec3f{0, 0, 0}));
    // Atom 2 becomes a point on the x axis, read back in spherical form as (1.25, 90, 0).
    EXPECT_EQ(zs.coords[1], (Vec3f{1.25F, 90, 0}));
}

TEST(MoleculeZMatrix, Failures) {
    struct Case {
        Molecule_Type m;
        const char* message;
    };
    Molecule_Type five = make_molecule("C", {{0, 0, 0}, {1.5F, 0, 0}, {2, 1.4F, 0}, {3.5F, 1.4F, 0}, {4, 2.8F, 0}});
    // Atom 5 has no torsion reference (third entry 0) although it is beyond the third row, so the
    // check reports it by its label.
    five.connectivity = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 0}};
    five.connectivity_ok = true;
    five.atom_labels[4] = "C5";
    Molecule_Type none;
    none.coordinates_type = "C";
    const Case cases[] = {
        {make_molecule("Z", {{0, 0, 0}}), "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
        {none, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
        {make_molecule("C", {{0, 0, 0}, {1, 0, 0}}), "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
        {make_molecule("C", {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}}), "Error in Cartesian_to_Zmatrix: the connectivity is wrong"},
        {five, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Molecule_Type m = c.m;
        // The output starts with one atom so that natoms == 0 shows a failed conversion resets it.
        Molecule_Type out = make_molecule("Z", {{1, 1, 1}});
        init_err_molec();
        cartesian_to_zmatrix(m, &out);
        EXPECT_TRUE(err_molec);
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        EXPECT_EQ(out.natoms, 0);
        // A failure leaves the input coordinates as they were.
        EXPECT_EQ(m.coords, c.m.coords);
    }
    Molecule_Type z = make_molecule("C", {{0, 0, 0}});
    zmatrix_to_cartesian(z);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix");
    z.coordinates_type = "Z";
    z.natoms = 0;
    zmatrix_to_cartesian(z);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Cartesian: Not atoms are defined");
    // A reference beyond the molecule is refused.
    Molecule_Type far = make_molecule("Z", {{0, 0, 0}, {1.5F, 0, 0}, {1.5F, 109, 0}, {1.5F, 109, 60}});
    // Reference 7 points past a four-atom molecule; default labels are A<n>, so the message names
    // A4 and the molecule stays a Z-matrix.
    far.connectivity[3] = {3, 2, 7};
    zmatrix_to_cartesian(far);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4");
    EXPECT_EQ(far.coordinates_type, "Z");
}

TEST(MoleculeZMatrix, SearchConnectsTheInputMolecule) {
    const std::vector<Vec3f> hho{{0.96F, 0, 0}, {-0.2466F, 0.9278F, 0}, {0, 0, 0}};
    Molecule_Type m = make_molecule("C", hho, {"H", "H", "O"});
    Molecule_Type z;
    init_err_molec();
    cartesian_to_zmatrix(m, &z);
    ASSERT_FALSE(err_molec);
    EXPECT_TRUE(m.connectivity_ok);
    EXPECT_EQ(m.coordinates_type, "C");
    // The atoms are renumbered H, O, H, so the oxygen (originally third, label A3) now sits in
    // slot 2 and keeps its label.
    EXPECT_EQ(m.atom_labels[1], "A3");  // renumbered H, O, H
    EXPECT_EQ(m.connectivity[2], (Vec3i{2, 1, 0}));
    EXPECT_EQ(z.coordinates_type, "Z");
    EXPECT_NEAR(z.coords[1][0], 0.96F, 1e-6F);
    // The second H-O distance is √(0.2466² + 0.9278²) ≈ 0.96001, hence the looser tolerance.
    EXPECT_NEAR(z.coords[2][0], 0.96F, 1e-4F);
    EXPECT_NEAR(z.coords[2][1], zept::test::angle(hho[0], hho[2], hho[1]), 1e-3);
}

TEST(MoleculeZMatrix, RoundTripsKeepDistancesAnglesAndTorsions) {
    struct Case {
        const char* what;
        std::vector<Vec3f> xyz;
        std::vector<std::string> symbols;
    };
    std::vector<Case> cases{
        {"carbon dioxide, linear", {{0, 0, 0}, {1.16F, 0, 0}, {-1.16F, 0, 0}}, {"C", "O", "O"}},
        {"acetylene, four atoms on a line", {{0, 0, 0}, {1.06F, 0, 0}, {2.26F, 0, 0}, {3.32F, 0, 0}}, {"H", "C", "C", "H"}},
        {"formaldehyde, planar",
         {{0, 0, 0}, {1.21F, 0, 0}, {-0.55F, 0.94F, 0}, {-0.55F, -0.94F, 0}},
         {"C", "O", "H", "H"}},
    };
    // Benzene, planar: a ring of carbons and their hydrogens.
    std::vector<Vec3f> benzene;
    std::vector<std::string> bsym;
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3.0;
        benzene.push_back({static_cast<float>(1.39 * std::cos(a)), static_cast<float>(1.39 * std::sin(a)), 0.0F});
        bsym.push_back("C");
    }
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3.0;
        benzene.push_back({static_cast<float>(2.47 * std::cos(a)), static_cast<float>(2.47 * std::sin(a)), 0.0F});
        bsym.push_back("H");
    }
    cases.push_back({"benzene, planar", benzene, bsym});
    // Fourteen-atom branched molecules from three seeds, with no element symbols.
    for (std::uint32_t seed : {1U, 7U, 42U}) cases.push_back({"generated", generated_molecule(seed, 14), {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Molecule_Type m = make_molecule("C", c.xyz, c.symbols);
        Molecule_Type z, back;
        init_err_molec();
        cartesian_to_zmatrix(m, &z, nullptr, std::nullopt, 1.65F);
        ASSERT_FALSE(err_molec) << err_molec_mess.trimmed();
        // The Z-matrix values are the geometry of the atoms (torsions with
        // the sign opposite to the IUPAC one).
        for (std::size_t i = 1; i < m.coords.size(); ++i) {
            const Vec3i& r = z.connectivity[i];
            const Vec3f& x = m.coords[i];
            // Connectivity references are 1-based, hence k - 1.
            auto at = [&m](int k) { return m.coords[static_cast<std::size_t>(k - 1)]; };
            EXPECT_NEAR(z.coords[i][0], zept::test::distance(x, at(r[0])), 2e-6);
            if (i >= 2) {
                EXPECT_NEAR(z.coords[i][1], zept::test::angle(x, at(r[0]), at(r[1])), 2e-3);
            }
            // Torsions are checked only where the bond angle is not straight (|sin| > 1e-3),
            // because they are undefined for collinear atoms such as carbon dioxide and acetylene.
            if (i >= 3 && std::fabs(std::sin(zept::test::angle(x, at(r[0]), at(r[1])) * M_PI / 180)) > 1e-3) {
                const double t = -zept::test::torsion(x, at(r[0]), at(r[1]), at(r[2]));
                double d = std::fabs(z.coords[i][2] - t);
                // Folds the difference into [0, 180], so 179.99 against -179.99 counts as 0.02,
                // not 359.98.
                d = std::min(d, 360.0 - d);
                EXPECT_LT(d, 2e-2) << "atom " << i + 1;
            }
        }
        zmatrix_to_cartesian(z, &back);
        ASSERT_FALSE(err_molec);
        // The same molecule, in the Z-matrix frame.
        expect_same_shape(m.coords, back.coords, 2e-4);
        // The rebuilt frame puts atom 1 at the origin, atom 2 on the x axis and atom 3 in the xy
        // plane with y ≥ 0.
        EXPECT_EQ(back.coords[0], (Vec3f{0, 0, 0}));
        EXPECT_EQ(back.coords[1][1], 0.0F);
        EXPECT_EQ(back.coords[1][2], 0.0F);
        EXPECT_GE(back.coords[2][1], 0.0F);
        EXPECT_EQ(back.coords[2][2], 0.0F);
    }
}

TEST(MoleculeZMatrix, PlacedMoleculesKeepTheirOrientation) {
    const Cell_Type cell = triclinic();
    Molecule_Type m = make_molecule("C", generated_molecule(5U, 9));
    // Moving the first atom off the origin makes the placement path depend on the cell.
    for (auto& x : m.coords) x = {x[0] - 1.1F, x[1] + 0.4F, x[2] - 0.3F};  // first atom off the origin
    m.in_crystal = true;
    m.centre_xyz = {0.2F, 0.6F, 0.35F};
    m.orientation = {30, 50, 70};
    m.rotation_type = "E";
    Molecule_Type frac;
    init_err_molec();
    cartesian_to_fractional(m, cell, &frac);
    ASSERT_FALSE(err_molec);

    Molecule_Type z, back;
    // With a cell the conversion recomputes the orientation and sets euler_set.
    cartesian_to_zmatrix(m, &z, &cell, std::nullopt, 1.65F);
    ASSERT_FALSE(err_molec) << err_molec_mess.trimmed();
    EXPECT_TRUE(z.euler_set);
    // The new angles are those of the new matrix.
    Mat3f e;
    // Rebuilding the matrix from the stored angles with the "P" convention must give the stored
    // matrix.
    set_euler_matrix("P", z.orientation[0], z.orientation[1], z.orientation[2], e);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[i][j], z.euler_matrix[i][j], 2e-5F);
    zmatrix_to_fractional(z, cell, &back);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(back.coordinates_type, "F");
    for (std::size_t i = 0; i < frac.coords.size(); ++i) expect_near(back.coords[i], frac.coords[i], 2e-5F);

    // Through fractional coordinates and back.
    Molecule_Type z2;
    fractional_to_zmatrix(frac, cell, &z2);
    ASSERT_FALSE(err_molec);
    zmatrix_to_fractional(z2, cell, &back);
    for (std::size_t i = 0; i < frac.coords.size(); ++i) expect_near(back.coords[i], frac.coords[i], 2e-5F);

    // Without a cell the first atom must be at the origin.
    Molecule_Type out;
    cartesian_to_zmatrix(m, &out);
    EXPECT_EQ(err_molec_mess.trimmed(),
              "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
    Molecule_Type near0 = m;
    for (auto& x : near0.coords) x = {x[0] + 1.1F, x[1] - 0.4F, x[2] + 0.3F};
    // 0.001 on each axis still counts as the origin: the conversion succeeds without a cell.
    near0.coords[0] = {0.001F, 0.001F, 0.001F};
    init_err_molec();
    cartesian_to_zmatrix(near0, &out);
    EXPECT_FALSE(err_molec);
    // The molecule centre passes through unchanged.
    EXPECT_EQ(out.centre_xyz, m.centre_xyz);

    // Unplaced: nothing of the placement changes, and there is no way back.
    Molecule_Type free = make_molecule("C", generated_molecule(3U, 5));
    free.orientation = {1, 2, 3};
    cartesian_to_zmatrix(free, &out, nullptr, std::nullopt, 1.65F);
    EXPECT_EQ(out.orientation, (Vec3f{1, 2, 3}));
    EXPECT_FALSE(out.euler_set);
    init_err_molec();
    zmatrix_to_fractional(out, cell);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    EXPECT_EQ(out.coordinates_type, "C");
}

TEST(MoleculeZMatrix, ChainMessages) {
    const Cell_Type cell = triclinic();
    Molecule_Type c = make_molecule("C", {{0, 0, 0}});
    Molecule_Type out;
    init_err_molec();
    spherical_to_zmatrix(c, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates");
    fractional_to_zmatrix(c, cell, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates");
    zmatrix_to_spherical(c, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates");
    zmatrix_to_fractional(c, cell, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates");
    Molecule_Type z;
    z.coordinates_type = "Z";
    zmatrix_to_fractional(z, cell, &out);
    // A Z-typed molecule with no atoms.
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Zmatrix_to_Fractional: No atoms found");
    // Two atoms in spherical coordinates fail in the second step.
    Molecule_Type s = make_molecule("S", {{0, 0, 0}, {1, 90, 0}});
    init_err_molec();
    // The first step succeeds, but two atoms are too few for the Z-matrix step, reported as step
    // II, and the output is cleared.
    spherical_to_zmatrix(s, &out);
    EXPECT_EQ(err_molec_mess.trimmed(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
    EXPECT_EQ(out.natoms, 0);
    // The search runs on the working copy of a chain: the input keeps its order.
    Molecule_Type sph = make_molecule("C", {{0.96F, 0, 0}, {-0.2466F, 0.9278F, 0}, {0, 0, 0}}, {"H", "H", "O"});
    cartesian_to_spherical(sph);
    init_err_molec();
    spherical_to_zmatrix(sph, &out);
    ASSERT_FALSE(err_molec);
    EXPECT_EQ(sph.atom_labels[1], "A2");
    // The search ran on a copy, so the input keeps its order and has no connectivity flag set,
    // while the output is renumbered.
    EXPECT_FALSE(sph.connectivity_ok);
    EXPECT_EQ(out.atom_labels[1], "A3");
}
