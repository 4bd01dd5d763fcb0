// The Hermann-Mauguin symbol interpreter: worked examples, syntax errors and
// the character classes.  Every tabulated symbol is checked against cctbx in
// symmetry_spacegroup_table_test.cpp.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::op_list;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

struct Hms {
    int system = -9, centre = -9, lattice = -9, nops = -9;
    // Room for 48 operators; only the first nops entries of rots and trs are filled and read.
    std::array<Mat3i, 48> rots{};
    std::array<Vec3f, 48> trs{};
    Text<2> lattice_symbol = "??";

    explicit Hms(std::string_view symbol) {
        cs::get_so_from_hms(system, centre, lattice, nops, rots, trs, lattice_symbol, symbol);
    }
    // Joins the first nops operators into one "x,y,z; ..." text, so a whole list is compared as a
    // single string.
    std::string ops() const { return op_list(rots, trs, nops); }
};

}  // namespace

// The lattice codes here pair with the letters: P gives 1, C 4, I 5, R 6 and F 7. Centre is 1 for
// the acentric symbols and 2 for the centric ones, and a centric list leaves out the inversion
// partners: "P -1" lists only x,y,z, and "P 21/C" lists two of its four operators. Centring
// translations are not listed either, so "C M C A" shows four.
TEST(HermannMauguin, WorkedExamples) {
    struct Case {
        const char* symbol;
        int system, lattice, centre;
        const char* lattice_symbol;
        const char* ops;
    };
    const Case cases[] = {
        {"P 21/C", 2, 1, 2, "mP", "x,y,z; -x,y+1/2,-z+1/2"},
        {"p 21/c", 2, 1, 2, "mP", "x,y,z; -x,y+1/2,-z+1/2"},
        {"  P 21/C", 2, 1, 2, "mP", "x,y,z; -x,y+1/2,-z+1/2"},
        {"P 1 21/C 1", 2, 1, 2, "mP", "x,y,z; -x,y+1/2,-z+1/2"},
        {"P 1 1 21/B", 2, 1, 2, "mP", "x,y,z; -x,-y+1/2,z+1/2"},
        {"P 21/B 1 1", 2, 1, 2, "mP", "x,y,z; x+1/2,-y+1/2,-z"},
        {"P 1 1 2/N", 2, 1, 2, "mP", "x,y,z; -x+1/2,-y+1/2,z"},
        {"P 1", 1, 1, 1, "aP", "x,y,z"},
        {"P -1", 1, 1, 2, "aP", "x,y,z"},
        {"P 21 21 21", 3, 1, 1, "oP", "x,y,z; x+1/2,-y+1/2,-z; -x,y+1/2,-z+1/2; -x+1/2,-y,z+1/2"},
        {"P 21 21 2", 3, 1, 1, "oP", "x,y,z; x+1/2,-y+1/2,-z; -x+1/2,y+1/2,-z; -x,-y,z"},
        {"P C A 21", 3, 1, 1, "oP", "x,y,z; -x+1/2,y,z+1/2; x+1/2,-y,z; -x,-y,z+1/2"},
        {"P N M A", 3, 1, 2, "oP", "x,y,z; x+1/2,-y+1/2,-z+1/2; -x,y+1/2,-z; -x+1/2,-y,z+1/2"},
        {"P N N N", 3, 1, 2, "oP", "x,y,z; x,-y+1/2,-z+1/2; -x+1/2,y,-z+1/2; -x+1/2,-y+1/2,z"},
        {"C M C A", 3, 4, 2, "oC", "x,y,z; x+1/2,-y+1/2,-z; -x+1/2,y,-z+1/2; -x,-y+1/2,z+1/2"},
        {"F D D D", 3, 7, 2, "oF", "x,y,z; x,-y+1/4,-z+1/4; -x+1/4,y,-z+1/4; -x+1/4,-y+1/4,z"},
        {"P 43 21 2", 4, 1, 1, "tP",
         "x,y,z; -y+1/2,x+1/2,z+3/4; -x,-y,z+1/2; y+1/2,-x+1/2,z+1/4; y,x,-z; x+1/2,-y+1/2,-z+1/4; -y,-x,-z+1/2; "
         "-x+1/2,y+1/2,-z+3/4"},
        {"I 41/A M D", 4, 5, 2, "tI",
         "x,y,z; -y+1/4,x+3/4,z+1/4; -x+1/2,-y,z+1/2; y+1/4,-x+1/4,z+3/4; -x,y,z; y+3/4,x+3/4,z+1/4; x+1/2,-y,z+1/2; "
         "-y+3/4,-x+1/4,z+3/4"},
        {"R -3 C", 5, 6, 2, "hR", "x,y,z; -y,x-y,z; -x+y,-x,z; -y,-x,z+1/2; -x+y,y,z+1/2; x,x-y,z+1/2"},
        {"P 63/M M C", 6, 1, 2, "hP",
         "x,y,z; x-y,x,z+1/2; -y,x-y,z; -x,-y,z+1/2; -x+y,-x,z; y,-x+y,z+1/2; -y,-x,z; -x,-x+y,z+1/2; -x+y,y,z; "
         "y,x,z+1/2; x,x-y,z; x-y,-y,z+1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Hms h(c.symbol);
        // The error flag and message are module state, so they are read right after the
        // interpreter runs.
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(h.system, c.system);
        EXPECT_EQ(h.lattice, c.lattice);
        EXPECT_EQ(h.centre, c.centre);
        EXPECT_EQ(h.lattice_symbol, c.lattice_symbol);
        EXPECT_EQ(h.ops(), c.ops);
    }
}

TEST(HermannMauguin, CubicFdMinus3mHasTheInversionAtTheOrigin) {
    // nops 24 is the 192 general positions of F d -3 m divided by 4 lattice points and by 2 for
    // the inversion.
    const Hms h("F D -3 M");
    EXPECT_EQ(h.system, 7);
    EXPECT_EQ(h.lattice, 7);
    EXPECT_EQ(h.lattice_symbol, "cF");
    EXPECT_EQ(h.centre, 2);
    ASSERT_EQ(h.nops, 24);
    // The list comes in blocks: the first four carry the quarter shifts of the glides, y,z,x
    // starts index 4 and z,x,y index 8, then y,x,z starts index 12 and x,z,y index 20.
    const std::string all = h.ops();
    // Cutting the text at "; y,z,x" keeps exactly the first block of four.
    EXPECT_EQ(all.substr(0, all.find("; y,z,x")), "x,y,z; x,-y+1/4,-z+1/4; -x+1/4,y,-z+1/4; -x+1/4,-y+1/4,z");
    // subspan(k) with a count of 1 renders operator k alone.
    EXPECT_EQ(op_list(std::span(h.rots).subspan(4), std::span(h.trs).subspan(4), 1), "y,z,x");
    EXPECT_EQ(op_list(std::span(h.rots).subspan(8), std::span(h.trs).subspan(8), 1), "z,x,y");
    EXPECT_EQ(op_list(std::span(h.rots).subspan(12), std::span(h.trs).subspan(12), 2), "y,x,z; -y+1/4,x,-z+1/4");
    EXPECT_EQ(op_list(std::span(h.rots).subspan(20), std::span(h.trs).subspan(20), 4),
              "x,z,y; x,-z+1/4,-y+1/4; -x+1/4,-z+1/4,y; -x+1/4,z,-y+1/4");
    // The lattice the driver reads afterwards.
    EXPECT_EQ(cs::nlat, 4);
    // Both nlat and lat_ch stay set after the call, just as latsym leaves them for an F lattice.
    EXPECT_EQ(cs::lat_ch, "F");
}

TEST(HermannMauguin, SymbolsThatNameNoGroupStillGiveOperators) {
    // Three fourfold axes name no real group, yet the interpreter raises no error and still
    // reports a tetragonal system with 8 operators.
    const Hms h("P 4 4 4");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(h.system, 4);
    EXPECT_EQ(h.nops, 8);
    // Only the first 20 characters count.
    const Hms cut("P 1 21/C 1          X");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cut.ops(), "x,y,z; -x,y+1/2,-z+1/2");
}

