// The construction driver: the routes a description takes, the record it
// fills, its failures, and the Wyckoff orbits.  The groups themselves are
// checked against cctbx in symmetry_spacegroup_table_test.cpp.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::op_list;
using symmetry_fixture::rot;
using zept::Text;
using zept::Vec3f;

namespace {

using Texts = std::vector<Text<40>>;

cs::Space_Group_Type build(std::string_view description, std::optional<std::string_view> mode = std::nullopt) {
    cs::Space_Group_Type g;
    cs::set_spacegroup(description, g, std::nullopt, std::nullopt, mode);
    return g;
}

cs::Space_Group_Type build(std::string_view description, const Texts& texts, std::optional<std::string_view> mode,
                           std::optional<int> count = std::nullopt) {
    cs::Space_Group_Type g;
    cs::set_spacegroup(description, g, texts, count ? count : static_cast<int>(texts.size()), mode);
    return g;
}

// The fields a failed construction leaves at their defaults.
void expect_defaults(const cs::Space_Group_Type& g) {
    EXPECT_EQ(g.number, 0);
    EXPECT_EQ(g.hm_symbol, "unknown");
    EXPECT_EQ(g.hall_symbol, "unknown");
    EXPECT_EQ(g.crystal_system, "unknown");
    EXPECT_EQ(g.setting_type, "?");
    EXPECT_EQ(g.centre_code, -1);
    EXPECT_EQ(g.num_reduced_ops, 0);
    EXPECT_EQ(g.multiplicity, 0);
    EXPECT_EQ(g.wyckoff.num_positions, 0);
}

void expect_no_operators(const cs::Space_Group_Type& g) {
    EXPECT_EQ(g.multiplicity, 0);
    EXPECT_EQ(g.ops[0].rot, zept::Mat3i{});
    EXPECT_EQ(g.op_symbols[0], "?");
    EXPECT_FALSE(g.hexagonal);
    EXPECT_EQ(g.wyckoff.num_positions, 0);
}

}  // namespace

TEST(SetSpaceGroup, HermannMauguinSymbolOfTheCatalogue) {
    const auto g = build("P 21/c");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(g.number, 14);
    EXPECT_EQ(g.hm_symbol, "P 21/c");
    EXPECT_EQ(g.hall_symbol, "-P 2ybc");
    EXPECT_EQ(g.setting_choice, "b1");
    EXPECT_EQ(g.setting_type, "IT (Generated from Hermann-Mauguin symbol)");
    EXPECT_EQ(g.num_generators, 1);
    EXPECT_EQ(g.crystal_system, "Monoclinic");
    EXPECT_EQ(g.laue_symbol, "2/m");
    EXPECT_EQ(g.point_group_symbol, "2/m");
    EXPECT_EQ(g.lattice_letter, "P");
    EXPECT_EQ(g.lattice_symbol, "mP");
    EXPECT_EQ(g.lattice_text, "  P: { 000 }");
    EXPECT_EQ(g.centrosymmetry, "Centric (-1 at origin)");
    EXPECT_EQ(g.centre_code, 2);
    EXPECT_EQ(g.num_reduced_ops, 2);
    EXPECT_EQ(g.multiplicity, 4);
    EXPECT_EQ(op_list(g, 4), "x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2");
    EXPECT_EQ(g.op_symbols[4], "?");
    EXPECT_EQ(g.asym_unit[0], (Vec3f{0.0F, 0.0F, 0.0F}));
    EXPECT_EQ(g.asym_unit[1][1], 0.25F);
    EXPECT_FALSE(g.hexagonal);
    EXPECT_EQ(g.wyckoff.num_positions, 4);

    const auto padded = build(" p 21/c ");
    EXPECT_EQ(padded.number, 14);
    EXPECT_EQ(op_list(padded, 4), op_list(g, 4));
    // A word after the symbol is not left out, however far: the record
    // holds no group of part of the description.
    for (const char* text : {"P 21/c                XYZ", "P 1 21/c 1  XYZ"}) {
        expect_no_operators(build(text));
        EXPECT_EQ(cs::err_symm_mess.trimmed(),
                  " The symbol '" + std::string(text) + "'" +
                      " ends in XYZ, which names no setting (S, Z, :1 or :2 an origin, H, R, :H or :R the axes)");
    }
}

