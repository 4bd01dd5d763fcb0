// The element table: its fixed rows and column statements, the fill cycle,
// and the lookups by symbol and by atom label.
#include "zept_chem_scatt.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace cs = zept::scattering_chemical_tables;

static_assert(std::is_trivially_copyable_v<cs::Chem_Info_Type>, "a row is a plain value");

namespace {

// Compares every column. The floats and the std::array columns compare exactly, so a literal must
// use the same decimals as the table.
bool same_row(const cs::Chem_Info_Type& a, const cs::Chem_Info_Type& b) {
    return a.symbol.view() == b.symbol.view() && a.name.view() == b.name.view() &&
           a.atomic_number == b.atomic_number && a.atomic_weight == b.atomic_weight &&
           a.covalent_radius == b.covalent_radius && a.radius_2 == b.radius_2 &&
           a.atomic_volume == b.atomic_volume && a.oxidation_states == b.oxidation_states &&
           a.ionic_radii == b.ionic_radii && a.scattering_length == b.scattering_length &&
           a.incoherent_xs == b.incoherent_xs && a.absorption_xs == b.absorption_xs;
}

// The filled table, row by symbol (trimmed).
const cs::Chem_Info_Type& row_of(std::string_view symbol) {
    // The table is filled on every call, so the helper works in any test. Symbols are compared
    // after trimming, so "N" finds the row "N ".
    cs::set_chem_info();
    for (const auto& row : cs::chem_info)
        if (row.symbol.trimmed() == symbol) return row;
    // A missing symbol fails the test, but the function still returns the first row. The caller
    // thus keeps a valid reference, and its own checks report against hydrogen instead of reading
    // outside the table.
    ADD_FAILURE() << "no row " << symbol;
    return cs::chem_info.front();
}

// Linear scan. An empty list gives false.
bool is_one_of(std::string_view symbol, std::initializer_list<std::string_view> symbols) {
    for (auto s : symbols)
        if (s == symbol) return true;
    return false;
}

// Eleven symbols, used below as one group of rows whose covalent radius is zero.
const std::initializer_list<std::string_view> from_np_to_lr = {"NP", "PU", "AM", "CM", "BK", "CF",
                                                               "ES", "FM", "MD", "NO", "LR"};

}  // namespace

TEST(ChemInfo, FillAllocatesOnceRefillsAndReleases) {
    // 108 rows: the 105 elements and three extra rows.
    zept::test::expect_fill_cycle(cs::chem_info, cs::set_chem_info, cs::remove_chem_info, 108, same_row);
}

TEST(ChemInfo, RowsRunByAtomicNumberThenTheThreeExtraRows) {
    cs::set_chem_info();
    ASSERT_EQ(cs::chem_info.size(), 108u);
    std::set<std::string> symbols;
    // Each of the first 105 rows holds an atomic number equal to its 1-based row.
    for (int i = 1; i <= 105; ++i) EXPECT_EQ(cs::chem_info[i - 1].atomic_number, i) << "row " << i;
    for (const auto& row : cs::chem_info) {
        // insert returns false for a repeated symbol, so each symbol appears once across all 108
        // rows, the extra rows included.
        EXPECT_TRUE(symbols.insert(row.symbol.str()).second) << row.symbol.str();
        // Symbols are two characters of upper-case letters. A one-letter symbol is padded with a
        // blank on the right, never on the left.
        for (char c : row.symbol.view()) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == ' ') << row.symbol.str();
        EXPECT_NE(row.symbol[0], ' ');
    }
    const std::vector<std::pair<int, std::string>> named = {
        {1, "H "}, {2, "HE"}, {26, "FE"}, {53, "I "}, {103, "LR"}, {104, "KU"}, {105, "HA"},
        {106, "BS"}, {107, "ZE"}, {108, "D "}};
    for (const auto& [row, symbol] : named) EXPECT_EQ(cs::chem_info[row - 1].symbol.str(), symbol) << row;
    // The extra rows reuse atomic numbers: BS has 5, and ZE and D both have 1.
    EXPECT_EQ(cs::chem_info[105].atomic_number, 5);
    EXPECT_EQ(cs::chem_info[106].atomic_number, 1);
    EXPECT_EQ(cs::chem_info[107].atomic_number, 1);

    // Names are padded with blanks to 12 characters. Rows 104 and 105 have no name and hold 12
    // blanks.
    EXPECT_EQ(cs::chem_info[25].name.str(), "Iron        ");
    EXPECT_EQ(cs::chem_info[12].name.str(), "Aluminum    ");
    EXPECT_EQ(cs::chem_info[103].name.str(), std::string(12, ' '));
    EXPECT_EQ(cs::chem_info[104].name.str(), std::string(12, ' '));
    EXPECT_EQ(cs::chem_info[106].name.str(), "Zero-scatter");
    EXPECT_EQ(cs::chem_info[105].name.str(), "Boron-11    ");
}