TEST(HermannMauguin, Errors) {
    // The two messages about an axis next to a plane break their text with a carriage return
    // before the last phrase.
    const std::string within = std::string(1, '\r') + " within the same symmetry direction";
    struct Case {
        const char* symbol;
        std::string message;
    };
    const Case cases[] = {
        {"x 21/c", " Wrong space-group symbol: x 21/c"},
        {"  X 2", " Wrong space-group symbol:   X 2"},
        {"", " Wrong space-group symbol: "},
        {"   ", " Wrong space-group symbol:    "},
        {"P 5", " The fivefold axis is not allowed"},
        {"P 12", " Screw axis: 1 2 not allowed"},
        {"P 22", " The symbol: 2 has been repeated within the same symmetry direction"},
        {"P E", " The symbol: E is not allowed"},
        {"P 2/M/C", " There is more than one plane within the same symmetry direction"},
        {"P 2M 2 2", " A rotation axis cannot be immediately followed by a plane" + within},
        {"P M2 2 2", " A mirror plane cannot be immediately followed by a rotation axis" + within},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Hms h(c.symbol);
        EXPECT_TRUE(cs::err_symm);
        // Trailing blanks are dropped on both sides before comparing.
        EXPECT_EQ(cs::err_symm_mess.trimmed(), std::string(zept::trim_right(c.message)));
        // Whatever failed, the list is the identity alone.
        EXPECT_EQ(h.nops, 1);
        EXPECT_EQ(h.ops(), "x,y,z");
    }
    // A syntax error comes after the system and the lattice are known.
    const Hms h("P 22");
    EXPECT_EQ(h.system, 2);
    EXPECT_EQ(h.lattice, 1);
    EXPECT_EQ(h.lattice_symbol, "mP");
}

