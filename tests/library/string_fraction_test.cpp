// Fraction texts: fractions in lowest terms within the tolerance, integral
// values and their field widths, values no fraction fits, translations, and
// the search order under a coarser tolerance.
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zept::string_utilities;
using zept::Text;

namespace {

// The text starts as "old" so that each expectation also shows that all six characters are
// overwritten and not merely prefixed.
std::string two(float v) {
    Text<6> t("old");
    get_fraction_2dig(v, t);
    return t.str();
}

// Four columns is the width of a one-digit fraction such as "+7/8", so the padding in the expected
// texts shows exactly what the writer fills.
std::string one(float v) {
    Text<4> t("old");
    get_fraction_1dig(v, t);
    return t.str();
}

}  // namespace

// Each case pairs an input with the whole six-column text, trailing blanks included. A sign column
// comes first, and a positive zero leaves it blank. Stars fill the text when no fraction is
// accepted: 12.5 is starred while 11.5 gives 23/2. Integral values that do not fit are starred as
// well: 100 gives "+**", and -100 gives "***".
TEST(Fraction, TwoDigits) {
    struct Case {
        float v;
        std::string text;
    } cases[] = {
        {0.5F, "+1/2  "},
        {-0.25F, "-1/4  "},
        {1.5F, "+3/2  "},
        {0.75F, "+3/4  "},
        {5.0F / 12.0F, "+5/12 "},
        {23.0F / 24.0F, "+23/24"},
        {1.0F / 24.0F, "+1/24 "},
        {11.5F, "+23/2 "},
        {-2.0F / 3.0F, "-2/3  "},
        {12.5F, "***/**"},
        {0.3333F, "***/**"},   // farther than the tolerance from 1/3
        {0.33333F, "+1/3  "},
        {1.0F, "+1    "},
        {10.0F, "+10   "},
        {100.0F, "+**   "},
        {0.0F, " 0    "},
        {-1.0F, "-1    "},
        {-10.0F, "-10   "},
        {-100.0F, "***   "},
        {10.0F - 5.0e-6F, "+*    "},  // integral, but below 10: one digit
        {5.0e-6F, "+0    "},
        {-5.0e-6F, " 0    "},
    };
    // The input value is streamed into the failure message so that a failing case names its input.
    for (const auto& c : cases) EXPECT_EQ(two(c.v), c.text) << c.v;
}

TEST(Fraction, OneDigit) {
    struct Case {
        float v;
        std::string text;
    } cases[] = {
        {0.5F, "+1/2"},
        {4.5F, "+9/2"},
        {-7.0F / 8.0F, "-7/8"},
        {5.5F, "**/*"},
        {1.0F / 12.0F, "**/*"},
        {3.0F, "+3  "},
        {-3.0F, "-3  "},
        {0.0F, " 0  "},
        {10.0F, "+*  "},
        {-10.0F, "**  "},
    };
    for (const auto& c : cases) EXPECT_EQ(one(c.v), c.text) << c.v;
}

// The output width comes only from the Text size: Text<3> keeps the first three characters "+5/",
// and Text<8> pads with blanks.
TEST(Fraction, OutputTextsAreCutOrPadded) {
    Text<3> short_text;
    get_fraction_2dig(5.0F / 12.0F, short_text);
    EXPECT_EQ(short_text.view(), "+5/");
    Text<8> long_text;
    get_fraction_1dig(0.5F, long_text);
    EXPECT_EQ(long_text.view(), "+1/2    ");
}

// The one-digit form gives each component four columns between the parentheses and commas, which
// is sixteen characters in all. The two-digit form is compact and blank-padded, so Text<8> cuts it
// after "(1/2,1/2".
TEST(Fraction, Translations) {
    Text<16> t1;
    frac_trans_1dig({0.5F, 0.0F, -0.25F}, t1);
    EXPECT_EQ(t1.view(), "( 1/2, 0  ,-1/4)");
    frac_trans_1dig({1.0F, 0.0F, 0.0F}, t1);
    EXPECT_EQ(t1.view(), "( 1  , 0  , 0  )");
    frac_trans_1dig({0.5F, 0.5F, 0.5F}, t1);
    EXPECT_EQ(t1.view(), "( 1/2, 1/2, 1/2)");
    frac_trans_1dig({0.1F, 0.0F, 12.0F}, t1);
    EXPECT_EQ(t1.view(), "(**/*, 0  , *  )");

    Text<22> t2;
    frac_trans_2dig({0.5F, 0.0F, -0.25F}, t2);
    EXPECT_EQ(t2.trimmed(), "(1/2,0,-1/4)");
    frac_trans_2dig({1.0F / 3.0F, 2.0F / 3.0F, 1.0F / 6.0F}, t2);
    EXPECT_EQ(t2.trimmed(), "(1/3,2/3,1/6)");
    frac_trans_2dig({0.0F, 0.0F, 0.0F}, t2);
    EXPECT_EQ(t2.view(), "(0,0,0)               ");
    frac_trans_2dig({5.0F / 24.0F, -11.0F / 12.0F, 0.3333F}, t2);
    EXPECT_EQ(t2.trimmed(), "(5/24,-11/12,***/**)");
    Text<8> cut;
    frac_trans_2dig({0.5F, 0.5F, 0.5F}, cut);
    EXPECT_EQ(cut.view(), "(1/2,1/2");
}

// The tolerance is global. Here 0.3 lies 0.0333 from 1/3, which is within 0.04. Only EXPECTs come
// before set_epsg_default, so the default is restored for later tests even when one of them fails.
TEST(Fraction, CoarserToleranceTakesTheFirstPairInSearchOrder) {
    zept::math_general::set_epsg(0.04F);
    EXPECT_EQ(two(0.3F), "+1/3  ");  // before 3/10, which is exact
    EXPECT_EQ(one(0.3F), "+1/3");
    zept::math_general::set_epsg_default();
    EXPECT_EQ(two(0.3F), "+3/10 ");
}
