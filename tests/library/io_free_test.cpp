// Free-form records: the written forms at their edges, the round trip of
// every value through the shortest digits, and reading values across
// records with nulls, slashes, quotes and errors.
#include "io_cases.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace io = zept::io;
using namespace io_cases;

namespace {

// The values read from the records, or "ERROR" / "END"; the variables start
// from the values given in `initial` (or zero and blanks).
std::string read(const std::string& types, const std::string& recs, const std::string& initial = "") {
    Variables vars(types);
    const auto init = decode_all(initial);
    for (std::size_t k = 0; k < init.size(); ++k) {
        vars.vals[k].i = init[k].i;
        vars.vals[k].f = init[k].f;
        vars.vals[k].d = init[k].d;
    }
    Records src{records(recs)};
    const int st = io::free_read(vars.targets, src.source());
    if (st > 0) return "ERROR";
    if (st < 0) return "END";
    return show_all(vars.vals);
}

}  // namespace

TEST(FreeWrite, EdgesOfThePlainRange) {
    // 1e-6 is stored below 10^-6 in both precisions.
    EXPECT_EQ(io::format_free(1e-6F, std::nextafter(1e-6F, 1.0F)), " 1.E-06 0.0000010000001");
    EXPECT_EQ(io::format_free(1e-6, 9999999.0F, 1e7F, 1e7), " 1.E-06 9999999. 1.E+07 1.E+07");
    EXPECT_EQ(io::format_free(0.0F, -0.0F, -0.0, 1e100, 0.1), " 0. -0. -0. 1.E+100 0.1");
    EXPECT_EQ(io::format_free(std::numeric_limits<double>::denorm_min()), " 5.E-324");
}

TEST(FreeWrite, BlanksBetweenValuesButNotBetweenTwoTexts) {
    EXPECT_EQ(io::format_free(std::string_view("ab"), std::string_view("cd"), 1, std::string_view("e"), -2.5),
              " abcd 1 e -2.5");
    EXPECT_EQ(io::format_free(), " ");
}

TEST(FreeWrite, EveryValueReadsBackToItself) {
    std::mt19937 rng(7);
    for (int k = 0; k < 100000; ++k) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        const double d = std::bit_cast<double>((static_cast<std::uint64_t>(rng()) << 32) | rng());
        if (!std::isfinite(f) || !std::isfinite(d)) continue;
        float f2 = 0;
        double d2 = 0;
        const std::string rec = io::format_free(f, d);
        ASSERT_EQ(io::read_text_free(rec, f2, d2), io::iostat_ok) << rec;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(f2), std::bit_cast<std::uint32_t>(f)) << rec;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(d2), std::bit_cast<std::uint64_t>(d)) << rec;
    }
}

TEST(FreeRead, SeparatorsAndRecords) {
    EXPECT_EQ(read("i,s,d", "1 2.5,3|"), "i:1;s:0x40200000;d:0x4008000000000000");
    EXPECT_EQ(read("i,i", "  1 ,  2  |"), "i:1;i:2");
    EXPECT_EQ(read("i,i,i", "1|| 2,|3|"), "i:1;i:2;i:3");  // record ends separate, empty records are skipped
    EXPECT_EQ(read("i,i", "1|"), "END");
    EXPECT_EQ(read("i", ""), "END");
    EXPECT_EQ(read("s,s", "1e3 -Inf|"), "s:0x447a0000;s:0xff800000");
}

TEST(FreeRead, NullValuesAndSlashesLeaveVariablesUnchanged) {
    EXPECT_EQ(read("i,i,i", "1,,3|", "i:7;i:7;i:7"), "i:1;i:7;i:3");
    EXPECT_EQ(read("i,i", ",5|", "i:7;i:7"), "i:7;i:5");
    EXPECT_EQ(read("i,i", "1,|,|", "i:7;i:7"), "i:1;i:7");
    EXPECT_EQ(read("i,i,i", "1 / 2|", "i:7;i:7;i:7"), "i:1;i:7;i:7");
    EXPECT_EQ(read("i,i", "1/|", "i:7;i:7"), "i:1;i:7");
    EXPECT_EQ(read("t4,i", "ab/cd|", "t4:;i:7"), "t4:ab  ;i:7");
}

TEST(FreeRead, Texts) {
    EXPECT_EQ(read("t5,i", "'a b',3|"), "t5:a b  ;i:3");
    EXPECT_EQ(read("t5,t5", "\"x\"\"y\" 'it''s'|"), "t5:x\"y  ;t5:it's ");
    EXPECT_EQ(read("t3,t3", "abcdef g,h|"), "t3:abc;t3:g  ");
    EXPECT_EQ(read("t4", "'abc|"), "t4:abc ");  // the record ends the value
    EXPECT_EQ(read("t4", "'ab'c|"), "ERROR");
    EXPECT_EQ(read("t4,t4", "'' x|"), "t4:    ;t4:x   ");
}

TEST(FreeRead, NumbersThatAreNotNumbers) {
    EXPECT_EQ(read("i", "1.5|"), "ERROR");
    EXPECT_EQ(read("i", "abc|"), "ERROR");
    EXPECT_EQ(read("i", "3*1|"), "ERROR");
    EXPECT_EQ(read("s", "1.5.|"), "ERROR");
    EXPECT_EQ(read("s", "'1.5'|"), "ERROR");
    EXPECT_EQ(read("s", "25|"), "s:0x41c80000");  // no decimals implied
}

TEST(FreeRead, TheRestOfTheLastRecordIsDiscarded) {
    Records src{{"1 2", "3"}};
    std::int32_t a = 0, b = 0;
    io::InValue va = io::detail::in_value(a), vb = io::detail::in_value(b);
    ASSERT_EQ(io::free_read(std::span(&va, 1), src.source()), io::iostat_ok);
    ASSERT_EQ(io::free_read(std::span(&vb, 1), src.source()), io::iostat_ok);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // A read without variables still takes one record.
    EXPECT_EQ(io::free_read({}, src.source()), io::iostat_end);
}
