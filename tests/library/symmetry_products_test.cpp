// Operator products reduced into the cell, on records and on texts, and the
// relations that a rotation imposes on the displacement parameters.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
using zept::Mat3i;
using zept::Text;
using zept::Vec;
using zept::Vec3f;
using symmetry_fixture::op;

TEST(OperatorProduct, SecondAppliedFirstTranslationReduced) {
    const auto p = cs::sym_prod(op("x+1/2,y,z"), op("-x,-y,-z"));
    EXPECT_EQ(p.rot, op("-x,-y,-z").rot);
    EXPECT_EQ(p.tr, (Vec3f{0.5F, 0, 0}));

    const auto a = op("-x,y,z+3/4");
    const auto b = op("x,y,z+1/2");
    EXPECT_EQ(cs::sym_prod(a, b).tr, (Vec3f{0, 0, 0.25F}));
    EXPECT_EQ(cs::sym_prod(a, b, true).tr, (Vec3f{0, 0, 0.25F}));
    EXPECT_EQ(cs::sym_prod(a, b, false).tr, (Vec3f{0, 0, 1.25F}));
    // The rotation of the first acts on the translation of the second.
    EXPECT_EQ(cs::sym_prod(op("-y,x,z"), op("x+1/4,y,z")).tr, (Vec3f{0, 0.25F, 0}));
}

TEST(OperatorProduct, OnTextsAsWideAsTheFirst) {
    const Text<20> first = "-y,x-y,z+1/3";
    std::string product(40, '#');
    cs::sym_prod_st(first, "-y,x-y,z+1/3", product);
    EXPECT_EQ(product, std::string("-x+y,-x,z+2/3") + std::string(7, ' ') + std::string(20, '#'));
    cs::sym_prod_st(first, "-x,-y,-z+1/2", product, false);
    EXPECT_EQ(product.substr(0, 20), "y,-x+y,-z+5/6       ");
    cs::sym_prod_st(first, "-x,-y,-z+1/2", product);
    EXPECT_EQ(product.substr(0, 20), "y,-x+y,-z+5/6       ");
    cs::sym_prod_st("x,y,z+1/2", "x,y,z+3/4", product, false);
    EXPECT_EQ(product.substr(0, 9), "x,y,z+5/4");
    EXPECT_EQ(product.substr(9, 11), "+5/6       ");  // the rest of the earlier product

    // A product text narrower than the first is cut at its own width.
    Text<6> narrow;
    cs::sym_prod_st(first, "x,y,z", narrow);
    EXPECT_EQ(narrow.view(), "-y,x-y");
}

