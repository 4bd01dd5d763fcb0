// Fixed-length texts: assignment pads or cuts, comparison ignores trailing
// blanks, views keep the declared width; messages cut between UTF-8
// characters.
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

// A message cut at its width keeps its characters whole: a UTF-8 character
// of two, three or four bytes that the width splits is left out whole, at
// every byte it can be split after.  Bytes that are no UTF-8 sequence (a
// Latin-1 text, a sequence the text cuts short, a stray continuation byte)
// count one by one, as plain assignment cuts them.
TEST(FixedText, MessagesAreCutBetweenUtf8Characters) {
    const struct {
        std::string text;
        std::size_t width;
        std::string head;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},          // é ends at the width
        {"abc\xC3\xA9", 4, "abc"},                 // é split after its first byte
        {"a\xCE\xB1\xCE\xB2", 4, "a\xCE\xB1"},     // Greek beta split
        {"\xE4\xB8\xAD\xE6\x96\x87", 4, "\xE4\xB8\xAD"},  // CJK, split after one byte
        {"ab\xE4\xB8\xAD", 4, "ab"},              // after two bytes
        {"a\xE4\xB8\xAD", 4, "a\xE4\xB8\xAD"},    // whole at the width
        {"\xE2\x88\x92x", 2, ""},                   // a minus sign at the start
        {"a\xF0\x9D\x9B\xBC", 4, "a"},             // four bytes, split after three
        {"\xF0\x9D\x9B\xBC" "b", 4, "\xF0\x9D\x9B\xBC"},
        {"abc\xE9t\xE9", 4, "abc\xE9"},           // Latin-1 bytes
        {"ab\xE4\xB8", 3, "ab\xE4"},              // a sequence cut short by the text itself
        {"abc\xA9\xA9", 4, "abc\xA9"},            // continuation bytes with no lead
        {"a\xC3\xA9" "b", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zept::utf8_head(c.text, c.width), c.head) << c.text << " at " << c.width;
    }
    EXPECT_EQ(zept::utf8_length_at("x\xC3\xA9", 1), 2U);
    EXPECT_EQ(zept::utf8_length_at("\xE2\x88\x92", 0), 3U);
    EXPECT_EQ(zept::utf8_length_at("\xE2\x88", 0), 1U);  // cut short
    EXPECT_EQ(zept::utf8_length_at("\xC0\x80", 0), 1U);  // never a lead byte
    EXPECT_EQ(zept::utf8_length_at("\xE9t", 0), 1U);

    // A message of 150 bytes, cut where a Greek letter straddles its end.
    Text<150> message;
    std::string text(149, '-');
    text += "\xCE\xB1 after";
    zept::set_message(message, text);
    EXPECT_EQ(message.view(), std::string(149, '-') + " ");
    zept::set_message(message, "short");
    EXPECT_EQ(message.trimmed(), "short");
    // Plain assignment keeps cutting at the width.
    message = text;
    EXPECT_EQ(message.view(), std::string(149, '-') + "\xCE");
}