TEST(SetSpaceGroup, NumbersAndHallSymbols) {
    const auto g = build("14");
    EXPECT_EQ(g.hm_symbol, "P 1 21/c 1");
    EXPECT_EQ(g.hall_symbol, "-P 2ybc");
    EXPECT_EQ(g.setting_type, "Generated from Hall symbol");
    EXPECT_EQ(g.num_generators, 1);

    // A Hall symbol of the catalogue takes the first row that bears it.
    const auto h = build("-P 2ybc");
    EXPECT_EQ(h.hm_symbol, "P 1 21/c 1");
    EXPECT_EQ(h.setting_type, "Generated from Hall symbol");

    // A Hall symbol that is in no row is read as it stands, and kept as the
    // catalogue spells Hall symbols; the group gets the number of its type
    // (cctbx: 182).
    const auto u = build("P 6C 2C (1 0 0)");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(u.hm_symbol, "unknown");
    EXPECT_EQ(u.hall_symbol, "P 6c 2c (1 0 0)");
    EXPECT_EQ(u.number, 182);
    EXPECT_EQ(u.multiplicity, 12);
    EXPECT_EQ(u.laue_symbol, "6/mmm");
    EXPECT_EQ(u.point_group_symbol, "622");
    EXPECT_TRUE(u.hexagonal);
    EXPECT_TRUE(cs::hexa);

    for (const char* n : {"231", "0", "-3"}) {
        const auto bad = build(n);
        EXPECT_TRUE(cs::err_symm) << n;
        EXPECT_EQ(cs::err_symm_mess.trimmed(), " Number of Space Group out of limits");
        expect_defaults(bad);
    }
    // Two numbers are no number: the symbol lookups then fail too.
    const auto two = build("14 15");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(two.multiplicity, 0);
}

TEST(SetSpaceGroup, SymbolsBuiltFromTheirHallSymbol) {
    // One of the symbols always built from the row's Hall symbol, on the
    // route HMS too: read from the symbol, its origin would be another than
    // the row's.
    for (const auto& listed : {build("P n m 21"), build("P n m 21", "HMS")}) {
        EXPECT_EQ(listed.setting_type, "Generated from Hall symbol");
        EXPECT_EQ(listed.num_generators, 2);
        EXPECT_EQ(listed.hall_symbol, "P 2bc -2bc");
    }

    // A setting suffix: the row's Hall symbol, whatever the route.
    using Mode = std::optional<std::string_view>;
    for (const Mode mode : {Mode(), Mode("hms")}) {
        const auto origin1 = build("F D -3 M:1", mode);
        EXPECT_EQ(origin1.setting_type, "Generated from Hall symbol");
        EXPECT_EQ(origin1.hm_symbol, "F d -3 m:1");
        EXPECT_EQ(origin1.num_generators, 3);
        EXPECT_EQ(origin1.centre_code, 0);
        EXPECT_EQ(origin1.centrosymmetry, "Centric (-1 not at origin)  Gen(-1):-x+1/4,-y+1/4,-z+1/4");
        EXPECT_EQ(origin1.centre_at, (Vec3f{0.125F, 0.125F, 0.125F}));
    }

    // The Hall-forcing flag.
    cs::Space_Group_Type forced;
    cs::set_spacegroup("P 21/c", forced, std::nullopt, std::nullopt, std::nullopt, "");
    EXPECT_EQ(forced.setting_type, "Generated from Hall symbol");
    EXPECT_EQ(forced.hm_symbol, "P 21/c");
}

