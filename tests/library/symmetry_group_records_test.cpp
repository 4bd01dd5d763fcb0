// A record is the group it says: built from generators or a whole list, in
// a new cell or from a symbol, it holds every operator of the group once,
// or the construction is refused.  Against cctbx's closures and changes of
// basis and the symbols cctbx and gemmi read
// (tools/gen_group_record_fixtures.py): every space-group type in random
// settings.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using Texts = std::vector<zept::Text<60>>;

std::vector<std::vector<std::string>> cases(const std::string& kind) {
    std::vector<std::vector<std::string>> out;
    for (auto& f : fx::rows("symmetry_group_records.tsv"))
        if (f[0] == kind) out.push_back(f);
    return out;
}

Texts texts_of(const std::string& joined) {
    Texts out;
    for (const auto& t : fx::split(joined, ';')) out.emplace_back(t);
    return out;
}

// The order, lattice points and hash of fields at..at+2: each operator once.
void expect_group(const cs::Space_Group_Type& g, const std::vector<std::string>& f, std::size_t at) {
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    const auto [count, hash] = fx::count_and_hash(g);
    EXPECT_EQ(std::to_string(g.multiplicity), f[at]);
    EXPECT_EQ(count, f[at]);
    EXPECT_EQ(std::to_string(g.num_lattice_points), f[at + 1]);
    EXPECT_EQ(hash, f[at + 2]);
}

cs::Space_Group_Type from_texts(const Texts& texts, std::string_view mode) {
    cs::Space_Group_Type g;
    cs::set_spacegroup("", g, zept::CTextSpan(texts), static_cast<int>(texts.size()), mode);
    return g;
}

}  // namespace

TEST(GroupRecords, GeneratorsInRandomSettingsCloseToTheWholeGroup) {
    const auto rows = cases("generators");
    ASSERT_EQ(rows.size(), 230U);
    for (const auto& f : rows) {
        SCOPED_TRACE(f[1] + ": " + f[2]);
        expect_group(from_texts(texts_of(f[2]), "GEN"), f, 3);
    }
}

// Whole lists in any order, translations moved by whole cells: the generator
// route and, up to 48 operators, the list as it is.
TEST(GroupRecords, WholeListsAreTheirGroupOnBothOperatorRoutes) {
    const auto rows = cases("list");
    ASSERT_EQ(rows.size(), 39U);
    int fixed = 0;
    for (const auto& f : rows) {
        SCOPED_TRACE(f[1]);
        const Texts texts = texts_of(f[2]);
        expect_group(from_texts(texts, "GEN"), f, 3);
        expect_group(from_texts(Texts(texts.rbegin(), texts.rend()), "GEN"), f, 3);
        if (texts.size() > 48) continue;
        const auto g = from_texts(texts, "FIX");
        expect_group(g, f, 3);
        ++fixed;
    }
    EXPECT_GT(fixed, 20);
}

TEST(GroupRecords, ChangesOfSettingGiveCctbxsGroupOrSayWhy) {
    const std::map<std::string, std::string> why = {
        {"lattice", " Change of basis: a new basis vector is no lattice translation of the group"},
        {"integral", " Change of basis: an operator of the group is not integral in the new cell"},
        {"twelfths", " Change of basis: a translation in the new cell is not a multiple of 1/12"},
        {"capacity", " Change of basis: the group in the new cell has more operators than a record holds"},
        {"points", " Change of basis: the new cell holds more lattice points than a record holds"},
    };
    const auto rows = cases("transform");
    ASSERT_EQ(rows.size(), 400U);
    int built = 0;
    for (const auto& f : rows) {
        SCOPED_TRACE(f[1] + " | " + f[2] + " | " + f[3]);
        cs::Space_Group_Type g;
        cs::set_spacegroup(f[1], g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        zept::Mat3f m;
        const auto entries = fx::split(f[2], ',');
        for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = fx::fraction(entries[i]);
        zept::Vec3f origin;
        const auto shift = fx::split(f[3], ',');
        for (int i = 0; i < 3; ++i) origin[i] = fx::fraction(shift[i]);
        cs::Space_Group_Type changed;
        changed.number = -1;  // a refusal leaves the record as it was
        cs::similar_transf_sg(m, origin, g, changed);
        if (f[4] != "-") {
            expect_group(changed, f, 4);
            ++built;
            continue;
        }
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(changed.number, -1);
        if (f[5] == "text") {
            const std::string message(cs::err_symm_mess.trimmed());
            EXPECT_NE(message.find("has no text of 40 characters"), std::string::npos) << message;
            // The operator is quoted whole, a text read_xsym reads.
            const std::size_t open = message.find('('), close = message.find(')');
            ASSERT_LT(open, close) << message;
            zept::Mat3i r;
            zept::Vec3f t;
            cs::read_xsym(message.substr(open + 1, close - open - 1), 1, r, &t);
            EXPECT_FALSE(cs::err_symm) << message;
        } else {
            EXPECT_EQ(cs::err_symm_mess.trimmed(), why.at(f[5]));
        }
    }
    EXPECT_GT(built, 200);
}

// A text that is no catalogue symbol is the group cctbx reads from it as a
// Hall symbol, closed from its generators, or the group gemmi finds under
// it as a name; or it is refused, where cctbx or gemmi refuses it as a Hall
// symbol too.  "P 1c" is refused though both read it (a lone identity with
// a centring its lattice letter does not name).
TEST(GroupRecords, SymbolsAreTheGroupCctbxOrGemmiReadsOrAreRefused) {
    const auto rows = cases("symbol");
    ASSERT_EQ(rows.size(), 30U);
    int built = 0;
    for (const auto& f : rows) {
        SCOPED_TRACE(f[1]);
        const auto g = fx::built(f[1]);
        if (cs::err_symm) {
            EXPECT_EQ(cs::err_symm_mess.trimmed(),
                      " The symbol '" + f[1] + "' is neither a space-group symbol of the catalogue nor a valid Hall symbol");
            EXPECT_TRUE(f[2] == "-" || f[5] == "no" || f[1] == "P 1c");
            continue;
        }
        ++built;
        const auto [count, hash] = fx::count_and_hash(g);
        const std::vector<std::string> key = {std::to_string(g.multiplicity), std::to_string(g.num_lattice_points),
                                              hash};
        EXPECT_EQ(count, key[0]);
        EXPECT_TRUE(key == std::vector<std::string>(f.begin() + 2, f.begin() + 5) ||
                    key == std::vector<std::string>(f.begin() + 6, f.begin() + 9));
    }
    EXPECT_EQ(built, 19);
}
