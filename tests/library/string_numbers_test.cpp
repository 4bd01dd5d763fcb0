// Number parsing: the digit-by-digit conversion (whose roundings differ from
// a correctly rounded one), integer parts, rejected words with their
// messages, values with standard uncertainties, and arrays too small for the
// numbers of a line.
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace zept::string_utilities;

namespace {

const std::string not_number = "The variable cannot be computed as a number in GETNUM";
const std::string digit_limits = "Limits of digit variable exceeded in GETNUM";

struct Parsed {
    int iv = 0;
    std::array<float, 6> vet{};
    std::array<int, 6> ivet{};
    bool err = false;
    std::string mess;
};

Parsed parse(std::string_view line) {
    Parsed p;
    err_string = true;  // must be cleared
    getnum(line, p.vet, p.ivet, p.iv);
    p.err = err_string;
    p.mess = std::string(err_string_mess.trimmed());
    return p;
}

}  // namespace

TEST(Getnum, ValuesAndIntegerParts) {
    struct Case {
        std::string line;
        std::vector<float> values;
        std::vector<int> ints;
    } cases[] = {
        {"5.4309", {5.4309F}, {5}},
        {"-3.9", {-3.9F}, {-3}},
        {".5", {0.5F}, {0}},
        {"5.", {5.0F}, {5}},
        {"1.5e3", {1500.0F}, {1}},       // the exponent never touches the integer part
        {"25E-1", {2.5F}, {25}},
        {"12 -7 0.25", {12.0F, -7.0F, 0.25F}, {12, -7, 0}},
        {"1.2.3", {1.23F}, {1}},         // later points are skipped
        {".", {0.0F}, {0}},
        {"E", {0.0F}, {0}},
        {"1E", {1.0F}, {1}},
        {"1e-", {1.0F}, {1}},
        {"   ", {}, {}},
        {"4294967297", {4294967297.0F}, {1}},  // 32-bit integer part wraps
        // A zero is one whatever its exponent, and leading zeros whose
        // powers pass single precision add nothing (neither is a NaN).
        {"0e400 -0.0E999", {0.0F, -0.0F}, {0, 0}},
        {"0000000000000000000000000000000000000000001.5", {1.5F}, {1}},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.line);
        EXPECT_FALSE(p.err) << c.line;
        ASSERT_EQ(p.iv, static_cast<int>(c.values.size())) << c.line;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_FLOAT_EQ(p.vet[k], c.values[k]) << c.line;
            EXPECT_EQ(p.ivet[k], c.ints[k]) << c.line;
        }
    }
}

TEST(Getnum, RoundsDigitByDigit) {
    // 3 times the single-precision 1e-4, rounded: one unit below the value
    // nearest to 0.0003.
    EXPECT_EQ(parse("0.0003").vet[0], std::nextafter(0.0003F, 0.0F));
    EXPECT_EQ(parse("3.14159265").vet[0], 3.14159226F);
    const Parsed minus = parse("-");
    EXPECT_EQ(minus.iv, 1);
    EXPECT_EQ(minus.vet[0], 0.0F);
    EXPECT_TRUE(std::signbit(minus.vet[0]));
}

TEST(Getnum, RejectsWordsWithTheirMessages) {
    struct Case {
        std::string line;
        int iv;
        std::string mess;
    } cases[] = {
        {"1.5E+3", 0, not_number},
        {"3 4 x 5", 2, not_number},
        {"1.0D3", 0, not_number},
        {"+5", 0, not_number},
        {"1,5", 0, not_number},
        {"1\t5", 0, not_number},   // a tab belongs to the word
        {"12-3", 0, digit_limits},
        {"--5", 0, digit_limits},
        {"1E5.5", 0, digit_limits},
        {"7 1EE2", 1, digit_limits},
        {"5.4309(3)", 0, not_number},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.line);
        EXPECT_TRUE(p.err) << c.line;
        EXPECT_EQ(p.iv, c.iv) << c.line;
        EXPECT_EQ(p.mess, c.mess) << c.line;
        for (std::size_t k = static_cast<std::size_t>(c.iv); k < p.vet.size(); ++k) {
            EXPECT_EQ(p.vet[k], 0.0F) << c.line;
            EXPECT_EQ(p.ivet[k], 0) << c.line;
        }
    }
    EXPECT_EQ(parse("3 4 x 5").vet[1], 4.0F);
}