// Ten rows checked in full, covering the start, the middle and all three extra rows. Each row is
// compared against every column at once through same_row.
TEST(ChemInfo, RowsGivenWhole) {
    // Row, then symbol, name, Z, weight, covalent radius, radius 2, volume,
    // oxidation states, ionic radii, scattering length, incoherent, absorption.
    const std::vector<std::pair<int, cs::Chem_Info_Type>> rows = {
        {1, {"H ", "Hydrogen", 1, 1.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, -0.3739f, 80.26f, 0.3326f}},
        {6, {"C ", "Carbon", 6, 12.011f, 0.77f, 1.7f, 5.3f, {2, -4, 4, 0, 0}, {2.6f, 0.15f, 0, 0, 0}, 0.6646f, 0.001f, 0.0035f}},
        {8, {"O ", "Oxygen", 8, 15.9994f, 0.73f, 1.5f, 14.0f, {-2, 6, 0, 0, 0}, {1.4f, 0.09f, 0, 0, 0}, 0.5803f, 0, 0.00019f}},
        {25, {"MN", "Manganese", 25, 54.938f, 1.17f, 2.45f, 7.4f, {2, 3, 4, 6, 7}, {0.8f, 0.72f, 0.53f, 0.46f, 0.46f}, -0.373f, 0.4f, 13.3f}},
        {26, {"FE", "Iron", 26, 55.847f, 1.17f, 2.44f, 7.1f, {2, 3, 0, 0, 0}, {0.76f, 0.64f, 0, 0, 0}, 0.945f, 0.4f, 2.56f}},
        {104, {"KU", "", 104, 261, 0, 0, 0, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0}},
        {105, {"HA", "", 105, 262, 0, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0}},
        {106, {"BS", "Boron-11", 5, 10.81f, 0.82f, 1.93f, 4.6f, {3, 0, 0, 0, 0}, {0.2f, 0, 0, 0, 0}, 0.665f, 1.7f, 767}},
        {107, {"ZE", "Zero-scatter", 1, 0, 0.82f, 1.93f, 4.6f, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0}},
        {108, {"D ", "Deuterium", 1, 2.00797f, 0.32f, 1.33f, 14.1f, {-1, 1, 0, 0, 0}, {2.08f, 0, 0, 0, 0}, 0.6671f, 0, 0}},
    };
    cs::set_chem_info();
    // Row numbers are 1-based; row 106 is index 105.
    for (const auto& [row, want] : rows) EXPECT_TRUE(same_row(cs::chem_info[row - 1], want)) << "row " << row;
}

