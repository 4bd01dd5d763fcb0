// Molecule records: emptying and sizing, the orientation matrix.
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zept;
using namespace zept::molecular_crystals;

namespace {

void expect_matrix(const Mat3f& m, const Mat3f& want, float tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

// Rz(a) Ry(b) Rz(c) in double precision.
Mat3f rz_ry_rz(double a, double b, double c) {
    const double d = M_PI / 180.0;
    const double ca = std::cos(a * d), sa = std::sin(a * d), cb = std::cos(b * d), sb = std::sin(b * d);
    const double cc = std::cos(c * d), sc = std::sin(c * d);
    const double z1[3][3] = {{ca, -sa, 0}, {sa, ca, 0}, {0, 0, 1}};
    const double y[3][3] = {{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}};
    const double z2[3][3] = {{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}};
    double t[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) t[i][j] += z1[i][k] * y[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += t[i][k] * z2[k][j];
    Mat3f m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
    return m;
}

}  // namespace

TEST(MoleculeInit, WithoutPositiveCountTheRecordIsEmpty) {
    for (std::optional<int> n : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-3}}) {
        Molecule_Type m;
        init_molecule(m, 5);
        m.name = "Benzene";
        m.in_crystal = true;
        m.coordinates_type = "Z";
        init_molecule(m, n);
        EXPECT_EQ(m.natoms, 0);
        EXPECT_TRUE(m.name.is_blank());
        EXPECT_FALSE(m.in_crystal);
        EXPECT_TRUE(m.coordinates_type.is_blank());
        EXPECT_EQ(held_atoms(m), 0U);
        for_each_atom_array(m, [](const auto& v) { EXPECT_TRUE(v.empty()); });
    }
}

TEST(MoleculeInit, SizesEveryPerAtomArrayAndForgetsTheOldAtoms) {
    Molecule_Type m;
    init_molecule(m, 5);
    m.name = "Old";
    m.coords[4] = {1, 2, 3};
    m.euler_matrix[0][0] = 1.0F;
    init_molecule(m, 2);
    EXPECT_EQ(m.natoms, 2);
    EXPECT_TRUE(m.name.is_blank());
    EXPECT_EQ(m.euler_matrix[0][0], 0.0F);
    int arrays = 0;
    for_each_atom_array(m, [&arrays](const auto& v) {
        EXPECT_EQ(v.size(), 2U);
        ++arrays;
    });
    EXPECT_EQ(arrays, 17);
    EXPECT_TRUE(m.atom_labels[1].is_blank());
    EXPECT_TRUE(m.atom_symbols[0].is_blank());
    EXPECT_EQ(m.biso[1], 0.0F);
    EXPECT_EQ(m.occ[0], 0.0F);
    EXPECT_EQ(m.coords[1], (Vec3f{0, 0, 0}));
    EXPECT_EQ(held_atoms(m), 2U);
}

TEST(MoleculeEulerMatrix, PolarAnglesAreRzRyRz) {
    const Mat3f id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Mat3f m;
    set_euler_matrix("E", 0, 0, 0, m);
    expect_matrix(m, id, 1e-6F);
    set_euler_matrix("P", 0, 0, 0, m);
    EXPECT_EQ(m, id);
    set_euler_matrix("P", 90, 0, 0, m);
    expect_matrix(m, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 1e-6F);
    set_euler_matrix("P", 0, 90, 0, m);
    expect_matrix(m, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, 1e-6F);

    // Against a double-precision product, for polar and Euler angles.
    set_euler_matrix("P", 10, 20, 30, m);
    expect_matrix(m, rz_ry_rz(10, 20, 30), 2e-7F);
    set_euler_matrix("E", 10, 20, 30, m);
    expect_matrix(m, rz_ry_rz(100, 20, -60), 2e-7F);
    // Only an upper-case E takes Euler angles.
    Mat3f p;
    set_euler_matrix("e", 10, 20, 30, m);
    set_euler_matrix("P", 10, 20, 30, p);
    EXPECT_EQ(m, p);
}

TEST(MoleculeEulerMatrix, ProductsRoundedAsWritten) {
    // Every product and sum is rounded to single precision where written.
    const float cp = 0.98480775F, sp = 0.17364818F;  // cosd_sp(10), sind_sp(10)
    const float ct = 0.9396926F, st = 0.34202015F;   // 20 degrees
    const float cc = 0.8660254F, sc = 0.5F;          // 30 degrees
    Mat3f m;
    set_euler_matrix("P", 10, 20, 30, m);
    const float p1 = cp * ct;
    const float e11 = p1 * cc - sp * sc;
    EXPECT_EQ(m[0][0], e11);
    EXPECT_EQ(m[1][2], sp * st);
    EXPECT_EQ(m[2][1], st * sc);
}

TEST(MoleculeErrorState, InitClearsFlagAndMessage) {
    detail::fail("Some failure ", "Benzene");
    EXPECT_TRUE(err_molec);
    EXPECT_EQ(err_molec_mess.trimmed(), "Some failure Benzene");
    init_err_molec();
    EXPECT_FALSE(err_molec);
    EXPECT_TRUE(err_molec_mess.is_blank());
}
