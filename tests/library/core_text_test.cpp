// Fixed-length texts: assignment pads or cuts, comparison ignores trailing
// blanks, views keep the declared width.
#include "zept_core.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zept::Text;
using zept::TextRef;

TEST(FixedText, AssignmentPadsOrCutsAndComparisonIgnoresTrailingBlanks) {
    Text<5> t("ab");
    EXPECT_EQ(t.view(), "ab   ");
    EXPECT_EQ(t.trimmed(), "ab");
    t = "abcdefg";
    EXPECT_EQ(t.view(), "abcde");
    Text<8> wide = t;
    EXPECT_EQ(wide.view(), "abcde   ");
    EXPECT_TRUE(wide == t);
    EXPECT_TRUE(t == std::string("abcde  "));
    EXPECT_TRUE(t == "abcde");
    EXPECT_FALSE(t == " abcde");  // leading blanks count
    Text<3> tab("a\t");
    EXPECT_EQ(tab.len_trim(), 2U);  // a tab is not a blank
    EXPECT_TRUE(Text<4>().is_blank());
}

TEST(FixedText, ViewsFillTheTextTheyReferTo) {
    Text<6> t("xxxxxx");
    TextRef r(t);
    r = "ab";
    EXPECT_EQ(t.view(), "ab    ");
    std::string s(3, '-');
    TextRef rs(s);
    rs = t;
    EXPECT_EQ(s, "ab ");
    std::vector<Text<4>> lines(3);
    zept::TextSpan span(lines);
    span[2] = "last line";
    EXPECT_EQ(lines[2].view(), "last");
    zept::CTextSpan cspan(lines);
    EXPECT_EQ(cspan.size(), 3U);
    EXPECT_EQ(cspan[2], "last");
    EXPECT_EQ(cspan[0], "    ");
}