TEST(ChemInfo, ColumnStatements) {
    const std::map<std::string, float> isotope_weights = {
        {"TC", 97}, {"PM", 145}, {"PO", 209}, {"AT", 210}, {"RN", 222}, {"FR", 223}, {"RA", 226.0254f},
        {"AC", 227}, {"PA", 231.03596f}, {"NP", 237.0482f}, {"PU", 244}, {"AM", 243}, {"CM", 247},
        {"BK", 247}, {"CF", 251}, {"ES", 254}, {"FM", 257}, {"MD", 258}, {"NO", 255}, {"LR", 260}};
    // Elements without a stable isotope carry exactly the weight listed here. row_of fills the
    // table itself, so this loop needs no fill before it.
    for (const auto& [symbol, weight] : isotope_weights) EXPECT_EQ(row_of(symbol).atomic_weight, weight) << symbol;

    // The loop below reads chem_info directly, so the table is filled here.
    cs::set_chem_info();
    for (const auto& row : cs::chem_info) {
        const std::string_view s = row.symbol.trimmed();
        const bool ku_ha = is_one_of(s, {"KU", "HA"});
        // KU and HA hold zero in every physical column checked here, so they join each list of
        // zero columns.
        const bool no_covalent =
            ku_ha || is_one_of(s, {"YB", "AT", "RN", "FR", "RA", "AC", "PA"}) || is_one_of(s, from_np_to_lr);
        if (no_covalent) {
            EXPECT_EQ(row.covalent_radius, 0.0f) << s;
        } else {
            EXPECT_GT(row.covalent_radius, 0.0f) << s;
        }
        const bool no_radius_2 = ku_ha || is_one_of(s, {"ES", "FM", "MD", "NO", "LR"});
        if (no_radius_2) {
            EXPECT_EQ(row.radius_2, 0.0f) << s;
        } else {
            EXPECT_GT(row.radius_2, 0.0f) << s;
        }
        const bool no_volume = ku_ha || is_one_of(s, {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK", "CF",
                                                     "ES", "FM", "MD", "NO", "LR"});
        if (no_volume) {
            EXPECT_EQ(row.atomic_volume, 0.0f) << s;
        } else {
            EXPECT_GT(row.atomic_volume, 0.0f) << s;
        }
        // Every weight is positive except that of ZE, which is 0. The bound of -1 lets 0 pass only
        // for that row.
        EXPECT_GT(row.atomic_weight, s == "ZE" ? -1.0f : 0.0f) << s;

        // Oxidation states: the filled slots first, each empty slot with radius 0.
        const bool no_state = is_one_of(s, {"HE", "NE", "AR", "KR", "XE", "RN", "ES", "FM", "MD", "NO", "LR",
                                            "HA", "ZE"});
        // Counts the leading nonzero states. For CL (-1, 1, 3, 5, 7) filled is 5. For FE (2, 3, 0,
        // 0, 0) filled is 2, so slots 3 to 5 must hold state 0 and radius 0.
        int filled = 0;
        while (filled < 5 && row.oxidation_states[filled] != 0) ++filled;
        for (int k = filled; k < 5; ++k) {
            EXPECT_EQ(row.oxidation_states[k], 0) << s;
            EXPECT_EQ(row.ionic_radii[k], 0.0f) << s;
        }
        // The noble gases, ES to LR, HA and ZE have no state at all. Every other row has at least
        // one, KU included.
        if (no_state) {
            EXPECT_EQ(filled, 0) << s;
        } else {
            EXPECT_GE(filled, 1) << s;
        }
        // Radii are never negative, in the filled slots as well as the empty ones.
        for (float r : row.ionic_radii) EXPECT_GE(r, 0.0f) << s;
    }
    // The case where all five slots are filled.
    EXPECT_EQ(row_of("CL").oxidation_states, (std::array<std::int32_t, 5>{-1, 1, 3, 5, 7}));
}

// The elements that are gases at room temperature (and NP, AM, which the
// solid-density table lacks) have the volume of their condensed phase: molar
// mass over the density of the liquid at the boiling point, of the liquid
// for BR and of the solid for NP and AM (CRC Handbook densities, g/cm3).
TEST(ChemInfo, VolumesOfTheCondensedGases) {
    // The stored volume must match exactly. The density serves only to check that volume within
    // rounding.
    const struct {
        const char* symbol;
        float density, volume;
    } rows[] = {{"HE", 0.122f, 32.8f}, {"N", 0.808f, 17.3f},  {"F", 1.50f, 12.7f},  {"NE", 1.207f, 16.7f},
                {"CL", 1.56f, 22.7f},  {"AR", 1.40f, 28.5f},  {"BR", 3.12f, 25.6f}, {"KR", 2.16f, 38.8f},
                {"XE", 3.52f, 37.3f},  {"NP", 20.25f, 11.7f}, {"AM", 13.67f, 17.8f}};
    for (const auto& r : rows) {
        const auto& row = row_of(r.symbol);
        // The tolerance of 0.051 is half a unit in the last of three figures, plus a little for
        // float rounding. For example, 17.3 must lie within 0.051 of N's weight divided by 0.808.
        EXPECT_EQ(row.atomic_volume, r.volume) << r.symbol;
        // Three significant figures of the mass over the density.
        EXPECT_NEAR(row.atomic_volume, row.atomic_weight / r.density, 0.051f) << r.symbol;
    }
}

