// The X-ray scattering-factor table: the row order
// (tests/data/chem_scatt_xray_symbols.tsv), the rows given with their values,
// what the table holds as a whole, the fill cycle, and f0 of a sample of rows
// against cctbx's evaluation of the published coefficients
// (tests/data/chem_scatt_xray_values.tsv, written by
// tools/chem_scatt_xray_form_data.py).
#include "zept_chem_scatt.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace cs = zept::scattering_chemical_tables;

static_assert(std::is_trivially_copyable_v<cs::Xray_Form_Type>, "a row is a plain value");

namespace {

bool same_row(const cs::Xray_Form_Type& a, const cs::Xray_Form_Type& b) {
    return a.symbol.view() == b.symbol.view() && a.z == b.z && a.a == b.a && a.b == b.b &&
           std::memcmp(&a.c, &b.c, sizeof a.c) == 0;
}

double f0(const cs::Xray_Form_Type& r, double s) {
    const double s2 = s * s;
    double f = r.c;
    for (int i = 0; i < 4; ++i) f += r.a[i] * std::exp(-r.b[i] * s2);
    return f;
}

// Charge written after the element's symbol ("fe+3" gives 3, "o-1" -1).
int charge_of(std::string_view symbol) {
    const auto sign = symbol.find_first_of("+-");
    if (sign == std::string_view::npos) return 0;
    const int q = symbol[sign + 1] - '0';
    return symbol[sign] == '+' ? q : -q;
}

// The element part of a symbol, upper case, as the element table writes it.
std::string element_of(std::string_view symbol) {
    std::string e(symbol.substr(0, symbol.find_first_of("+- ")));
    if (e == "cv" || e == "siv") e.pop_back();
    for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return zept::padded(e, 2);
}

}  // namespace

TEST(XrayForm, FillAllocatesOnceRefillsAndReleases) {
    zept::test::expect_fill_cycle(cs::xray_form, cs::set_xray_form, cs::remove_xray_form, 214, same_row);
}

TEST(XrayForm, RowsInOrderWithTheAtomicNumberOfTheirElement) {
    cs::set_xray_form();
    cs::set_chem_info();
    const auto lines = zept::test::read_tsv("chem_scatt_xray_symbols.tsv");
    ASSERT_EQ(lines.size(), 214u);
    ASSERT_EQ(cs::xray_form.size(), 214u);
    for (const auto& f : lines) {
        const int row = std::stoi(f[0]);
        const auto& r = cs::xray_form[row - 1];
        EXPECT_EQ(r.symbol.str(), zept::padded(f[1], 4)) << row;
        if (row > 211) continue;
        int z = 0;
        for (const auto& e : cs::chem_info)
            if (e.symbol.view() == element_of(r.symbol.trimmed())) z = e.atomic_number;
        EXPECT_EQ(r.z, z) << row << " " << f[1];
    }
    // Atomic numbers never fall over rows 1-211, and run from 1 to 98.
    for (int row = 2; row <= 211; ++row) EXPECT_LE(cs::xray_form[row - 2].z, cs::xray_form[row - 1].z) << row;
    EXPECT_EQ(cs::xray_form[0].z, 1);
    EXPECT_EQ(cs::xray_form[210].z, 98);
}

TEST(XrayForm, RowsGivenWithTheirValues) {
    // Row, then symbol, z, a1-a4, b1-b4, c.
    const std::vector<std::pair<int, cs::Xray_Form_Type>> rows = {
        {1, {"h", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f}},
        {34, {"ca+2", 20, {15.6348f, 7.9518f, 8.4372f, 0.8537f}, {-0.0074f, 0.6089f, 10.3116f, 25.9905f}, -14.875f}},
        {64, {"zn", 30, {14.0743f, 7.0318f, 5.1625f, 2.41f}, {3.2655f, 0.2333f, 10.3163f, 58.7097f}, 1.3041f}},
        {120, {"ba+2", 56, {20.1807f, 19.1136f, 10.9054f, 0.77634f}, {3.21367f, 0.28331f, 20.0558f, 51.746f}, 3.02902f}},
        {140, {"tb", 65, {25.8976f, 18.2185f, 14.3167f, 2.95354f}, {2.24256f, 0.196143f, 12.6648f, 115.362f}, 3.58224f}},
        {205, {"pu+3", 94, {35.84f, 22.7169f, 13.5807f, 5.66016f}, {0.484936f, 2.96118f, 11.5331f, 24.3992f}, 13.1991f}},
        {212, {"o-2", 8, {4.758f, 3.637f, 0, 0}, {7.831f, 30.05f, 0, 0}, 1.594f}},
        {213, {"ze", 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 0}},
        {214, {"d", 1, {0.493002f, 0.322912f, 0.140191f, 0.04081f}, {10.5109f, 26.1257f, 3.14236f, 57.7997f}, 0.003038f}},
    };
    cs::set_xray_form();
    for (const auto& [row, want] : rows) EXPECT_TRUE(same_row(cs::xray_form[row - 1], want)) << "row " << row;
    // Deuterium repeats hydrogen in everything but its symbol; "ze" scatters nothing.
    auto d = cs::xray_form[213];
    d.symbol = cs::xray_form[0].symbol;
    EXPECT_TRUE(same_row(d, cs::xray_form[0]));
    for (double s : {0.0, 0.3, 1.0, 4.0}) EXPECT_EQ(f0(cs::xray_form[212], s), 0.0);
}

TEST(XrayForm, TheTableAsAWhole) {
    cs::set_xray_form();
    for (std::size_t i = 0; i < cs::xray_form.size(); ++i) {
        const auto& r = cs::xray_form[i];
        const std::string_view s = r.symbol.trimmed();
        if (s == "ze") continue;
        // f0 at s = 0 is the number of electrons of the species.
        const int q = charge_of(s);
        EXPECT_NEAR(f0(r, 0.0), r.z - q, q != 0 ? 0.03 : 0.06) << s;
        const bool two_terms = s == "mo+6" || s == "pd+2" || s == "ag+2" || s == "cd+2" || s == "in+3" ||
                               s == "sb+5" || s == "o-2";
        EXPECT_EQ(r.a[3] == 0.0f && r.b[3] == 0.0f, two_terms) << s;
    }
    // Terms keep the published order, negative coefficients included.
    const auto& o1 = cs::xray_form[12];
    EXPECT_EQ(o1.symbol.trimmed(), "o-1");
    EXPECT_TRUE(o1.a[3] < 0.0f && o1.b[3] < 0.0f);
    EXPECT_EQ(cs::xray_form[43].symbol.trimmed(), "v+5");
    EXPECT_LT(cs::xray_form[43].a[3], 0.0f);
    EXPECT_EQ(cs::xray_form[31].symbol.trimmed(), "k+1");
    EXPECT_LT(cs::xray_form[31].b[2], 0.0f);
    EXPECT_EQ(cs::xray_form[10].symbol.trimmed(), "n");
    EXPECT_LT(cs::xray_form[10].c, 0.0f);
}

TEST(XrayForm, ScatteringFactorsAgainstTheReference) {
    cs::set_xray_form();
    const auto lines = zept::test::read_tsv("chem_scatt_xray_values.tsv");
    ASSERT_GE(lines.size(), 50u);
    for (const auto& f : lines) {
        const auto& r = cs::xray_form[std::stoi(f[0]) - 1];
        EXPECT_EQ(r.symbol.trimmed(), f[1]);
        const double want = std::stod(f[3]);
        EXPECT_NEAR(f0(r, std::stod(f[2])), want, 1e-5 * (1.0 + std::fabs(want))) << f[1] << " s " << f[2];
    }
}
