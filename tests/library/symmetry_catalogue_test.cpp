// Lookups in the rotation catalogue, Seitz symbols, the operator description
// and magnetic operator texts.
#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::rot;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

// Sets the axes flag for one test and restores it.
struct Axes {
    // The member initializer runs before the constructor body, so saved holds the flag as it was
    // before this test. The destructor then restores it even when an expectation fails.
    bool saved = cs::hexa;
    explicit Axes(bool hex) { cs::hexa = hex; }
    ~Axes() { cs::hexa = saved; }
};

// Parses op with read_xsym into a rotation and translation. write_sym then prints them to unit 31,
// which is bound to a temporary file named after the process id. The file is read back in binary
// mode, so the line endings stay exactly as written, and then removed. The unit is closed before
// the file is read.
std::string written_by_write_sym(int num, std::string_view op, float phase, bool magnetic) {
    const auto path = (std::filesystem::temp_directory_path() /
                       ("zept_write_sym_" + std::to_string(::getpid()) + ".txt")).string();
    Mat3i r;
    Vec3f t;
    cs::read_xsym(op, 1, r, &t);
    zept::io::open_file(31, path, zept::io::Access::replace);
    cs::write_sym(31, num, r, t, phase, magnetic);
    zept::io::close_unit(31);
    std::ifstream in(path, std::ios::binary);
    std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return s;
}

}  // namespace

// The search looks only at rows first..last of the catalogue. A match gives the row number, a
// match with the negated row gives minus that number, and no match gives 0 with err_symm set. For
// example, inversion against rows 1..24 matches minus row 1, the identity.
TEST(RotationCatalogue, SearchopFindsSignedRows) {
    int s = 99;
    cs::searchop(rot("x,y,z"), 1, 36, s);
    EXPECT_EQ(s, 1);
    cs::searchop(rot("x,y,z"), 25, 36, s);
    EXPECT_EQ(s, 25);
    cs::searchop(rot("-x,-y,-z"), 1, 24, s);
    EXPECT_EQ(s, -1);
    EXPECT_FALSE(cs::err_symm);
    cs::searchop(rot("-y,x-y,z"), 25, 36, s);
    EXPECT_EQ(s, 26);
    cs::searchop(rot("y,-x+y,-z"), 25, 36, s);  // minus row 26
    EXPECT_EQ(s, -26);

    // The message names the group whose rows were searched: rows 1..24 give P m -3 m, rows 25..36
    // give P 6/m m m, and an empty range (first 5, last 2) names both.
    const char* stem = " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group ";
    cs::searchop(rot("-y,x-y,z"), 1, 24, s);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), std::string(stem) + "P m -3 m");
    cs::searchop(rot("-y,x,z"), 25, 36, s);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), std::string(stem) + "P 6/m m m");
    cs::searchop(rot("x,y,z"), 5, 2, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), std::string(stem) + "P m -3 m or P 6/m m m");
    // With bounds of -5 and 99 the identity is still found at row 1.
    cs::searchop(rot("x,y,z"), -5, 99, s);  // rows outside the catalogue are not read
    EXPECT_EQ(s, 1);
}

// get_symel writes the element symbol with its location. get_symkov writes the symbol, an arrow
// and the catalogue row, so inversion appears as h25. trimmed drops only trailing blanks, so the
// leading blank before -1 stays.
TEST(RotationCatalogue, SymbolsOfRotations) {
    const Axes cubic(false);
    Text<14> el;
    cs::get_symel(rot("-x,-y,z"), el);
    EXPECT_EQ(el.view(), "  2 ( 0, 0, z)");
    cs::get_symel(rot("x,y,-z"), el);
    EXPECT_EQ(el.view(), "  m ( x, y, 0)");
    Text<21> kov;
    cs::get_symkov(rot("x,y,z"), kov);
    EXPECT_EQ(kov.view(), "  1            ->  h1");
    // A buffer wider than the 21 characters gets the same text, padded on the right.
    Text<30> longer;
    cs::get_symkov(rot("-x,-y,-z"), longer);
    EXPECT_EQ(longer.trimmed(), " -1            -> h25");

    cs::get_symel(rot("-y,x-y,z"), el);  // not a cubic operation
    EXPECT_TRUE(cs::err_symm);
    EXPECT_TRUE(el.is_blank());
}

// decodmatmag writes the image of (Mx,My,Mz) under a rotation, padded to 19 characters. A matrix
// that matches no catalogue row sets err_symm and leaves the text blank.
TEST(RotationCatalogue, MagneticImages) {
    Text<19> m;
    {
        const Axes cubic(false);
        cs::decodmatmag(rot("-x,-y,-z"), m);
        EXPECT_EQ(m.view(), "(-Mx,-My,-Mz)      ");
        cs::decodmatmag(rot("-y,x-y,z"), m);  // found among the hexagonal rows only
        EXPECT_EQ(m.view(), "(   -My, Mx-My, Mz)");
    }
    const Axes hex(true);
    cs::decodmatmag(rot("-y,x-y,z"), m);
    EXPECT_EQ(m.view(), "(   -My, Mx-My, Mz)");
    cs::decodmatmag(rot("x,y,z"), m);
    EXPECT_EQ(m.view(), "( Mx, My, Mz)      ");
    cs::decodmatmag(rot("x,2y,z"), m);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_TRUE(m.is_blank());
}

