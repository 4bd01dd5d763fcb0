// Changes of setting: a given transformation in both conventions, primitive
// cells of centred lattices, and the search for a transformation between two
// cells.
#include "zept_cryst_types.hpp"
#include "zept_math_3d.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cm = zept::crystal_metrics;
using cm::Cell_Type;
using cryst_test::build;
using zept::Mat3f;
using zept::Vec3f;

namespace {

// These tolerances are tighter than those of the conventional-cell tests, since here the
// transformation is given and no axes are searched.
void expect_cell(const Cell_Type& c, const Vec3f& cell, const Vec3f& ang) {
    cryst_test::expect_cell(c, cell, ang, 2e-6, 2e-4);
}

// M G M^T of the old cell is the metric of the new one.
void expect_metric(const Mat3f& m, const Cell_Type& from, const Cell_Type& to) {
    EXPECT_LT(cryst_test::metric_mismatch(m, from, to), 1e-5);
}

}  // namespace

TEST(PrimitiveCell, CentredCubes) {
    const Cell_Type cube = build({10, 10, 10}, {90, 90, 90});
    Cell_Type p;
    Mat3f t;
    cm::get_primitive_cell("F", cube, p, t);
    // The primitive vectors of a face-centred cube of edge 10 are half face diagonals, 10 over the
    // square root of 2 (about 7.071) long and 60 degrees apart.
    const float half_diag = 10 / std::sqrt(2.0F);
    expect_cell(p, {half_diag, half_diag, half_diag}, {60, 60, 60});
    // The rows of t are the new vectors in the old basis. The first is (1/2, 0, 1/2).
    EXPECT_EQ(t[0], (zept::Vec3f{0.5F, 0, 0.5F}));
    cm::get_primitive_cell("I", cube, p, t);
    // A body-centred cube keeps a and b and adds half the body diagonal, 5 times the square root
    // of 3 (about 8.660). Its cosine with a is 50 over (10 times 8.660), that is 1 over the square
    // root of 3, about 54.74 degrees.
    const float w = static_cast<float>(std::acos(1 / std::sqrt(3.0)) * 180 / M_PI);
    expect_cell(p, {10, 10, 5 * std::sqrt(3.0F)}, {w, w, 90});
}

TEST(PrimitiveCell, EveryCentringHalvesOrThirdsTheVolume) {
    struct Case {
        const char* type;
        float ratio;
    };
    const Cell_Type c = build({6.1F, 7.3F, 9.7F}, {90, 104.5F, 90}, "A");
    for (const Case& k : {Case{"A", 2}, Case{"b", 2}, Case{" c", 2}, Case{"I", 2}, Case{"r", 3}, Case{"F", 4}}) {
        SCOPED_TRACE(k.type);
        Cell_Type p;
        Mat3f t;
        cm::get_primitive_cell(k.type, c, p, t);
        EXPECT_FALSE(cm::err_crys);
        EXPECT_NEAR(p.cell_volume, c.cell_volume / k.ratio, 1e-5 * c.cell_volume);
        EXPECT_EQ(p.cart_frame, "C");
        expect_metric(t, c, p);
    }
    // " c" takes the C row of the table.
    Cell_Type p;
    Mat3f t;
    cm::get_primitive_cell(" c", c, p, t);
    // The C-centred second row is (-1/2, 1/2, 0).
    EXPECT_EQ(t[1], (zept::Vec3f{-0.5F, 0.5F, 0}));
}

TEST(PrimitiveCell, PrimitiveOrUnknownLetterCopiesTheCell) {
    const Vec3f sl{0.01F, 0.02F, 0.03F}, sa{0.1F, 0.2F, 0.3F};
    Cell_Type c;
    // Standard deviations are supplied, so that the check below shows they are carried into the
    // copy.
    cm::set_crystal_cell({6, 7, 8}, {90, 100, 90}, c, "A", &sl, &sa);
    // P, an empty string, blanks and an unknown letter all give the identity. The copy keeps frame
    // A and the standard deviations, rather than the frame C that a real change of setting writes.
    for (const char* type : {"P", "", "  ", "Z"}) {
        Cell_Type p;
        Mat3f t{};
        cm::get_primitive_cell(type, c, p, t);
        EXPECT_EQ(t, cm::identity);
        EXPECT_EQ(p.cart_frame, "A");
        EXPECT_EQ(p.cell_std, sl);
        EXPECT_EQ(p.Cr_Orth_cel, c.Cr_Orth_cel);
    }
}

