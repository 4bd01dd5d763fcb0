// The Wyckoff letters of the catalogue settings that the Wyckoff table lacks,
// and of every monoclinic setting, as the Tables letter them
// (tools/gen_catalogue_letters_fixtures.py: a monoclinic setting's are cctbx's
// positions of the reference setting carried by the Tables' change to the
// setting, others cctbx's Wyckoff table of the setting): every position's
// letter, multiplicity and representative, whatever route builds the record.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace tab = zept::symmetry_tables;
namespace fx = symmetry_fixture;

struct Position {
    char letter = '?';
    int multiplicity = 0;
    std::string site;
    std::array<double, 12> op{};  // cctbx's special operator: rotation rows, then translation
};

struct Row {
    int row = 0;  // from 1
    std::string symbol, hall;
    int number = 0;
    std::vector<Position> positions;
};

std::vector<Row> fixture() {
    std::vector<Row> out;
    for (const auto& f : fx::rows("symmetry_catalogue_letters.tsv")) {
        Row r{std::stoi(f[0]), f[1], f[2], std::stoi(f[3]), {}};
        if (f.size() > 4)
            for (const std::string& p : fx::split(f[4], ';')) {
                const auto parts = fx::split(p, ':');
                Position pos{parts[0][0], std::stoi(parts[1]), parts[2], {}};
                const auto v = fx::split(parts[3], ',');
                for (int k = 0; k < 12; ++k) pos.op[k] = fx::fraction(v[k]);
                r.positions.push_back(pos);
            }
        out.push_back(r);
    }
    return out;
}

// Whether the representative is the locus of cctbx's representative, modulo
// whole cells: a point of general position on it is fixed by the special
// operator (a projection onto cctbx's locus), and both have as many free
// directions.  An image of the point elsewhere in its orbit does not pass.
bool same_locus(std::string_view representative, const Position& pos) {
    const auto rep = cs::detail::read_representative(representative);
    int free = 0;
    for (int j = 0; j < 3; ++j) free += rep.w[0][j] != 0 || rep.w[1][j] != 0 || rep.w[2][j] != 0;
    // The rank of the projection is its trace.
    if (std::lround(pos.op[0] + pos.op[4] + pos.op[8]) != free) return false;
    return fx::fixed_in_some_cell(pos.op, fx::point_on(representative));
}

void expect_positions(const cs::Space_Group_Type& g, const Row& r) {
    ASSERT_EQ(g.wyckoff.num_positions, static_cast<int>(r.positions.size()));
    for (int k = 0; k < g.wyckoff.num_positions; ++k) {
        const cs::Wyckoff_Position_Type& w = g.wyckoff.positions[k];
        const Position& want = r.positions[k];
        SCOPED_TRACE(std::string(1, want.letter) + " (" + want.site + ") " + std::string(w.orbit[0].trimmed()));
        EXPECT_EQ(static_cast<char>('a' + k), want.letter);
        EXPECT_EQ(w.multiplicity, want.multiplicity);
        EXPECT_TRUE(same_locus(w.orbit[0].trimmed(), want));
    }
}

TEST(CatalogueLetters, EverySettingTheTableLacksAndEveryMonoclinicOneLettersItsPositionsAsTheTables) {
    const auto rows = fixture();
    ASSERT_EQ(rows.size(), 346u);
    cs::Space_Group_Type g, h;
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.symbol + " / " + r.hall);
        // By its Hermann-Mauguin symbol, by its Hall symbol, and from its
        // operators (a CIF's operator loop), which the identification names.
        cs::set_spacegroup(r.symbol, g);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, r.number);
        expect_positions(g, r);
        cs::set_spacegroup(r.hall, g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        expect_positions(g, r);
        cs::detail::set_spacegroup_gen(std::span<const cs::Sym_Op_Type>(g.ops.data(), g.multiplicity), h);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        expect_positions(h, r);
    }
}

