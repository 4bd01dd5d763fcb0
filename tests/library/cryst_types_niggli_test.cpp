// Niggli reduction against an independent reference on lattices of every
// Bravais type in random settings, the transformation it returns, its entry
// points and its failures.
#include "zept_cryst_types.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cm = zept::crystal_metrics;
using cm::Cell_Type;
using cryst_test::build;
using cm::Niggli_Mat;
using zept::Mat3f;
using zept::Vec3f;

namespace {

struct NiggliCase {
    std::string lattice;
    double conv_volume = 0;
    Vec3f cell{}, angles{};
    std::array<double, 6> reduced{};
};

std::vector<NiggliCase> niggli_cases() {
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/cryst_types_niggli.tsv");
    std::vector<NiggliCase> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        NiggliCase k;
        s >> k.lattice >> k.conv_volume;
        for (float& x : k.cell) s >> x;
        for (float& x : k.angles) s >> x;
        for (double& x : k.reduced) s >> x;
        if (s) out.push_back(k);
    }
    EXPECT_GT(out.size(), 300U);
    return out;
}

void expect_reduced(const Vec3f& cell, const Vec3f& ang, const std::array<double, 6>& ref) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell[i], ref[i], 2e-4 * ref[i]) << "length " << i + 1;
        EXPECT_NEAR(ang[i], ref[3 + i], 0.02) << "angle " << i + 1;
    }
}

// M G M^T of the input equals the reduced metric, M integral with det 1.
void expect_maps(const Mat3f& m, const Cell_Type& in, const Cell_Type& out) {
    double det = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], std::round(m[i][j]));
    det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    EXPECT_EQ(det, 1.0);
    EXPECT_LT(cryst_test::metric_mismatch(m, in, out), 2e-5);
}

}  // namespace

TEST(Niggli, AgreesWithTheReferenceForEveryBravaisType) {
    for (const NiggliCase& k : niggli_cases()) {
        SCOPED_TRACE(k.lattice + " " + std::to_string(k.cell[0]) + " " + std::to_string(k.cell[1]) + " " +
                     std::to_string(k.cell[2]) + " " + std::to_string(k.angles[0]) + " " +
                     std::to_string(k.angles[1]) + " " + std::to_string(k.angles[2]));
        float a = k.cell[0], b = k.cell[1], c = k.cell[2];
        float al = k.angles[0], be = k.angles[1], ga = k.angles[2];
        cm::niggli_cell_params(a, b, c, al, be, ga);
        // The six constants are refused when one angle comes within a degree
        // of the sum of the other two.
        if (ga + 1 > al + be || be + 1 > al + ga || al + 1 > be + ga) {
            EXPECT_TRUE(cm::err_crys);
        } else {
            ASSERT_FALSE(cm::err_crys) << cm::err_crys_mess.trimmed();
            expect_reduced({a, b, c}, {al, be, ga}, k.reduced);
        }

        // The record form, with the transformation that maps input onto output.
        Cell_Type in = build(k.cell, k.angles), out;
        Mat3f m{};
        cm::niggli_cell_type(in, nullptr, &out, &m);
        ASSERT_FALSE(cm::err_crys);
        expect_reduced(out.cell, out.angles, k.reduced);
        expect_maps(m, in, out);
    }
}

TEST(Niggli, EntryPointsAgree) {
    const auto cases = niggli_cases();
    for (std::size_t n = 0; n < cases.size(); n += 7) {
        const NiggliCase& k = cases[n];
        SCOPED_TRACE(k.lattice);
        const Cell_Type in = build(k.cell, k.angles);
        Cell_Type by_type = in;
        cm::niggli_cell_type(by_type);
        ASSERT_FALSE(cm::err_crys);

        zept::Vec<float, 6> abc{k.cell[0], k.cell[1], k.cell[2], k.angles[0], k.angles[1], k.angles[2]};
        Cell_Type by_abc;
        cm::Niggli_Point point{};
        cm::niggli_cell_abc(abc, &point, &by_abc);
        ASSERT_FALSE(cm::err_crys);
        expect_reduced({abc[0], abc[1], abc[2]}, {abc[3], abc[4], abc[5]}, k.reduced);
        EXPECT_NEAR(point[0], by_abc.GD[0][0] / by_abc.GD[2][2], 1e-5);
        EXPECT_NEAR(point[4], 2 * by_abc.GD[0][1] / by_abc.GD[2][2], 1e-4);

        // Basis vectors: the columns of the orthogonalisation matrix.
        Vec3f va, vb, vc;
        for (int i = 0; i < 3; ++i) {
            va[i] = in.Cr_Orth_cel[i][0];
            vb[i] = in.Cr_Orth_cel[i][1];
            vc[i] = in.Cr_Orth_cel[i][2];
        }
        Cell_Type by_vect;
        Mat3f m{};
        cm::niggli_cell_vect(va, vb, vc, nullptr, &by_vect, &m);
        ASSERT_FALSE(cm::err_crys);
        expect_reduced(by_vect.cell, by_vect.angles, k.reduced);
        expect_reduced(by_type.cell, by_type.angles, k.reduced);
        expect_maps(m, in, by_vect);
        EXPECT_EQ(by_vect.cart_frame, "C");
    }
}

