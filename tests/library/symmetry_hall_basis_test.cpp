// Hall symbols with a change of basis, "H (V)", against cctbx and gemmi
// (tools/gen_hall_basis_fixtures.py): the operators, the type, the symbol
// the record keeps, spelt so that both read it back, and the special
// positions of H carried by V letter for letter.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;

struct Row {
    std::string symbol, spelled;
    int number = 0;
    std::set<std::string> codes;
    // Each special position: its multiplicity and cctbx's special operator,
    // which projects a point onto the position's locus.
    struct Position {
        int multiplicity = 0;
        std::array<double, 12> op{};
    };
    std::vector<Position> positions;
};

std::vector<Row> fixture() {
    std::vector<Row> out;
    for (const auto& f : fx::rows("symmetry_hall_basis.tsv")) {
        Row r;
        r.symbol = f[0];
        r.spelled = f[1];
        r.number = std::stoi(f[2]);
        cs::Space_Group_Type g;
        for (const std::string& c : fx::split(f[3], ';')) {
            const auto v = fx::split(c, ',');
            const zept::Vec3f t{fx::fraction(v[0]), fx::fraction(v[1]), fx::fraction(v[2])};
            for (const std::string& text : fx::split(f[4], ';')) {
                cs::Sym_Op_Type op = fx::op(text);
                for (int i = 0; i < 3; ++i) op.tr[i] += t[i];
                g.ops[g.multiplicity++] = op;
            }
        }
        r.codes = fx::ops_mod_cell(g);
        if (f.size() > 5)
            for (const std::string& p : fx::split(f[5], ';')) {
                Row::Position pos;
                pos.multiplicity = std::stoi(p.substr(0, p.find(':')));
                const auto v = fx::split(p.substr(p.find(':') + 1), ',');
                for (int k = 0; k < 12; ++k) pos.op[k] = fx::fraction(v[k]);
                r.positions.push_back(pos);
            }
        out.push_back(r);
    }
    return out;
}

// Whether a point lies on cctbx's position: some image of it under the
// group, in some nearby cell, is fixed by the position's special operator
// (a projection onto one locus of the position).
bool on_position(const cs::Space_Group_Type& g, const std::array<double, 3>& p, const Row::Position& pos) {
    for (int k = 0; k < g.multiplicity; ++k) {
        std::array<double, 3> q{};
        for (int i = 0; i < 3; ++i) {
            q[i] = g.ops[k].tr[i];
            for (int j = 0; j < 3; ++j) q[i] += g.ops[k].rot[i][j] * p[j];
        }
        if (fx::fixed_in_some_cell(pos.op, q)) return true;
    }
    return false;
}

TEST(HallBasis, TheGroupTheSymbolKeptAndItsPositionsLetterForLetter) {
    const auto rows = fixture();
    ASSERT_GT(rows.size(), 230u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.symbol);
        // As mode HAL (a CIF's Hall symbol), and as a description the
        // catalogue lacks (a QEX SPGR line).
        for (const bool hal : {true, false}) {
            cs::Space_Group_Type g;
            cs::set_spacegroup(r.symbol, g, std::nullopt, std::nullopt,
                               hal ? std::optional<std::string_view>("HAL") : std::nullopt);
            ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
            EXPECT_EQ(fx::ops_mod_cell(g), r.codes);
            EXPECT_EQ(g.number, r.number);
            EXPECT_EQ(g.hall_symbol.trimmed(), r.spelled);
            ASSERT_EQ(g.wyckoff.num_positions, static_cast<int>(r.positions.size()));
            for (int k = 0; k < g.wyckoff.num_positions; ++k) {
                const cs::Wyckoff_Position_Type& w = g.wyckoff.positions[k];
                SCOPED_TRACE(std::string(1, static_cast<char>('a' + k)) + " " + std::string(w.orbit[0].trimmed()));
                EXPECT_EQ(w.multiplicity, r.positions[k].multiplicity);
                EXPECT_TRUE(on_position(g, fx::point_on(w.orbit[0].trimmed()), r.positions[k]));
            }
        }
    }
}

TEST(HallBasis, SymbolsBeforeTheChangeThatTheWyckoffTableLacks) {
    // A catalogue setting the table lacks, a symbol whose reference setting
    // the catalogue writes with an origin shift of its own, one whose
    // generators repeat and one whose centring its rotation carries
    // elsewhere: the positions of the record built from the symbol before
    // the change, carried by it.
    struct Case {
        const char* base;
        const char* change;
        std::array<double, 3> shift;  // the changes are shifts of the origin
    };
    const Case cases[] = {{"-P 2ac", "x+1/4,y,z", {0.25, 0, 0}},
                          {"P 31 2c", "x,y,z+1/6", {0, 0, 1.0 / 6}},
                          {"P 2 2z", "x+1/4,y,z", {0.25, 0, 0}},
                          {"R 2", "x,y,z+1/4", {0, 0, 0.25}}};
    for (const Case& c : cases) {
        const std::string symbol = std::string(c.base) + " (" + c.change + ")";
        SCOPED_TRACE(symbol);
        cs::Space_Group_Type h, g;
        cs::set_spacegroup(c.base, h, std::nullopt, std::nullopt, "HAL");
        cs::set_spacegroup(symbol, g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        ASSERT_GT(h.wyckoff.num_positions, 0);
        ASSERT_EQ(g.wyckoff.num_positions, h.wyckoff.num_positions);
        for (int k = 0; k < h.wyckoff.num_positions; ++k) {
            std::array<double, 3> p = fx::point_on(h.wyckoff.positions[k].orbit[0].trimmed());
            for (int i = 0; i < 3; ++i) p[i] += c.shift[i];
            EXPECT_TRUE(fx::in_position(g, p, g.wyckoff.positions[k].orbit[0].trimmed())) << static_cast<char>('a' + k);
        }
    }
}

}  // namespace
