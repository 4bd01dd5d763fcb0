// The constant symbol tables: the rotation matrices form the groups they
// stand for and agree with the Jones triplets, and every operation symbol
// describes the operation of its row (order, axis or plane, sense).
#include "zept_sym_table.hpp"
#include "jones_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace st = zept::symmetry_tables;
using zept::Mat3i;
using zept::test::determinant;
using zept::test::multiply;
using zept::test::read_jones;

namespace {

Mat3i matrix_of(std::string_view triplet) {
    const auto op = read_jones(triplet);
    EXPECT_TRUE(op.has_value()) << triplet;
    return op ? op->rot : Mat3i{};
}

Mat3i negated(Mat3i m) {
    for (auto& r : m)
        for (auto& v : r) v = -v;
    return m;
}

std::string left_trimmed(std::string_view s) {
    return std::string(s.substr(std::min(s.size(), s.find_first_not_of(' '))));
}

const Mat3i identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

int order_of(const Mat3i& m) {
    Mat3i p = m;
    for (int n = 1; n <= 6; ++n) {
        if (p == identity) return n;
        p = multiply(p, m);
    }
    return 0;
}

std::array<int, 3> image(const Mat3i& m, const std::array<int, 3>& v) {
    std::array<int, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
    return r;
}

// The closure of rows [first, last) of mod6 under multiplication.
void expect_group(int first, int last) {
    std::vector<Mat3i> g(st::mod6.begin() + first, st::mod6.begin() + last);
    for (const auto& a : g) {
        EXPECT_EQ(determinant(a), 1);
        EXPECT_EQ(std::count(g.begin(), g.end(), a), 1);
        for (const auto& b : g) EXPECT_NE(std::find(g.begin(), g.end(), multiply(a, b)), g.end());
    }
}

// Checks that an International Tables symbol such as " 3+ ( x, x, x)",
// "-4- ( 0, 0, z)", "  m ( x,-x, z)", "  2 ( x,2x, 0)" or " -1" describes the
// operation with matrix r.
void expect_symbol_describes(std::string_view symbol, const Mat3i& r) {
    SCOPED_TRACE(std::string(symbol));
    static const std::regex form(R"(^ *(-?)([12346m])([+-]?) *(\((.*)\))? *$)");
    std::cmatch m;
    ASSERT_TRUE(std::regex_match(symbol.data(), symbol.data() + symbol.size(), m, form));
    const bool inversion = m[1].length() > 0;
    const std::string kind = m[2].str();
    if (kind == "1") {
        EXPECT_EQ(r, inversion ? negated(identity) : identity);
        return;
    }
    ASSERT_TRUE(m[4].matched);
    // the element's points: the columns of the parametric triplet
    const Mat3i locus = matrix_of(m[5].str());
    std::vector<std::array<int, 3>> spans;
    for (int j = 0; j < 3; ++j) {
        const std::array<int, 3> v = {locus[0][j], locus[1][j], locus[2][j]};
        if (v != std::array<int, 3>{0, 0, 0}) spans.push_back(v);
    }
    if (kind == "m") {
        EXPECT_EQ(determinant(r), -1);
        EXPECT_EQ(order_of(r), 2);
        ASSERT_EQ(spans.size(), 2u);
        for (const auto& v : spans) EXPECT_EQ(image(r, v), v);
        return;
    }
    const Mat3i proper = inversion ? negated(r) : r;
    EXPECT_EQ(determinant(proper), 1);
    EXPECT_EQ(order_of(proper), std::stoi(kind));
    ASSERT_EQ(spans.size(), 1u);
    const auto axis = spans[0];
    EXPECT_EQ(image(proper, axis), axis);
    if (kind == "2") {
        EXPECT_EQ(m[3].length(), 0);
        return;
    }
    // sense: a positive turn takes a vector off the axis counter-clockwise
    // when seen from the tip of the axis (the sign of the determinant is the
    // same in the cell and in a Cartesian frame of positive handedness)
    std::array<int, 3> off = {1, 0, 0};
    if (image(proper, off) == off) off = {0, 1, 0};
    const auto turned = image(proper, off);
    const Mat3i cols = {{{axis[0], off[0], turned[0]}, {axis[1], off[1], turned[1]}, {axis[2], off[2], turned[2]}}};
    const int sense = determinant(cols) > 0 ? 1 : -1;
    EXPECT_EQ(m[3].str(), sense > 0 ? "+" : "-");
}

}  // namespace

