// Case, words and blanks: cutting words (tabs belong to words), splitting
// into a bounded array, packing and stripping, quoted separators, file-name
// parts and set comparison of text lists.
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace zept::string_utilities;
using zept::Text;

// Only ASCII letters change case: the bytes \xe9 and \xc9, the tab, digits and punctuation come
// back as they were.
TEST(Case, ChangesAsciiLettersOnly) {
    EXPECT_EQ(u_case("p 21/c"), "P 21/C");
    EXPECT_EQ(l_case("Fm-3m"), "fm-3m");
    EXPECT_EQ(u_case("a\xe9z\t1-/ "), "A\xe9Z\t1-/ ");
    EXPECT_EQ(l_case("\xc9X "), "\xc9x ");
    // Text<8> holds "Ab-c" blank-padded to eight characters, which view() shows in full, and ucase
    // and lcase change it in place.
    Text<8> t("Ab-c");
    ucase(t);
    EXPECT_EQ(t.view(), "AB-C    ");
    lcase(t);
    EXPECT_EQ(t.view(), "ab-c    ");
}

TEST(Cutst, CutsTheFirstWord) {
    struct Case {
        std::string line;
        // The rest keeps the length of the input line. nlong1 is its length without trailing
        // blanks, e.g. "beta  gamma" gives 11.
        std::string rest;  // line1 afterwards
        int nlong1;
        std::string word;  // line2, 10 characters
        // nlong2 is the whole word's length even when the word is cut to the 10 characters of
        // line2, so "averylongword" reports 13.
        int nlong2;
    } cases[] = {
        {"  alpha beta  gamma", "beta  gamma        ", 11, "alpha", 5},
        {"                   ", "                   ", 0, "", 0},
        {"x", " ", 0, "x", 1},
        {"abcdefghij", "          ", 0, "abcdefghij", 10},
        {"one\ttwo three", "three        ", 5, "one\ttwo", 7},   // a tab is no separator
        {"\tx y", "y   ", 1, "\tx", 2},
        {"averylongword z", "z              ", 1, "averylongw", 13},  // cut, full length reported
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // "old" and -9 are set beforehand to show that every output is overwritten, also for the
        // all-blank line, where the word comes back empty and both lengths are 0.
        Text<10> word("old");
        int n1 = -9, n2 = -9;
        cutst(line, &n1, word, &n2);
        EXPECT_EQ(line, c.rest) << c.line;
        EXPECT_EQ(n1, c.nlong1) << c.line;
        EXPECT_EQ(word.trimmed(), c.word) << c.line;
        EXPECT_EQ(n2, c.nlong2) << c.line;
    }
}

// With the outputs left out the word is still removed. A second cut of the last word leaves the
// line blank and reports its length 6.
TEST(Cutst, OutputsAreOptional) {
    std::string line = "  first second";
    cutst(line);
    EXPECT_EQ(line, "second        ");
    int n2 = 0;
    cutst(line, nullptr, std::nullopt, &n2);
    EXPECT_EQ(n2, 6);
    EXPECT_TRUE(zept::is_blank(line));
}

TEST(Getword, SplitsIntoTheArrayAndFlagsOverflow) {
    std::array<Text<4>, 2> dire{Text<4>("keep"), Text<4>("keep")};
    int ic = -1;
    // The flag starts true so that each call is seen to clear it. A blank line stores nothing and
    // leaves "keep" in place.
    err_string = true;
    getword("    ", dire, ic);
    EXPECT_EQ(ic, 0);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(dire[0], "keep");

    // Words fill the array in order, each cut to the 4-character element, so "cdefgh" becomes
    // "cdef", and the tab stays inside "a\tb".
    getword(" a\tb  cdefgh", dire, ic);
    EXPECT_EQ(ic, 2);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(dire[0], "a\tb");
    EXPECT_EQ(dire[1], "cdef");

    // Three words for two elements: ic counts all three, the first two are stored, and the flag
    // and message report the overflow.
    getword("x y z", dire, ic);
    EXPECT_EQ(ic, 3);
    EXPECT_TRUE(err_string);
    EXPECT_EQ(err_string_mess, "Dimension of DIRE exceeded");
    EXPECT_EQ(dire[0], "x");
    EXPECT_EQ(dire[1], "y");

    std::vector<Text<4>> one(1, Text<4>("keep"));
    getword("w", one, ic);
    EXPECT_EQ(ic, 1);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(one[0], "w");
}

