// Groups built from operators know which catalogue setting, and which
// space-group type, they are: operator lists given to set_spacegroup, the
// tabulated generators of a number, changes of setting and basis, and the
// operator lists of structure files, against cctbx.
#include "zept_atom_mod.hpp"
#include "zept_cryst_types.hpp"
#include "zept_form_cif.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace tab = zept::symmetry_tables;
namespace fx = symmetry_fixture;
using zept::Mat3f;
using zept::Vec3f;

// The identities of tools/gen_spacegroup_identity_fixtures.py by kind and
// key: the type number and the catalogue row (from 1, 0 for none).
struct Identity {
    int number = 0;
    int row = 0;
};

const std::map<std::string, Identity>& identities(const std::string& kind) {
    static std::map<std::string, std::map<std::string, Identity>> all = [] {
        std::map<std::string, std::map<std::string, Identity>> m;
        for (const auto& f : fx::rows("symmetry_identity.tsv")) m[f[0]][f[1]] = {std::stoi(f[2]), std::stoi(f[3])};
        return m;
    }();
    return all[kind];
}

std::string lower_after_first(std::string s) {
    for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

// What a record of catalogue row `row` (from 1) holds whatever built it:
// the row's number and symbols, and the Wyckoff positions that its symbol
// gives (their multiplicities; the orbits themselves follow the operator
// order, which is the builder's).
void expect_catalogue_setting(const cs::Space_Group_Type& g, int row) {
    tab::set_spgr_info();
    const tab::Spgr_Info_Type& info = tab::spgr_info[row - 1];
    EXPECT_EQ(g.number, info.number);
    EXPECT_EQ(g.hm_symbol.trimmed(), lower_after_first(std::string(info.hm_symbol.trimmed())));
    EXPECT_EQ(g.hall_symbol, info.hall_symbol.view());
    EXPECT_EQ(g.setting_choice, info.setting_choice.view());
    cs::Space_Group_Type ref;
    cs::set_spacegroup(info.hall_symbol.trimmed(), ref, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(g.laue_symbol, ref.laue_symbol.view());
    EXPECT_EQ(g.point_group_symbol, ref.point_group_symbol.view());
    ASSERT_EQ(g.wyckoff.num_positions, ref.wyckoff.num_positions) << g.hm_symbol.trimmed();
    for (int k = 0; k < g.wyckoff.num_positions; ++k) {
        EXPECT_EQ(g.wyckoff.positions[k].multiplicity, ref.wyckoff.positions[k].multiplicity) << k;
        EXPECT_EQ(g.wyckoff.positions[k].orbit[0], ref.wyckoff.positions[k].orbit[0].view()) << k;
    }
}

// The operators of a line of symmetry_spacegroups.tsv (modulo the
// centrings, then the centrings) as one complete list of texts.
std::vector<zept::Text<40>> complete_list(const std::string& centrings, const std::string& ops) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::vector<zept::Text<40>> out;
    for (const std::string& c : fx::split(centrings, ';'))
        for (const std::string& o : fx::split(ops, ';')) {
            zept::Mat3i r;
            Vec3f t;
            for (int k = 0; k < 9; ++k) r[k / 3][k % 3] = o[k] == '-' ? -1 : o[k] == '0' ? 0 : 1;
            for (int i = 0; i < 3; ++i) t[i] = static_cast<float>((digit(o[9 + i]) + digit(c[i])) % 12) / 12.0F;
            zept::Text<40> text;
            cs::get_symsymbi(r, t, text);
            out.push_back(text);
        }
    return out;
}

// What a group in a setting away from the catalogue holds: a Hall symbol
// that rebuilds exactly its operators, and the special positions of its
// type's reference setting carried into its cell, each as many times more
// points as the cell holds more operators.
void expect_carried(const cs::Space_Group_Type& g) {
    const cs::Space_Group_Type rebuilt = fx::from_hall(g.hall_symbol.trimmed());
    EXPECT_FALSE(cs::err_symm) << g.hall_symbol.trimmed() << ": " << cs::err_symm_mess.trimmed();
    const std::set<std::string> ops = fx::ops_mod_cell(g);  // a setting change may list one several times
    EXPECT_EQ(fx::ops_mod_cell(rebuilt), ops) << g.hall_symbol.trimmed();
    tab::set_spgr_info();
    const cs::Space_Group_Type ref =
        fx::from_hall(tab::spgr_info[cs::detail::reference_row_of(g.number)].hall_symbol.trimmed());
    ASSERT_EQ(g.wyckoff.num_positions, ref.wyckoff.num_positions) << g.hall_symbol.trimmed();
    for (int k = 0; k < g.wyckoff.num_positions; ++k)
        EXPECT_EQ(g.wyckoff.positions[k].multiplicity * ref.multiplicity,
                  ref.wyckoff.positions[k].multiplicity * static_cast<int>(ops.size()))
            << g.hall_symbol.trimmed() << " " << g.wyckoff.positions[k].orbit[0].trimmed();
}

TEST(GroupIdentity, EveryCatalogueSettingFromItsShuffledOperators) {
    // The complete operator list of each of the 612 rows, as cctbx gives it,
    // in shuffled order: as generators and, where it fits the 48 texts that
    // route reads, as the fixed list.  The row "I 1 2/C 1" of 13 holds the
    // operators of a setting of 15, and comes back as that one.
    std::mt19937 shuffle_order(43);
    int rows = 0, fixed = 0;
    for (const auto& f : fx::rows("symmetry_spacegroups.tsv")) {
        SCOPED_TRACE(f[0] + " " + f[2] + " " + f[3]);
        auto list = complete_list(f[8], f[9]);
        std::shuffle(list.begin(), list.end(), shuffle_order);
        const Identity& id = identities("catalogue").at(f[0]);
        cs::Space_Group_Type g;
        cs::set_spacegroup("", g, zept::CTextSpan(list), static_cast<int>(list.size()), "GEN");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, id.number);
        expect_catalogue_setting(g, id.row);
        EXPECT_EQ(g.setting_type.trimmed(), "Non-Conventional (user-given operators)");
        ++rows;
        if (list.size() > 48) continue;
        cs::set_spacegroup("", g, zept::CTextSpan(list), static_cast<int>(list.size()), "FIX");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        for (int k = 0; k < g.multiplicity; ++k) EXPECT_EQ(g.op_symbols[k], list[k].view()) << "the order stays";
        expect_catalogue_setting(g, id.row);
        ++fixed;
    }
    EXPECT_EQ(rows, 612);
    EXPECT_GT(fixed, 300);
}