TEST(HermannMauguin, CharacterClasses) {
    // is_axis takes one digit from 1 to 6, with trailing blanks allowed; 0, 7, letters, the empty
    // string and two digits are refused.
    for (const char* c : {"1", "6", "3 "}) EXPECT_TRUE(cs::is_axis(c)) << c;
    for (const char* c : {"0", "7", "A", "", "12"}) EXPECT_FALSE(cs::is_axis(c)) << c;
    // is_plane takes upper-case letters only, with trailing blanks allowed; E, P, lower case,
    // digits and the empty string are refused.
    for (const char* c : {"A", "D", "N", "M "}) EXPECT_TRUE(cs::is_plane(c)) << c;
    for (const char* c : {"E", "P", "a", "1", ""}) EXPECT_FALSE(cs::is_plane(c)) << c;
    // is_digit accepts "12" but refuses "90", and unlike is_axis it refuses a digit followed by a
    // blank.
    for (const char* c : {"0", "9", "12"}) EXPECT_TRUE(cs::is_digit(c)) << c;
    for (const char* c : {"a", "1 ", "90"}) EXPECT_FALSE(cs::is_digit(c)) << c;

    // Each row of Hm_Parts holds the four characters of one symmetry direction, blank-filled. Rows
    // set earlier stay in place, so each later check sees all of them: "65", then "41/A" pass, and
    // adding "AB" to the middle row gives two planes in one direction.
    cs::Hm_Parts parts;
    for (auto& row : parts) row.fill(' ');
    parts[0] = {'6', '5', ' ', ' '};
    cs::check_symbol_hm(parts);
    EXPECT_FALSE(cs::err_symm);
    parts[2] = {'4', '1', '/', 'A'};
    cs::check_symbol_hm(parts);
    EXPECT_FALSE(cs::err_symm);
    parts[1] = {'A', 'B', ' ', ' '};
    cs::check_symbol_hm(parts);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " There is more than one plane within the same symmetry direction");
}