TEST(Getnum, CountsAllNumbersButStoresOnlyWhatTheArraysHold) {
    std::array<float, 3> vet{9, 9, 9};
    std::array<int, 3> ivet{9, 9, 9};
    int iv = 0;
    getnum("1 2 3", std::span<float>(vet).first(1), std::span<int>(ivet).first(2), iv);
    EXPECT_EQ(iv, 3);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(vet, (std::array<float, 3>{1, 9, 9}));
    EXPECT_EQ(ivet, (std::array<int, 3>{1, 2, 9}));
    getnum("1 2", {}, {}, iv);
    EXPECT_EQ(iv, 2);
}

namespace {

struct WithSu {
    int ic = 0;
    std::array<float, 4> value{};
    std::array<float, 4> su{};
    bool err = false;
    std::string mess;
};

WithSu parse_std(std::string_view line) {
    WithSu p;
    p.value.fill(9);
    p.su.fill(9);
    err_string = true;
    getnum_std(line, p.value, p.su, p.ic);
    p.err = err_string;
    p.mess = std::string(err_string_mess.trimmed());
    return p;
}

}  // namespace

TEST(GetnumStd, ValuesWithUncertainties) {
    struct Case {
        std::string line;
        std::vector<float> values;
        std::vector<float> sus;
    } cases[] = {
        {"5.4309(3)", {5.4309F}, {0.0003F}},  // 3 / 10^4 rounded once
        {"12(3)", {12.0F}, {3.0F}},
        {"-0.123(45)", {-0.123F}, {0.045F}},
        {"7 8.5(12)", {7.0F, 8.5F}, {0.0F, 1.2F}},
        {"5.43(3)x", {5.43F}, {0.03F}},       // text after the bracket is ignored
        {"1.5(-2)", {1.5F}, {-0.2F}},
        {"  1.2E-3(4)", {1.2e-3F}, {4.0e-4F}},  // the scale counts characters
    };
    for (const auto& c : cases) {
        const WithSu p = parse_std(c.line);
        EXPECT_FALSE(p.err) << c.line;
        ASSERT_EQ(p.ic, static_cast<int>(c.values.size())) << c.line;
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_FLOAT_EQ(p.value[k], c.values[k]) << c.line;
            EXPECT_EQ(p.su[k], c.sus[k]) << c.line;
        }
        EXPECT_EQ(p.value[c.values.size()], 0.0F) << c.line;
    }
}

TEST(GetnumStd, RejectsMalformedWords) {
    struct Case {
        std::string line;
        int ic;
        std::string mess;
        float value1;
    } cases[] = {
        {"   ", 0, "Blank line", 0.0F},
        {"5.43(3", 0, "Wrong format using Standard values", 0.0F},
        {"5.43)3(", 0, "Wrong format using Standard values", 0.0F},
        {"1 5.43)", 1, "Wrong format using Standard values", 1.0F},
        {"?(3)", 0, "Bad format", 0.0F},
        {"(3)", 0, "Bad format", 0.0F},
        {"x", 0, "Bad format", 0.0F},
        {"5.43(x)", 1, "Bad format", 5.43F},   // the entry keeps its value, s.u. 0
        {"5.43()", 1, "Bad format", 5.43F},
    };
    for (const auto& c : cases) {
        const WithSu p = parse_std(c.line);
        EXPECT_TRUE(p.err) << c.line;
        EXPECT_EQ(p.mess, c.mess) << c.line;
        EXPECT_EQ(p.ic, c.ic) << c.line;
        EXPECT_FLOAT_EQ(p.value[0], c.value1) << c.line;
        EXPECT_EQ(p.su[0], 0.0F) << c.line;
    }
}