TEST(GroupIdentity, OperatorsOfAnotherSettingGiveTheTypeNumber) {
    // Catalogue groups carried by cctbx into other origins, axes and cells:
    // the number of their type, and, unless the catalogue holds the setting,
    // the Hermann-Mauguin symbol of a group built from operators with the
    // Hall symbol and the positions of its type carried into it.
    int cases = 0;
    for (const auto& [key, id] : identities("other")) {
        SCOPED_TRACE(key);
        std::vector<zept::Text<40>> ops;
        for (const std::string& text : fx::split(key, ';')) ops.emplace_back(text);
        cs::Space_Group_Type g;
        cs::set_spacegroup("", g, zept::CTextSpan(ops), static_cast<int>(ops.size()), "GEN");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, id.number);
        if (id.row > 0) {
            expect_catalogue_setting(g, id.row);
        } else {
            EXPECT_EQ(g.hm_symbol, "unknown");
            expect_carried(g);
        }
        ++cases;
    }
    EXPECT_EQ(cases, 12);
    // The centring (1/2,0,0) turned by the 4-fold axis brings (0,1/2,0):
    // P 41 in a cell of four lattice points, as cctbx closes it.
    const std::vector<zept::Text<40>> odd = {"x,y,z", "-y,x,z+1/4", "x+1/2,y,z"};
    cs::Space_Group_Type g;
    cs::set_spacegroup("", g, zept::CTextSpan(odd), 3, "GEN");
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(g.multiplicity, 16);
    EXPECT_EQ(g.number, 76);
}

