// Groups of every type in settings away from the catalogue, through every
// route that takes operators or a Hall symbol, against cctbx
// (tools/gen_spacegroup_settings_fixtures.py): the type number, a Hall
// symbol that rebuilds the operators, and the special positions.
#include "zept_atom_mod.hpp"
#include "zept_cryst_types.hpp"
#include "zept_form_cif.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Mat3f;
using zept::Text;
using zept::Vec3f;

struct Setting {
    std::string key;
    int number = 0;
    std::string source;
    Mat3f rows{};
    Vec3f origin{};
    std::vector<Vec3f> centrings;
    std::vector<cs::Sym_Op_Type> ops;  // one per rotation
    std::string hall;
    std::vector<int> wyckoff;

    // Every operator, each centring added to each one, as texts.
    std::vector<Text<40>> complete() const {
        std::vector<Text<40>> out;
        for (const Vec3f& c : centrings)
            for (const cs::Sym_Op_Type& op : ops) {
                Vec3f t;
                for (int i = 0; i < 3; ++i) {
                    t[i] = op.tr[i] + c[i];
                    t[i] -= std::floor(t[i] + 1.0e-4F);
                }
                Text<40> text;
                cs::get_symsymbi(op.rot, t, text);
                out.push_back(text);
            }
        return out;
    }
    // The operators modulo whole cells, in the code of fx::ops_mod_cell.
    std::set<std::string> codes() const {
        cs::Space_Group_Type g;
        const auto list = complete();
        g.multiplicity = static_cast<int>(list.size());
        for (std::size_t k = 0; k < list.size(); ++k) g.ops[k] = fx::op(list[k].view());
        return fx::ops_mod_cell(g);
    }
};

const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = [] {
        std::vector<Setting> out;
        for (const auto& f : fx::rows("symmetry_random_settings.tsv")) {
            Setting s;
            s.key = f[0];
            s.number = std::stoi(f[1]);
            s.source = f[2];
            const auto m = fx::split(f[3], ',');
            const auto o = fx::split(f[4], ',');
            for (int k = 0; k < 9; ++k) s.rows[k / 3][k % 3] = fx::fraction(m[k]);
            for (int i = 0; i < 3; ++i) s.origin[i] = fx::fraction(o[i]);
            for (const std::string& c : fx::split(f[5], ';')) {
                const auto v = fx::split(c, ',');
                s.centrings.push_back({fx::fraction(v[0]), fx::fraction(v[1]), fx::fraction(v[2])});
            }
            for (const std::string& text : fx::split(f[6], ';')) s.ops.push_back(fx::op(text));
            s.hall = f[7];
            // "-": a special point needs a fraction beyond 24ths, which no
            // orbit text writes; the group then has no positions.
            if (f.size() > 8 && f[8] != "-")
                for (const std::string& w : fx::split(f[8], ',')) s.wyckoff.push_back(std::stoi(w));
            out.push_back(s);
        }
        return out;
    }();
    return all;
}

std::vector<int> multiplicities(const cs::Space_Group_Type& g) {
    std::vector<int> out;
    for (int k = 0; k < g.wyckoff.num_positions; ++k) out.push_back(g.wyckoff.positions[k].multiplicity);
    return out;
}

// What any route gives a group of the setting: its type, a Hall symbol that
// rebuilds exactly its operators, and cctbx's special positions.
void expect_setting(const cs::Space_Group_Type& g, const Setting& s, bool letters_of_its_hall_symbol = true) {
    EXPECT_EQ(g.number, s.number);
    const cs::Space_Group_Type rebuilt = fx::from_hall(g.hall_symbol.trimmed());
    EXPECT_FALSE(cs::err_symm) << g.hall_symbol.trimmed() << ": " << cs::err_symm_mess.trimmed();
    EXPECT_EQ(fx::ops_mod_cell(rebuilt), s.codes()) << g.hall_symbol.trimmed();
    EXPECT_EQ(multiplicities(g), s.wyckoff) << g.hall_symbol.trimmed();
    // The Hall symbol gives the positions back letter for letter (a change
    // of setting carries the old letters instead).
    if (!letters_of_its_hall_symbol) return;
    ASSERT_EQ(rebuilt.wyckoff.num_positions, g.wyckoff.num_positions) << g.hall_symbol.trimmed();
    for (int k = 0; k < g.wyckoff.num_positions; ++k)
        EXPECT_TRUE(fx::same_position(g, rebuilt.wyckoff.positions[k].orbit[0].trimmed(),
                                  g.wyckoff.positions[k].orbit[0].trimmed()))
            << g.hall_symbol.trimmed() << " " << static_cast<char>('a' + k);
}

