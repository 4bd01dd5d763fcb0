// Symmetry-translation codes.
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

namespace cs = zept::crystallographic_symmetry;
using zept::Text;
using zept::Vec3f;

TEST(SymmetryCodes, Written) {
    struct Case {
        int num;
        Vec3f t;
        const char* code;
    };
    const Case cases[] = {
        {2, {1, 0, 0}, "_2.655"},    {1, {-1, 0, 1}, "_1.456"}, {1, {0, 0, 0}, ""},
        {3, {0, 0, 0}, "_3"},        {12, {0, 0, 1}, "_12.556"}, {0, {1, 0, 0}, ""},
        {-4, {0, 0, 0}, ""},         {2, {0.4F, 0, 0}, "_2"},    {2, {6, 0, 0}, "_2.*55"},
        {2, {-5, 4, -6}, "_2.09*"},  {1, {0.5F, 0, 0}, "_1.655"}, {999, {-1, -1, -1}, "_999.444"},
        {1000, {0, 0, 0}, "_***"},
    };
    for (const auto& c : cases) {
        Text<8> code = "garbage!";
        cs::write_symtrans_code(c.num, c.t, code);
        EXPECT_EQ(code, c.code) << c.num;
    }
    Text<4> shortCode;
    cs::write_symtrans_code(12, {0, 0, 1}, shortCode);
    EXPECT_EQ(shortCode.view(), "_12.");
}

// A blank code reads as operator 1 with no translation. Leading blanks and a missing underscore
// are accepted.
TEST(SymmetryCodes, Read) {
    struct Case {
        const char* code;
        int num;
        Vec3f t;
    };
    const Case cases[] = {
        {"_2.655", 2, {1, 0, 0}},   {"_3", 3, {0, 0, 0}},          {"        ", 1, {0, 0, 0}},
        {"  _12.556", 12, {0, 0, 1}}, {"_1.456", 1, {-1, 0, 1}},   {"7", 7, {0, 0, 0}},
        {"_2.655  9", 2, {1, 0, 0}},  // only 8 characters are read
    };
    for (const auto& c : cases) {
        int num = -9;
        Vec3f t{9, 9, 9};
        cs::read_symtrans_code(c.code, num, t);
        EXPECT_EQ(num, c.num) << c.code;
        EXPECT_EQ(t, c.t) << c.code;
    }
}

// A number that cannot be read ends the process with status 2 instead of setting err_symm.
TEST(SymmetryCodesDeathTest, AnUnreadableNumberEndsTheProcess) {
    int num;
    Vec3f t;
    EXPECT_EXIT(cs::read_symtrans_code("_x", num, t), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(cs::read_symtrans_code("_.655", num, t), testing::ExitedWithCode(2), "");
}