TEST(SymbolTables, NamesAndLatticeTexts) {
    EXPECT_EQ(st::sys_cry[0], "Triclinic");
    EXPECT_EQ(st::sys_cry[6], "Cubic");
    EXPECT_EQ(st::laue_class[5].view(), "-3 R ");
    EXPECT_EQ(st::laue_class[14], "m3");
    EXPECT_EQ(st::laue_class[15], "m3m");
    EXPECT_EQ(st::point_group[38], "m-3m");
    EXPECT_EQ(st::latt[0], "  P: { 000 }");
    EXPECT_EQ(st::latt[7], "  Z: { 000;  Unconventional Z-centering vectors  }+");
    // each lattice text lists the vectors of its table
    EXPECT_NE(st::latt[5].view().find("2/3 1/3 1/3; 1/3 2/3 2/3"), std::string_view::npos);
}

TEST(SymbolTables, CentringVectors) {
    for (const auto* t : {&st::ltr_a, &st::ltr_b, &st::ltr_c, &st::ltr_i})
        EXPECT_EQ((*t)[0], (zept::Vec3f{0.0F, 0.0F, 0.0F}));
    EXPECT_EQ(st::ltr_a[1], (zept::Vec3f{0.0F, 0.5F, 0.5F}));
    EXPECT_EQ(st::ltr_b[1], (zept::Vec3f{0.5F, 0.0F, 0.5F}));
    EXPECT_EQ(st::ltr_c[1], (zept::Vec3f{0.5F, 0.5F, 0.0F}));
    EXPECT_EQ(st::ltr_i[1], (zept::Vec3f{0.5F, 0.5F, 0.5F}));
    const float third = 1.0F / 3.0F, two_thirds = 2.0F / 3.0F;  // correctly rounded quotients
    EXPECT_EQ(st::ltr_r[1], (zept::Vec3f{two_thirds, third, third}));
    EXPECT_EQ(st::ltr_r[2], (zept::Vec3f{third, two_thirds, two_thirds}));
    EXPECT_EQ(st::ltr_f[3], (zept::Vec3f{0.5F, 0.5F, 0.0F}));
}

TEST(SymbolTables, RotationsFormTheProperRotationGroupsOfTheHolohedries) {
    expect_group(0, 24);
    expect_group(24, 36);
    EXPECT_EQ(st::mod6[0], identity);
    EXPECT_EQ(st::mod6[24], identity);
    EXPECT_EQ(st::mod6[1], (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(st::mod6[25], (Mat3i{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
    for (int n = 0; n < 24; ++n) EXPECT_EQ(st::mod6[n], matrix_of(st::x_oh[n])) << n + 1;
    for (int n = 0; n < 12; ++n) EXPECT_EQ(st::mod6[24 + n], matrix_of(st::x_d6h[n])) << n + 1;
}

TEST(SymbolTables, OperationRowsDescribeOneOperationEach) {
    for (int n = 0; n < 48; ++n) {
        SCOPED_TRACE("m-3m row " + std::to_string(n + 1));
        const Mat3i r = matrix_of(st::x_oh[n]);
        if (n >= 24) {
            EXPECT_EQ(r, negated(matrix_of(st::x_oh[n - 24])));
        }
        expect_symbol_describes(st::intsymoh[n].trimmed(), r);
        EXPECT_EQ(r, matrix_of(st::depmat[n]));
        EXPECT_EQ(std::string(st::magmat[n].trimmed()), [&] {
            std::string s(st::depmat[n].trimmed());
            std::replace(s.begin(), s.end(), 'D', 'M');
            return s;
        }());
        // the Kovalev symbol is h and the Miller-Love number
        const std::string kov = left_trimmed(st::kov_oh[n].trimmed());
        EXPECT_EQ(kov.substr(0, 1), "h");
        EXPECT_EQ(kov.substr(1), left_trimmed(st::ml_oh[n].trimmed()));
    }
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE("6/mmm row " + std::to_string(n + 1));
        const Mat3i r = matrix_of(st::x_d6h[n]);
        if (n >= 12) {
            EXPECT_EQ(r, negated(matrix_of(st::x_d6h[n - 12])));
        }
        expect_symbol_describes(st::intsymd6h[n].trimmed(), r);
        EXPECT_EQ(r, matrix_of(st::depmat[48 + n]));
        EXPECT_EQ(r, matrix_of(st::magmat[48 + n]));
    }
}