TEST(GroupIdentity, HallSymbolsTheCatalogueSpellsOtherwise) {
    // cctbx's spelling of the Hall symbols of 68 and 228, and the row "I 1
    // 2/C 1" of 13 whose operators are those of a setting of 15.
    struct Case {
        const char* symbol;
        const char* hm;
        int number;
    };
    for (const Case& c : {Case{"-C 2a 2ac", "C c c a", 68}, Case{"-F 4ud 2vw 3", "F d -3 c", 228},
                          Case{"I 1 2/C 1", "I 1 2/c 1", 15}, Case{"-I 2yc", "I 1 2/c 1", 15}}) {
        SCOPED_TRACE(c.symbol);
        const cs::Space_Group_Type g = fx::built(c.symbol);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, c.number);
        EXPECT_EQ(g.hm_symbol.trimmed(), c.hm);
        EXPECT_EQ(fx::ops_mod_cell(g), fx::ops_mod_cell(fx::built(g.hall_symbol.trimmed())));
    }
    EXPECT_GT(fx::built("-C 2a 2ac").wyckoff.num_positions, 0);
}

// The matrix and origin of a fixture line ("r11,...,r33", "p1,p2,p3").
std::pair<Mat3f, Vec3f> change_of(const std::string& mat, const std::string& origin) {
    const auto m = fx::split(mat, ',');
    const auto o = fx::split(origin, ',');
    Mat3f a;
    for (int k = 0; k < 9; ++k) a[k / 3][k % 3] = fx::fraction(m[k]);
    return {a, Vec3f{fx::fraction(o[0]), fx::fraction(o[1]), fx::fraction(o[2])}};
}

void expect_identity(const cs::Space_Group_Type& t, const Identity& id, int& named) {
    EXPECT_EQ(t.number, id.number) << t.hm_symbol.trimmed();
    if (id.row > 0) {
        ++named;
        expect_catalogue_setting(t, id.row);
    } else {
        expect_carried(t);
        EXPECT_TRUE(t.hm_symbol.trimmed().starts_with("From(")) << t.hm_symbol.trimmed();
    }
}

TEST(GroupIdentity, ChangesOfBasisKeepTheNumberAndNameACatalogueSetting) {
    int cases = 0, named = 0, tabulated = 0;
    for (const auto& f : fx::rows("symmetry_setting_table.tsv")) {
        SCOPED_TRACE(f[0] + " " + f[1] + " " + f[2]);
        const auto [mat, origin] = change_of(f[3], f[4]);
        cs::Space_Group_Type g, t;
        cs::set_spacegroup(f[1], g, std::nullopt, std::nullopt, "HAL");
        cs::similar_transf_sg(mat, origin, g, t);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        const Identity& id = identities("table").at(f[0] + " " + f[2]);
        expect_identity(t, id, named);
        tabulated += id.row > 0;
        ++cases;
    }
    int line = 0;
    for (const auto& f : fx::rows("symmetry_transformed_groups.tsv")) {
        SCOPED_TRACE(f[0] + " " + f[1] + " " + f[2]);
        const Identity& id = identities("transform").at(std::to_string(++line));
        const auto [mat, origin] = change_of(f[1], f[2]);
        cs::Space_Group_Type g, t;
        cs::set_spacegroup(f[0], g, std::nullopt, std::nullopt, "HAL");
        cs::similar_transf_sg(mat, origin, g, t);
        // The orthohexagonal cell of a hexagonal group keeps only a subgroup,
        // which the change of basis refuses.
        if (cs::err_symm) continue;
        expect_identity(t, id, named);
        tabulated += id.row > 0;
        ++cases;
    }
    EXPECT_GT(cases, 770);
    EXPECT_EQ(named, tabulated);
}