TEST(ChemInfo, NeutronColumns) {
    // An empty optional means this column is not checked for the element.
    struct Neutron {
        std::string symbol;
        std::optional<float> length, incoherent, absorption;
    };
    const std::vector<Neutron> values = {
        {"TC", 0.68f, 0.5f, 20.0f}, {"PM", 1.26f, 1.3f, 168.4f}, {"RA", 1.0f, 0.0f, 12.8f},
        {"PA", 0.91f, 0.1f, 200.6f}, {"NP", 1.055f, 0.5f, 175.9f}, {"PU", 1.41f, 0.0f, 558.0f},
        {"AM", 0.83f, 0.3f, 75.3f}, {"CM", 0.95f, 0.0f, 16.2f},
        {"SI", 0.4149f, {}, {}}, {"V", -0.0382f, {}, {}}, {"SM", 0.8f, {}, {}}, {"HF", 0.777f, {}, 74.0f},
        {"NE", {}, {}, 0.0039f}, {"CR", {}, 1.837f, {}}, {"GE", {}, 0.17f, {}}, {"SB", {}, 0.0f, {}},
        {"GD", {}, 0.0f, {}}, {"BI", {}, {}, 0.034f},
    };
    for (const auto& v : values) {
        const auto& row = row_of(v.symbol);
        // value_or falls back to the row's own value, so an empty optional compares the column
        // with itself.
        EXPECT_EQ(row.scattering_length, v.length.value_or(row.scattering_length)) << v.symbol;
        EXPECT_EQ(row.incoherent_xs, v.incoherent.value_or(row.incoherent_xs)) << v.symbol;
        EXPECT_EQ(row.absorption_xs, v.absorption.value_or(row.absorption_xs)) << v.symbol;
    }
    // Elements with no neutron data hold 0 in all three columns.
    for (std::string_view s : {"PO", "AT", "RN", "FR", "AC", "BK", "CF", "ES", "FM", "MD", "NO", "LR"}) {
        const auto& row = row_of(s);
        EXPECT_EQ(row.scattering_length, 0.0f) << s;
        EXPECT_EQ(row.incoherent_xs, 0.0f) << s;
        EXPECT_EQ(row.absorption_xs, 0.0f) << s;
    }
    // A few values of the published tables, as a check on the units (fm / 10, barn).
    EXPECT_EQ(row_of("NI").scattering_length, 1.03f);
    EXPECT_EQ(row_of("GD").absorption_xs, 49700.0f);
    EXPECT_EQ(row_of("CO").incoherent_xs, 4.8f);
}

TEST(ChemInfo, ScanInRowOrderMeetsTheElementBeforeTheExtraRows) {
    cs::set_chem_info();
    // Returns the first row in table order with atomic number z. An empty string means no row has
    // that number.
    auto first_with = [](int z) {
        for (const auto& row : cs::chem_info)
            if (row.atomic_number == z) return row.symbol.str();
        return std::string();
    };
    // Scanning from row 1 meets the element before any extra row that shares its atomic number. 5
    // gives B, not BS. 1 gives H, not ZE or D.
    EXPECT_EQ(first_with(5), "B ");
    EXPECT_EQ(first_with(1), "H ");
}

// ---------------------------------------------------------------------------
// Lookups

TEST(ChemLookups, BySymbol) {
    struct Case {
        const char* symbol;
        float radius, length, mass;
    };
    // Covalent radius (1.4 when not found), scattering length and mass (0 when not found).
    const std::vector<Case> cases = {
        {"fe", 1.17f, 0.945f, 55.847f},
        {"Fe", 1.17f, 0.945f, 55.847f},
        {"C1", 0.77f, 0.6646f, 0.0f},      // the digit is a blank, except for the mass
        {"c ", 0.77f, 0.6646f, 12.011f},
        {"Xx", 1.4f, 0.0f, 0.0f},
        {"YB", 0.0f, 1.243f, 173.043f},    // a row holding 0 gives 0, not the default
        {" C", 1.4f, 0.0f, 0.0f},          // leading blanks are not removed
        {"H", 0.32f, -0.3739f, 1.00797f},  // a one-character symbol reads as "H "
        {"H+", 0.32f, -0.3739f, 0.0f},
        {"D", 0.32f, 0.6671f, 2.00797f},
        {"ZE", 0.82f, 0.0f, 0.0f},
        {"V1", 1.53f, -0.0382f, 0.0f},
        {"", 1.4f, 0.0f, 0.0f},
    };
    // Like C1, both H+ and V1 find a radius and a length but no mass. Only the mass lookup needs
    // the whole symbol to match.
    for (const auto& c : cases) {
        // -9 is a value no case expects, so a lookup that never writes its output fails the
        // comparison instead of passing by chance.
        float radius = -9, length = -9, mass = -9;
        cs::get_covalent_radius(c.symbol, radius);
        cs::get_fermi_length(c.symbol, length);
        cs::get_atomic_mass(c.symbol, mass);
        EXPECT_EQ(radius, c.radius) << c.symbol;
        EXPECT_EQ(length, c.length) << c.symbol;
        EXPECT_EQ(mass, c.mass) << c.symbol;
    }
}

