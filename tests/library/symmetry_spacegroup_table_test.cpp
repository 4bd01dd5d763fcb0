// Every setting of the catalogue built from its Hermann-Mauguin symbol (with
// no mode and with mode HMS), its Hall symbol and (the first setting of each
// number) its number, against the groups cctbx builds
// (tools/gen_spacegroup_fixtures.py).
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Vec3i;

namespace {

constexpr char digits[] = "0123456789ab";

// One row of the reference.
struct Reference {
    int row = 0;
    int number = 0;
    std::string hm, hall, system, lattice;
    int centre = 0;
    int order = 0;
    std::vector<Vec3i> centring;      // twelfths
    std::set<std::string> ops;        // modulo the centring
};

std::vector<Reference> references() {
    std::vector<Reference> out;
    for (const auto& f : fx::rows("symmetry_spacegroups.tsv")) {
        Reference r;
        r.row = std::stoi(f[0]);
        r.number = std::stoi(f[1]);
        r.hm = f[2];
        r.hall = f[3];
        r.system = f[4];
        r.centre = std::stoi(f[5]);
        r.lattice = f[6];
        r.order = std::stoi(f[7]);
        for (const auto& c : fx::split(f[8], ';'))
            r.centring.push_back({int(std::string(digits).find(c[0])), int(std::string(digits).find(c[1])),
                                  int(std::string(digits).find(c[2]))});
        for (const auto& op : fx::split(f[9], ';')) r.ops.insert(op);
        out.push_back(r);
    }
    return out;
}

// The operators of a record in the reference's form: translations in
// twelfths, reduced over the given centring translations.  A translation
// that is not a multiple of 1/12 is reported.
std::multiset<std::string> canonical(const cs::Space_Group_Type& g, const std::vector<Vec3i>& centring,
                                     std::string& problem) {
    std::multiset<std::string> out;
    for (int k = 0; k < g.multiplicity; ++k) {
        const auto& op = g.ops[k];
        Vec3i t;
        for (int i = 0; i < 3; ++i) {
            const double v = 12.0 * op.tr[i];
            const double n = std::round(v);
            if (std::fabs(v - n) > 1e-3) problem = "translation not in twelfths";
            t[i] = ((static_cast<int>(n) % 12) + 12) % 12;
        }
        std::string best;
        for (const auto& c : centring) {
            std::string code;
            for (const auto& row : op.rot)
                for (int e : row) code += e < 0 ? '-' : e == 0 ? '0' : '+';
            for (int i = 0; i < 3; ++i) code += digits[(t[i] + c[i]) % 12];
            if (best.empty() || code < best) best = code;
        }
        out.insert(best);
    }
    return out;
}

// The record holds each reference operator once per lattice point, and
// nothing else.
::testing::AssertionResult same_group(const cs::Space_Group_Type& g, const Reference& r) {
    const auto& ops = r.ops;
    std::string problem;
    const auto got = canonical(g, r.centring, problem);
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    if (g.multiplicity != static_cast<int>(ops.size() * r.centring.size()))
        return ::testing::AssertionFailure() << "multiplicity " << g.multiplicity << ", expected "
                                             << ops.size() * r.centring.size();
    for (const auto& op : ops)
        if (got.count(op) != r.centring.size()) return ::testing::AssertionFailure() << "operator " << op;
    return ::testing::AssertionSuccess();
}

// The order of the operators: the reduced set (identity first), its
// inversion images, then one block per further lattice point.
::testing::AssertionResult ordered(const cs::Space_Group_Type& g) {
    const int n = g.num_reduced_ops;
    const int centric = g.centre_code == 1 ? 1 : 2;
    if (n * centric * g.num_lattice_points != g.multiplicity) return ::testing::AssertionFailure() << "counts";
    if (g.ops[0].rot != zept::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} || g.ops[0].tr != zept::Vec3f{})
        return ::testing::AssertionFailure() << "identity first";
    for (int i = 0; centric == 2 && i < n; ++i)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (g.ops[n + i].rot[a][b] != -g.ops[i].rot[a][b])
                    return ::testing::AssertionFailure() << "inversion image " << n + i + 1;
    const int m = n * centric;
    for (int k = 1; k < g.num_lattice_points; ++k) {
        for (int j = 0; j < m; ++j) {
            const auto& a = g.ops[j];
            const auto& b = g.ops[k * m + j];
            bool shifted = a.rot == b.rot;
            for (int i = 0; i < 3; ++i) {
                const float d = b.tr[i] - a.tr[i] - g.centring_vectors[k][i];
                shifted = shifted && std::fabs(d - std::round(d)) < 1e-5F;
            }
            if (!shifted) return ::testing::AssertionFailure() << "centring image " << k * m + j + 1;
        }
    }
    for (int k = 0; k < g.multiplicity; ++k)
        if (g.op_symbols[k] == "?") return ::testing::AssertionFailure() << "symbol " << k + 1;
    return ::testing::AssertionSuccess();
}