TEST(DisplacementRelations, CodesAndMultipliersOfSingleRotations) {
    struct Case {
        const char* op;
        Vec<int, 6> codes;
        Vec<float, 6> mult;
    };
    const Case cases[] = {
        {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
        {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
        {"x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
        {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
        {"-x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
        // A four- or three-fold axis along c leaves 13 and 23 zero: their two
        // equations tie them with opposite signs.
        {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
        {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, -0.5F, 0, 0}},
        {"z,x,y", {1, 1, 1, 4, 4, 5}, {1, 1, 1, 1, 1, 1}},
        {"x-y,x,z", {2, 2, 3, 1, 6, 6}, {1, 1, 1, -0.5F, -1, 0}},
    };
    for (const auto& c : cases) {
        Vec<int, 6> codes;
        Vec<float, 6> mult;
        cs::sym_b_relations_st(c.op, codes, mult);
        EXPECT_FALSE(cs::err_symm) << c.op;
        EXPECT_EQ(codes, c.codes) << c.op;
        EXPECT_EQ(mult, c.mult) << c.op;
    }
}

namespace {

// Follows the codes to a free parameter: the tensor that the relations allow
// for the free values given.
Vec<double, 6> tensor(const Vec<int, 6>& codes, const Vec<float, 6>& mult, const Vec<double, 6>& free) {
    Vec<double, 6> b{};
    for (int k = 0; k < 6; ++k) {
        double f = 1.0;
        int j = k;
        for (int step = 0; step < 6 && !(codes[j] == j + 1 && mult[j] == 1.0F); ++step) {
            f *= mult[j];
            j = codes[j] - 1;
        }
        b[k] = codes[j] == j + 1 && mult[j] == 1.0F ? f * free[j] : 0.0;
    }
    return b;
}

// R^T b R as six values.
Vec<double, 6> transformed(const Mat3i& r, const Vec<double, 6>& b) {
    const double m[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
    double t[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) t[i][j] += r[k][i] * m[k][l] * r[l][j];
    return {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
}

// Number of free parameters of the invariant tensors: 6 minus the rank of
// the invariance equations (Gaussian elimination on the 36 coefficients).
int invariant_dimension(const Mat3i& r) {
    double a[6][6];
    for (int m = 0; m < 6; ++m) {
        Vec<double, 6> e{};
        e[m] = 1.0;
        const auto col = transformed(r, e);
        for (int k = 0; k < 6; ++k) a[k][m] = col[k] - e[k];
    }
    int rank = 0;
    for (int c = 0; c < 6 && rank < 6; ++c) {
        int p = rank;
        for (int i = rank; i < 6; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
        if (std::fabs(a[p][c]) < 1e-9) continue;
        std::swap(a[p], a[rank]);
        for (int i = 0; i < 6; ++i) {
            if (i == rank) continue;
            const double f = a[i][c] / a[rank][c];
            for (int j = 0; j < 6; ++j) a[i][j] -= f * a[rank][j];
        }
        ++rank;
    }
    return 6 - rank;
}

}  // namespace

// The relations of every operation of the cubic and hexagonal holohedries
// describe exactly the tensors the rotation leaves unchanged.
TEST(DisplacementRelations, HolohedryRotationsGiveExactlyTheInvariantTensors) {
    std::vector<std::string> ops;
    for (const char* t : {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y", "z,-x,-y", "-z,-x,y", "-z,x,-y",
                          "y,z,x", "-y,z,-x", "y,-z,-x", "-y,-z,x", "y,x,-z", "-y,-x,-z", "y,-x,z", "-y,x,z",
                          "x,z,-y", "-x,z,y", "-x,-z,-y", "x,-z,y", "z,y,-x", "z,-y,x", "-z,y,x", "-z,-y,-x",
                          "x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-y,z", "y,-x+y,z", "x-y,x,z", "y,x,-z",
                          "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"})
        ops.push_back(t);
    const Vec<double, 6> free{1.1, 1.3, 1.7, 0.19, 0.23, 0.29};
    for (const auto& text : ops) {
        for (int sign : {1, -1}) {
            Mat3i r = symmetry_fixture::rot(text);
            for (auto& row : r)
                for (int& v : row) v *= sign;
            SCOPED_TRACE(text + (sign < 0 ? " inverted" : ""));
            Vec<int, 6> codes;
            Vec<float, 6> mult;
            cs::sym_b_relations_op(r, codes, mult);
            EXPECT_FALSE(cs::err_symm);
            const auto b = tensor(codes, mult, free);
            const auto rb = transformed(r, b);
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(rb[k], b[k], 1e-6) << k;
            int n_free = 0;
            for (int k = 0; k < 6; ++k) n_free += codes[k] == k + 1 && mult[k] == 1.0F;
            EXPECT_EQ(n_free, invariant_dimension(r));
        }
    }
}

TEST(DisplacementRelations, RotationWithoutRelationsSetsTheError) {
    Vec<int, 6> codes;
    Vec<float, 6> mult;
    // A shear: its equations have more than two terms.
    cs::sym_b_relations_op(Mat3i{{{1, 1, 0}, {0, 1, 1}, {0, 0, 1}}}, codes, mult);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Symmetry relations in B Factors are wrong!");
    EXPECT_NE(std::find(codes.begin(), codes.end(), -1), codes.end());
    // The next call clears it.
    cs::sym_b_relations_st("-x,-y,z", codes, mult);
    EXPECT_FALSE(cs::err_symm);
}
