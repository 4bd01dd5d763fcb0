// Jones-symbol texts: reading, the two writers, and round trips over every
// operator of the tabulated settings (fixture from cctbx).
#include "zept_symmetry.hpp"

#include "jones_text.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Mat3f;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

struct Read {
    Mat3i rot;
    Vec3f tr;
};

Read read(std::string_view text) {
    Read r{};
    cs::read_xsym(text, 1, r.rot, &r.tr);
    return r;
}

std::string symbi(const Mat3i& r, const Vec3f& t) {
    Text<40> s;
    cs::get_symsymbi(r, t, s);
    return std::string(s.trimmed());
}

std::string symbr(const Mat3f& m, const Vec3f& t) {
    Text<40> s;
    cs::get_symsymbr(m, t, s);
    return std::string(s.trimmed());
}

Mat3f real(const Mat3i& r) {
    Mat3f m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(r[i][j]);
    return m;
}

}  // namespace

TEST(JonesText, ReadsRotationsAndTranslations) {
    struct Case {
        const char* text;
        Mat3i rot;
        Vec3f tr;
    };
    const Case cases[] = {
        {"x,y+1/2,-z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5F, 0}},
        {"-Y,X-Y,Z+1/3", {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0F / 3.0F}},
        {"1/2+x, 0.25-y, z", {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.5F, 0.25F, 0}},
        {"-1/2+x,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {-0.5F, 0, 0}},
        {"2x,y,z", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
        {"12x,y,z", {{{12, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
        {"x+5/12,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {5.0F / 12.0F, 0, 0}},
        {"1/2-2x,y,z", {{{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5F, 0, 0}},
        {"x*y*z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
        // Signs in a row multiply, where cctbx refuses them.
        {"x+-1/2,--y,-+z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {-0.5F, 0, 0}},
        {"+-x,y,z", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
        {" -x , -y+.75 ,  z-1 ", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0.75F, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = read(c.text);
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(r.rot, c.rot);
        EXPECT_EQ(r.tr, c.tr);
    }
}

TEST(JonesText, ReadsFromTheStartPositionAndWithoutTranslation) {
    Mat3i rot;
    cs::read_xsym("SYMM -x,y,-z+1/2", 6, rot);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(rot, (Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
}

TEST(JonesText, MalformedTextsGiveTheErrorStateAndMessage) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"x,y      ", " The above operator is wrong: x,y      "},
        {"x", " The above operator is wrong: x"},
        {"x,,z", " Blank operator field"},
        {"x,y,", " Blank operator field"},
        {",y,z", " Blank operator field"},
        {"", " Blank operator field"},
        {"   ", " Blank operator field"},
        {"x,y,q", " Invalid character... q in Sym. Op."},
        {"x,y,z;", " Invalid character... ; in Sym. Op."},
        {"a+x,y,z", " Invalid character... a in Sym. Op."},
        // A character beyond ASCII is quoted whole: a minus sign (U+2212) and
        // a one-half (U+00BD) as texts copied from a paper write them; a
        // Latin-1 byte stays one byte.
        {"\xE2\x88\x92x,y,z", " Invalid character... \xE2\x88\x92 in Sym. Op."},
        {"x+\xC2\xBD,y,z", " Invalid character... \xC2\xBD in Sym. Op."},
        {"x+\xBD,y,z", " Invalid character... \xBD in Sym. Op."},
        {"x+2/0,y,z", " The above operator is wrong: x+2/0,y,z"},
        {"2/0", " The above operator is wrong: 2/0"},
        {"x,x,z", " The above operator is wrong: x,x,z"},
        {"x,y,0", " The above operator is wrong: x,y,0"},
        // Said otherwise than cctbx says it: three digits of a coefficient,
        // and a second denominator.
        {"100x,y,z", " The above operator is wrong: 100x,y,z"},
        {"1/2/3+x,y,z", " The above operator is wrong: 1/2/3+x,y,z"},
        // A NUL character is no end of the text.
        {std::string("x,y,z\0,z", 8), std::string(" Invalid character... ") + '\0' + " in Sym. Op."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        read(c.text);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), zept::trim_right(c.message));
        read("x,y,z");  // the next reading starts with a clear report
        EXPECT_FALSE(cs::err_symm);
    }
    // What was read before the failure stays.
    const auto r = read("-y,x,q");
    EXPECT_EQ(r.rot, (Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 0}}}));
    // A long text is cut to the width of the message.
    read(std::string(200, 'x'));
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.view(), (" The above operator is wrong: " + std::string(120, 'x')));
}

// Texts written every way, and texts that say more or less than an
// operator (coefficients of two digits, terms that add up, a dangling sign,
// text after the third component, a fractional coefficient), against cctbx:
// each reads as cctbx reads it, or is refused where cctbx refuses it, with a
// message that quotes the text.
TEST(JonesText, ReadWholeOrRefusedAsCctbxReadsThem) {
    const auto rows = fx::rows("symmetry_operator_texts.tsv");
    ASSERT_GT(rows.size(), 40U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        const auto r = read(row[0]);
        if (row[1] == "refused") {
            ASSERT_TRUE(cs::err_symm);
            const auto m = cs::err_symm_mess.trimmed();
            EXPECT_TRUE(m.starts_with(" Invalid character... ") || m == " Blank operator field" ||
                        m == " The above operator is wrong: " + std::string(zept::trim_right(row[0])))
                << m;
            continue;
        }
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(r.rot, fx::rotation(row[1]));
        EXPECT_EQ(r.tr, fx::translation(row[2]));
    }
}

TEST(JonesText, IntegerWriterExamples) {
    EXPECT_EQ(symbi({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 1.0F / 3.0F}), "-y,x-y,z+1/3");
    EXPECT_EQ(symbi({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5F, 0.5F, 0.5F}), "-x+1/2,-y+1/2,-z+1/2");
    EXPECT_EQ(symbi({{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, -0.25F}), "x,-y,z-1/4");
    EXPECT_EQ(symbi({{{0, 1, 0}, {2, 0, 0}, {0, 0, 1}}}, {0, 0, 0}), "y,2x,z");
    const Mat3i id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(symbi(id, {0.0001F, 0, 0}), "x,y,z");
    EXPECT_EQ(symbi(id, {1, 0, 0}), "x+1,y,z");
    EXPECT_EQ(symbi(id, {1.0F / 25.0F, 0, 0}), "x***/**,y,z");
    EXPECT_EQ(symbi(id, {5.0F / 12.0F, -10.0F, 0}), "x+5/12,y-10,z");
    EXPECT_EQ(symbi({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0, 0}), "x,,z");
    EXPECT_EQ(symbi({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {0, 0.5F, 0}), "x,1/2,z");
    EXPECT_EQ(symbi({{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {-0.75F, 0, 0}), "-3/4,y,z");
    // Coefficients beyond one digit are asterisks; wide components are kept whole.
    EXPECT_EQ(symbi({{{10, 0, 0}, {0, 10, 0}, {1, -10, 0}}}, {0, 0, 0}), "*x,*y,x**y");
    EXPECT_EQ(symbi({{{-2, -2, -1}, {0, 1, 0}, {0, 0, 1}}}, {0.5F, 0, 0}), "-2x-2y-z+1/2,y,z");
    // The output is cut to its width.
    Text<5> shortText;
    cs::get_symsymbi({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.5F, 0, 0}, shortText);
    EXPECT_EQ(shortText.view(), "-x+1/");
}

TEST(JonesText, RealWriterExamples) {
    EXPECT_EQ(symbr({{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0.25F, 0}), "x,1/4,0");
    EXPECT_EQ(symbr({{{1, 0.5F, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "x+y/2,y,z");
    EXPECT_EQ(symbr({{{-0.5F, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}), "-x/2,y,z");
    EXPECT_EQ(symbr({{{0, 2.0F / 3.0F, 0}, {0, -0.25F, 0}, {0, 0, 1}}}, {0, 0, 0}), "2y/3,-y/4,z");
    // What no one-digit fraction fits takes two digits instead of asterisks.
    EXPECT_EQ(symbr({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1.0F / 12.0F, 0, -0.5F}), "x+1/12,y,z-1/2");
    EXPECT_EQ(symbr({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 11.0F / 12.0F}), "-x,y,z+11/12");
    EXPECT_EQ(symbr({{{5.0F / 12.0F, 0, 0}, {0, 10, 0}, {0, 0, 1}}}, {0, 0, 0}), "5x/12,10y,z");
    EXPECT_EQ(symbr({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1.0F / 25.0F, 0, 0}), "x***/**,y,z");
    EXPECT_EQ(symbr({{{1, -1, 0}, {1, 0, 0}, {0, 0, 0}}}, {0, 0, -0.5F}), "x-y,x,-1/2");
    EXPECT_EQ(symbr({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}), "0,0,0");
}

TEST(JonesText, IsXyz) {
    for (const char* t : {"x", "Y", "z  ", "X "}) EXPECT_TRUE(cs::is_xyz(t)) << t;
    for (const char* t : {"", " x", "xy", "a", "u"}) EXPECT_FALSE(cs::is_xyz(t)) << t;
}

// Every operator of the 530 tabulated settings: text -> operator -> text with
// both writers, against cctbx's rotation, translation and text.
TEST(JonesText, RoundTripsEveryOperatorOfTheTabulatedSettings) {
    const auto rows = fx::rows("symmetry_operators.tsv");
    ASSERT_GT(rows.size(), 1000U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        const auto r = read(row[0]);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(r.rot, fx::rotation(row[1]));
        EXPECT_EQ(r.tr, fx::translation(row[2]));
        EXPECT_EQ(symbi(r.rot, r.tr), row[0]);
        EXPECT_EQ(symbr(real(r.rot), r.tr), row[0]);
    }
}

// Texts made of the characters the reader knows, and a few it does not: every
// one either reads into an operator of non-zero determinant or fails with one
// of the three messages.
TEST(JonesText, ArbitraryTextsNeverBreakTheReader) {
    static constexpr char alphabet[] = "xyzXYZ+-*/.,0123456789 q,,//";
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245U + 12345U, (seed >> 16) & 0x7fff; };
    for (int n = 0; n < 20000; ++n) {
        std::string text(next() % 24, ' ');
        for (char& c : text) c = alphabet[next() % (sizeof(alphabet) - 1)];
        const auto r = read(text);
        if (cs::err_symm) {
            const auto m = cs::err_symm_mess.trimmed();
            EXPECT_TRUE(m.starts_with(" Invalid character... ") || m == " Blank operator field" ||
                        m.starts_with(" The above operator is wrong: "))
                << text << " -> " << m;
        } else {
            EXPECT_NE(zept::test::determinant(r.rot), 0)
                << text;
            for (float t : r.tr) EXPECT_TRUE(std::isfinite(t)) << text;
            symbi(r.rot, r.tr);
        }
    }
}