// A rhombohedral group on rhombohedral axes has the hR lattice, as on
// hexagonal axes, in a primitive cell; a trigonal group of the hP lattice
// keeps hP.
TEST(SetSpaceGroup, LatticeSymbolOfRhombohedralAxes) {
    struct Case {
        const char* description;
        std::optional<std::string_view> mode;
        const char* lattice_symbol;
        const char* letter;
    };
    const Case cases[] = {
        {"R 3:R", std::nullopt, "hR", "P"},       {"R -3 m:R", std::nullopt, "hR", "P"},
        {"R 3 c :r", std::nullopt, "hR", "P"},    {"-P 3* 2n", std::nullopt, "hR", "P"},
        {"R -3 c:R", "HMS", "hR", "P"},           {"R -3 m", std::nullopt, "hR", "R"},
        {"P 3 1 2", std::nullopt, "hP", "P"},     {"P 6/m m m", std::nullopt, "hP", "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const auto g = build(c.description, c.mode);
        EXPECT_FALSE(cs::err_symm);
        EXPECT_EQ(g.lattice_symbol, c.lattice_symbol);
        EXPECT_EQ(g.lattice_letter, c.letter);
    }
    // From the operators of R -3:R.
    const auto ops = build("", Texts{"z,x,y", "-x,-y,-z"}, "GEN");
    EXPECT_EQ(ops.multiplicity, 6);
    EXPECT_EQ(ops.lattice_symbol, "hR");
    EXPECT_EQ(ops.lattice_letter, "P");
}

TEST(SetSpaceGroup, InternationalTablesGenerators) {
    const auto g = build("P 21/c", "ITC");
    EXPECT_EQ(g.setting_type, "Generated from explicit IT generators");
    EXPECT_EQ(g.number, 14);
    EXPECT_EQ(g.multiplicity, 4);
    const auto bad = build("P 99", "itc");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Problems in SpaceGroup: P 99 => the HM symbol or the number is incorrect");
    expect_defaults(bad);
}

TEST(SetSpaceGroup, OperatorsGivenByTheCaller) {
    const Texts c2m_gens = {"-x,y,-z", "x+1/2,y+1/2,z", "-x,-y,-z"};
    const auto g = build(" ", c2m_gens, "gen");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(g.setting_type, "Non-Conventional (user-given operators)");
    // The operators of the catalogue's C 1 2/m 1: its name, number and
    // positions.
    EXPECT_EQ(g.hm_symbol, "C 1 2/m 1");
    EXPECT_EQ(g.hall_symbol, "-C 2y");
    EXPECT_EQ(g.number, 12);
    EXPECT_EQ(g.num_generators, 1);
    EXPECT_EQ(g.lattice_letter, "C");
    EXPECT_EQ(g.lattice_symbol, "mC");
    EXPECT_EQ(g.lattice_text, "  C: { 000; 1/2 1/2  0  }+");
    EXPECT_EQ(g.multiplicity, 8);
    EXPECT_EQ(g.laue_symbol, "2/m");
    EXPECT_EQ(g.point_group_symbol, "2/m");
    EXPECT_EQ(g.wyckoff.num_positions, 9);

    // Without a mode, a description that is in neither catalogue column
    // goes the generator route when texts are given.
    EXPECT_EQ(build("C 2/m?", c2m_gens, std::nullopt).multiplicity, 8);

    // FIX: the list as it is, neither inverted nor centred.
    const Texts fixed = {"x,y,z", "x+1/2,y+1/2,z", "-x,-y+1/2,-z", "-x+1/2,-y,-z"};
    const auto f = build("", fixed, "FIX");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(f.num_generators, 3);
    EXPECT_EQ(f.num_reduced_ops, 4);
    EXPECT_EQ(f.multiplicity, 4);
    EXPECT_EQ(op_list(f, 4), "x,y,z; x+1/2,y+1/2,z; -x,-y+1/2,-z; -x+1/2,-y,-z");
    EXPECT_EQ(f.centre_code, 0);
    EXPECT_EQ(f.centrosymmetry.trimmed(), "Centric (-1 not at origin)  Gen(-1):?");
    EXPECT_EQ(f.centre_at, (Vec3f{0.25F, 0.0F, 0.0F}));

    // The count is bounded by the texts given; more than 48 is an error.
    const auto fewer = build("", fixed, "FIX", 400);
    EXPECT_EQ(fewer.multiplicity, 4);
    const Texts many(60, Text<40>("x,y,z"));
    EXPECT_EQ(build("", many, "fix").multiplicity, 0);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " FIX takes at most 48 operator texts: 60 given");
    EXPECT_EQ(build("", fixed, "FIX", -2).multiplicity, 0);
}

