// The Hall symbol interpreter: worked examples, origin shifts and changes
// of basis, centres off the origin, and the symbols it rejects.  Every tabulated Hall symbol is
// checked against cctbx in symmetry_spacegroup_table_test.cpp.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::op_list;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

struct Hall {
    int system = -9, centre = -9, lattice = -9, nops = -9, ngen = -9;
    std::array<Mat3i, 48> rots{};
    std::array<Vec3f, 48> trs{};
    Text<2> lattice_symbol = "??";
    Vec3f centre_at{-9.0F, -9.0F, -9.0F};

    explicit Hall(std::string_view symbol) {
        cs::get_so_from_hall(system, centre, lattice, nops, rots, trs, lattice_symbol, centre_at, ngen, symbol);
    }
    std::string ops() const { return op_list(rots, trs, nops); }
};

}  // namespace

TEST(Hall, WorkedExamples) {
    struct Case {
        const char* symbol;
        int centre;
        Vec3f centre_at;
        const char* lattice_symbol;
        int ngen;
        const char* ops;
    };
    const Case cases[] = {
        {"-P 2ybc", 2, {0, 0, 0}, "mP", 1, "x,y,z; -x,y+1/2,-z+1/2"},
        {"P 2 2 -1n", 0, {0.25F, 0.25F, 0.25F}, "oP", 2, "x,y,z; -x,-y,z; x,-y,-z; -x,y,-z"},
        {"P 4 2", 1, {0, 0, 0}, "tP", 2, "x,y,z; -y,x,z; x,-y,-z; -x,-y,z; y,-x,z; y,x,-z; -x,y,-z; -y,-x,-z"},
        {"-R 3", 2, {0, 0, 0}, "hR", 1, "x,y,z; -y,x-y,z; -x+y,-x,z"},
        {"P 3* 2", 1, {0, 0, 0}, "hP", 2, "x,y,z; z,x,y; -y,-x,-z; y,z,x; -z,-y,-x; -x,-z,-y"},
        {"P 3*", 1, {0, 0, 0}, "hP", 1, "x,y,z; z,x,y; y,z,x"},
        {"P 61 2 (0 0 -1)", 1, {0, 0, 0}, "hP", 2,
         "x,y,z; x-y,x,z+1/6; -y,-x,-z+5/6; -y,x-y,z+1/3; -x,-y,z+1/2; -x+y,-x,z+2/3; y,-x+y,z+5/6; x-y,-y,-z; "
         "-x+y,y,-z+1/2; y,x,-z+1/3; x,x-y,-z+1/6; -x,-x+y,-z+2/3"},
        {"-P 1", 2, {0, 0, 0}, "aP", 1, "x,y,z"},
        {"P 1", 1, {0, 0, 0}, "aP", 1, "x,y,z"},
        {"P", 1, {0, 0, 0}, "aP", 0, "x,y,z"},
        {"P 2 2 -1", 2, {0, 0, 0}, "oP", 2, "x,y,z; -x,-y,z; x,-y,-z; -x,y,-z"},
        {"-P 2 2", 2, {0, 0, 0}, "oP", 2, "x,y,z; -x,-y,z; x,-y,-z; -x,y,-z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Hall h(c.symbol);
        EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
        EXPECT_EQ(h.centre, c.centre);
        EXPECT_EQ(h.centre_at, c.centre_at);
        EXPECT_EQ(h.lattice_symbol, c.lattice_symbol);
        EXPECT_EQ(h.ngen, c.ngen);
        EXPECT_EQ(h.ops(), c.ops);
    }

    const Hall f("F 4d 2 3 -1d");
    EXPECT_EQ(f.nops, 24);
    EXPECT_EQ(f.ngen, 3);
    EXPECT_EQ(f.system, 7);
    EXPECT_EQ(f.lattice, 7);
    EXPECT_EQ(f.centre, 0);
    EXPECT_EQ(f.centre_at, (Vec3f{0.125F, 0.125F, 0.125F}));
    EXPECT_EQ(cs::nlat, 4);  // the lattice the driver reads afterwards
}

TEST(Hall, OriginShiftReadWhole) {
    // Leading blanks cost nothing at the end: the shift is read.
    const Hall whole("P 32 2c (0 0 -1)");
    const Hall blanks("  P 32 2c (0 0 -1)");
    const Hall plain("P 32 2c");
    EXPECT_FALSE(cs::err_symm);
    EXPECT_NE(whole.ops(), plain.ops());
    EXPECT_EQ(blanks.ops(), whole.ops());
    EXPECT_EQ(whole.nops, 6);
}

TEST(Hall, Errors) {
    struct Case {
        const char* symbol;
        const char* message;
    };
    const Case cases[] = {
        {"Q 2", " IBRAVL is Equal Zero"},
        {"", " IBRAVL is Equal Zero"},
        {"-", " IBRAVL is Equal Zero"},
        {"P 2  2", " Not a valid Hall symbol: P 2  2"},                // two blanks: no order
        {"P 2x -", " Not a valid Hall symbol: P 2X -"},                // a "-" without an order
        {"P 21", " Not a valid Hall symbol: P 21"},                    // a screw after a two-fold
        {"P 2*", " Not a valid Hall symbol: P 2*"},                    // a two-fold about the body diagonal
        {"P 2'", " Not a valid Hall symbol: P 2'"},                    // the first symbol about a face diagonal
        {"P 4'", " Not a valid Hall symbol: P 4'"},                    // a four-fold about a face diagonal
        {"P 3 3'", " Not a valid Hall symbol: P 3 3'"},                // a three-fold about a face diagonal
        {"P 2 3*1", " Not a valid Hall symbol: P 2 3*1"},              // a screw along the body diagonal
        {"P 6122", " Not a valid Hall symbol: P 6122"},                // two screws: "P 61 2 2" run together
        {"P 45", " Not a valid Hall symbol: P 45"},                    // a screw of a whole turn and more
        {"P 2 2 3 2 2", " Not a valid Hall symbol: P 2 2 3 2 2"},      // five matrix symbols
        {"P 2 (0 0 1 1)", " Not a valid Hall symbol: P 2 (0 0 1 1)"},  // four shift components
        // Texts that are no Hall symbol: characters that Hall's notation has
        // no use for, or no blank after the lattice letter.
        {"P 21/c", " Not a valid Hall symbol: P 21/C"},
        {"P 2/m 2/m 2/m", " Not a valid Hall symbol: P 2/M 2/M 2/M"},
        {"P21/c", " Not a valid Hall symbol: P21/C"},
        {"Pc", " Not a valid Hall symbol: PC"},
        {"Pm-3m", " Not a valid Hall symbol: PM-3M"},
        {"P2(1)/n", " Not a valid Hall symbol: P2(1)/N"},
        {"CCDC 1979688", " Not a valid Hall symbol: CCDC 1979688"},
        {"P 2 2 -1q", " Not a valid Hall symbol: P 2 2 -1Q"},         // no translation of the centre
        // Hall's default axes: c first, then a or a-b for a two-fold, a+b+c
        // for a third three-fold; any other rotation names its axis.
        {"P 6 4", " Not a valid Hall symbol: P 6 4"},
        {"P 2 2 2 2", " Not a valid Hall symbol: P 2 2 2 2"},
        {"C 1 1 2", " Not a valid Hall symbol: C 1 1 2"},
        {"C 4 2 2", " Not a valid Hall symbol: C 4 2 2"},
        {"F 4 2 2", " Not a valid Hall symbol: F 4 2 2"},
        {"F 2 2 2a", " Not a valid Hall symbol: F 2 2 2A"},
        {"P 1 2", " Not a valid Hall symbol: P 1 2"},
        {"P 4 3", " Not a valid Hall symbol: P 4 3"},
        {"P 6 4x", " Dimension of Table exceeded (II)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const Hall h(c.symbol);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        EXPECT_EQ(h.nops, 0);
        EXPECT_EQ(h.rots[0], Mat3i{});
        EXPECT_EQ(h.lattice_symbol, "  ");
        EXPECT_EQ(h.system, 0);
    }
    // What was read before the failure stays.
    const Hall h("-I 2 (0 0 1 1)");
    EXPECT_EQ(h.centre, 2);
    EXPECT_EQ(h.lattice, 5);
    EXPECT_EQ(h.ngen, 1);
}

namespace {

std::set<std::string> group_of(std::string_view hall) {
    cs::Space_Group_Type g;
    cs::set_spacegroup(hall, g, std::nullopt, std::nullopt, "HAL");
    EXPECT_FALSE(cs::err_symm) << hall << ": " << cs::err_symm_mess.trimmed();
    return symmetry_fixture::ops_mod_cell(g);
}

std::set<std::string> group_of_ops(std::initializer_list<const char*> texts) {
    cs::Space_Group_Type g;
    g.multiplicity = static_cast<int>(texts.size());
    int k = 0;
    for (const char* t : texts) g.ops[k++] = symmetry_fixture::op(t);
    return symmetry_fixture::ops_mod_cell(g);
}

}  // namespace

TEST(Hall, ChangeOfBasisReadWhole) {
    // Spellings that cctbx and gemmi both read, and read alike.
    const std::pair<const char*, const char*> same[] = {
        {"P 2 (x,y,z)", "P 2"},
        {"P 2 ( X, Y, Z )", "P 2"},
        {"P 2 (0 0 12)", "P 2"},
        {"P 2 (1 0 -2)", "P 2 (x+1/12,y,z-1/6)"},
        {"P 2 (x/2,y,z)", "P 2 (1/2*x,y,z)"},
        {"P 2 (x,y,1/4+z)", "P 2 (x,y,z+1/4)"},
        {"P 2yb (x+y,-x+y,z)", "C 2y (x+y,-x+y+1/2,z)"},
        {"P 2 (1/2*x+1/2*y,-1/2*x+1/2*y,z)", "C 2 (x,y,z)"},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a);
        EXPECT_EQ(group_of(a), group_of(b));
    }
    // Operators as cctbx gives them: the change carries the centre of
    // symmetry too, also after a "-1".
    EXPECT_EQ(group_of("-P 2 (0 0 1)"), group_of_ops({"x,y,z", "-x,-y,z", "-x,-y,-z+1/6", "x,y,-z+1/6"}));
    EXPECT_EQ(group_of("P 2 -1n (x,y,z+1/4)"),
              group_of_ops({"x,y,z", "-x,-y,z", "-x+1/2,-y+1/2,-z", "x+1/2,y+1/2,-z"}));
    EXPECT_EQ(group_of("P 2c -2ac (y,-x,z)"),
              group_of_ops({"x,y,z", "-x,-y,z+1/2", "x,-y+1/2,z+1/2", "-x,y+1/2,z"}));
    EXPECT_EQ(group_of("P 2yb (x+y,-x+y,z)"), group_of_ops({"x,y,z", "y+1/2,x+1/2,-z"}));
    // With no blank before the change of basis, as cctbx reads it too.
    EXPECT_EQ(group_of("P 2yb(x+y,-x+y,z)"), group_of("P 2yb (x+y,-x+y,z)"));
    EXPECT_EQ(group_of("P 61 2(0 0 -1)"), group_of("P 61 2 (0 0 -1)"));

    // Spellings that cctbx or gemmi refuse, or that they read apart (basis
    // vectors "a,b,c"), and changes the record cannot hold.
    const std::pair<const char*, const char*> refused[] = {
        {"P 2 (0 0 1", " Not a valid Hall symbol: P 2 (0 0 1"},
        {"P 2 (x,y)", " Not a valid Hall symbol: P 2 (X,Y)"},
        {"P 2 (x,y,z)x", " Not a valid Hall symbol: P 2 (X,Y,Z)X"},
        {"P 2 (1 1 1) (x,y,z)", " Not a valid Hall symbol: P 2 (1 1 1) (X,Y,Z)"},
        {"P 2 (0.5*x,y,z)", " Not a valid Hall symbol: P 2 (0.5*X,Y,Z)"},
        {"P 2 (2x,y,z)", " Not a valid Hall symbol: P 2 (2X,Y,Z)"},
        {"P 2 (a+b,-a+b,c)", " Not a valid Hall symbol: P 2 (A+B,-A+B,C)"},
        {"P 2 (x,x,z)", " Not a valid Hall symbol: P 2 (X,X,Z)"},
        {"P 4 (2*x,y,z)", " Change of basis in the Hall symbol: an operator is no crystallographic rotation in the new cell"},
        {"P 4 (x,y,z+1/8)", ""},
        {"P 41 (x,y,1/2*z)", " Change of basis in the Hall symbol: a translation in the new cell is not a multiple of 1/12"},
        // Entries beyond what the exact arithmetic of a change holds
        // (denominators and entries over the common one up to 10^6), and
        // the largest it holds.
        {"P 1 (999999/999998*x+999999/999997*y,999999/999996*y+z,z/999995+x)",
         " Not a valid Hall symbol: P 1 (999999/999998*X+999999/999997*Y,999999/999996*Y+Z,Z/999995+X)"},
        {"P 1 (999999*x+2*x,y,z)", " Not a valid Hall symbol: P 1 (999999*X+2*X,Y,Z)"},
        {"P 2 (1/2*x-1/2*y-1/000080002*z,1/2*x+1/2*y-1/2*z,1723 *x+1/2*y+1/2*z+1/12)",
         " Not a valid Hall symbol: P 2 (1/2*X-1/2*Y-1/000080002*Z,1/2*X+1/2*Y-1/2*Z,1723 *X+1/2*Y+1/2*Z+1/12)"},
        {"24 (1/2*x-1/2*y-1/000080002*z,1/2*x+1/2*y-1/2*z,1723 *x+1/2*y+1/2*z+1/12) 2", " IBRAVL is Equal Zero"},
        {"P 2 (999999*x+999999*y+999999*z,999999*x-999999*y+999999*z,999999*x+999999*y-999999*z)", ""},
    };
    for (const auto& [symbol, message] : refused) {
        SCOPED_TRACE(symbol);
        cs::Space_Group_Type g;
        cs::set_spacegroup(symbol, g, std::nullopt, std::nullopt, "HAL");
        if (*message == '\0') {
            EXPECT_FALSE(cs::err_symm);  // a 4-fold axis kept along z; a 2-fold in a cell of large entries
            continue;
        }
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), message);
        EXPECT_EQ(g.multiplicity, 0);
    }
    // The record keeps the symbol whole, up to its 120 characters.
    cs::Space_Group_Type g;
    cs::set_spacegroup("P 1 (x+1/12,y,z+1/12)", g, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(g.hall_symbol.trimmed(), "P 1");  // the catalogue's setting
    cs::set_spacegroup("-P 2ybc (x+1/12,y+1/12,z+1/12)", g, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(g.hall_symbol.trimmed(), "-P 2ybc (x+1/12,y+1/12,z+1/12)");
    const std::string longer = "P 2 (x" + std::string(120, ' ') + ",y,z)";
    cs::set_spacegroup(longer, g, std::nullopt, std::nullopt, "HAL");
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " The Hall symbol is longer than the 120 characters a record holds");
}