// Two records of one group alike: number, symbols, operators in their
// order, and the special positions letter by letter.
::testing::AssertionResult same_record(const cs::Space_Group_Type& a, const cs::Space_Group_Type& b) {
    if (a.number != b.number || a.hm_symbol != b.hm_symbol.view() || a.hall_symbol != b.hall_symbol.view())
        return ::testing::AssertionFailure() << a.number << " " << a.hm_symbol.trimmed() << " ("
                                             << a.hall_symbol.trimmed() << ") against " << b.number << " "
                                             << b.hm_symbol.trimmed() << " (" << b.hall_symbol.trimmed() << ")";
    if (a.multiplicity != b.multiplicity) return ::testing::AssertionFailure() << "multiplicity";
    for (int k = 0; k < a.multiplicity; ++k)
        if (a.op_symbols[k] != b.op_symbols[k].view()) return ::testing::AssertionFailure() << "operator " << k + 1;
    if (a.wyckoff.num_positions != b.wyckoff.num_positions) return ::testing::AssertionFailure() << "positions";
    for (int k = 0; k < a.wyckoff.num_positions; ++k)
        if (a.wyckoff.positions[k].orbit[0] != b.wyckoff.positions[k].orbit[0].view())
            return ::testing::AssertionFailure() << "position " << static_cast<char>('a' + k);
    return ::testing::AssertionSuccess();
}

// Rows where the construction keeps another value than cctbx gives.
//  362, 365: the Hall symbols "B 2ab 2c -1ac" and "C 2bc 2n -1ab" put their
//       inversion at half a centring translation; the Hall interpreter reads
//       it as a centre off the origin (code 0), which the group also has.
//  457, 463: the catalogue row's point group stands (see the catalogue's
//       own test).
// Every setting's Hermann-Mauguin symbol gives the operators of its Hall
// symbol: no row is an exception to that.
const std::map<int, std::string> exceptions = {
    {362, "centre"}, {365, "centre"}, {457, "point_group"}, {463, "point_group"}};

std::string exception_of(int row) {
    const auto e = exceptions.find(row);
    return e == exceptions.end() ? "" : e->second;
}

}  // namespace