TEST(GetnumStd, CountsAllEntriesButStoresOnlyWhatTheArraysHold) {
    std::array<float, 2> value{9, 9};
    int ic = 0;
    getnum_std("1(1) 2(2) 3(3)", {}, std::span<float>(value).first(1), ic);
    EXPECT_EQ(ic, 3);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(value[0], 1.0F);
    EXPECT_EQ(value[1], 9.0F);
}

TEST(SetnumStd, WritesValueAndUncertainty) {
    struct Case {
        float value;
        float su;
        std::string text;
    } cases[] = {
        {5.4309F, 0.0003F, " 5.4309(3)"},
        {5.4309F, 0.00015F, " 5.43090(15)"},   // first digit 1 keeps two digits
        {-0.1234F, 0.0005F, "-0.1234(5)"},
        {123.4F, 12.0F, " 123(12)"},           // f6.0, the trailing point dropped
        {2.34567F, 0.0002F, " 2.34567(20)"},   // 0.0002 lies just below its decimal value
        {1.5F, 0.002F, " 1.500(2)"},           // f4.3 cannot hold 1.500: widened, not starred
        {1.0F, 0.02F, " 1.000(20)"},
        {0.5F, 0.00003F, " 0.50000(3)"},
        {0.25F, 0.0003F, " .2500(3)"},         // one column short drops the zero, nothing lost
        {5.4309F, 0.0F, " 5.43090"},
        {-5.0F, 5.0e-8F, "-5.00000"},
        {1234567.0F, 0.0F, " 1234567."},      // free-form beyond 999999
        {2.0F, 1.0e30F, " 2(*)"},              // s.u. digits no integer holds
        {0.5F, -0.03F, " 0.50(3)"},            // a negative s.u. by its magnitude
        {0.5F, std::nanf(""), " 0.50000"},    // no digits to show: the value alone
    };
    for (const auto& c : cases) {
        zept::Text<20> line("old");
        setnum_std(c.value, c.su, line);
        EXPECT_EQ(line.trimmed(), c.text) << c.value << " " << c.su;
        // The same text from the same numbers in double precision.
        zept::Text<20> dp("old");
        setnum_std_dp(c.value, c.su, dp);
        EXPECT_EQ(dp.trimmed(), c.text) << c.value << " " << c.su;
    }
}

// A value formed in double precision keeps the digits its s.u. asks for,
// which single precision would not hold (its spacing at 175 is 1.5e-5).
TEST(SetnumStd, DoublePrecisionCarriesTheDigitsItHolds) {
    struct Case {
        double value, su;
        std::string text;
    } cases[] = {
        {175.8113294, 1.8e-5, " 175.811329(18)"},
        {60.2023704, 1.8e-5, " 60.202370(18)"},
        {131.13345049, 5e-6, " 131.133450(5)"},
        {180.0, 0.0, " 180.00000"},
        {2.9450055, 1.2e-4, " 2.94501(12)"},
    };
    for (const auto& c : cases) {
        zept::Text<20> line;
        setnum_std_dp(c.value, c.su, line);
        EXPECT_EQ(line.trimmed(), c.text) << c.value << " " << c.su;
    }
    zept::Text<20> single;
    setnum_std(175.8113294F, 1.8e-5F, single);
    EXPECT_EQ(single.trimmed(), " 175.811325(18)");  // the float's rounding, not the value
}

TEST(SetnumStd, CutsAtTheEndOfTheText) {
    zept::Text<9> t9;
    setnum_std(5.4309F, 0.00015F, t9);
    EXPECT_EQ(t9.view(), " 5.43090(");
    zept::Text<10> t10;
    setnum_std(5.4309F, 0.00015F, t10);
    EXPECT_EQ(t10.view(), " 5.43090(*");  // no room for the digits
    zept::Text<12> t12;
    setnum_std(5.4309F, 0.00015F, t12);
    EXPECT_EQ(t12.view(), " 5.43090(15)");
}

