// Rotation orders and crystal systems, against cctbx for every operator and
// every point group of the tabulated settings.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::rot;
namespace fx = symmetry_fixture;
using zept::Mat3i;
using zept::Text;

TEST(CrystalSystem, AxesRotationExamples) {
    struct Case {
        const char* op;
        int order;
    };
    const Case cases[] = {{"x,y,z", 1},  {"-x,-y,-z", -1}, {"x,y,-z", -2}, {"-y,x,z", 4},
                          {"-y,x-y,z", 3}, {"x-y,x,z", 6},  {"y,-x,-z", -4}, {"-x+y,-x,-z", -6}};
    for (const auto& c : cases) EXPECT_EQ(cs::axes_rotation(rot(c.op)), c.order) << c.op;
    // A matrix of determinant zero is no rotation and gets order 0, as does one with the wrong
    // trace or determinant below.
    EXPECT_EQ(cs::axes_rotation(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}), 0);
    EXPECT_EQ(cs::axes_rotation(Mat3i{{{-1, 1, 0}, {1, -2, 0}, {0, 0, 1}}}), 0);  // trace -2, det +1
    EXPECT_EQ(cs::axes_rotation(Mat3i{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 0);
}

// Column 1 of each row is the operator text, column 3 its order as cctbx gives it (negative for an
// improper operator), and column 0 labels a failure.
TEST(CrystalSystem, AxesRotationOfEveryTabulatedOperator) {
    for (const auto& row : fx::rows("symmetry_operators.tsv"))
        EXPECT_EQ(cs::axes_rotation(fx::rotation(row[1])), std::stoi(row[3])) << row[0];
}

TEST(CrystalSystem, SmallLists) {
    int sys = 0;
    Text<3> letter = "???";
    const Mat3i list[] = {rot("x,y,z"), rot("-x,-y,z"), rot("-x,y,-z"), rot("x,-y,-z")};
    // The four operators of point group 222 give system 3 and the letter "o" padded with blanks to
    // the three characters of the output.
    cs::get_crystal_system_r_op(4, list, sys, letter);
    EXPECT_EQ(sys, 3);
    EXPECT_EQ(letter.view(), "o  ");
    cs::get_crystal_system_r_op(1, list, sys, letter);
    EXPECT_EQ(sys, 1);
    EXPECT_EQ(letter, "a");
    // A count of zero reads no operators, yet still reports system 1, as the identity alone does.
    cs::get_crystal_system_r_op(0, list, sys, letter);
    EXPECT_EQ(sys, 1);

    const Text<10> texts[] = {"x,y,z", "-x,y,-z"};
    Text<1> l;
    cs::get_crystal_system_r_st(2, texts, sys, l);
    EXPECT_EQ(sys, 2);
    EXPECT_EQ(l, "m");
}

TEST(CrystalSystem, OrderZeroLeavesTheOutputs) {
    int sys = 42;
    Text<1> letter = "q";
    // The error flag is cleared first, so a set flag below can only come from this call.
    cs::init_err_symm();
    const Mat3i list[] = {rot("x,y,z"), Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}};
    // The second matrix has order 0, so the call sets the error and returns before writing either
    // output.
    cs::get_crystal_system_r_op(2, list, sys, letter);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Axes rotation wrong");
    EXPECT_EQ(sys, 42);
    EXPECT_EQ(letter, "q");
}

// The point group of each tabulated setting, without its inversion images,
// names the crystal system that cctbx gives.
TEST(CrystalSystem, EveryTabulatedSetting) {
    const auto rows = fx::rows("symmetry_groups.tsv");
    // Row column 0 is the Hall symbol, column 1 the crystal system name and column 2 the operators
    // without their inversion images.
    ASSERT_EQ(rows.size(), 530U);
    for (const auto& row : rows) {
        const auto ops = fx::split(row[2], ';');
        std::vector<Text<20>> texts(ops.begin(), ops.end());
        int sys = 0;
        Text<1> letter;
        cs::get_crystal_system_r_st(static_cast<int>(texts.size()), texts, sys, letter);
        // Systems are numbered from 1, so sys - 1 indexes sys_cry; this assertion keeps that index
        // in range.
        ASSERT_GE(sys, 1);
        EXPECT_EQ(zept::symmetry_tables::sys_cry[sys - 1].trimmed(), row[1]) << row[0];
    }
}

TEST(CrystalSystem, InversionImagesHideTheCubicSystem) {
    for (const auto& row : fx::rows("symmetry_groups.tsv")) {
        if (row[0] != "-F 4vw 2vw 3") continue;  // F d -3 m
        std::vector<Mat3i> rots;
        for (const auto& t : fx::split(row[2], ';')) rots.push_back(rot(t));
        const std::size_t n = rots.size();
        ASSERT_EQ(n, 24U);
        int sys = 0;
        Text<1> letter;
        // The 24 listed operators of F d -3 m read as system 7.
        cs::get_crystal_system_r_op(24, rots, sys, letter);
        EXPECT_EQ(sys, 7);
        for (std::size_t k = 0; k < n; ++k) {
            Mat3i m = rots[k];
            for (auto& r : m)
                for (auto& e : r) e = -e;
            rots.push_back(m);
        }
        // With the 24 negated copies added, the same group no longer reads as system 7.
        cs::get_crystal_system_r_op(48, rots, sys, letter);
        EXPECT_NE(sys, 7);
        // Only the first matching row is checked; reaching the end of the loop means the group was
        // never found.
        return;
    }
    FAIL() << "F d -3 m is not in the fixture";
}