TEST(SpaceGroupTable, EverySettingFromItsSymbols) {
    const auto refs = references();
    ASSERT_EQ(refs.size(), 612u);

    std::map<std::string, std::vector<std::string>> laue_pg;  // Hall symbol -> point group, Laue class
    for (const auto& f : fx::rows("sym_table_settings_reference.tsv")) laue_pg[f[1]] = {f[5], f[6]};
    // The special positions of a setting, by its Hall symbol: the Wyckoff
    // table keys one spelling of each setting it lists, and every other
    // spelling of the setting (its number, its Hall symbol, its full symbol)
    // gets the same positions.  A setting the table does not list gets the
    // positions of its type's reference setting carried into it, with the
    // multiplicities cctbx gives them there.
    std::map<std::string, std::string> hall_of;
    for (const auto& r : refs) hall_of.emplace(r.hm, r.hall);
    std::map<std::string, std::vector<int>> wyckoff;
    for (const auto& f : fx::rows("symmetry_wyckoff_multiplicities.tsv")) {
        std::vector<int> m;
        for (std::size_t k = 1; k < f.size(); ++k) m.push_back(std::stoi(f[k]));
        wyckoff.emplace(hall_of.at(f[0]), m);
    }
    ASSERT_EQ(wyckoff.size(), 273u);
    std::map<int, std::vector<int>> carried;
    for (const auto& f : fx::rows("symmetry_catalogue_wyckoff.tsv")) {
        std::vector<int>& m = carried[std::stoi(f[0])];
        if (f.size() > 2)
            for (const std::string& v : fx::split(f[2], ',')) m.push_back(std::stoi(v));
    }
    ASSERT_EQ(carried.size(), 612u);
    auto multiplicities = [](const cs::Space_Group_Type& g) {
        std::vector<int> got;
        for (int j = 0; j < g.wyckoff.num_positions; ++j) got.push_back(g.wyckoff.positions[j].multiplicity);
        return got;
    };

    // The number cctbx gives each row's operators, and the row that names them.
    std::map<int, std::pair<int, int>> identity;
    for (const auto& f : fx::rows("symmetry_identity.tsv"))
        if (f[0] == "catalogue") identity[std::stoi(f[1])] = {std::stoi(f[2]), std::stoi(f[3])};
    ASSERT_EQ(identity.size(), 612u);

    cs::Space_Group_Type g, hms;
    int previous_number = 0;
    for (const auto& r : refs) {
        SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hm + " / " + r.hall);

        // From the Hermann-Mauguin symbol.
        cs::set_spacegroup(r.hm, g);
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        const std::string exception = exception_of(r.row);
        EXPECT_TRUE(same_group(g, r)) << "from the Hermann-Mauguin symbol";
        EXPECT_TRUE(ordered(g));
        EXPECT_EQ(g.centre_code, exception == "centre" ? 0 : r.centre);
        EXPECT_EQ(g.crystal_system.trimmed(), r.system);
        EXPECT_EQ(g.lattice_letter.trimmed(), r.lattice);
        // Rhombohedral axes: a primitive cell of the hR lattice.
        EXPECT_EQ(g.lattice_symbol[1], r.hm.ends_with(":R") ? 'R' : r.lattice[0]);
        const auto& pl = laue_pg[std::string(g.hall_symbol.trimmed())];
        if (exception != "point_group") {
            EXPECT_EQ(g.point_group_symbol.trimmed(), pl.at(0));
        }
        EXPECT_EQ(g.laue_symbol.trimmed(), pl.at(1));
        const auto w = wyckoff.find(r.hall);
        const std::vector<int> special = w == wyckoff.end() ? carried.at(r.row) : w->second;
        EXPECT_EQ(multiplicities(g), special) << "Wyckoff multiplicities";

        // Mode HMS names the same group as no mode: its number, symbols,
        // operators and positions.
        cs::set_spacegroup(r.hm, hms, std::nullopt, std::nullopt, "HMS");
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_TRUE(same_group(hms, r)) << "from the Hermann-Mauguin symbol, mode HMS";
        EXPECT_TRUE(ordered(hms));
        EXPECT_TRUE(same_record(hms, g));

        // From the Hall symbol, and from the number for the first row.
        cs::set_spacegroup(r.hall, g, std::nullopt, std::nullopt, "HAL");
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_TRUE(same_group(g, r)) << "from the Hall symbol";
        EXPECT_TRUE(ordered(g));
        // Every route states the number and the Hall symbol of the group
        // its operators are, as cctbx identifies it.
        const auto [number, named_row] = identity.at(r.row);
        for (const cs::Space_Group_Type* built : {&g, &hms}) {
            EXPECT_EQ(built->number, number);
            EXPECT_EQ(built->hall_symbol.trimmed(), refs[named_row - 1].hall);
        }
        EXPECT_EQ(g.centre_code, exception == "centre" ? 0 : r.centre);
        EXPECT_EQ(g.crystal_system.trimmed(), r.system);
        EXPECT_EQ(g.lattice_letter.trimmed(), r.lattice);
        EXPECT_EQ(multiplicities(g), special) << "Wyckoff multiplicities from the Hall symbol";
        if (r.number != previous_number) {
            cs::set_spacegroup(std::to_string(r.number), g);
            EXPECT_FALSE(cs::err_symm);
            EXPECT_EQ(g.number, r.number);
            EXPECT_TRUE(same_group(g, r)) << "from the number";
            EXPECT_EQ(multiplicities(g), special) << "Wyckoff multiplicities from the number";
            previous_number = r.number;
        }
    }
}