TEST(SetSpaceGroup, FullListsAndTheLimitOfTheRecord) {
    // A centric F group: 24 reduced operators, their inversion images and
    // three centring blocks fill all 192 entries.
    const auto g = build("F m -3 m");
    EXPECT_EQ(g.multiplicity, 192);
    const std::set<std::string> distinct(g.op_symbols.begin(), g.op_symbols.end());
    EXPECT_EQ(distinct.size(), 192u);
    // Unconventional centring vectors from the caller: as many blocks as the
    // record holds.
    const Texts z = {"x+1/6,y+1/6,z+1/6", "-x,-y,-z"};
    const auto zg = build("", z, "GEN");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(zg.lattice_letter, "Z");
    EXPECT_EQ(zg.num_lattice_points, 6);
    EXPECT_EQ(zg.multiplicity, 12);
    // Twelve lattice points of 4/mmm fill the record: the twelfth block
    // ends the list.
    const Texts big = {"x,y,z+1/12", "-y,x,z", "x,-y,-z", "-x,-y,-z"};
    const auto bg = build("", big, "GEN");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(bg.num_lattice_points, 12);
    EXPECT_EQ(bg.num_reduced_ops, 8);
    EXPECT_EQ(bg.multiplicity, 192);
    EXPECT_EQ(bg.ops[191].rot, bg.ops[15].rot);
    EXPECT_NEAR(bg.ops[191].tr[2] - bg.ops[15].tr[2], 11.0F / 12.0F, 1e-6F);
    // More would not fit: m-3m with a twelfth of a cell along a is refused,
    // never cut to the blocks that fit.
    const Texts bigger = {"x+1/12,y,z", "-y,x,z", "z,x,y", "-x,-y,-z"};
    EXPECT_EQ(build("", bigger, "GEN").multiplicity, 0);
    EXPECT_EQ(cs::err_symm_mess.trimmed(),
              " The operators generate no group within the capacity of a record (192 operators, centrings included)");
}

// Complete lists of operators against the groups cctbx closes from them
// (tools/gen_operator_list_fixtures.py): the 192 operators of F d -3 m with
// the inversion images first, and lists whose centring translations belong
// to no conventional lattice.  The record holds exactly the listed
// operators, whatever their order; a list that is not closed gives the
// group of its products.
TEST(SetSpaceGroup, CompleteOperatorListsBuildTheirGroup) {
    auto twelfths = [](const std::string& v) {
        std::set<std::string> out;
        for (const auto& c : symmetry_fixture::split(v, ';')) {
            std::string code;
            for (const auto& f : symmetry_fixture::split(c, ',')) {
                const auto slash = f.find('/');
                const int n = slash == std::string::npos ? 0 : 12 * std::stoi(f) / std::stoi(f.substr(slash + 1));
                code += std::to_string(((n % 12) + 12) % 12) + " ";
            }
            out.insert(code);
        }
        return out;
    };
    const auto rows = symmetry_fixture::rows("symmetry_operator_lists.tsv");
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& r : rows) {
        Texts listed;
        for (const auto& op : symmetry_fixture::split(r[3], ';')) listed.emplace_back(op);
        cs::Space_Group_Type given;
        given.multiplicity = static_cast<int>(listed.size());
        for (std::size_t k = 0; k < listed.size(); ++k) given.ops[k] = symmetry_fixture::op(listed[k].trimmed());
        const int order = std::stoi(r[1]);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(r[0] + (reversed ? ", reversed" : ""));
            const Texts texts = reversed ? Texts(listed.rbegin(), listed.rend()) : listed;
            const auto g = build("", texts, "GEN");
            EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
            EXPECT_EQ(g.multiplicity, order);
            EXPECT_EQ(g.num_lattice_points, static_cast<int>(twelfths(r[2]).size()));
            std::set<std::string> centring;
            for (int k = 0; k < g.num_lattice_points; ++k) {
                std::string code;
                for (float t : g.centring_vectors[k])
                    code += std::to_string(((cs::detail::nint12(t) % 12) + 12) % 12) + " ";
                centring.insert(code);
            }
            EXPECT_EQ(centring, twelfths(r[2]));
            if (order == given.multiplicity) {
                EXPECT_EQ(symmetry_fixture::ops_mod_cell(g), symmetry_fixture::ops_mod_cell(given));
                EXPECT_EQ(g.lattice_letter, order == 192 ? "F" : "Z");
            }
        }
    }
}