TEST(GroupIdentity, TheCasesOfTheChangeOfBasis) {
    // P 21/c to P 21/n and to unique axis c, C 2/c to I 2/a, and the
    // primitive cells of F m -3 m and of F d -3 m moved by -1/8.
    struct Case {
        const char* from;
        Mat3f mat;
        Vec3f origin;
        const char* hm;
        int number;
        int positions;
    };
    const std::vector<Case> cases = {
        {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}}, {0, 0, 0}, "P 1 21/n 1", 14, 4},
        // The Wyckoff table holds no row of this setting: those of P 21/c
        // carried into it.
        {"P 21/c", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 0}, "P 1 1 21/a", 14, 4},
        {"C 2/c", {{{0, 0, -1}, {0, 1, 0}, {1, 0, 1}}}, {0, 0, 0}, "I 1 2/a 1", 15, 5},
        // No catalogue setting: the 11 and 8 special positions of the types.
        {"F m -3 m", {{{0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}, {0.5F, 0.5F, 0}}}, {0, 0, 0}, "From(Fm-3m)", 225, 11},
        {"F d -3 m", {{{0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}, {0.5F, 0.5F, 0}}}, {-0.125F, -0.125F, -0.125F},
         "From(Fd-3m)", 227, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hm);
        cs::Space_Group_Type t;
        cs::similar_transf_sg(c.mat, c.origin, fx::built(c.from), t);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(t.hm_symbol.trimmed(), c.hm);
        EXPECT_EQ(t.number, c.number);
        EXPECT_EQ(t.wyckoff.num_positions, c.positions);
        expect_carried(t);
    }
}

TEST(GroupIdentity, SettingChangesKeepTheNumber) {
    int cases = 0, named = 0, other_type = 0;
    tab::set_spgr_info();
    for (const auto& f : fx::rows("symmetry_setting_changes.tsv")) {
        SCOPED_TRACE(f[0] + " " + f[1]);
        cs::Space_Group_Type g = fx::built(f[2]);
        zept::Text<80> equiv, extra;
        cs::setting_change("IT", f[1], g, equiv, extra);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        const Identity& id = identities("equiv").at(f[0] + " " + f[1]);
        // The record stays the group of its number in another description,
        // the number the next change looks its table row up by.  Where the
        // table's text takes a rhombohedral group into a cell three times
        // as large and keeps only its translations along c (KO and ZA of
        // 146 to 167), the operators are of another type (cctbx).
        EXPECT_EQ(g.number, std::stoi(f[0]));
        if (id.number != g.number) {
            ++other_type;
            EXPECT_EQ(g.wyckoff.num_positions, 0);
            EXPECT_EQ(fx::ops_mod_cell(fx::from_hall(g.hall_symbol.trimmed())), fx::ops_mod_cell(g))
                << "the Hall symbol spells the operators";
            continue;
        }
        if (id.row > 0) {
            ++named;
            EXPECT_EQ(g.hall_symbol, tab::spgr_info[id.row - 1].hall_symbol.view());
        } else {
            expect_carried(g);
        }
        ++cases;
    }
    EXPECT_EQ(cases + other_type, 920);
    EXPECT_EQ(other_type, 14);
    EXPECT_GT(named, 100);
}