// Closing the whole operator list of every setting, as files list it with
// the centring images written out (up to 192 operators), gives the group
// back whatever the order of the list: as built, reversed (the improper
// operators of the full cubic groups then come first) and shuffled.
TEST(SpaceGroupTable, EverySettingFromItsOperatorList) {
    const auto refs = references();
    cs::Space_Group_Type g, built;
    std::uint32_t seed = 12345;
    for (const auto& r : refs) {
        SCOPED_TRACE("row " + std::to_string(r.row) + " " + r.hm + " / " + r.hall);
        cs::set_spacegroup(r.hall, g, std::nullopt, std::nullopt, "HAL");
        std::vector<zept::Text<40>> texts(g.op_symbols.begin(), g.op_symbols.begin() + g.multiplicity);
        std::vector<zept::Text<40>> shuffled = texts;
        for (std::size_t k = shuffled.size(); k > 1; --k) {
            seed = seed * 1664525U + 1013904223U;
            std::swap(shuffled[k - 1], shuffled[(seed >> 8) % k]);
        }
        std::vector<zept::Text<40>> reversed(texts.rbegin(), texts.rend());
        for (const auto* list : {&texts, &reversed, &shuffled}) {
            SCOPED_TRACE(list == &texts ? "as built" : list == &reversed ? "reversed" : "shuffled");
            cs::set_spacegroup(" ", built, *list, static_cast<int>(list->size()), "GEN");
            EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
            EXPECT_TRUE(same_group(built, r));
            EXPECT_TRUE(ordered(built));
        }
    }
}

// The generators of the International Tables, by number: the group of the
// first setting of the number, or of its second origin choice.
TEST(SpaceGroupTable, EveryNumberFromItsTabulatedGenerators) {
    const auto refs = references();
    cs::Space_Group_Type g;
    for (std::size_t k = 0; k < refs.size(); ++k) {
        if (k > 0 && refs[k - 1].number == refs[k].number) continue;
        const bool two_origins = refs[k].hm.ends_with(":1");
        const Reference& r = two_origins ? refs[k + 1] : refs[k];
        SCOPED_TRACE("number " + std::to_string(r.number));
        cs::set_spacegroup(std::to_string(r.number), g, std::nullopt, std::nullopt, "ITC");
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(g.setting_type.trimmed(), "Generated from explicit IT generators");
        EXPECT_EQ(g.number, r.number);
        EXPECT_TRUE(same_group(g, r));
        EXPECT_TRUE(ordered(g));
    }
}

// The Laue class and point group derived from the operators, as a group
// built without a catalogue row gets them, against cctbx's.  The derivation
// has no names for the rhombohedral and -3m1 classes, and leaves a
// centrosymmetric trigonal group on hexagonal axes unnamed: its reduced set
// holds no mirror.
TEST(SpaceGroupTable, LaueClassAndPointGroupFromTheOperators) {
    const std::map<std::string, std::string> unnamed = {{"-3m1", "-3m"}, {"-3 R", "-3"}, {"-3m R", "-3m"}};
    cs::Space_Group_Type g;
    for (const auto& f : fx::rows("sym_table_settings_reference.tsv")) {
        SCOPED_TRACE("row " + f[0] + " " + f[1]);
        cs::set_spacegroup(f[1], g, std::nullopt, std::nullopt, "HAL");
        zept::Text<5> laue, pg;
        cs::get_laue_pg(g, laue, pg);
        const auto u = unnamed.find(f[6]);
        const std::string expected_laue = u == unnamed.end() ? f[6] : u->second;
        if (g.hexagonal && g.centre_code != 1 && (expected_laue == "-3m" || expected_laue == "-31m")) {
            EXPECT_TRUE(laue.is_blank());
            EXPECT_TRUE(pg.is_blank());
            continue;
        }
        EXPECT_EQ(laue.trimmed(), expected_laue);
        EXPECT_EQ(pg.trimmed(), f[5]);
    }
}

// Along every row of the Wyckoff table the multiplicities that the
// construction derives never decrease, and each orbit starts with its
// representative.
TEST(SpaceGroupTable, WyckoffMultiplicitiesNeverDecreaseAlongARow) {
    zept::symmetry_tables::set_wyckoff_info();
    const auto table = zept::symmetry_tables::wyckoff_info;
    cs::Space_Group_Type g;
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.hm_symbol.trimmed()));
        cs::set_spacegroup(row.hm_symbol.trimmed(), g);
        ASSERT_EQ(g.wyckoff.num_positions, row.num_positions);
        for (int j = 0; j < g.wyckoff.num_positions; ++j) {
            const auto& pos = g.wyckoff.positions[j];
            EXPECT_EQ(pos.orbit[0], row.representatives[j]);
            EXPECT_EQ(pos.multiplicity, pos.orbit_size * g.num_lattice_points);
            if (j > 0) {
                EXPECT_GE(pos.multiplicity, g.wyckoff.positions[j - 1].multiplicity);
            }
        }
    }
}