TEST(ChemLookups, IonicRadius) {
    struct Case {
        const char* symbol;
        int valence;
        float radius;
    };
    // The radius comes from the slot whose oxidation state equals the valence. Fe 3 finds slot 2
    // (0.64) and Fe 2 finds slot 1 (0.76). Fe 4 matches no slot and gives 0, as do an unknown
    // symbol and valence 0. Digits after the symbol, as in Fe1, are not read.
    const std::vector<Case> cases = {
        {"Fe", 3, 0.64f}, {"Fe", 2, 0.76f}, {"Fe", 4, 0.0f}, {"O", -2, 1.4f}, {"MN", 7, 0.46f},
        {"Mn", 6, 0.46f}, {"cl", 5, row_of("CL").ionic_radii[3]}, {"Xx", 2, 0.0f}, {"Fe1", 3, 0.64f},
        {"Fe", 0, 0.0f}, {"HE", 0, 0.0f}, {"KU", 0, 0.0f}, {"H", 0, 0.0f},
    };
    for (const auto& c : cases) {
        float radius = -9;
        cs::get_ionic_radius(c.symbol, c.valence, radius);
        EXPECT_EQ(radius, c.radius) << c.symbol << " " << c.valence;
    }
}

TEST(ChemLookups, ALookupFillsAnUnallocatedTableAndLeavesItFilled) {
    // The lambdas capture nothing, so they convert to plain function pointers.
    for (auto lookup : std::vector<void (*)()>{
             [] { float m; cs::get_atomic_mass("Fe", m); },
             [] { float r; cs::get_covalent_radius("Xx", r); },
             [] { float b; cs::get_fermi_length("Fe", b); },
             [] { float r; cs::get_ionic_radius("Fe", 2, r); },
             [] { std::int32_t z = 0; zept::Text<2> s; cs::get_chemsymb("Fe1", s, &z); },
         }) {
        // Each lookup starts from a released table and must leave all 108 rows filled behind it.
        // get_chemsymb does the same when it is asked for an atomic number.
        cs::remove_chem_info();
        lookup();
        EXPECT_EQ(cs::chem_info.size(), 108u);
    }
}

TEST(ChemLookups, ChemicalSymbolOfALabel) {
    struct Case {
        const char* label;
        const char* symbol;
        std::int32_t z;  // -1: left as it was
    };
    // Leading blanks are skipped, and "FE2+" gives "Fe" with 26. The extra rows are found too:
    // "ze" gives 1 and "bs" gives 5. For "H'", "Q1", "Xx9" and "h_a" a symbol is still written,
    // but z keeps -1. A blank or empty label gives two blanks.
    const std::vector<Case> cases = {
        {"   fe12", "Fe", 26}, {"Fe1", "Fe", 26}, {"FE2+", "Fe", 26}, {"O1A", "O ", 8},
        {"C12", "C ", 6}, {"Ca1", "Ca", 20}, {"O-2", "O ", 8}, {"Cl", "Cl", 17}, {"N.", "N ", 7},
        {"H'", "H'", -1}, {"D1", "D ", 1}, {"ze", "Ze", 1}, {"   ", "  ", -1}, {"", "  ", -1},
        {"C", "C ", 6}, {"Q1", "Q ", -1}, {"Xx9", "Xx", -1}, {"h_a", "H_", -1}, {"bs", "Bs", 5},
    };
    for (const auto& c : cases) {
        zept::Text<2> symbol = "??";
        std::int32_t z = -1;
        cs::get_chemsymb(c.label, symbol, &z);
        EXPECT_EQ(symbol.str(), c.symbol) << '"' << c.label << '"';
        EXPECT_EQ(z, c.z) << '"' << c.label << '"';
    }
}

TEST(ChemLookups, ChemicalSymbolTakesTheWidthOfItsText) {
    std::string wide(4, '?');
    // The output is as wide as the string passed in, so four characters give "Fe" followed by two
    // blanks.
    cs::get_chemsymb("fe12", wide);
    EXPECT_EQ(wide, "Fe  ");
    // One character: the symbol is cut, and the atomic number is that of the
    // symbol as cut ("C ", not "Ca").
    std::string narrow(1, '?');
    std::int32_t z = 0;
    cs::get_chemsymb("Ca1", narrow, &z);
    EXPECT_EQ(narrow, "C");
    EXPECT_EQ(z, 6);
}

TEST(ChemLookups, ChemicalSymbolWithoutAtomicNumberLeavesTheTableAlone) {
    cs::remove_chem_info();
    zept::Text<2> symbol;
    // Without the atomic-number argument, the symbol still comes out right and the released table
    // stays empty.
    cs::get_chemsymb("Fe1", symbol);
    EXPECT_EQ(symbol.str(), "Fe");
    EXPECT_TRUE(cs::chem_info.empty());
}
