// The magnetic form-factor tables: symbols and order of the four tables, the
// rows given with their values (tests/data/chem_scatt_magnetic_given_rows.tsv),
// what the tables hold as a whole, the fill cycle, and the form factors of a
// sample of rows against the analytic formula evaluated from the published
// decimals (tests/data/chem_scatt_magnetic_values.tsv, written by
// tools/chem_scatt_magnetic_data.py).
#include "zept_chem_scatt.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace cs = zept::scattering_chemical_tables;

static_assert(std::is_trivially_copyable_v<cs::Magnetic_Form_Type>, "a row is a plain value");

namespace {

using Table = std::vector<cs::Magnetic_Form_Type>;

// The coefficients compare by bytes, so +0 and -0 differ, and a NaN equals an identical NaN.
bool same_row(const cs::Magnetic_Form_Type& a, const cs::Magnetic_Form_Type& b) {
    return a.symbol.view() == b.symbol.view() && std::memcmp(a.coeff.data(), b.coeff.data(), sizeof a.coeff) == 0;
}

// Maps the table names used in the data files to the four tables. at throws on an unknown name,
// which gtest reports as a failure of the test.
const Table& table_named(const std::string& name) {
    static const std::map<std::string, const Table*> tables = {
        {"j0", &cs::magnetic_form}, {"j2", &cs::magnetic_j2}, {"j4", &cs::magnetic_j4}, {"j6", &cs::magnetic_j6}};
    return *tables.at(name);
}

// The 117 j0 symbols in row order. JCE2 and JHO2 each appear twice.
const std::vector<std::string> j0_symbols = {
    "MSC0", "MSC1", "MSC2", "MTI0", "MTI1", "MTI2", "MTI3", "MV0",  "MV1",  "MV2",  "MV3",  "MV4",  "MCR0", "MCR1",
    "MCR2", "MCR3", "MCR4", "MMN0", "MMN1", "MMN2", "MMN3", "MMN4", "MFE0", "MFE1", "MFE2", "MFE3", "MFE4", "MCO0",
    "MCO1", "MCO2", "MCO3", "MCO4", "MNI0", "MNI1", "MNI2", "MNI3", "MNI4", "MCU0", "MCU1", "MCU2", "MCU3", "MCU4",
    "MY0",  "MZR0", "MZR1", "MNB0", "MNB1", "MMO0", "MMO1", "MTC0", "MTC1", "MRU0", "MRU1", "MRH0", "MRH1", "MPD0",
    "MPD1", "MCE2", "MND2", "MND3", "MSM2", "MSM3", "MEU2", "MEU3", "MGD2", "MGD3", "MTB2", "MTB3", "MDY2", "MDY3",
    "MHO2", "MHO3", "MER2", "MER3", "MTM2", "MTM3", "MYB2", "MYB3", "MU3",  "MU4",  "MU5",  "MNP3", "MNP4", "MNP5",
    "MNP6", "MPU3", "MPU4", "MPU5", "MPU6", "MAM2", "MAM3", "MAM4", "MAM5", "MAM6", "MAM7", "MPR3", "MO1",  "JCE2",
    "JCE2", "JPR3", "JND2", "JND3", "JGD3", "JTB2", "JTB3", "JDY2", "JDY3", "JHO2", "JHO2", "JHO3", "JER2", "JER3",
    "JTM2", "JTM3", "JYB3", "JO1",  "MMN5"};

// The first row (1-based) of `table` with this symbol, 0 when none.
int scan(const Table& table, std::string_view symbol) {
    // The first match wins, so a repeated symbol is found at its first row.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].symbol == symbol) return static_cast<int>(i) + 1;
    return 0;
}

// True when the stored value is the single-precision value of a decimal with
// at most `decimals` decimals.
bool at_most_decimals(float v, int decimals) {
    // Rounds to the given number of decimals in double, then back to float. With 4 decimals,
    // 7.1167 returns the same float, while 0.031972 becomes 0.032 and fails.
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::round(static_cast<double>(v) * scale) / scale) == v;
}