TEST(AnySetting, TheFixtureCoversEveryType) {
    std::set<int> numbers;
    for (const Setting& s : settings()) numbers.insert(s.number);
    EXPECT_EQ(numbers.size(), 230U);
    EXPECT_GT(settings().size(), 690U);
}

TEST(AnySetting, TheReferenceSettingsAreCctbxs) {
    // Each type's reference setting, whose Hall symbol a Hall symbol with a
    // change of basis starts from, holds the operators of cctbx's.
    std::set<int> references;
    for (const auto& f : fx::rows("symmetry_catalogue_wyckoff.tsv"))
        if (f.size() > 3 && f[3] == "1") references.insert(std::stoi(f[0]));
    for (int number = 1; number <= 230; ++number) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(references.count(cs::detail::reference_row_of(number) + 1));
    }
}

TEST(AnySetting, OperatorListsGetTheirTypeAHallSymbolAndPositions) {
    std::mt19937 shuffle_order(47);
    int fixed = 0;
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.key + " " + s.hall);
        auto list = s.complete();
        std::shuffle(list.begin(), list.end(), shuffle_order);
        cs::Space_Group_Type g;
        cs::set_spacegroup("", g, zept::CTextSpan(list), static_cast<int>(list.size()), "GEN");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        ASSERT_EQ(g.multiplicity, static_cast<int>(list.size()));
        expect_setting(g, s);
        if (list.size() > 48) continue;
        // The same operators in another order: the same answer.
        cs::Space_Group_Type f;
        const auto ordered = s.complete();
        cs::set_spacegroup("", f, zept::CTextSpan(ordered), static_cast<int>(ordered.size()), "FIX");
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        expect_setting(f, s);
        EXPECT_EQ(f.hall_symbol, g.hall_symbol.view());
        for (int k = 0; k < std::min(f.wyckoff.num_positions, g.wyckoff.num_positions); ++k)
            EXPECT_EQ(f.wyckoff.positions[k].orbit[0], g.wyckoff.positions[k].orbit[0].view());
        ++fixed;
    }
    EXPECT_GT(fixed, 400);
}

TEST(AnySetting, HallSymbolsWithAChangeOfBasisAreReadWhole) {
    // cctbx's Hall symbol of each setting, its change of basis of any
    // length: as mode HAL, and as a description the catalogue lacks.
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.key + " " + s.hall);
        for (const bool hal : {true, false}) {
            cs::Space_Group_Type g;
            cs::set_spacegroup(s.hall, g, std::nullopt, std::nullopt,
                               hal ? std::optional<std::string_view>("HAL") : std::nullopt);
            ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
            EXPECT_EQ(fx::ops_mod_cell(g), s.codes());
            EXPECT_EQ(g.number, s.number);
            EXPECT_EQ(multiplicities(g), s.wyckoff);
        }
    }
}

TEST(AnySetting, ChangesOfBasisGiveTheTypeOfTheirResult) {
    // The catalogue setting carried by the setting's matrix and origin, of
    // either sign of determinant: the number of the result.
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.key + " " + s.source);
        cs::Space_Group_Type t;
        cs::similar_transf_sg(s.rows, s.origin, fx::from_hall(s.source), t);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(fx::ops_mod_cell(t), s.codes());
        expect_setting(t, s, false);
    }
}

Text<80> joined(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s.append(p);
    return Text<80>(s);
}

// The lines of a CIF that lists every operator of the setting in a loop.
std::vector<Text<80>> cif_lines(const Setting& s) {
    std::vector<Text<80>> lines = {"data_setting", "_cell_length_a 10.0", "_cell_length_b 11.0",
                                   "_cell_length_c 12.0", "_cell_angle_alpha 90", "_cell_angle_beta 90",
                                   "_cell_angle_gamma 90", "loop_", "_space_group_symop_operation_xyz"};
    for (const Text<40>& op : s.complete()) lines.push_back(joined({"'", op.trimmed(), "'"}));
    for (const char* l : {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "C1 0.1 0.2 0.3"})
        lines.emplace_back(l);
    return lines;
}