TEST(ChangeSetting, RowAndColumnConventionsAgree) {
    const Cell_Type c = build({5, 6, 7}, {80, 95, 100}, "A");
    // The determinant is 1 times 2, minus 1 times 0, plus 0, which gives 2. The new cell therefore
    // doubles the volume.
    const Mat3f m{{{1, 1, 0}, {0, 1, 0}, {-1, 0, 2}}};
    Cell_Type rows, cols, lower;
    cm::change_setting_cell(c, m, rows);
    // The IT kind takes the transposed matrix, so passing the transpose of m gives the same cell
    // as m in the row convention. The lower-case "it" is read the same way.
    cm::change_setting_cell(c, zept::math_3d::transposed(m), cols, "IT");
    cm::change_setting_cell(c, zept::math_3d::transposed(m), lower, "it");
    EXPECT_EQ(rows.cell, cols.cell);
    EXPECT_EQ(rows.angles, cols.angles);
    EXPECT_EQ(rows.cell, lower.cell);
    EXPECT_EQ(rows.cart_frame, "C");
    expect_metric(m, c, rows);
    EXPECT_NEAR(rows.cell_volume, 2 * c.cell_volume, 1e-5 * c.cell_volume);
    // Any other kind is the row convention.
    Cell_Type other;
    cm::change_setting_cell(c, m, other, "It");
    EXPECT_EQ(other.cell, rows.cell);
}

// A matrix of determinant 0 or with an element that is not finite is an
// error, the new cell untouched: a flat cell of rounding volume used to pass
// for a cell in a rectangular lattice.
TEST(ChangeSetting, SingularOrNotFiniteMatrixIsAnError) {
    // The first two matrices have a third row that is the sum of the first two, so their
    // determinant is 0. The last matrix has a determinant, 1e30 times 1e30, that lies beyond the
    // range of float.
    const float inf = INFINITY, nan = std::nanf("");
    const Mat3f bad[] = {{{{1, 1, 0}, {1, -1, 0}, {2, 0, 0}}}, {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
                         {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}},
                         {{{1e30F, 0, 0}, {0, 1e30F, 0}, {0, 0, 1}}}};
    // Both a rectangular cell and an oblique cell are tried with every bad matrix, in both
    // conventions.
    for (const Vec3f& ang : {Vec3f{90, 90, 90}, Vec3f{80, 95, 100}}) {
        const Cell_Type c = build({5, 6, 7}, ang, "A");
        for (const Mat3f& m : bad)
            for (const char* kind : {"", "IT"}) {
                Cell_Type n = build({1, 2, 3}, {90, 90, 90}, "A");
                cm::init_err_crys();
                cm::change_setting_cell(c, m, n, kind);
                EXPECT_TRUE(cm::err_crys) << m[0][0] << " " << m[1][1] << " " << kind;
                EXPECT_EQ(cm::err_crys_mess.trimmed(), " The transformation matrix is singular or not finite");
                EXPECT_EQ(n.cell, (Vec3f{1, 2, 3}));
            }
    }
}

TEST(TransformationSearch, CubeOntoItselfFindsTheFirstCandidate) {
    const Cell_Type c = build({5, 5, 5}, {90, 90, 90});
    Mat3f m;
    bool ok = false;
    cm::get_transfm_matrix(c, c, m, ok);
    EXPECT_TRUE(ok);
    // A cube maps onto itself through many integral matrices. The search returns diag(-1, -1, 1),
    // a determinant-1 rotation about c.
    EXPECT_EQ(m, (Mat3f{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
}

TEST(TransformationSearch, RecoversTheMatrixOfAGeneralCell) {
    const Cell_Type c = build({5.1F, 6.3F, 7.9F}, {78.5F, 96.2F, 103.7F});
    const Mat3f given[] = {
        {{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {{{1, -1, 1}, {0, 1, 1}, {0, 0, 1}}},
    };
    for (const Mat3f& m : given) {
        Cell_Type d;
        // The target cell is made from c with a known matrix, so the search has to recover exactly
        // that matrix.
        cm::change_setting_cell(c, m, d);
        Mat3f found;
        bool ok = false;
        cm::get_transfm_matrix(c, d, found, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(found, m);  // a general lattice has no other such matrix
    }
}

TEST(TransformationSearch, UnrelatedCellsAreNotFound) {
    const Cell_Type a = build({5, 6, 7}, {90, 90, 90});
    // The two cells differ only in the c length, 7 against 8.5.
    const Cell_Type b = build({5, 6, 8.5F}, {90, 90, 90});
    Mat3f m;
    // ok starts true, so the false seen below must have been written by the search.
    bool ok = true;
    cm::get_transfm_matrix(a, b, m, ok);
    EXPECT_FALSE(ok);
}