// The form the file readers check before the parsers see a word: every word
// the parsers read as something it does not say is malformed in each form,
// a plus sign only where the form allows it, an s.u. only where it may
// stand; a word of other characters is left to the parsers, which stop
// there.  (The parsers themselves keep reading "1.2.3" as 1.23, above.)
TEST(NumberWord, FormsOfTheFileFormats) {
    using detail::Number_Word;
    constexpr Number_Word W = Number_Word::whole, M = Number_Word::malformed, O = Number_Word::other,
                          N = Number_Word::not_finite, B = Number_Word::beyond;
    const detail::Number_Form plain{}, cif{.plus = true, .su = true}, with_su{.su = true};
    struct Case {
        const char* word;
        Number_Word plain, cif, with_su;
    } cases[] = {
        {"1", W, W, W},          {"-0.25", W, W, W},       {"5.", W, W, W},         {".5", W, W, W},
        {"-.5", W, W, W},        {"1e5", W, W, W},         {"1E-05", W, W, W},      {"1.e5", W, W, W},
        {"00012", W, W, W},      {"+4.0", M, W, M},        {"+.5", M, W, M},        {"1e+5", M, W, M},
        {"+1.5E+2", M, W, M},    {"5.43(2)", M, W, W},     {"+0.25(3)", M, W, M},   {"12(3)", M, W, W},
        {"1.5e-3(2)", M, W, W},  {"1.2.3", M, M, M},       {"1..2", M, M, M},       {"0.1.", M, M, M},
        {"1e", M, M, M},         {"0.1e-", M, M, M},       {"1E+", M, M, M},        {"1e--2", M, M, M},
        {"1e2-", M, M, M},       {"1-2", M, M, M},         {"0.1-", M, M, M},       {"--1", M, M, M},
        {"+-1", M, M, M},        {"-+1", M, M, M},         {"+", M, M, M},          {"-", M, M, M},
        {".", M, M, M},          {"-.", M, M, M},          {"e5", M, M, M},         {"E", M, M, M},
        {"-E3", M, M, M},        {"1.2e3e4", M, M, M},     {"1.5(3", M, M, M},      {"1.5(-3)", M, M, M},
        {"1.5(3.0)", M, M, M},   {"1.5()", M, M, M},       {"(3)", M, M, M},        {"1.5(3)(4)", M, M, M},
        {"1d5", O, O, O},        {"0x10", O, O, O},        {"1,5", O, O, O},        {"C1", O, O, O},
        {"", O, O, O},           {"?", O, O, O},
        // Infinities and NaN as programs write them; other words of letters.
        {"nan", N, N, N},        {"-Inf", N, N, N},        {"+INFINITY", N, N, N},  {"NaN(2)", O, O, O},
        {"infinite", O, O, O},   {"in", O, O, O},
        // Single precision ends near 3.40282e38 (as getnum reads a word:
        // "3.4028234e38" is beyond); below its least value a number is a zero.
        {"3.40282e38", W, W, W}, {"-3.4e38", W, W, W},    {"1e-50", W, W, W},      {"0e400", W, W, W},
        {"3.4028234e38", B, B, B},
        {"3.5e38", B, B, B},     {"-1e39", B, B, B},       {"1e308", B, B, B},      {"1e99999999", B, B, B},
        {"1e+39", M, B, M},      {"0.0001e42", W, W, W},   {"0.001e42", B, B, B},
        {"1000000000000000000000000000000000000000", B, B, B},
        // 39 digits pass 10^38 or not, whatever sign or point stands with them.
        {"777777777777777777777777777777777777777", B, B, B}, {"-77777777777777777777777777777777777777.7", W, W, W},
        {"100000000000000000000000000000000000000", W, W, W},
        {"0000000000000000000000000000000000000000001", W, W, W},
        // The s.u. too, as CIF scales it: 9999 units of 10^38.
        {"1e38(9999)", M, B, B}, {"1e38(3)", M, W, W},     {"1(1000000000000000000000000000000000000000)", M, B, B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(detail::number_word(c.word, plain), c.plain);
        EXPECT_EQ(detail::number_word(c.word, cif), c.cif);
        EXPECT_EQ(detail::number_word(c.word, with_su), c.with_su);
    }
}

// The first refused word of a text among the words the parsers read, with
// what a message says of it: none after a word of other characters, where
// they stop.
TEST(NumberWord, FirstRefusedWordBeforeTheParsersStop) {
    struct Case {
        const char* text;
        const char* refused;
        const char* refusal;
    } cases[] = {
        {"0.71073 5.4 5.4 5.4 90 90 90", "", ""},
        {"  0.71073 +4.0 5 6 90 90 90", "+4.0", "is no number"},
        {"1 2 1.2.3 1e", "1.2.3", "is no number"},
        {"0.1 0.2 0.3 # 1.2.3 in a comment", "", ""},
        {"0.1 0.2 0.3e", "0.3e", "is no number"},
        {"0.1 NaN 0.3", "NaN", "is no number"},
        {"0.1 0.2 -1e39 1.2.3", "-1e39", "is beyond single precision"},
        {"5.43(2) 1.5(3", "5.43(2)", "is no number"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const detail::Refused_Word bad = detail::refused_number(c.text);
        EXPECT_EQ(bad.word, c.refused) << c.text;
        if (!bad.empty()) {
            EXPECT_EQ(detail::refusal(bad.kind), c.refusal) << c.text;
        }
    }
    EXPECT_EQ(detail::refused_number("5.43(2) 1.5(3", {.su = true}).word, "1.5(3");
    EXPECT_EQ(detail::refused_number("5.43(2) 1e38(9999)", {.su = true}).word, "1e38(9999)");
}

// The s.u. of a word as CIF means it, in units of the last digit of the
// mantissa scaled by the exponent: the same bits as getnum_std without an
// exponent, where getnum_std counts the exponent's characters into the scale.
TEST(NumberWord, TheSuOfAWordCountsInItsLastDigit) {
    const struct Case {
        const char* word;
        float su;
    } cases[] = {
        {"6.1e0(2)", 0.2F},  {"61e-1(2)", 0.2F},  {"6.1E+0(2)", 0.2F},   {"+6.1e0(2)", 0.2F},
        {"1.5e3(2)", 200.0F}, {"1.5e-3(2)", 2e-4F}, {"-2.50E-02(15)", 1.5e-3F}, {"12e2(3)", 300.0F},
        {"5.(3)", 3.0F},     {"1.5", 0.0F},       {"1e-99999(5)", 0.0F},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(detail::su_of_word(c.word), c.su) << c.word;
    for (const char* w : {"5.4309(3)", "12(3)", "-0.123(45)", "8.5(12)", "0.00071(8)", "94.1300(17)", "2.5(1234567)",
                          "1.5(123456789)", "7(09)"}) {
        std::array<float, 1> v{}, su{};
        int n = 0;
        getnum_std(w, v, su, n);
        EXPECT_EQ(detail::su_of_word(w), su[0]) << w;
    }
}

// A whole word as the parsers are to read it: without the plus signs they
// do not read, a part of the word where none stands inside it.
TEST(NumberWord, ParsedTextDropsThePlusSigns) {
    const detail::Number_Form cif{.plus = true, .su = true};
    std::string spare;
    const std::string word = "0.25(3)";
    EXPECT_EQ(detail::parsed_text(word, cif, spare).data(), word.data());
    EXPECT_EQ(detail::parsed_text("+4.0", cif, spare), "4.0");
    EXPECT_EQ(detail::parsed_text("+0.25(3)", cif, spare), "0.25(3)");
    EXPECT_EQ(detail::parsed_text("-1.5E+2", cif, spare), "-1.5E2");
    EXPECT_EQ(detail::parsed_text("1.2.3", cif, spare), "");
    EXPECT_EQ(detail::parsed_text("+4.0", {}, spare), "");
    // What the parsers make of it is the number the word says.
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    getnum(detail::parsed_text("-1.5E+2", cif, spare), v, iv, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(v[0], -150.0F);
}