// SHELX's LATT number of the setting's centrings (acentric: negative), 0
// when they are no lattice SHELX names.
int shelx_latt(const Setting& s) {
    const std::vector<std::pair<int, std::vector<Vec3f>>> lattices = {
        {1, {}},
        {2, {{0.5F, 0.5F, 0.5F}}},
        {3, {{2.0F / 3, 1.0F / 3, 1.0F / 3}, {1.0F / 3, 2.0F / 3, 2.0F / 3}}},
        {4, {{0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}, {0.5F, 0.5F, 0}}},
        {5, {{0, 0.5F, 0.5F}}},
        {6, {{0.5F, 0, 0.5F}}},
        {7, {{0.5F, 0.5F, 0}}}};
    for (const auto& [n, vectors] : lattices) {
        if (vectors.size() + 1 != s.centrings.size()) continue;
        const bool all = std::all_of(vectors.begin(), vectors.end(), [&](const Vec3f& v) {
            return std::any_of(s.centrings.begin(), s.centrings.end(), [&](const Vec3f& c) {
                return std::fabs(c[0] - v[0]) + std::fabs(c[1] - v[1]) + std::fabs(c[2] - v[2]) < 1.0e-4F;
            });
        });
        if (all) return -n;
    }
    return 0;
}

TEST(AnySetting, CifOperatorLoopsAndShelxSymmLines) {
    int shelx = 0;
    for (const Setting& s : settings()) {
        SCOPED_TRACE(s.key);
        zept::crystal_metrics::Cell_Type cell;
        zept::atom_typedef::Atom_List_Type atoms;
        cs::Space_Group_Type g;
        const auto lines = cif_lines(s);
        zept::io_formats::readn_set_xtal_cif(zept::CTextSpan(lines), static_cast<int>(lines.size()), cell, g, atoms);
        ASSERT_FALSE(zept::io_formats::err_form) << zept::io_formats::err_form_mess.trimmed();
        expect_setting(g, s);

        // LATT and one SYMM line per operator but the identity.
        const int latt = shelx_latt(s);
        if (latt == 0) continue;
        std::vector<Text<80>> shx = {"TITL setting", "CELL 0.71073 10.0 11.0 12.0 90 90 90",
                                     joined({"LATT ", std::to_string(latt)})};
        for (std::size_t k = 1; k < s.ops.size(); ++k) {
            Text<40> text;
            cs::get_symsymbi(s.ops[k].rot, s.ops[k].tr, text);
            shx.push_back(joined({"SYMM ", text.trimmed()}));
        }
        for (const char* l : {"SFAC C", "UNIT 1", "C1 1 0.1 0.2 0.3 11.0 0.05", "HKLF 4", "END"}) shx.emplace_back(l);
        zept::io_formats::readn_set_xtal_shx(zept::CTextSpan(shx), static_cast<int>(shx.size()), cell, g, atoms);
        ASSERT_FALSE(zept::io_formats::err_form) << zept::io_formats::err_form_mess.trimmed();
        expect_setting(g, s);
        ++shelx;
    }
    EXPECT_GT(shelx, 500);
}

}  // namespace

namespace {

cs::Space_Group_Type from_file(const std::string& name) {
    zept::crystal_metrics::Cell_Type cell;
    cs::Space_Group_Type g;
    zept::atom_typedef::Atom_List_Type atoms;
    zept::io_formats::readn_set_xtal_structure_split(std::string(ZEPT_TEST_DATA) + "/formats/" + name, cell, g, atoms,
                                                    "cif");
    EXPECT_FALSE(zept::io_formats::err_form) << zept::io_formats::err_form_mess.trimmed();
    return g;
}

TEST(AnySetting, CifFilesOfOtherSettings) {
    // A 4-fold screw along b in a right-handed cell is P 41 (cctbx: 76).
    const cs::Space_Group_Type screw = from_file("p41_screw_along_b_olex2.cif");
    EXPECT_EQ(screw.number, 76);
    EXPECT_EQ(screw.hall_symbol.trimmed(), "P 4w (x,-z,y)");
    EXPECT_EQ(fx::ops_mod_cell(fx::from_hall(screw.hall_symbol.trimmed())), fx::ops_mod_cell(screw));
    // A Hall symbol with its change of basis, longer than the 20 characters
    // of a Hermann-Mauguin symbol, read whole from the dotted name.
    const cs::Space_Group_Type shifted = from_file("hall_change_of_basis_corecif.cif");
    EXPECT_EQ(shifted.number, 14);
    EXPECT_EQ(shifted.hall_symbol.trimmed(), "-P 2ybc (x+1/8,y,z+1/4)");
    EXPECT_EQ(fx::ops_mod_cell(shifted), fx::ops_mod_cell(fx::from_hall("-P 2ybc (x+1/8,y,z+1/4)")));
    ASSERT_EQ(shifted.wyckoff.num_positions, 4);
    EXPECT_EQ(shifted.wyckoff.positions[0].orbit[0].trimmed(), "1/8,0,1/4");
}

}  // namespace