TEST(Niggli, WorkedExampleAndReducedCellUnchanged) {
    float a = 5, b = 6, c = 7, al = 80, be = 95, ga = 100;
    cm::niggli_cell_params(a, b, c, al, be, ga);
    EXPECT_FALSE(cm::err_crys);
    EXPECT_FLOAT_EQ(a, 5.0F);
    EXPECT_FLOAT_EQ(b, 6.0F);
    EXPECT_FLOAT_EQ(c, 7.0F);
    EXPECT_NEAR(al, 80.0F, 1e-4);
    EXPECT_NEAR(be, 85.0F, 1e-4);
    EXPECT_NEAR(ga, 80.0F, 1e-4);

    Cell_Type cell = build({5, 6, 7}, {80, 85, 80}), out;
    Mat3f m{};
    cm::niggli_cell_type(cell, nullptr, &out, &m);
    EXPECT_FALSE(cm::err_crys);
    EXPECT_EQ(m, cm::identity);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out.cell[i], cell.cell[i]);
        EXPECT_NEAR(out.angles[i], cell.angles[i], 1e-4);
    }
}

TEST(Niggli, CoplanarBasisRunsIntoTheIterationLimit) {
    // Lengths 2 and three angles of 120 degrees: the basis is flat.
    Niggli_Mat n{{{4, 4, 4}, {-2, -2, -2}}};
    cm::init_err_crys();
    cm::niggli_cell_nigglimat(n);
    EXPECT_TRUE(cm::err_crys);
    EXPECT_EQ(cm::err_crys_mess, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    EXPECT_NE(n, (Niggli_Mat{{{4, 4, 4}, {-2, -2, -2}}}));  // the last values are left
}

TEST(Niggli, AllZeroMatrixComesBackUnchanged) {
    Niggli_Mat n{};
    cm::init_err_crys();
    cm::Niggli_Point point{};
    cm::niggli_cell_nigglimat(n, &point);
    EXPECT_FALSE(cm::err_crys);
    EXPECT_EQ(n, Niggli_Mat{});
}

TEST(Niggli, RefusedInputs) {
    float a = 5, b = 6, c = 7, al = 60, be = 60, ga = 125;
    cm::niggli_cell_params(a, b, c, al, be, ga);
    EXPECT_TRUE(cm::err_crys);
    EXPECT_EQ(cm::err_crys_mess, " The provided angles cannot set a unit cell!");
    EXPECT_EQ(ga, 125.0F);

    Cell_Type out;
    out.cell = {1, 2, 3};
    cm::niggli_cell_vect({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &out);
    EXPECT_TRUE(cm::err_crys);
    EXPECT_EQ(cm::err_crys_mess, " The three input vectors are nor linearly independent!");
    EXPECT_EQ(out.cell, (Vec3f{1, 2, 3}));

    // Products that are not finite end no reduction as if it were done: an
    // error, with the Niggli matrix as given and no result written.
    const float inf = INFINITY, nan = std::nanf("");
    for (const Niggli_Mat& given : {Niggli_Mat{{{nan, 4, 4}, {1, 1, 1}}}, Niggli_Mat{{{4, 4, 4}, {1, -inf, 1}}}}) {
        Niggli_Mat n = given;
        cm::Niggli_Point point{7, 7, 7, 7, 7};
        zept::Mat3f trans{};
        cm::init_err_crys();
        cm::niggli_cell_nigglimat(n, &point);
        EXPECT_TRUE(cm::err_crys);
        EXPECT_EQ(cm::err_crys_mess, " The Niggli matrix is not finite!");
        EXPECT_EQ(point, (cm::Niggli_Point{7, 7, 7, 7, 7}));
        EXPECT_EQ(std::memcmp(&n, &given, sizeof n), 0);
        cm::niggli_cell_nigglimat(n, &point, &out, &trans);
        EXPECT_EQ(out.cell, (Vec3f{1, 2, 3}));
        EXPECT_EQ(trans, zept::Mat3f{});
    }
    cm::niggli_cell_vect({inf, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, &out);
    EXPECT_EQ(cm::err_crys_mess, " The Niggli matrix is not finite!");
    EXPECT_EQ(out.cell, (Vec3f{1, 2, 3}));
}

// The tolerance follows the size of the cell: a cell of long vectors, whose
// product of squared lengths is beyond single precision, is reduced as its
// scaled-down copy is, and a negative squared length is refused rather than
// passed off as reduced.
TEST(Niggli, ToleranceOfLongVectorsAndNegativeLengths) {
    for (float length : {1.0F, 1e7F}) {
        zept::Vec<float, 6> abc{length, length, length, 90, 90, 30};
        cm::init_err_crys();
        cm::niggli_cell_abc(abc);
        EXPECT_FALSE(cm::err_crys) << length;
        EXPECT_NEAR(abc[0] / length, 0.517638F, 1e-5F) << length;
        EXPECT_NEAR(abc[5], 105.0F, 1e-3F) << length;
    }
    Niggli_Mat n{{{-1, 2, 3}, {0.5F, 0.5F, 0.5F}}};
    const Niggli_Mat given = n;
    cm::Niggli_Point point{7, 7, 7, 7, 7};
    cm::init_err_crys();
    cm::niggli_cell_nigglimat(n, &point);
    EXPECT_TRUE(cm::err_crys);
    EXPECT_EQ(cm::err_crys_mess, " The Niggli matrix has a negative squared length!");
    EXPECT_EQ(point, (cm::Niggli_Point{7, 7, 7, 7, 7}));
    EXPECT_EQ(n, given);
}

// Six constants are a cell only with lengths above zero and angles inside
// (0, 180) degrees: the cosine of 200 degrees is that of 160, and a reduction
// of it would pass off a cell that was never given.  Nothing is written.
TEST(Niggli, ConstantsOutsideTheirRangeAreRefused) {
    const float inf = INFINITY, nan = std::nanf("");
    const char* const angles = " The provided angles cannot set a unit cell!";
    const char* const lengths = " Bad cell parameters ";
    const struct {
        zept::Vec<float, 6> abc;
        const char* message;
    } cases[] = {
        {{5, 6, 7, 90, 90, 200}, angles}, {{5, 6, 7, 90, 90, 400}, angles}, {{5, 6, 7, 90, 90, 1e7F}, angles},
        {{5, 6, 7, 90, 90, 180}, angles}, {{5, 6, 7, 0, 90, 90}, angles},   {{5, 6, 7, 90, -30, 90}, angles},
        {{5, 6, 7, nan, 90, 90}, angles}, {{5, 6, 7, 90, 90, inf}, angles}, {{nan, 6, 7, 90, 90, 90}, lengths},
        {{5, inf, 7, 90, 90, 90}, lengths}, {{5, 6, -7, 90, 90, 90}, lengths}, {{0, 6, 7, 90, 90, 90}, lengths},
    };
    for (const auto& k : cases) {
        zept::Vec<float, 6> abc = k.abc;
        Cell_Type out;
        out.cell = {1, 2, 3};
        cm::Niggli_Point point{7, 7, 7, 7, 7};
        Mat3f trans{};
        cm::init_err_crys();
        cm::niggli_cell_abc(abc, &point, &out, &trans);
        EXPECT_TRUE(cm::err_crys) << abc[0] << " " << abc[5];
        EXPECT_EQ(cm::err_crys_mess, k.message);
        EXPECT_EQ(std::memcmp(&abc, &k.abc, sizeof abc), 0);
        EXPECT_EQ(out.cell, (Vec3f{1, 2, 3}));
        EXPECT_EQ(point, (cm::Niggli_Point{7, 7, 7, 7, 7}));
        EXPECT_EQ(trans, Mat3f{});
    }
    // Just inside the range the constants reduce.
    zept::Vec<float, 6> abc{5, 6, 7, 90, 90, 179.5F};
    cm::init_err_crys();
    cm::niggli_cell_abc(abc);
    EXPECT_FALSE(cm::err_crys) << cm::err_crys_mess.trimmed();
}