TEST(Blanks, PackAndStrip) {
    // Every blank is dropped but tabs stay, and the result is padded to the input's length without
    // trailing blanks, so 15 characters with 2 trailing blanks give 13.
    EXPECT_EQ(pack_string(" x, y +1/2 ,z  "), "x,y+1/2,z    ");
    EXPECT_EQ(pack_string("a\tb c"), "a\tbc ");
    EXPECT_EQ(pack_string("   "), "");
    // The text is cut at the last separator and padded to the trimmed input length, 12 here. A
    // separator that is absent or blank leaves the text as it was.
    EXPECT_EQ(strip_string("file.dat.bak", "."), "file.dat    ");
    EXPECT_EQ(strip_string("file.dat.bak  ", "."), "file.dat    ");
    EXPECT_EQ(strip_string("file.dat.bak", "#"), "file.dat.bak");
    EXPECT_EQ(strip_string("file.dat.bak", "  "), "file.dat.bak");
    EXPECT_EQ(strip_string("   ", "."), "");
}

TEST(SeparatorPositions, SkipQuotedStretches) {
    struct Case {
        std::string line;
        char car;
        std::vector<int> pos;
    } cases[] = {
        {"a,\"b,c\",d", ',', {2, 8}},
        {"a,\"b,c", ',', {2}},              // the quote never closes
        {"  a;b;  ", ';', {4, 6}},          // counted from the first column, blanks included
        {"x\"y\"z\"", '"', {4}},            // only a closing quote is examined
        {"a\tb\tc", '\t', {2, 4}},
        {"   ", ',', {}},
    };
    for (const auto& c : cases) {
        std::array<int, 8> pos{};
        int ncar = -1;
        get_separator_pos(c.line, c.car, pos, ncar);
        ASSERT_EQ(ncar, static_cast<int>(c.pos.size())) << c.line;
        EXPECT_EQ(std::vector<int>(pos.begin(), pos.begin() + ncar), c.pos) << c.line;
    }
}

TEST(SeparatorPositions, StoreOnlyWhatThePositionsHold) {
    std::array<int, 3> pos{0, 0, -7};
    int ncar = 0;
    // ncar counts all four commas while only two positions are stored, and pos[2] keeps -7.
    get_separator_pos("1,2,3,4,5", ',', std::span<int>(pos).first(2), ncar);
    EXPECT_EQ(ncar, 4);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 4);
    EXPECT_EQ(pos[2], -7);
}

TEST(FileNames, DirectoryAndBase) {
    Text<20> out;
    // Only what comes before the last backslash is kept. The reused out shows no trace of a longer
    // earlier result.
    get_dirname("C:\\data\\run1\\publish.cif", out);
    EXPECT_EQ(out, "C:\\data\\run1");
    get_dirname("publish.cif", out);
    EXPECT_EQ(out, "publish.cif");
    get_dirname("data/run1/x", out);  // a slash is an ordinary character
    EXPECT_EQ(out, "data/run1/x");
    // The last separator and what follows it are dropped. An absent or blank separator leaves the
    // name unchanged.
    get_basename("publish.cif", ".", out);
    EXPECT_EQ(out, "publish");
    get_basename("publish", ".", out);
    EXPECT_EQ(out, "publish");
    get_basename("a.tar.gz", ".", out);
    EXPECT_EQ(out, "a.tar");
    get_basename("a.b", "   ", out);
    EXPECT_EQ(out, "a.b");
}

TEST(EqualSets, CompareCountsWidthsAndMembers) {
    std::array<Text<40>, 2> a{Text<40>("x,y,z"), Text<40>("-x,-y,z")};
    std::array<Text<40>, 2> b{Text<40>("-x,-y,z"), Text<40>("x,y,z")};
    std::array<Text<20>, 2> c{Text<20>("-x,-y,z"), Text<20>("x,y,z")};
    std::array<Text<40>, 2> dup{Text<40>("x,y,z"), Text<40>("x,y,z")};
    // The result needs equal counts and equal element widths. Each of the first array's members
    // must then be found in the second, so the check is one-sided.
    EXPECT_TRUE(equal_sets_text(a, 2, b, 2));
    EXPECT_FALSE(equal_sets_text(a, 2, b, 1));
    EXPECT_FALSE(equal_sets_text(a, 2, c, 2));   // element widths differ
    // With count 0 the widths still decide: Text<40> against Text<20> fails, while two Text<40>
    // arrays succeed, as they do with counts of -1.
    EXPECT_FALSE(equal_sets_text(a, 0, c, 0));
    EXPECT_TRUE(equal_sets_text(a, 0, b, 0));
    EXPECT_TRUE(equal_sets_text(a, -1, b, -1));
    EXPECT_TRUE(equal_sets_text(dup, 2, a, 2));  // one-sided: duplicates are not counted
    EXPECT_FALSE(equal_sets_text(a, 2, dup, 2));
    EXPECT_FALSE(equal_sets_text(a, 3, b, 3));   // counts beyond the arrays
}
