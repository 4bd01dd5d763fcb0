// Multiplication tables of space groups: worked cases, and for every setting
// of the catalogue a Latin square with the identity row and column whose
// products are the group's own.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include "group_from_ops.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
namespace tab = zept::symmetry_tables;

namespace {

using Table = std::vector<int>;

Table table_of(const cs::Space_Group_Type& g, int size, std::optional<bool> all_ops = std::nullopt) {
    Table t(static_cast<std::size_t>(size * size), -7);
    cs::init_err_symm();
    cs::set_spg_mult_table(g, zept::MatView<int>(t.data(), size, size), all_ops);
    return t;
}

TEST(MultTable, WorkedCases) {
    EXPECT_EQ(table_of(fx::built("P 1"), 1), Table({1}));
    EXPECT_EQ(table_of(fx::built("P -1"), 2), Table({1, 2, 2, 1}));
    const cs::Space_Group_Type c2 = fx::built("C 1 2 1");
    EXPECT_EQ(table_of(c2, 2), Table({1, 2, 2, 1}));
    // All four operators of the cell: two centring translations add up to a
    // whole-cell one.
    EXPECT_EQ(table_of(c2, 4, true), Table({1, 2, 3, 4, 2, 1, 4, 3, 3, 4, 1, 2, 4, 3, 2, 1}));
    EXPECT_FALSE(cs::err_symm);
    // Room beyond the operators stays zero.
    EXPECT_EQ(table_of(c2, 3), Table({1, 2, 0, 2, 1, 0, 0, 0, 0}));
    // A group never built leaves zeros and no error.
    EXPECT_EQ(table_of(cs::Space_Group_Type{}, 2), Table(4, 0));
    EXPECT_FALSE(cs::err_symm);
}

TEST(MultTable, FailuresAreReported) {
    // An operator list that is not closed: the products of row 2 are missing.
    cs::Space_Group_Type g = group_from_ops::group({"x,y,z", "-y,x,z"}, "P", {});
    g.centre_code = 1;
    const Table t = table_of(g, 2);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(),
              " Problems constructing the multiplication Table of the space group: unknown");
    EXPECT_EQ(t, Table({1, 2, 2, 0}));
    // A table without room for every operator is refused, all zeros.
    EXPECT_EQ(table_of(fx::built("P 1 21/c 1"), 3), Table(9, 0));
    EXPECT_TRUE(cs::err_symm);
}

// A Latin square of the operator numbers with the identity's row and
// column, whose entries are the products of the group.
void expect_group_table(const cs::Space_Group_Type& g, const Table& t, int n, std::string_view lattice) {
    for (int i = 0; i < n; ++i) {
        std::set<int> row, column;
        for (int j = 0; j < n; ++j) {
            row.insert(t[i * n + j]);
            column.insert(t[j * n + i]);
        }
        ASSERT_EQ(row.size(), static_cast<std::size_t>(n)) << "row " << i + 1;
        ASSERT_EQ(column.size(), static_cast<std::size_t>(n)) << "column " << i + 1;
        ASSERT_EQ(*row.begin(), 1);
        ASSERT_EQ(t[i], i + 1);
        ASSERT_EQ(t[i * n], i + 1);
    }
    // A sample of the entries checked against the product itself.
    for (int i = 0; i < n; i += 5)
        for (int j = 0; j < n; j += 3) {
            const cs::Sym_Op_Type p = cs::product_symop(g.ops[i], g.ops[j]);
            ASSERT_TRUE(cs::equiv_symop(p, g.ops[t[i * n + j] - 1], lattice)) << i + 1 << " " << j + 1;
        }
}

// The catalogue in four parts, to keep each test short.
class MultTableOfEverySetting : public ::testing::TestWithParam<int> {};

TEST_P(MultTableOfEverySetting, IsAGroupTable) {
    tab::set_spgr_info();
    const std::vector<tab::Spgr_Info_Type> rows = tab::spgr_info;
    const std::size_t part = rows.size() / 4;
    for (std::size_t r = GetParam() * part; r < (GetParam() == 3 ? rows.size() : (GetParam() + 1) * part); ++r) {
        const auto& row = rows[r];
        SCOPED_TRACE(row.hm_symbol.trimmed());
        cs::Space_Group_Type g;
        cs::set_spacegroup(row.hall_symbol.trimmed(), g, std::nullopt, std::nullopt, "HAL");
        ASSERT_FALSE(cs::err_symm);
        const int n = g.centre_code == 1 ? g.num_reduced_ops : 2 * g.num_reduced_ops;
        const Table t = table_of(g, n);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        expect_group_table(g, t, n, g.lattice_letter.view());
    }
}

INSTANTIATE_TEST_SUITE_P(Quarters, MultTableOfEverySetting, ::testing::Range(0, 4));

TEST(MultTable, AllOperatorsOfTheCell) {
    for (const char* symbol : {"I a -3 d", "F d d d", "R -3 c", "P 63/m m c", "C m c m"}) {
        SCOPED_TRACE(symbol);
        const cs::Space_Group_Type g = fx::built(symbol);
        const Table t = table_of(g, g.multiplicity, true);
        ASSERT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        expect_group_table(g, t, g.multiplicity, "P");
    }
}

}  // namespace
