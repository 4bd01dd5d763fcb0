// The printed description of a space group and of its special positions, on
// records assembled by hand.
#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include "group_from_ops.hpp"
#include "unit_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
using group_from_ops::group;
using zept::test::records_of;

namespace {

// Splits at each newline and keeps the text before it; anything after the last newline is dropped.
// So "a\n\nb\n" gives {"a", "", "b"}, and the heading's two leading newlines become two empty
// records.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass cuts the piece between start and the next newline, then moves start past that
    // newline; the loop stops when no newline remains.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A text placed at 1-based columns, blank between.
std::string at(std::initializer_list<std::pair<int, std::string>> pieces) {
    // Pieces are laid in the order given. A later piece that starts inside an earlier one writes
    // over that many of its characters and leaves the rest. For example {{1,"abc"},{2,"X"}} gives
    // "aXc".
    std::string s;
    for (const auto& [col, text] : pieces) {
        // Pads only when the line is still shorter than the column. Otherwise the piece overwrites
        // from its column, which the Wyckoff tests use to model texts that overrun their slot.
        if (s.size() < static_cast<std::size_t>(col - 1)) s.resize(col - 1, ' ');
        s.replace(col - 1, text.size(), text);
    }
    return s;
}

// P 21/c as the construction leaves it: two reduced operators and their
// inversion images, the four special positions of the catalogue.
cs::Space_Group_Type p21c() {
    // The heading's general multiplicity of 4 is set by no line here. The default record holds 0,
    // so it comes from the record that group builds from these four operators.
    auto g = group({"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}, "P");
    g.number = 14;
    g.hm_symbol = "P 21/c";
    g.hall_symbol = "-P 2ybc";
    g.setting_choice = "b1";
    g.setting_type = "IT (Generated from Hermann-Mauguin symbol)";
    g.crystal_system = "Monoclinic";
    g.laue_symbol = "2/m";
    g.point_group_symbol = "2/m";
    g.lattice_symbol = "mP";
    g.lattice_text = "  P: { 000 }";
    g.centrosymmetry = "Centric (-1 at origin)";
    g.centre_code = 2;
    // Only these first two operators appear in the short listing, one line holding SYMM(1) and
    // SYMM(2).
    g.num_reduced_ops = 2;
    g.num_generators = 1;
    // Lower and upper corner of the asymmetric unit, printed as the three ranges at the end of the
    // heading (y up to 0.250).
    g.asym_unit = {zept::Vec3f{0, 0, 0}, zept::Vec3f{1, 0.25F, 1}};
    // Each special position is an orbit of two points with multiplicity 2. The full listing prints
    // them in reverse, so positions[3] comes out first under letter d.
    const char* sites[4][2] = {{"0,0,0", "0,1/2,1/2"}, {"1/2,0,0", "1/2,1/2,1/2"},
                               {"0,0,1/2", "0,1/2,0"}, {"1/2,0,1/2", "1/2,1/2,0"}};
    g.wyckoff.num_positions = 4;
    for (int p = 0; p < 4; ++p) {
        auto& w = g.wyckoff.positions[p];
        w.orbit_size = 2;
        w.multiplicity = 2;
        w.orbit[0] = sites[p][0];
        w.orbit[1] = sites[p][1];
    }
    return g;
}

// Records shared by both listings, up to the three asymmetric-unit lines. split_lines turns it
// into the start of each expected vector.
const char* const heading =
    "\n"
    "\n"
    "        Information on Space Group: \n"
    "        --------------------------- \n"
    "\n"
    " =>  Number of Space group:  14\n"
    " => Hermann-Mauguin Symbol: P 21/c\n"
    " =>            Hall Symbol: -P 2ybc\n"
    " =>   Table Setting Choice: b1\n"
    " =>           Setting Type: IT (Generated from Hermann-Mauguin symbol)\n"
    " =>         Crystal System: Monoclinic\n"
    " =>             Laue Class: 2/m\n"
    " =>            Point Group: 2/m\n"
    " =>        Bravais Lattice: P\n"
    " =>         Lattice Symbol: mP\n"
    " => Reduced Number of S.O.:   2\n"
    " =>   General multiplicity:   4\n"
    " =>         Centrosymmetry: Centric (-1 at origin)\n"
    " => Generators (exc. -1&L):   1\n"
    " =>        Asymmetric unit:  0.000 <= x <=  1.000\n"
    "                             0.000 <= y <=  0.250\n"
    "                             0.000 <= z <=  1.000\n";

}  // namespace

// Without an option the P lattice prints no centring block. The two reduced operators share one
// line, the second starting at column 51, and an empty record closes the list.
TEST(SpaceGroupListing, ReducedOperatorsInTwoColumns) {
    const auto g = p21c();
    auto expected = split_lines(heading);
    expected.push_back(" => List of S.O. without inversion and lattice centring translations");
    expected.push_back(at({{1, " => SYMM( 1): x,y,z"}, {51, " => SYMM( 2): -x,y+1/2,-z+1/2"}}));
    expected.push_back("");
    // records_of runs the writer on a unit and returns the records written, compared here as a
    // whole vector.
    EXPECT_EQ(records_of([&](int u) { cs::write_spacegroup(g, u); }), expected);
}

// The "full" option adds the centring block: a count of 0 for P, a 100-blank record and an empty
// one. It lists all four operators instead of the two reduced ones, each with its symbol, and then
// the Wyckoff block.
TEST(SpaceGroupListing, FullListingWithSymbolsAndSpecialPositions) {
    const auto g = p21c();
    auto expected = split_lines(heading);
    expected.push_back(" => Centring vectors:  0");
    expected.push_back(std::string(100, ' '));
    expected.push_back("");
    expected.push_back(" => List of all Symmetry Operators and Symmetry Symbols");
    expected.push_back("");
    const char* ops[4][2] = {{"x,y,z", "1"},
                             {"-x,y+1/2,-z+1/2", "2 (0,1/2,0) 0,y,1/4"},
                             {"-x,-y,-z", "-1 0,0,0"},
                             {"x,-y+1/2,z+1/2", "c x,1/4,z"}};
    for (int i = 0; i < 4; ++i)
        expected.push_back(at({{1, " => SYMM(  " + std::to_string(i + 1) + "): " + ops[i][0]},
                               {50, std::string("Symbol: ") + ops[i][1]}}));
    expected.push_back("");
    expected.push_back(" => Special Wyckoff Positions for P 21/c");
    expected.push_back(" ");
    expected.push_back("    Multp     Site        Representative Coordinates (centring translations excluded)");
    // All four orbits have size 2, so the printed order is simply the catalogue reversed, with
    // letters d down to a.
    const char* sites[4][3] = {{"d", "1/2,0,1/2", "1/2,1/2,0"}, {"c", "0,0,1/2", "0,1/2,0"},
                               {"b", "1/2,0,0", "1/2,1/2,1/2"}, {"a", "0,0,0", "0,1/2,1/2"}};
    for (const auto& s : sites) {
        // Multiplicity is right-aligned in three characters at column 5, the letter at 15, and the
        // two coordinates at 30 and 50. The third slot, at 70, is 40 blanks because each orbit
        // holds only two points.
        expected.push_back(at({{5, "  2"}, {15, s[0]}, {30, s[1]}, {50, s[2]}, {70, std::string(40, ' ')}}));
        expected.push_back(" ");
    }
    EXPECT_EQ(records_of([&](int u) { cs::write_spacegroup(g, u, "full"); }), expected);
}

// Lines of the listing that follow "Asymmetric unit" and its two further lines.
std::vector<std::string> tail_of(const std::vector<std::string>& lines) {
    // Skips the asymmetric-unit line and its y and z lines, and returns the rest. It returns empty
    // if that line never appears.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].starts_with(" =>        Asymmetric unit:")) return {lines.begin() + k + 3, lines.end()};
    return {};
}

TEST(SpaceGroupListing, CentringVectorsTwoToALine) {
    // Printed for an unconventional lattice even without the full listing.
    auto z = group({"x,y,z"}, "Z", {{0.5F, 0.5F, 0}, {0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}});
    // Three centring vectors are given, and the count printed as non-conventional is 4.
    const auto lines = tail_of(records_of([&](int u) { cs::write_spacegroup(z, u); }));
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0], " => Non-conventional Centring vectors:  4");
    EXPECT_EQ(lines[1],
              at({{1, " => Latt( 1): ( 1/2, 1/2, 0  )"}, {51, " => Latt( 2): ( 0  , 1/2, 1/2)"}, {100, " "}}));
    EXPECT_EQ(lines[2], at({{1, " => Latt( 3): ( 1/2, 0  , 1/2)"}, {100, " "}}));
    EXPECT_EQ(lines[3], " => List of S.O. without inversion and lattice centring translations");

