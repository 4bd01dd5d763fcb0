// Symbols written without their blanks ("P21/c", "Fd-3m:1", "P4_2/mnm") or
// with blanks and underscores ("P 4_2/m n m"), and every symbol of cctbx's
// table of settings ("P n n n :1", "B b m b"), build the catalogue setting
// they name, against the lookups of cctbx and gemmi
// (tools/gen_compact_symbol_fixtures.py).
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;

TEST(CompactSymbol, BuildsTheGroupCctbxOrGemmiFind) {
    // A two-origin symbol without a suffix is the catalogue's second origin
    // (as gemmi reads it; cctbx takes the first).  Symbols the catalogue
    // alone spells ("Pmnb:1", "B21/m") have no oracle.
    int built = 0, both = 0, refused = 0;
    for (const auto& f : fx::rows("symmetry_compact_symbols.tsv")) {
        SCOPED_TRACE(f[0]);
        const cs::Space_Group_Type g = fx::built(f[0]);
        const bool by_cctbx = f[1] != "-", by_gemmi = f[3] != "-";
        if (cs::err_symm) {
            ++refused;
            EXPECT_EQ(cs::err_symm_mess.trimmed(), " The symbol '" + f[0] + "'" +
                                                       " is neither a space-group symbol of the catalogue nor a "
                                                       "valid Hall symbol");
            continue;
        }
        ++built;
        const auto [count, hash] = fx::count_and_hash(g);
        const bool as_cctbx = by_cctbx && count == f[1] && hash == f[2];
        const bool as_gemmi = by_gemmi && count == f[3] && hash == f[4];
        if (by_cctbx || by_gemmi) {
            EXPECT_TRUE(as_cctbx || as_gemmi) << g.hm_symbol.trimmed();
        }
        if (by_cctbx && by_gemmi && f[2] == f[4]) {
            EXPECT_TRUE(as_cctbx) << g.hm_symbol.trimmed();
            ++both;
        }
    }
    std::printf("%d built (%d as both oracles), %d refused\n", built, both, refused);
    // Refused: "P2121", "P21/x".
    EXPECT_EQ(refused, 2);
    EXPECT_GT(both, 1150);
}

TEST(CompactSymbol, TheSameRecordAsTheSymbolWithItsBlanks) {
    for (const auto& [compact, spaced] :
         {std::pair{"P21/c", "P 21/c"}, {"p2_1/c", "P 21/c"}, {"Fd-3m", "F d -3 m"}, {"Fd-3m:1", "F d -3 m:1"},
          {"Fd-3m :2", "F d -3 m"}, {"R-3m:H", "R -3 m"}, {"R-3m:r", "R -3 m:R"}, {"P4_2/mnm", "P 42/m n m"},
          {"P212121", "P 21 21 21"}, {"Pnma", "P n m a"}, {"C12/c1", "C 1 2/c 1"}, {"P 1 2_1/c 1", "P 1 21/c 1"},
          {"P 4_2/m n m", "P 42/m n m"}, {"I 4_1/a m d:1", "I 41/a m d:1"}, {"P 6_3/m m c", "P 63/m m c"},
          {"B b m b", "B A M B"}, {"Bbmb", "B A M B"}, {"b b m b", "B A M B"}}) {
        SCOPED_TRACE(compact);
        const cs::Space_Group_Type g = fx::built(compact), h = fx::built(spaced);
        ASSERT_FALSE(cs::err_symm);
        EXPECT_EQ(g.hm_symbol, h.hm_symbol.view());
        EXPECT_EQ(g.hall_symbol, h.hall_symbol.view());
        EXPECT_EQ(g.number, h.number);
        EXPECT_EQ(g.setting_type, h.setting_type.view());
        EXPECT_EQ(fx::op_list(g, g.multiplicity), fx::op_list(h, h.multiplicity));
        EXPECT_EQ(g.wyckoff.num_positions, h.wyckoff.num_positions);
    }
    // An underscore that leaves no catalogue symbol is not taken away: the
    // text is no Hall symbol either.
    fx::built("P 3_1 2");
    EXPECT_EQ(cs::err_symm_mess.trimmed(),
              " The symbol 'P 3_1 2' is neither a space-group symbol of the catalogue nor a valid Hall symbol");
    // Read as a Hall symbol when asked for one.
    fx::built("P21/c");
    cs::Space_Group_Type g;
    cs::set_spacegroup("P21/c", g, std::nullopt, std::nullopt, "HAL");
    EXPECT_TRUE(cs::err_symm);
}

}  // namespace