bool is_mn5_or_j4_sc1(const std::string& table, int row) {
    // Row 96 of j2 and j4 is MN5, and row 2 of j4 is SC1. These three rows break the
    // falling-exponent rule.
    return (row == 96 && table != "j6") || (table == "j4" && row == 2);
}

}  // namespace

// The four tables are counted separately, but they share one fill function and one release
// function.
TEST(MagneticForm, FillAllocatesOnceRefillsAndReleasesEveryTable) {
    zept::test::expect_fill_cycle(cs::magnetic_form, cs::set_magnetic_form, cs::remove_magnetic_form, 117, same_row);
    zept::test::expect_fill_cycle(cs::magnetic_j2, cs::set_magnetic_form, cs::remove_magnetic_form, 96, same_row);
    zept::test::expect_fill_cycle(cs::magnetic_j4, cs::set_magnetic_form, cs::remove_magnetic_form, 96, same_row);
    zept::test::expect_fill_cycle(cs::magnetic_j6, cs::set_magnetic_form, cs::remove_magnetic_form, 38, same_row);
    cs::remove_magnetic_form();
    for (const Table* t : {&cs::magnetic_form, &cs::magnetic_j2, &cs::magnetic_j4, &cs::magnetic_j6})
        EXPECT_TRUE(t->empty() && t->capacity() == 0);
    cs::set_magnetic_form();
    EXPECT_EQ(cs::magnetic_form.size() + cs::magnetic_j2.size() + cs::magnetic_j4.size() + cs::magnetic_j6.size(),
              117u + 96u + 96u + 38u);
}

TEST(MagneticForm, SymbolsAndOrderOfTheFourTables) {
    cs::set_magnetic_form();
    ASSERT_EQ(cs::magnetic_form.size(), j0_symbols.size());
    for (std::size_t i = 0; i < j0_symbols.size(); ++i) {
        // Every symbol is padded with blanks to four characters.
        EXPECT_EQ(cs::magnetic_form[i].symbol.str(), zept::padded(j0_symbols[i], 4)) << "row " << i + 1;
        // Symbols of three characters end in one blank.
        EXPECT_EQ(cs::magnetic_form[i].symbol.len_trim(), j0_symbols[i].size());
    }
    ASSERT_EQ(cs::magnetic_j2.size(), 96u);
    ASSERT_EQ(cs::magnetic_j4.size(), 96u);
    ASSERT_EQ(cs::magnetic_j6.size(), 38u);
    // j2 and j4: the ions of j0 rows 1-95 without the prefix, then MN5.
    for (std::size_t i = 0; i < 95; ++i) {
        // substr(1) drops the leading M, so MSC0 in j0 becomes SC0 in j2 and j4.
        EXPECT_EQ(cs::magnetic_j2[i].symbol.str(), zept::padded(j0_symbols[i].substr(1), 4)) << "row " << i + 1;
        EXPECT_EQ(cs::magnetic_j4[i].symbol.str(), cs::magnetic_j2[i].symbol.str()) << "row " << i + 1;
    }
    EXPECT_EQ(cs::magnetic_j2[95].symbol.str(), "MN5 ");
    EXPECT_EQ(cs::magnetic_j4[95].symbol.str(), "MN5 ");
    EXPECT_EQ(cs::magnetic_j2[7].symbol.str(), "V0  ");
    EXPECT_EQ(cs::magnetic_j2[0].symbol.str(), "SC0 ");
    EXPECT_EQ(cs::magnetic_j2[21].symbol.str(), "MN4 ");
    EXPECT_EQ(cs::magnetic_j2[22].symbol.str(), "FE0 ");
    // j6: rows 58-95 of j2.
    for (std::size_t i = 0; i < 38; ++i)
        EXPECT_EQ(cs::magnetic_j6[i].symbol.str(), cs::magnetic_j2[i + 57].symbol.str()) << "row " << i + 1;
    EXPECT_EQ(cs::magnetic_j6.front().symbol.str(), "CE2 ");
    EXPECT_EQ(cs::magnetic_j6.back().symbol.str(), "AM7 ");
    EXPECT_EQ(scan(cs::magnetic_j6, "MN5"), 0);
    // No symbol repeats within j2, j4 or j6.
    for (const Table* t : {&cs::magnetic_j2, &cs::magnetic_j4, &cs::magnetic_j6}) {
        std::set<std::string> seen;
        for (const auto& row : *t) EXPECT_TRUE(seen.insert(row.symbol.str()).second) << row.symbol.str();
    }
}