TEST(SetSpaceGroup, Failures) {
    struct Case {
        const char* description;
        std::optional<std::string_view> mode;
        bool texts;
        const char* message;
    };
    const Case cases[] = {
        {"P 21/c", "FIX", false, " Generators should be provided if FIX option is Used"},
        {"P 21/c", "GEN", false, " Generators should be provided in GEN calling Set_SpaceGroup"},
        {"P 21/c", "XYZ", false, " Problems in SpaceGroup"},
        {"P 21/c", "", false, " Problems in SpaceGroup"},
        {"P 21/c", "   ", true, " Problems in SpaceGroup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        cs::Space_Group_Type g;
        if (c.texts) {
            const Texts t = {"x,y,-z"};
            cs::set_spacegroup(c.description, g, t, 1, c.mode);
        } else {
            cs::set_spacegroup(c.description, g, std::nullopt, std::nullopt, c.mode);
        }
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        expect_defaults(g);
    }
    // Texts without their count.
    cs::Space_Group_Type g;
    const Texts t = {"x,y,-z"};
    cs::set_spacegroup(" ", g, t, std::nullopt, "GEN");
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Generators should be provided in GEN calling Set_SpaceGroup");
}

// A construction that fails leaves nothing of what its route wrote before
// the failure: the record is at its defaults, number 0 and symbols
// "unknown", whatever it held before the call.
TEST(SetSpaceGroup, FailuresLeaveTheRecordAtItsDefaults) {
    // A CIF without a symbol: no row, read as a Hall symbol, which fails.
    const bool hexa_before = (build("P 6"), cs::hexa);
    EXPECT_TRUE(hexa_before);
    const auto empty = build("");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " IBRAVL is Equal Zero");
    expect_defaults(empty);
    expect_no_operators(empty);
    EXPECT_TRUE(cs::hexa);  // kept from the last completed construction

    struct Case {
        const char* description;
        Texts texts;
        const char* mode;
        const char* message;
    } cases[] = {
        {"not a group", {}, nullptr,
         " The symbol 'not a group' is neither a space-group symbol of the catalogue nor a valid Hall symbol"},
        // A Hall text refused does not stay in the record.
        {"P 2 (X,Y", {}, "HAL", nullptr},
        {"P 2 (x,y", {}, nullptr, nullptr},
        // A Hermann-Mauguin symbol that is no catalogue row, on its route.
        {"P 2/E", {}, "HMS", " The symbol: E is not allowed"},
        {"A -3", {}, "HMS", " The symbol 'A -3' names no space group: its operators are no group"},
        {"P 21/x", {}, "ITC", nullptr},
        // Generators that close into no group, a list that is none, and
        // operators whose texts a record cannot hold.
        {"", {"x-y,x,z", "x,-z,y"}, "GEN",
         " The operators generate no group within the capacity of a record (192 operators, centrings included)"},
        {"", {"x,y,z", "-x,y,-z", "x,y,-z"}, "FIX", nullptr},
        // 2 2 2 in a very oblique cell: the product of the two generators
        // is -x-10z,-y+2z,z, quoted with its coefficients as read_xsym reads them.
        {"", {"-x-8y+8z,y-2z,-z", "x+8y+2z,-y,-z"}, "GEN",
         " Operator 4 of the group (-x-10z,-y+2z,z) has no text of 40 characters, one digit a coefficient, that a "
         "record holds"},
        {"", {"x,y,z", "11x+4y+1/6,-30x-11y+1/2,-z+5/6"}, "GEN",
         " Operator 2 (11x+4y+1/6,-30x-11y+1/2,-z+5/6) has a coefficient beyond 9: a record holds one digit a "
         "coefficient"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description + std::string(" ") + (c.mode ? c.mode : ""));
        cs::Space_Group_Type g = build("P 21/c");
        ASSERT_EQ(g.number, 14);
        const std::optional<std::string_view> mode = c.mode ? std::optional<std::string_view>(c.mode) : std::nullopt;
        if (c.texts.empty()) cs::set_spacegroup(c.description, g, std::nullopt, std::nullopt, mode);
        else cs::set_spacegroup(c.description, g, c.texts, static_cast<int>(c.texts.size()), mode);
        ASSERT_TRUE(cs::err_symm);
        if (c.message) {
            EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        }
        expect_defaults(g);
        expect_no_operators(g);
        EXPECT_EQ(g.lattice_letter, "?");
        EXPECT_EQ(g.num_lattice_points, 0);
    }
}

TEST(SetSpaceGroup, IsHexa) {
    const zept::Mat3i hex[] = {rot("x,y,z"), rot("-y,x-y,z")};
    EXPECT_TRUE(cs::is_hexa(2, hex));
    EXPECT_FALSE(cs::is_hexa(1, hex));
    const zept::Mat3i first_only[] = {rot("-y,x-y,z"), rot("-x,-y,z")};
    EXPECT_FALSE(cs::is_hexa(2, first_only));
    EXPECT_FALSE(cs::is_hexa(0, hex));
}