TEST(CatalogueLetters, TheReferenceSymbolWithTheTablesChangeOfBasisIsTheSetting) {
    // The reference setting's Hall symbol followed by the tabulated change
    // builds each row's operators, and its positions carried by that change
    // are the catalogue setting's, letter for letter.
    tab::set_spgr_info();
    cs::Space_Group_Type g, h;
    int checked = 0;
    for (int row = 0; row < tab::num_spgr_info; ++row) {
        const tab::Spgr_Info_Type& info = tab::spgr_info[row];
        const int number = tab::spgr_info[cs::detail::identity_row(row)].number;
        const std::string reference(tab::spgr_info[cs::detail::reference_row_of(number)].hall_symbol.trimmed());
        const std::string symbol = reference + " (" + std::string(tab::setting_basis[row].trimmed()) + ")";
        SCOPED_TRACE("row " + std::to_string(row + 1) + " " + std::string(info.hm_symbol.trimmed()) + " = " + symbol);
        // "P 31 2c (0 0 1)": a reference that shifts its own origin.
        if (reference.find('(') != std::string::npos) continue;
        cs::set_spacegroup(info.hall_symbol.trimmed(), g, std::nullopt, std::nullopt, "HAL");
        cs::set_spacegroup(symbol, h, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(fx::ops_mod_cell(h), fx::ops_mod_cell(g));
        EXPECT_EQ(h.hm_symbol.trimmed(), g.hm_symbol.trimmed());
        ASSERT_EQ(h.wyckoff.num_positions, g.wyckoff.num_positions);
        for (int k = 0; k < g.wyckoff.num_positions; ++k)
            EXPECT_EQ(h.wyckoff.positions[k].orbit[0].trimmed(), g.wyckoff.positions[k].orbit[0].trimmed())
                << static_cast<char>('a' + k);
        ++checked;
    }
    EXPECT_GT(checked, 600);
}

TEST(CatalogueLetters, TheReportedSettings) {
    // P 1 1 21/a: 2b at 0,1/2,0 as the Tables print it (an identification
    // of the operators put it at 1/2,1/2,0); P 1 1 2: 1b and 1c as the
    // Tables order them (cctbx's letters; they were swapped); P 1 1 21/n:
    // 2b and 2d as the Tables print them (cctbx swaps them).  The second
    // settings, c -b a, a c -b and -b a c in the reference axes: where a
    // setting is reached only through one, 4c and 4d are those of C 2/c
    // carried there (they were swapped).
    struct Case {
        const char* symbol;
        std::vector<std::string> representatives;
    };
    const Case cases[] = {
        {"P 1 1 21/a", {"0,0,0", "0,1/2,0", "1/2,0,0", "1/2,1/2,0"}},
        {"P 1 1 2", {"0,0,z", "1/2,0,z", "0,1/2,z", "1/2,1/2,z"}},
        {"P 1 1 21/n", {"0,0,0", "1/2,0,0", "1/2,1/2,0", "0,1/2,0"}},
        {"A 1 2/a 1", {"0,0,0", "0,1/2,0", "0,3/4,1/4", "1/2,3/4,1/4", "1/4,y,0"}},
        {"I 2/c", {"0,0,0", "0,1/2,0", "3/4,3/4,3/4", "3/4,3/4,1/4", "0,y,1/4"}},
        {"B 1 1 2/b", {"0,0,0", "0,0,1/2", "1/4,0,3/4", "1/4,1/2,3/4", "0,1/4,z"}},
        {"I 1 1 2/a", {"0,0,0", "0,0,1/2", "3/4,3/4,3/4", "1/4,3/4,3/4", "1/4,0,z"}},
        {"C 2/c 1 1", {"0,0,0", "1/2,0,0", "3/4,1/4,0", "3/4,1/4,1/2", "x,0,1/4"}},
        {"I 2/b 1 1", {"0,0,0", "1/2,0,0", "3/4,3/4,3/4", "3/4,1/4,3/4", "x,1/4,0"}},
    };
    cs::Space_Group_Type g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        cs::set_spacegroup(c.symbol, g);
        ASSERT_EQ(g.wyckoff.num_positions, static_cast<int>(c.representatives.size()));
        for (int k = 0; k < g.wyckoff.num_positions; ++k)
            EXPECT_TRUE(fx::same_position(g, g.wyckoff.positions[k].orbit[0].trimmed(), c.representatives[k]))
                << static_cast<char>('a' + k) << " " << g.wyckoff.positions[k].orbit[0].trimmed();
    }
}

}  // namespace
