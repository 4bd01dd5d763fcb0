// Symbols as other programs and databases spell them (the Tables' e-glide
// symbols, ICSD's trailing setting letters, the lattice letter H) build the
// group cctbx reads (tools/gen_symbol_spelling_fixtures.py), as the record
// of the catalogue symbol; a word after a symbol that names no setting of
// its group is refused, and named.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;

cs::Space_Group_Type build(std::string_view text, std::optional<std::string_view> mode = std::nullopt) {
    cs::Space_Group_Type g;
    cs::set_spacegroup(text, g, std::nullopt, std::nullopt, mode);
    return g;
}

TEST(SymbolSpellings, EverySpellingBuildsTheGroupCctbxReads) {
    const auto rows = fx::rows("symmetry_symbol_spellings.tsv");
    ASSERT_GT(rows.size(), 200u);
    for (const auto& f : rows) {
        SCOPED_TRACE(f[0]);
        const cs::Space_Group_Type g = build(f[0]);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, std::stoi(f[1]));
        EXPECT_EQ(fx::count_and_hash(g), (std::pair{f[2], f[3]}));
        // A catalogue setting, by its catalogue name.
        const cs::Space_Group_Type named = build(g.hm_symbol.trimmed());
        EXPECT_EQ(named.hall_symbol, g.hall_symbol);
    }
}

TEST(SymbolSpellings, TheRecordOfTheCatalogueSymbol) {
    for (const auto& [text, symbol] : {std::pair{"C m c e", "C m c a"}, {"Cmce", "C m c a"}, {"B m e b", "B m a b"},
                                       {"A e 2 a", "A c 2 a"}, {"C m m e", "C m m a"}, {"C c c e :1", "C c c a:1"},
                                       {"c c c e", "C c c a"}, {"Ccce:2", "C c c a"}, {"B b e b S", "B b c b:1"},
                                       {"F d -3 m S", "F d -3 m:1"}, {"Fd-3mS", "F d -3 m:1"}, {"P n n n Z", "P n n n"},
                                       {"PnnnZ", "P n n n"}, {"p n n n s", "P n n n:1"}, {"I 41/a m d S", "I 41/a m d:1"},
                                       {"R -3 m H", "R -3 m"}, {"R-3mH", "R -3 m"}, {"R -3 m R", "R -3 m:R"},
                                       {"R3R", "R 3:R"}, {"H 3", "R 3"}, {"H -3 m", "R -3 m"}, {"H32", "R 3 2"},
                                       {"h -3 c", "R -3 c"}, {"H 3 :H", "R 3"}}) {
        SCOPED_TRACE(text);
        const cs::Space_Group_Type g = build(text);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        const cs::Space_Group_Type want = build(symbol);
        EXPECT_EQ(g.hm_symbol, want.hm_symbol);
        EXPECT_EQ(g.hall_symbol, want.hall_symbol);
        EXPECT_EQ(fx::op_list(g, g.multiplicity), fx::op_list(want, want.multiplicity));
        ASSERT_EQ(g.wyckoff.num_positions, want.wyckoff.num_positions);
        for (int k = 0; k < g.wyckoff.num_positions; ++k)
            EXPECT_EQ(g.wyckoff.positions[k].orbit[0], want.wyckoff.positions[k].orbit[0]);
    }
    // Read as Hermann-Mauguin symbols by request too.
    EXPECT_EQ(build("C m c e", "HMS").hm_symbol, "C m c a");
    EXPECT_EQ(build("F d -3 m S", "HMS").hm_symbol, "F d -3 m:1");
}

// No route builds the group of part of a description: a suffix that chooses
// nothing in its group (S and Z after a group of one origin, H and R after a
// group that is not rhombohedral) and any other word after a symbol are
// refused with a message that names them.
TEST(SymbolSpellings, AWordThatNamesNoSettingIsRefusedAndNamed) {
    const std::string none = ", which names no setting (S, Z, :1 or :2 an origin, H, R, :H or :R the axes)";
    struct Case {
        const char* text;
        const char* mode;
        std::string message;
    } cases[] = {
        {"P 21/c S", "", " The symbol 'P 21/c S' ends in S, an origin choice, but P 21/c has one origin"},
        {"P21/cS", "", " The symbol 'P21/cS' ends in S, an origin choice, but P21/c has one origin"},
        {"P 21/c Z", "", " The symbol 'P 21/c Z' ends in Z, an origin choice, but P 21/c has one origin"},
        {"P 21/c :1", "", " The symbol 'P 21/c :1' ends in :1, an origin choice, but P 21/c has one origin"},
        // The catalogue's P M N B:1 is no origin choice of the Tables.
        {"P m n b S", "", " The symbol 'P m n b S' ends in S, an origin choice, but P m n b has one origin"},
        {"C c m e :1", "", " The symbol 'C c m e :1' ends in :1, an origin choice, but C c m e has one origin"},
        {"R -3 m S", "", " The symbol 'R -3 m S' ends in S, an origin choice, but R -3 m has one origin"},
        {"P 21/c H", "", " The symbol 'P 21/c H' ends in H, a choice of axes, but P 21/c is no rhombohedral group"},
        {"H 3 :R", "", " The symbol 'H 3 :R' ends in :R, a choice of axes, but the lattice letter H names the hexagonal axes"},
        {"P n n n Q", "", " The symbol 'P n n n Q' ends in Q" + none},
        {"P n n n :Q", "", " The symbol 'P n n n :Q' ends in :Q" + none},
        {"F d -3 m S Q", "", " The symbol 'F d -3 m S Q' ends in Q" + none},
        {"P 1 21/c 1  Q", "", " The symbol 'P 1 21/c 1  Q' ends in Q" + none},
        {"P n n n:Q", "HMS", " The symbol 'P n n n:Q' ends in :Q" + none},
        {"P 21/c:1", "HMS", " The symbol 'P 21/c:1' ends in :1, an origin choice, but P 21/c has one origin"},
        {"P 1 21/c 1          Q", "HMS",
         " The symbol 'P 1 21/c 1          Q' is longer than the 20 characters of a Hermann-Mauguin symbol"},
        {"P 1 21/c 1          Q", "ITC",
         " The symbol 'P 1 21/c 1          Q' is longer than the 20 characters of a Hermann-Mauguin symbol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const cs::Space_Group_Type g =
            *c.mode ? build(c.text, std::string_view(c.mode)) : build(c.text);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        EXPECT_EQ(g.number, 0);
        EXPECT_EQ(g.multiplicity, 0);
    }
    // A Hall symbol whose last axis letter is Z stays a Hall symbol.
    EXPECT_EQ(build("P 2z").hm_symbol, "P 1 1 2");
    EXPECT_FALSE(cs::err_symm);
}

}  // namespace