TEST(MagneticForm, RowsGivenWithTheirValues) {
    cs::set_magnetic_form();
    const auto lines = zept::test::read_tsv("chem_scatt_magnetic_given_rows.tsv");
    // 37 lines, each giving the table name, the 1-based row, the symbol and the seven
    // coefficients.
    ASSERT_EQ(lines.size(), 37u);
    for (const auto& f : lines) {
        ASSERT_EQ(f.size(), 10u);
        const auto& table = table_named(f[0]);
        const int row = std::stoi(f[1]);
        const auto& r = table[row - 1];
        EXPECT_EQ(r.symbol.str(), zept::padded(f[2], 4)) << f[0] << " " << row;
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(r.coeff[k], std::strtof(f[3 + k].c_str(), nullptr)) << f[0] << " " << row << " coefficient " << k + 1;
    }
}

TEST(MagneticForm, TheJ0TableAsAWhole) {
    cs::set_magnetic_form();
    const Table& t = cs::magnetic_form;
    // Repeated symbols: a scan meets the first; JHO2 twice and MO1 / JO1 hold the same values.
    EXPECT_EQ(scan(t, "JCE2"), 98);
    EXPECT_EQ(t[97].coeff[0], 0.031972f);
    EXPECT_EQ(t[98].coeff[0], 0.051183f);
    EXPECT_EQ(scan(t, "JHO2"), 108);
    EXPECT_EQ(t[107].coeff, t[108].coeff);
    EXPECT_EQ(t[96].coeff, t[115].coeff);
    EXPECT_EQ(t[96].coeff[6], -0.00460676f);

    for (std::size_t i = 0; i < t.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        for (int k = 0; k < 7; ++k) {
            const float v = t[i].coeff[k];
            // Only row 3's D is zero, and it is +0.
            if (row == 3 && k == 6) {
                EXPECT_FALSE(std::signbit(v));
                EXPECT_EQ(v, 0.0f);
            } else {
                EXPECT_NE(v, 0.0f) << row << " " << k;
            }
            // Negative exponents only in a of row 15 and c of rows 20 and 21.
            const bool negative_exponent_here = (row == 15 && k == 1) || ((row == 20 || row == 21) && k == 5);
            // The odd indices 1, 3 and 5 are the exponents a, b and c. The even indices are A, B,
            // C and D.
            if (k % 2 == 1) {
                EXPECT_EQ(v < 0.0f, negative_exponent_here) << row << " " << k;
            }
            // Rows past 96 carry more decimals, such as the eight of row 97's D, and are left out
            // of this check.
            if (row <= 96) {
                EXPECT_TRUE(at_most_decimals(v, 4)) << row << " " << k;
            }
        }
    }
}

