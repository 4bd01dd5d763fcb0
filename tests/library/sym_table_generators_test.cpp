// Generator texts of the 230 space groups: lookups by number and by symbol,
// the error flag, and every row against the catalogue (the group the
// generators span was compared with the group of the catalogue's Hall symbol
// by tools/sym_table_generators_reference.py).
#include "zept_sym_table.hpp"
#include "table_fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace st = zept::symmetry_tables;

namespace {

constexpr std::string_view error_message = " Error in the symbol or number of the space group";

// Columns 12 onward of row n, at the given width.
std::string row_generators(int n, std::size_t width) {
    st::set_it_gen();
    return zept::padded(st::spg_gen[n - 1].view().substr(11), width);
}

struct Lookup {
    std::string spg;
    int row;      // row whose generators genstr receives, 0 for unchanged
    bool failed;
};

void expect_lookups(const std::vector<Lookup>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.spg + "\"");
        std::string genstr(130, '#');
        st::get_generators(c.spg, genstr);
        EXPECT_EQ(genstr, c.row ? row_generators(c.row, 130) : std::string(130, '#'));
        EXPECT_EQ(st::err_symtab, c.failed);
    }
}

}  // namespace

TEST(SpgGen, RowsHoldSymbolColonBlankAndGenerators) {
    st::set_it_gen();
    EXPECT_EQ(st::spg_gen[13].trimmed(), "P 21/c    : -x,y+1/2,-z+1/2; -x,-y,-z");
    EXPECT_EQ(st::spg_gen[0].trimmed(), "P 1       : x,y,z");
    EXPECT_EQ(st::spg_gen[226].trimmed(),
              "F d -3 m  : x+1/2,y+1/2,z; x+1/2,y,z+1/2;-x+3/4,-y+1/4,z+1/2;-x+1/4,y+1/2,-z+3/4;z,x,y;"
              "y+3/4,x+1/4,-z+1/2;-x,-y,-z");
    for (const auto& row : st::spg_gen) {
        EXPECT_EQ(row.view().substr(10, 2), ": ");
        EXPECT_NE(row[12], ' ');
    }
}

TEST(SpgGen, EveryRowGeneratesTheGroupOfTheCatalogueRowOfItsSymbol) {
    st::set_it_gen();
    st::set_spgr_info();
    int rows = 0;
    for (const auto& f : zept::test::read_tsv("sym_table_generators_reference.tsv")) {
        ASSERT_EQ(f.size(), 4u);
        const int n = std::stoi(f[0]);
        ASSERT_EQ(n, ++rows);
        EXPECT_EQ(st::spg_gen[n - 1].view().substr(0, 10), zept::padded(f[1], 10)) << n;
        EXPECT_EQ(f[3], "same") << n << " " << f[1];
        // the upper-cased symbol is a catalogue symbol of the same number
        std::string upper(st::spg_gen[n - 1].view().substr(0, 10));
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool in_catalogue = false;
        for (const auto& r : st::spgr_info) in_catalogue |= r.number == n && r.hm_symbol == std::string_view(upper);
        EXPECT_TRUE(in_catalogue) << n;
    }
    EXPECT_EQ(rows, 230);
}

TEST(SpgGen, LookupBySymbolComparesOverTheKeyLength) {
    expect_lookups({
        {"P 21/C", 14, false},
        {"p 21/c", 14, false},
        {"P 21/c", 14, false},
        {"P21/c", 0, true},
        {" P 21/c", 0, true},
        {"I a -3 d", 230, false},
        {"14.0", 0, true},
        {"", 0, true},
        {"     ", 0, true},
        // a key of 20 characters matches the whole symbol only
        {zept::padded("P 2", 20), 3, false},
        {zept::padded("P 2 2 2", 20), 16, false},
        {zept::padded("P 2 2", 20), 0, true},
        // a shorter key matches the first symbol that begins with it
        {"P 2", 3, false},
        {"P 6 2", 177, false},
    });
}

TEST(SpgGen, LookupByNumber) {
    expect_lookups({
        {"14", 14, false},
        {"230", 230, false},
        {"1", 1, false},
        {"14 P", 14, false},
        {"0", 1, true},
        {"-5", 1, true},
        {"231", 1, true},
    });
    std::string genstr(130, '#');
    st::get_generators("14", genstr);
    EXPECT_EQ(genstr, zept::padded(" -x,y+1/2,-z+1/2; -x,-y,-z", 130));
    st::get_generators("0", genstr);
    EXPECT_EQ(genstr, zept::padded(" x,y,z", 130));
}

TEST(SpgGen, FlagIsClearedAtEveryCallAndTheMessageIsKept) {
    std::string genstr(130, ' ');
    st::err_symtab_mess = "";
    st::get_generators("P 21/c", genstr);
    EXPECT_FALSE(st::err_symtab);
    EXPECT_TRUE(st::err_symtab_mess.is_blank());
    st::get_generators("Q 1", genstr);
    EXPECT_TRUE(st::err_symtab);
    EXPECT_EQ(st::err_symtab_mess, error_message);
    st::get_generators("P 21/c", genstr);
    EXPECT_FALSE(st::err_symtab);
    EXPECT_EQ(st::err_symtab_mess, error_message);
}

TEST(SpgGen, ResultIsCutOrPaddedToTheOutputText) {
    std::string shorter(5, '#');
    st::get_generators("P 21/c", shorter);
    EXPECT_EQ(shorter, " -x,y");
    zept::Text<109> exact;
    st::get_generators("P 21/c", exact);
    EXPECT_EQ(exact.view(), row_generators(14, 109));
    EXPECT_EQ(exact.view().substr(0, 26), " -x,y+1/2,-z+1/2; -x,-y,-z");
}
