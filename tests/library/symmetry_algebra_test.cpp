// Operator algebra: equality, membership, inverse, product and equivalence
// modulo the lattice, checked against cctbx's products and inverses.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

// EXPECT, not ASSERT, so an operator text the reader rejects still returns whatever was written.
cs::Sym_Op_Type op(std::string_view text) {
    cs::Sym_Op_Type o;
    cs::read_xsym(text, 1, o.rot, &o.tr);
    EXPECT_FALSE(cs::err_symm) << text;
    return o;
}

// Converts the operator back to text, trimmed, for string comparison.
std::string text_of(const cs::Sym_Op_Type& o) {
    Text<40> s;
    cs::get_symsymbi(o.rot, o.tr, s);
    return std::string(s.trimmed());
}

}  // namespace

TEST(OperatorAlgebra, ProductAppliesTheSecondFirst) {
    // product_symop(a, b) applies b first. b sends z to z+1/2, and a's rotation keeps z, giving
    // -y,x-y,z+1/2. A pure z shift commutes with this rotation, so the reversed order agrees.
    EXPECT_EQ(text_of(cs::product_symop(op("-y,x-y,z"), op("x,y,z+1/2"))), "-y,x-y,z+1/2");
    EXPECT_EQ(text_of(cs::product_symop(op("x,y,z+1/2"), op("-y,x-y,z"))), "-y,x-y,z+1/2");
    // Translations are summed without reduction, so 3/4 + 3/4 stays 1.5.
    const auto sq = cs::product_symop(op("x,y,z+3/4"), op("x,y,z+3/4"));
    EXPECT_EQ(sq.tr, (Vec3f{0, 0, 1.5F}));
    // b gives (x+1/4,-y,z), and a then gives -(x+1/4), -y+1/2, -z.
    EXPECT_EQ(text_of(cs::product_symop(op("-x,y+1/2,-z"), op("x+1/4,-y,z"))), "-x-1/4,-y+1/2,-z");
}

TEST(OperatorAlgebra, InverseOfAnOperator) {
    const auto o = op("-y,x-y,z+1/3");
    Mat3i r;
    Vec3f t;
    // The inverse of (R,t) is (R⁻¹, -R⁻¹t). Here R⁻¹ keeps z, so t = (0,0,1/3) becomes (0,0,-1/3).
    cs::inverse_symm(o.rot, o.tr, r, t);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(r, (Mat3i{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}));
    EXPECT_EQ(t, (Vec3f{0, 0, -1.0F / 3.0F}));
    EXPECT_EQ(text_of({r, t}), "-x+y,-x,z-1/3");

    // A zero middle row makes the matrix singular, so the error is flagged and both outputs are
    // zeroed.
    cs::inverse_symm({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0.5F, 0.5F, 0.5F}, r, t);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Inversion Matrix Failed");
    EXPECT_EQ(r, Mat3i{});
    EXPECT_EQ(t, Vec3f{});

    // A translation that is not finite has no inverse either.
    cs::inverse_symm(o.rot, {0, NAN, 0}, r, t);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), "Inversion of an operator whose translation is not finite");
    EXPECT_EQ(r, Mat3i{});
    EXPECT_EQ(t, Vec3f{});
}

// Products and inverses of operators of every tabulated setting, against
// exact rational arithmetic (cctbx).
TEST(OperatorAlgebra, ProductsAndInversesAgreeWithExactArithmetic) {
    // Each row holds operators a and b, the rotation and exact translation of their product, and
    // then the rotation and translation of a's inverse.
    const auto rows = fx::rows("symmetry_products.tsv");
    ASSERT_GT(rows.size(), 1000U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0] + " * " + row[1]);
        const auto a = op(row[0]);
        const auto b = op(row[1]);
        const auto p = cs::product_symop(a, b);
        EXPECT_EQ(p.rot, fx::rotation(row[2]));
        const auto pt = fx::translation_exact(row[3]);
        // 2e-6 allows for float rounding against the exact fractions.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.tr[i], pt[i], 2e-6);

        Mat3i r;
        Vec3f t;
        cs::inverse_symm(a.rot, a.tr, r, t);
        ASSERT_FALSE(cs::err_symm);
        EXPECT_EQ(r, fx::rotation(row[4]));
        const auto it = fx::translation_exact(row[5]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], it[i], 2e-6);
        // The inverse undoes the operator.
        const auto id = cs::product_symop({r, t}, a);
        EXPECT_EQ(text_of(id), "x,y,z");
    }
}

TEST(OperatorAlgebra, EqualityWithinTheTranslationTolerance) {
    auto a = op("x,y,z+1/2");
    auto b = a;
    // A difference of 1e-4 counts as equal and 3e-4 does not, so the tolerance lies between them.
    b.tr[2] = 0.5F + 1.0e-4F;
    EXPECT_TRUE(cs::equal_symop(a, b));
    b.tr[2] = 0.5F + 3.0e-4F;
    EXPECT_FALSE(cs::equal_symop(a, b));
    // Whole-cell differences are not absorbed here, unlike in equiv_symop.
    EXPECT_FALSE(cs::equal_symop(op("x,y,z"), op("x,y,z+1")));
    EXPECT_FALSE(cs::equal_symop(op("x,y,z"), op("-x,y,z")));
}

TEST(OperatorAlgebra, IsNewOp) {
    const std::vector<cs::Sym_Op_Type> list{op("x,y,z"), op("-x,-y,z"), op("-x,y+1/2,-z"), op("x,-y,-z")};
    // The count limits how many leading entries are searched. 0 searches none, 2 stops before the
    // match at index 2, and 4 finds it.
    EXPECT_TRUE(cs::is_new_op(op("-x,y+1/2,-z"), 0, list));
    EXPECT_FALSE(cs::is_new_op(op("-x,y+1/2,-z"), 4, list));
    EXPECT_TRUE(cs::is_new_op(op("-x,y+1/2,-z"), 2, list));
    // Same rotation but no y translation, so it matches no entry.
    EXPECT_TRUE(cs::is_new_op(op("-x,y,-z"), 4, list));
    EXPECT_FALSE(cs::is_new_op(op("-x,y+1/2,-z"), 99, list));  // the count is bounded by the list
}

TEST(OperatorAlgebra, EquivalenceModuloTheLattice) {
    const auto e = op("x,y,z");
    const auto c = op("x+1/2,y+1/2,z");
    // C centring adds (1/2,1/2,0), which relates e and c; P and A have no such vector.
    EXPECT_TRUE(cs::equiv_symop(e, c, "C"));
    EXPECT_FALSE(cs::equiv_symop(e, c, "P"));
    EXPECT_FALSE(cs::equiv_symop(e, c, "A"));
    for (const char* l : {"P", "A", "C", "I", "R", "F"}) {
        // Whole-cell shifts are equivalent in every lattice, and a different rotation is
        // equivalent in none.
        EXPECT_TRUE(cs::equiv_symop(e, op("x+1,y,z-2"), l)) << l;
        EXPECT_FALSE(cs::equiv_symop(e, op("-x,y,z"), l)) << l;
    }
}