TEST(GroupIdentity, TheTabulatedGeneratorsOfEveryNumber) {
    // The label, the operators and the Wyckoff positions of one origin:
    // for the 24 groups with two origin choices the second, whose
    // operators the tabulated generators give.
    tab::set_spgr_info();
    std::map<std::string, std::string> ops_of_hall;
    for (const auto& f : fx::rows("symmetry_spacegroups.tsv")) ops_of_hall.emplace(f[3], f[9]);
    std::map<std::string, std::vector<int>> multiplicities;
    for (const auto& f : fx::rows("symmetry_wyckoff_multiplicities.tsv"))
        for (std::size_t k = 1; k < f.size(); ++k) multiplicities[f[0]].push_back(std::stoi(f[k]));
    int two_origins = 0;
    for (int n = 1; n <= 230; ++n) {
        SCOPED_TRACE(n);
        cs::Space_Group_Type g;
        cs::set_spacegroup(std::to_string(n), g, std::nullopt, std::nullopt, "ITC");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.number, n);
        EXPECT_EQ(g.setting_type.trimmed(), "Generated from explicit IT generators");
        const std::set<std::string> ops = fx::ops_mod_centring(g);
        const std::string joined = [&] {
            std::string s;
            for (const std::string& o : ops) s += (s.empty() ? "" : ";") + o;
            return s;
        }();
        ASSERT_TRUE(ops_of_hall.count(std::string(g.hall_symbol.trimmed()))) << g.hall_symbol.trimmed();
        EXPECT_EQ(joined, ops_of_hall[std::string(g.hall_symbol.trimmed())]) << g.hall_symbol.trimmed();
        bool two = false;
        for (const auto& r : tab::spgr_info) two = two || (r.number == n && r.setting_choice == "1");
        if (!two) continue;
        ++two_origins;
        EXPECT_EQ(g.setting_choice, "2");
        // The Wyckoff positions of the setting the label names, with the
        // site multiplicities cctbx gives in it: none is the general one.
        std::string key(g.hm_symbol.trimmed());
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::toupper(ch); });
        ASSERT_TRUE(multiplicities.count(key)) << key;
        const std::vector<int>& m = multiplicities[key];
        ASSERT_EQ(g.wyckoff.num_positions, static_cast<int>(m.size()));
        for (int k = 0; k < g.wyckoff.num_positions; ++k) {
            EXPECT_EQ(g.wyckoff.positions[k].multiplicity, m[k]) << g.wyckoff.positions[k].orbit[0].trimmed();
            EXPECT_LT(m[k], g.multiplicity) << g.wyckoff.positions[k].orbit[0].trimmed();
        }
    }
    EXPECT_EQ(two_origins, 24);
}

TEST(GroupIdentity, EveryStructureFileGetsTheNumberOfItsOperators) {
    int files = 0;
    for (const auto& [key, id] : identities("file")) {
        SCOPED_TRACE(key);
        const auto blank = key.rfind(' ');
        const std::string path = std::string(ZEPT_TEST_DATA) + "/" + key.substr(0, blank);
        zept::crystal_metrics::Cell_Type cell;
        cs::Space_Group_Type g;
        zept::atom_typedef::Atom_List_Type atoms;
        zept::io_formats::readn_set_xtal_structure_split(path, cell, g, atoms, key.substr(blank + 1));
        if (g.multiplicity == 0) continue;  // a file whose cell or atoms the reader refuses first
        EXPECT_EQ(g.number, id.number) << g.hm_symbol.trimmed();
        if (id.row > 0) {
            tab::set_spgr_info();
            EXPECT_EQ(g.hall_symbol, tab::spgr_info[id.row - 1].hall_symbol.view());
            cs::Space_Group_Type ref;
            cs::set_spacegroup(tab::spgr_info[id.row - 1].hall_symbol.trimmed(), ref, std::nullopt, std::nullopt,
                               "HAL");
            EXPECT_EQ(g.wyckoff.num_positions, ref.wyckoff.num_positions);
        }
        ++files;
    }
    EXPECT_GE(files, 24);
}

TEST(GroupIdentity, ACifWhoseOperatorsAreAnotherSettingThanItsSymbol) {
    // 'P 21/c' in the symbol, the operators of P 21/n: the operators win,
    // and the record is the catalogue's P 1 21/n 1 with its positions.
    zept::crystal_metrics::Cell_Type cell;
    cs::Space_Group_Type g;
    zept::atom_typedef::Atom_List_Type atoms;
    const std::string path = std::string(ZEPT_TEST_DATA) + "/formats/symbol_p21c_operators_p21n.cif";
    zept::io_formats::readn_set_xtal_structure_split(path, cell, g, atoms, "cif");
    ASSERT_FALSE(zept::io_formats::err_form) << zept::io_formats::err_form_mess.trimmed();
    EXPECT_EQ(g.number, 14);
    EXPECT_EQ(g.hm_symbol.trimmed(), "P 1 21/n 1");
    EXPECT_EQ(g.hall_symbol.trimmed(), "-P 2yn");
    EXPECT_EQ(g.wyckoff.num_positions, 4);
    EXPECT_EQ(g.op_symbols[1].trimmed(), "-x+1/2,y+1/2,-z+1/2");
}

}  // namespace
