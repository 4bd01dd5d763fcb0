// The anomalous-dispersion table: every row against the published values
// (tests/data/chem_scatt_anomalous.tsv, three decimals as printed), its fill
// cycle, and the constant table of characteristic wavelengths.
#include "zept_chem_scatt.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace cs = zept::scattering_chemical_tables;

static_assert(std::is_trivially_copyable_v<cs::Anomalous_Scfac_Type>, "a row is a plain value");

namespace {

// Two rows match only when the symbol text is equal and all five f' and all five f'' values
// compare equal exactly, element by element.
bool same_row(const cs::Anomalous_Scfac_Type& a, const cs::Anomalous_Scfac_Type& b) {
    return a.symbol.view() == b.symbol.view() && a.fp == b.fp && a.fpp == b.fpp;
}

}  // namespace

TEST(AnomalousScfac, FillAllocatesOnceRefillsAndReleases) {
    // A filled table must hold 98 rows: the 97 elements and the closing row checked below.
    // same_row is the equality the helper uses to compare one fill with another.
    zept::test::expect_fill_cycle(cs::anomalous_scfac, cs::set_delta_fp_fpp, cs::remove_delta_fp_fpp, 98, same_row);
}

TEST(AnomalousScfac, EveryRowHoldsThePublishedValues) {
    // Each test fills the table itself, so the result does not depend on which test ran before it.
    cs::set_delta_fp_fpp();
    // Each line splits into 12 fields: the 1-based row, the symbol, the five f' values, then the
    // five f'' values.
    const auto lines = zept::test::read_tsv("chem_scatt_anomalous.tsv");
    ASSERT_EQ(lines.size(), 98u);
    ASSERT_EQ(cs::anomalous_scfac.size(), 98u);
    for (const auto& f : lines) {
        ASSERT_EQ(f.size(), 12u);
        const int row = std::stoi(f[0]);
        // Rows in the file are 1-based, so row 26 reads index 25.
        const auto& r = cs::anomalous_scfac[row - 1];
        EXPECT_EQ(r.symbol.str(), f[1]) << row;
        for (int k = 0; k < 5; ++k) {
            // strtof turns the printed decimal into its nearest float. Exact equality therefore
            // holds only when the table stores the same three-decimal value as a float literal.
            EXPECT_EQ(r.fp[k], std::strtof(f[2 + k].c_str(), nullptr)) << row << " f' " << k + 1;
            EXPECT_EQ(r.fpp[k], std::strtof(f[7 + k].c_str(), nullptr)) << row << " f'' " << k + 1;
        }
    }
    // Index 25 is row 26, iron. This check does not rest on the data file.
    const auto& fe = cs::anomalous_scfac[25];
    EXPECT_EQ(fe.symbol.str(), "fe");
    EXPECT_EQ(fe.fp, (std::array<float, 5>{-1.339f, -2.095f, -1.179f, 0.301f, 0.244f}));
    EXPECT_EQ(fe.fpp, (std::array<float, 5>{0.764f, 0.566f, 3.204f, 0.845f, 0.545f}));
}

TEST(AnomalousScfac, RowZIsTheElementOfAtomicNumberZInLowerCase) {
    cs::set_delta_fp_fpp();
    cs::set_chem_info();
    // Row z is element z for every z from 1 to 97. The element table's symbols are upper case and
    // padded, so "FE" becomes "fe" and "H " becomes "h ".
    for (int z = 1; z <= 97; ++z) {
        std::string lower = cs::chem_info[z - 1].symbol.str();
        // The cast to unsigned char keeps tolower defined for every char value.
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(cs::anomalous_scfac[z - 1].symbol.str(), lower) << z;
    }
    // Row 98 lies past the elements: it is the symbol ze, with every f' and f'' equal to zero.
    const auto& ze = cs::anomalous_scfac[97];
    EXPECT_EQ(ze.symbol.str(), "ze");
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(ze.fp[k] == 0.0f && ze.fpp[k] == 0.0f);
}

TEST(AnomalousScfac, FillAndReleaseLeaveTheElementTableAlone) {
    // Starting from an empty element table shows that filling and releasing the anomalous table
    // does not fill the element table as a side effect.
    cs::remove_chem_info();
    cs::set_delta_fp_fpp();
    cs::remove_delta_fp_fpp();
    EXPECT_TRUE(cs::chem_info.empty());
    cs::set_chem_info();
    // The edited weight marks the filled element table, so a refill or release of it by the
    // anomalous cycle would show.
    cs::chem_info[0].atomic_weight = 99.0f;
    cs::set_delta_fp_fpp();
    cs::remove_delta_fp_fpp();
    ASSERT_EQ(cs::chem_info.size(), 108u);
    EXPECT_EQ(cs::chem_info[0].atomic_weight, 99.0f);
    // Called again at the end, so the tests that follow find the element table filled.
    cs::set_chem_info();
}

TEST(XrayWavelengths, SevenConstantRows) {
    struct Row {
        const char* symbol;
        float k1, k2;
    };
    // Two K-alpha wavelengths for each anode, in the order the constant table holds them.
    const std::vector<Row> want = {{"CR", 2.28988f, 2.29428f}, {"FE", 1.93631f, 1.94043f},
                                   {"CU", 1.54059f, 1.54431f}, {"MO", 0.70932f, 0.71360f},
                                   {"AG", 0.55942f, 0.56380f}, {"CO", 1.78919f, 1.79321f},
                                   {"NI", 1.65805f, 1.66199f}};
    // Run both before and after the fill cycle, because the constant table must not depend on it.
    auto check = [&] {
        ASSERT_EQ(cs::xray_wavelengths.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(cs::xray_wavelengths[i].symbol.str(), want[i].symbol);
            EXPECT_EQ(cs::xray_wavelengths[i].kalpha[0], want[i].k1) << i + 1;
            EXPECT_EQ(cs::xray_wavelengths[i].kalpha[1], want[i].k2) << i + 1;
        }
    };
    check();
    cs::set_delta_fp_fpp();
    cs::remove_delta_fp_fpp();
    // A second release of a table that is already released must still leave the wavelengths as
    // they were.
    cs::remove_delta_fp_fpp();
    check();
    // The first five anodes are the radiations of the table's columns.
    const char* columns[] = {"CR", "FE", "CU", "MO", "AG"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cs::xray_wavelengths[k].symbol.str(), columns[k]);
}