    // Not printed for a conventional lattice without the full listing; an
    // odd number of lattice points ends in a blank line.
    const auto r = group({"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, "R");
    // R counts as conventional, so the short listing goes straight to the operators.
    EXPECT_EQ(tail_of(records_of([&](int u) { cs::write_spacegroup(r, u); }))[0],
              " => List of S.O. without inversion and lattice centring translations");
    // Passing any option text, even an empty one, is enough to bring in the centring block.
    const auto full = tail_of(records_of([&](int u) { cs::write_spacegroup(r, u, ""); }));
    EXPECT_EQ(full[0], " => Centring vectors:  2");
    EXPECT_EQ(full[1],
              at({{1, " => Latt( 1): ( 2/3, 1/3, 1/3)"}, {51, " => Latt( 2): ( 1/3, 2/3, 2/3)"}, {100, " "}}));
    // A 100-blank record follows the last line of vectors, then an empty record.
    EXPECT_EQ(full[2], std::string(100, ' '));
    EXPECT_EQ(full[3], "");
}

TEST(SpaceGroupListing, OperatorPageLines) {
    struct Case {
        int ops;
        std::size_t lines;  // after the heading of the list
        bool blank_last;
    };
    // Each case gives the count of operators, the lines after the list heading, and whether the
    // last is blank. For example, 3 operators fill two lines, and 4 fill two lines plus a closing
    // blank.
    for (const Case c : {Case{1, 1, false}, Case{3, 2, false}, Case{4, 3, true}, Case{47, 24, false},
                         Case{48, 24, false}, Case{50, 25, false}}) {
        std::vector<std::string> ops(static_cast<std::size_t>(c.ops), "x,y,z+1/2");
        ops[0] = "x,y,z";
        auto g = group(ops, "P");
        const auto lines = tail_of(records_of([&](int u) { cs::write_spacegroup(g, u); }));
        // The +1 is the list heading itself, held in lines[0].
        ASSERT_EQ(lines.size(), c.lines + 1) << c.ops;
        EXPECT_EQ(lines.back().empty(), c.blank_last) << c.ops;
        EXPECT_EQ(lines[1].substr(0, 19), " => SYMM( 1): x,y,z") << c.ops;
        if (c.ops >= 2) {
            // Index 50 is column 51, where the second entry of a line starts.
            EXPECT_EQ(lines[1].substr(50), " => SYMM( 2): x,y,z+1/2") << c.ops;
        }
    }
    // A text too long for its column pushes the second one along.
    auto g = group({"x,y,z", "x,y,z"}, "P");
    // " => SYMM( 1): " is 14 characters; with these 40 it reaches 54, past column 50. So SYMM(2)
    // follows at once instead of at a fixed column.
    g.op_symbols[0] = "x+1/2,y+1/2,z+1/2,x+1/2,y+1/2,z+1/2,x+1/";
    const auto lines = tail_of(records_of([&](int u) { cs::write_spacegroup(g, u); }));
    EXPECT_EQ(lines[1], " => SYMM( 1): x+1/2,y+1/2,z+1/2,x+1/2,y+1/2,z+1/2,x+1/ => SYMM( 2): x,y,z");
}

TEST(WyckoffListing, OrderLettersAndContinuationLines) {
    cs::Wyckoff_Type w;
    // A record with no positions writes nothing, not even the heading.
    EXPECT_TRUE(records_of([&](int u) { cs::write_wyckoff(w, "P 1", u); }).empty());

    // Sizes 4, 1, 7: printed last first; sorted by size, the largest first.
    const int sizes[3] = {4, 1, 7};
    w.num_positions = 3;
    for (int p = 0; p < 3; ++p) {
        w.positions[p].orbit_size = sizes[p];
        // Multiplicities 8, 2 and 14 for orbit sizes 4, 1 and 7.
        w.positions[p].multiplicity = 2 * sizes[p];
        w.positions[p].site = "zz";
        for (int k = 0; k < sizes[p]; ++k) {
            // Names each point "p<position>.<member>", both counted from 1. For example, the third
            // point of position 2 is "p2.3".
            const std::string name{'p', static_cast<char>('1' + p), '.', static_cast<char>('1' + k)};
            w.positions[p].orbit[k] = name;
        }
    }
    // Each text is padded to 40 while the slots are 20 apart. A later slot therefore overwrites
    // all but the first 20 characters of the one before, and the third slot runs to character 109.
    auto line = [](const std::string& mult, const std::string& site, std::string a, std::string b, std::string c) {
        a.resize(40, ' ');
        b.resize(40, ' ');
        c.resize(40, ' ');
        return at({{5, mult}, {15, site}, {30, a}, {50, b}, {70, c}});
    };
    const std::vector<std::string> head{
        "", " => Special Wyckoff Positions for P m m m", " ",
        "    Multp     Site        Representative Coordinates (centring translations excluded)"};
    auto expected = head;
    // By default the largest is printed first. The 7-point orbit takes three rows (3+3+1) under
    // letter c, then the 1-point one under b, then the 4-point one under a.
    for (const auto& l : {line(" 14", "c", "p3.1", "p3.2", "p3.3"), line("   ", " ", "p3.4", "p3.5", "p3.6"),
                          line("   ", " ", "p3.7", "", ""), std::string(" "),
                          line("  2", "b", "p2.1", "", ""), std::string(" "),
                          line("  8", "a", "p1.1", "p1.2", "p1.3"), line("   ", " ", "p1.4", "", ""), std::string(" ")})
        expected.push_back(l);
    // The title trims the trailing blanks of the symbol passed in.
    EXPECT_EQ(records_of([&](int u) { cs::write_wyckoff(w, "P m m m    ", u); }), expected);

    expected = head;
    for (const auto& l : {line(" 14", "c", "p3.1", "p3.2", "p3.3"), line("   ", " ", "p3.4", "p3.5", "p3.6"),
                          line("   ", " ", "p3.7", "", ""), std::string(" "),
                          line("  8", "b", "p1.1", "p1.2", "p1.3"), line("   ", " ", "p1.4", "", ""), std::string(" "),
                          line("  2", "a", "p2.1", "", ""), std::string(" ")})
        expected.push_back(l);
    // Switch 1 sorts by orbit size and hands out letters in that order. The 4-point orbit (8)
    // comes second under b, and the 1-point one (2) comes last under a.
    EXPECT_EQ(records_of([&](int u) { cs::write_wyckoff(w, "P m m m", u, 1); }), expected);
    // A switch of 0 keeps the catalogue order.
    const auto unsorted = records_of([&](int u) { cs::write_wyckoff(w, "P m m m", u, 0); });
    // Indexes 0–3 are the four head records. The 7-point orbit fills 4–6 and its blank 7, so 8 is
    // the next position.
    EXPECT_EQ(unsorted[4], line(" 14", "c", "p3.1", "p3.2", "p3.3"));
    EXPECT_EQ(unsorted[8], line("  2", "b", "p2.1", "", ""));

    // A later orbit text overwrites the tail of the one before.
    w.num_positions = 1;
    // Only the first two orbit texts are replaced. The multiplicity 8 and orbit[2] "p1.3" stay
    // from the setup above, and both appear in the expected line.
    w.positions[0].orbit_size = 2;
    w.positions[0].orbit[0] = "-x+y+1/3,-x+2/3,z+1/6";
    w.positions[0].orbit[1] = "x,y,z";
    // The 21-character first text keeps only the 20 characters before column 50.
    EXPECT_EQ(records_of([&](int u) { cs::write_wyckoff(w, "P 1", u); })[4],
              line("  8", "a", "-x+y+1/3,-x+2/3,z+1/", "x,y,z", "p1.3"));
}