TEST(WyckoffOrbits, OfTabulatedGroups) {
    const auto p1bar = build("P -1");
    ASSERT_EQ(p1bar.wyckoff.num_positions, 8);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(p1bar.wyckoff.positions[j].orbit_size, 1);
        EXPECT_EQ(p1bar.wyckoff.positions[j].multiplicity, 1);
    }
    EXPECT_EQ(p1bar.wyckoff.positions[7].orbit[0], "1/2,1/2,1/2");
    EXPECT_TRUE(p1bar.wyckoff.positions[0].site.is_blank());
    EXPECT_TRUE(p1bar.wyckoff.positions[0].representative_text.is_blank());

    const auto p2 = build("P 2");
    EXPECT_EQ(p2.wyckoff.positions[0].orbit[0], "0,y,0");
    EXPECT_EQ(p2.wyckoff.positions[0].orbit_size, 1);

    // C 2: the centring images do not count.
    const auto c2 = build("C 2");
    EXPECT_EQ(c2.num_lattice_points, 2);
    ASSERT_EQ(c2.wyckoff.num_positions, 2);
    EXPECT_EQ(c2.wyckoff.positions[0].orbit_size, 1);
    EXPECT_EQ(c2.wyckoff.positions[0].multiplicity, 2);

    EXPECT_EQ(build("P 31").wyckoff.num_positions, 0);

    const auto r3m_r = build("R 3 m:R");
    ASSERT_EQ(r3m_r.wyckoff.num_positions, 2);
    EXPECT_EQ(r3m_r.wyckoff.positions[0].orbit[0], "x,x,x");
    EXPECT_EQ(r3m_r.wyckoff.positions[1].orbit[0], "x,x,z");
    EXPECT_EQ(r3m_r.wyckoff.positions[1].orbit_size, 3);
    const auto r3m = build("R 3 m");
    ASSERT_EQ(r3m.wyckoff.num_positions, 2);
    EXPECT_EQ(r3m.wyckoff.positions[0].orbit[0], "0,0,z");
    EXPECT_EQ(r3m.wyckoff.positions[1].orbit[0], "x,-x,z");
    EXPECT_EQ(r3m.wyckoff.positions[1].multiplicity, 9);
    EXPECT_EQ(build("R -3:R").wyckoff.positions[2].orbit[0], "x,x,x");
    EXPECT_EQ(build("R -3").wyckoff.num_positions, 5);
}

TEST(WyckoffOrbits, ThePointsOfAnOrbit) {
    const auto g = build("P 21/c");
    Text<40> orbit[48];
    int size = -1;
    cs::wyckoff_orbit(g, "  1/2,0,0", size, orbit);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(orbit[0], "1/2,0,0");
    EXPECT_EQ(orbit[1], "1/2,1/2,1/2");
    EXPECT_TRUE(orbit[2].is_blank());

    // The general position of P 21/c from x,y,z, in the order of the operators.
    cs::wyckoff_orbit(g, "x,y,z", size, orbit);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(orbit[3], "x,-y+1/2,z+1/2");

    // A full orbit array keeps the points it holds.
    Text<40> two[2];
    cs::wyckoff_orbit(g, "x,y,z", size, two);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(two[1], "-x,y+1/2,-z+1/2");

    cs::wyckoff_orbit(g, "   ", size, orbit);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(orbit[0].is_blank());

    // A record that is no completed group: the representative alone.
    cs::wyckoff_orbit(cs::Space_Group_Type{}, "x,0,0", size, orbit);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(orbit[0], "x,0,0");
}