// Coordinates are named u, v and w and fill the matrix columns like x, y and z, so u,-w,v gives
// the rows (1,0,0), (0,0,-1) and (0,1,0). A leading MSYM or dsym: label, leading blanks, and '*'
// separators are accepted. A phase that is no number, such as abc, reads as 0 without an error.
// phase starts at -1 so the first check shows it is overwritten.
TEST(RotationCatalogue, ReadsMagneticOperators) {
    Mat3i r;
    float phase = -1;
    cs::read_msymm("MSYM -u,-v,w,1.0", r, phase);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(r, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(phase, 1.0F);

    cs::read_msymm("u,v,w,abc", r, phase);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(r, (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(phase, 0.0F);

    cs::read_msymm("  u,-w,v,0.5", r, phase);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(r, (Mat3i{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}));
    EXPECT_EQ(phase, 0.5F);

    cs::read_msymm("dsym:v*u*-w, -0.25", r, phase);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(r, (Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}));
    EXPECT_EQ(phase, -0.25F);

    struct Case {
        const char* text;
        const char* message;
    };
    // A missing phase field, any letter other than u, v or w, a digit in a coordinate field, and
    // empty or blank-separated fields each have their own message.
    const Case cases[] = {
        {"u,v,w", " The above operator is wrong u,v,w"},
        {"u,v,x,0", " Invalid character... x in Sym. Op."},
        {"u,v,1,0", " Invalid character... 1 in Sym. Op."},
        {"u,v,\xE2\x88\x92w,0", " Invalid character... \xE2\x88\x92 in Sym. Op."},
        {"u,,w,0", " Blank operator field u,,w,0"},
        {"u v w", " Blank operator field u v w"},
        {"", " Blank operator field"},
    };
    for (const auto& c : cases) {
        cs::read_msymm(c.text, r, phase);
        EXPECT_TRUE(cs::err_symm) << c.text;
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
    }
}

// Row num gives the rotation text, and each translation component is written as a fraction in a
// field of four characters: 0.5 becomes 1/2, -0.25 becomes -1/4 and 1 becomes 1. A component of
// 0.1, which has no such fraction, leaves its field out. A row number past the current axes' rows
// (49 for cubic, 25 for hexagonal) gives a blank text.
TEST(RotationCatalogue, SeitzSymbols) {
    Text<27> s;
    {
        const Axes cubic(false);
        cs::get_seitz(1, {0.5F, 0, -0.25F}, s);
        EXPECT_EQ(s.trimmed(), "{ x, y, z| 1/2  0 -1/4}");
        cs::get_seitz(1, {0.1F, 0, 0}, s);
        EXPECT_EQ(s.trimmed(), "{ x, y, z|  0   0 }");
        cs::get_seitz(2, {0, 0, 1}, s);
        EXPECT_EQ(s.trimmed(), "{-x,-y, z|  0   0  1  }");
        cs::get_seitz(49, {0, 0, 0}, s);
        EXPECT_TRUE(s.is_blank());
    }
    const Axes hex(true);
    Text<30> h;
    cs::get_seitz(2, {0, 0, 1.0F / 3.0F}, h);
    EXPECT_EQ(h.trimmed(), "{  -y, x-y, z|  0   0  1/3}");
    cs::get_seitz(25, {0, 0, 0}, h);
    EXPECT_TRUE(h.is_blank());
}

// Each line holds the number (width 4), the element symbol with its location, the h row, the
// operator text as given and the Seitz symbol, ended by CR LF. A magnetic operator adds a second
// line with the bracketed number, the moment image and the phase to four decimals.
TEST(RotationCatalogue, WriteSymDescribesAnOperator) {
    {
        const Axes cubic(false);
        EXPECT_EQ(written_by_write_sym(1, "x,y,z", 0, false),
                  "   1 ::   1 ::  h1 :: x,y,z :: { x, y, z|  0   0   0 }\r\n");
        EXPECT_EQ(written_by_write_sym(12, "-x,-y,-z+1/2", 0.5F, true),
                  "  12 ::  -1 :: h25 :: -x,-y,-z+1/2 :: {-x,-y,-z|  0   0  1/2}\r\n"
                  "      (12): (-Mx,-My,-Mz) MPhas:       0.5000\r\n");
    }
    const Axes hex(true);
    EXPECT_EQ(written_by_write_sym(3, "-y,x-y,z+1/3", -1.0F, true),
              "   3 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}\r\n"
              "      ( 3): (   -My, Mx-My, Mz) MPhas:      -1.0000\r\n");
}