TEST(MagneticForm, TheJ2J4J6TablesAsAWhole) {
    cs::set_magnetic_form();
    // std::array has operator<, so the map keys on all seven coefficients together and finds exact
    // repeats.
    std::map<std::array<float, 7>, std::string> values;
    float smallest_exponent = 1e9f;
    std::string smallest_at;
    for (const std::string name : {"j2", "j4", "j6"}) {
        const Table& t = table_named(name);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const auto& c = t[i].coeff;
            const std::string at = name + " " + std::to_string(row);
            // Decimals: A, B, C, D at most 4, a, b, c at most 3; MN5 at 5.
            for (int k = 0; k < 7; ++k) {
                // For row 96 outside j6 (MN5), five decimals apply to every coefficient.
                const int decimals = (row == 96 && name != "j6") ? 5 : (k % 2 == 1 ? 3 : 4);
                EXPECT_TRUE(at_most_decimals(c[k], decimals)) << at << " " << k;
            }
            // Exponents fall from a to b to c except in three rows.
            EXPECT_EQ(c[1] > c[3] && c[3] > c[5], !is_mn5_or_j4_sc1(name, row)) << at;
            for (int k : {1, 3, 5})
                if (c[k] < smallest_exponent) smallest_exponent = c[k], smallest_at = at;
            // No two rows share their values, but NI3 and NI4 of j2.
            const auto [it, fresh] = values.emplace(c, at);
            // emplace keeps the first entry, so the second row of a repeated pair is the one
            // flagged: j2 row 37 repeats row 36.
            EXPECT_EQ(!fresh, at == "j2 37") << at << " repeats " << it->second;
        }
    }
    EXPECT_EQ(values.at(cs::magnetic_j2[35].coeff), "j2 36");
    // The smallest exponent across the three tables is at j6 row 19. Because the comparison is
    // strict, a tie would keep the first row met.
    EXPECT_EQ(smallest_exponent, 0.002f);
    EXPECT_EQ(smallest_at, "j6 19");

    const Table& j4 = cs::magnetic_j4;
    EXPECT_EQ(j4[1].coeff[0], 7.1167f);
    EXPECT_EQ(j4[1].coeff[2], -6.6671f);
    EXPECT_EQ(j4[95].coeff[1], 0.32487f);
    for (int row = 3; row <= 42; ++row) {
        const auto& c = j4[row - 1].coeff;
        // In rows 3 to 42 of j4, A is negative and both A and B are smaller than 2.6 in size.
        EXPECT_TRUE(c[0] < 0.0f && std::fabs(c[0]) < 2.6f && std::fabs(c[2]) < 2.6f) << "j4 row " << row;
    }

    const Table& j6 = cs::magnetic_j6;
    for (std::size_t i = 0; i < j6.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const auto& c = j6[i].coeff;
        // Only rows 18 and 19 of j6 have c below 0.05, only row 18 has a negative C, and only row
        // 19 has C and D larger than 0.5 in size.
        EXPECT_EQ(c[5] < 0.05f, row == 18 || row == 19) << "j6 row " << row;
        EXPECT_EQ(c[4] < 0.0f, row == 18) << "j6 row " << row;
        for (int k : {0, 2, 4, 6}) EXPECT_EQ(std::fabs(c[k]) > 0.5f, row == 19 && k >= 4) << "j6 row " << row;
    }
}

TEST(MagneticForm, FormFactorsOfTheRowsAgainstTheAnalyticFormula) {
    cs::set_magnetic_form();
    const auto lines = zept::test::read_tsv("chem_scatt_magnetic_values.tsv");
    ASSERT_GE(lines.size(), 50u);
    for (const auto& f : lines) {
        const auto& c = table_named(f[0])[std::stoi(f[1]) - 1].coeff;
        const double s = std::stod(f[2]), s2 = s * s;
        // The sum A e^(-a s²) + B e^(-b s²) + C e^(-c s²) + D is taken in double from the float
        // coefficients. The j2, j4 and j6 tables then multiply it by s².
        double j = c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
        if (f[0] != "j0") j *= s2;
        // The tolerance grows with s², since the product by s² scales the rounding of the sum. At
        // s = 0.5 it is 2e-6 × 1.25 = 2.5e-6.
        EXPECT_NEAR(j, std::stod(f[3]), 2e-6 * (1.0 + s2)) << f[0] << " row " << f[1] << " s " << f[2];
    }
}