// Texts made of the characters of symbols and operators, in every route: a
// construction either fails with its error state or completes a record
// within its limits, and reads or writes nothing beyond it (sanitizer
// build).
TEST(SetSpaceGroup, ArbitraryTextsNeverOverrun) {
    constexpr std::string_view alphabet = "PABCIRFZ -123456XYZxyz'\"*()/:;,.+mncd";
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % n;
    };
    using Mode = std::optional<std::string_view>;
    const Mode modes[] = {Mode(), Mode("HMS"), Mode("HAL"), Mode("ITC"), Mode("GEN"), Mode("FIX")};
    cs::Space_Group_Type g;
    for (int k = 0; k < 3000; ++k) {
        std::string text(next(26), ' ');
        for (char& c : text) c = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
        // Operator-like texts too, with coefficients and translations of any kind.
        static constexpr const char* terms[] = {"x",  "-x",   "y",    "-y",   "z",    "-z",
                                                "2x", "-y+x", "+1/2", "+1/3", "-1/4", "+1/8"};
        Texts texts = {text, "x,y,z", text.substr(0, text.size() / 2)};
        for (int n = 0; n < 3; ++n) {
            std::string op;
            for (int c = 0; c < 3; ++c) {
                if (c > 0) op += ',';
                for (std::uint32_t t = 0, m = 1 + next(2); t < m; ++t) op += terms[next(12)];
            }
            texts.push_back(op);
        }
        const Mode mode = modes[next(6)];
        cs::set_spacegroup(text, g, texts, static_cast<int>(next(7)), mode);
        SCOPED_TRACE(text);
        ASSERT_GE(g.multiplicity, 0);
        ASSERT_LE(g.multiplicity, cs::max_ops);
        ASSERT_LE(g.num_lattice_points, cs::max_lattice_points);
        ASSERT_LE(g.wyckoff.num_positions, cs::max_wyckoff_positions);
        if (!cs::err_symm) {
            ASSERT_GE(g.multiplicity, 1);
        }
    }
}

namespace {

// Every operator of a record, translations in twelfths reduced into the
// cell, in the form of tools/gen_setting_suffix_fixtures.py.
std::set<std::string> op_codes(const cs::Space_Group_Type& g) {
    static constexpr std::string_view digits = "0123456789ab";
    std::set<std::string> out;
    for (int k = 0; k < g.multiplicity; ++k) {
        std::string code;
        for (const auto& row : g.ops[k].rot)
            for (int e : row) code += e < 0 ? '-' : e == 0 ? '0' : '+';
        for (float t : g.ops[k].tr) code += digits[((static_cast<int>(std::lround(12.0 * t)) % 12) + 12) % 12];
        out.insert(code);
    }
    return out;
}

}  // namespace

// Setting suffixes as CIF files write them (a blank before the colon, either
// case) build the setting they name; gemmi gives the operators.
TEST(SetSpaceGroup, SettingSuffixesAsCifFilesWriteThem) {
    const auto rows = symmetry_fixture::rows("symmetry_setting_suffixes.tsv");
    ASSERT_EQ(rows.size(), 16U);
    for (const auto& f : rows) {
        SCOPED_TRACE(f[0]);
        const auto g = build(f[0]);
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, std::stoi(f[1]));
        EXPECT_EQ(g.multiplicity, std::stoi(f[2]));
        const auto want = symmetry_fixture::split(f[3], ';');
        EXPECT_EQ(op_codes(g), std::set<std::string>(want.begin(), want.end()));
    }
    // The same record as the catalogue's own form of the symbol.
    const auto suffixed = build("I 41/a c d :1");
    const auto catalogue = build("I 41/A C D:1");
    EXPECT_EQ(suffixed.hall_symbol, catalogue.hall_symbol);
    EXPECT_EQ(op_list(suffixed, suffixed.multiplicity), op_list(catalogue, catalogue.multiplicity));
    EXPECT_EQ(build("R -3 :H").hm_symbol, "R -3");
    // A suffix the symbol has no setting for is no catalogue symbol.
    build("P 21/c :2");
    EXPECT_TRUE(cs::err_symm);
}

// A text that is neither a catalogue symbol nor a Hall symbol builds nothing
// and says why; compact symbols build the setting they name.
TEST(SetSpaceGroup, TextsNoRouteReadsFailWithAMessage) {
    for (const char* text : {"P2(1)/n", "P 21/x", "CCDC 1979688", "P 2/m 2/m 2/m", "P21/x"}) {
        SCOPED_TRACE(text);
        const auto g = build(text);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), " The symbol '" + std::string(text) + "'" +
                                                   " is neither a space-group symbol of the catalogue nor a valid "
                                                   "Hall symbol");
        expect_no_operators(g);
    }
    // Asked for as a Hall symbol, the interpreter's own message.
    build("P21/c", "HAL");
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Not a valid Hall symbol: P21/C");
    for (const auto& [text, number, order] : {std::tuple{"P1", 1, 1}, {"P-1", 2, 2}, {"c-1", 2, 4}, {"P21/c", 14, 4},
                                              {"Pc", 7, 2}, {"Pm-3m", 221, 48}}) {
        SCOPED_TRACE(text);
        const auto g = build(text);
        EXPECT_FALSE(cs::err_symm);
        EXPECT_EQ(g.number, number);
        EXPECT_EQ(g.multiplicity, order);
    }
}
