// Laue class and point group: from the operators of a record, and the
// symbols of the catalogue's indices.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::rot;
using zept::Text;

namespace {

// Builds a group record from rotation texts alone: each text fills the rotation of the next
// operator from index 0, and num_reduced_ops ends equal to the number of texts. The tests use
// centre_code 2 for a group with an inversion centre and 1 for one without.
cs::Space_Group_Type record(std::initializer_list<const char*> ops, int centre_code, bool hexagonal = false) {
    cs::Space_Group_Type g;
    g.centre_code = centre_code;
    g.hexagonal = hexagonal;
    for (const char* op : ops) g.ops[g.num_reduced_ops++].rot = rot(op);
    return g;
}

using symmetry_fixture::from_hall;

std::pair<std::string, std::string> laue_pg(const cs::Space_Group_Type& g) {
    Text<5> laue = "?????", pg = "?????";
    cs::get_laue_pg(g, laue, pg);
    return {std::string(laue.trimmed()), std::string(pg.trimmed())};
}

}  // namespace

TEST(LauePointGroup, FromOperators) {
    using P = std::pair<std::string, std::string>;
    // The identity alone gives point group -1 with centre_code 2 and point group 1 with
    // centre_code 1, so the centre counts among the point group's operators. The Laue class is -1
    // either way.
    EXPECT_EQ(laue_pg(record({"x,y,z"}, 2)), (P{"-1", "-1"}));
    EXPECT_EQ(laue_pg(record({"x,y,z"}, 1)), (P{"-1", "1"}));
    EXPECT_EQ(laue_pg(record({"x,y,z", "x,-y,z"}, 1)), (P{"2/m", "m"}));
    EXPECT_EQ(laue_pg(from_hall("-P 4 2 3")), (P{"m-3m", "m-3m"}));
    EXPECT_EQ(laue_pg(from_hall("P 4 2 3")), (P{"m-3m", "432"}));
    EXPECT_EQ(laue_pg(from_hall("P -4 2 3")), (P{"m-3m", "-43m"}));
    EXPECT_EQ(laue_pg(from_hall("P 2 2 3")), (P{"m-3", "23"}));
    EXPECT_EQ(laue_pg(from_hall("P -6 2")), (P{"6/mmm", "-6m2"}));
    EXPECT_EQ(laue_pg(from_hall("P -6 -2")), (P{"6/mmm", "-62m"}));
    EXPECT_EQ(laue_pg(from_hall("P 4 -2")), (P{"4/mmm", "4mm"}));
    EXPECT_EQ(laue_pg(from_hall("P -4 2")), (P{"4/mmm", "-42m"}));
    EXPECT_EQ(laue_pg(from_hall("P -4 -2")), (P{"4/mmm", "-4m2"}));
    EXPECT_EQ(laue_pg(from_hall("P 2 -2")), (P{"mmm", "mm2"}));
    EXPECT_EQ(laue_pg(from_hall("P -2 2")), (P{"mmm", "2mm"}));
    // The same three-fold with two-folds gives 312 under Laue -31m on hexagonal axes ("P 3 2"),
    // but 32 under -3m on the other setting ("P 3* 2").
    EXPECT_EQ(laue_pg(from_hall("P 3 2")), (P{"-31m", "312"}));
    EXPECT_EQ(laue_pg(from_hall("P 3 -2")), (P{"-31m", "31m"}));
    EXPECT_EQ(laue_pg(from_hall("P 3*")), (P{"-3", "3"}));
    EXPECT_EQ(laue_pg(from_hall("P 3* 2")), (P{"-3m", "32"}));
}

TEST(LauePointGroup, AxesToldApartByTheirClassWhateverTheirOrder) {
    using P = std::pair<std::string, std::string>;
    // The three two-folds of 312 (along a-b and its kind) and of 321 (along
    // a, b, a+b), each in every order: the first one alone would name the
    // group 32 whenever it is not -y,-x,-z.
    const char* threes[] = {"x,y,z", "-y,x-y,z", "-x+y,-x,z"};
    const std::array<const char*, 3> axes_312 = {"-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};
    const std::array<const char*, 3> axes_321 = {"y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"};
    for (int first = 0; first < 3; ++first) {
        // Builds the three-fold rotations followed by the three axes, rotated to start at index
        // first; for first = 2 the order is axes 2, 0, 1. Negating every matrix entry composes
        // each two-fold with the inversion, which yields the mirror normal to that axis.
        auto group = [&](const std::array<const char*, 3>& axes, bool mirrors) {
            cs::Space_Group_Type g = record({threes[0], threes[1], threes[2]}, 1, true);
            for (int k = 0; k < 3; ++k) {
                auto& op = g.ops[g.num_reduced_ops++];
                op.rot = rot(axes[(first + k) % 3]);
                if (mirrors)
                    for (auto& row : op.rot)
                        for (int& e : row) e = -e;
            }
            return g;
        };
        EXPECT_EQ(laue_pg(group(axes_312, false)), (P{"-31m", "312"})) << first;
        EXPECT_EQ(laue_pg(group(axes_321, false)), (P{"-3m", "32"})) << first;
        EXPECT_EQ(laue_pg(group(axes_312, true)), (P{"-31m", "31m"})) << first;
        EXPECT_EQ(laue_pg(group(axes_321, true)), (P{"-3m", "3m"})) << first;
        // A centre added to the 31m group makes the point group equal to its Laue class, -31m.
        cs::Space_Group_Type centric = group(axes_312, true);
        centric.centre_code = 2;
        EXPECT_EQ(laue_pg(centric), (P{"-31m", "-31m"})) << first;
    }
    // -62m and -6m2 alike, from their operators in reverse order.
    for (const char* hall : {"P -6 -2", "P -6 2"}) {
        cs::Space_Group_Type g = from_hall(hall);
        // Reverses the operators after the first, so the identity stays at index 0 and only the
        // order of the others changes.
        std::reverse(g.ops.begin() + 1, g.ops.begin() + g.num_reduced_ops);
        EXPECT_EQ(laue_pg(g).second, std::string(hall) == "P -6 -2" ? "-62m" : "-6m2") << hall;
    }
    for (const char* hall : {"P -4 -2", "P -4 2"}) {
        cs::Space_Group_Type g = from_hall(hall);
        std::reverse(g.ops.begin() + 1, g.ops.begin() + g.num_reduced_ops);
        EXPECT_EQ(laue_pg(g).second, std::string(hall) == "P -4 -2" ? "-4m2" : "-42m") << hall;
    }
}

TEST(LauePointGroup, Failures) {
    Text<5> laue = "x", pg = "y";
    // A default record has no operators: the error is flagged and both outputs are blanked instead
    // of keeping "x" and "y".
    cs::get_laue_pg(cs::Space_Group_Type{}, laue, pg);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " No symmetry operators are given");
    EXPECT_TRUE(laue.is_blank());
    EXPECT_TRUE(pg.is_blank());

    cs::Space_Group_Type g = record({"x,y,z"}, 1);
    // Zeroing one diagonal entry leaves a matrix that names no rotation; the Laue class is blanked
    // again.
    g.ops[0].rot[2][2] = 0;
    laue = "x";
    cs::get_laue_pg(g, laue, pg);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Rotation Not Determined");
    EXPECT_TRUE(laue.is_blank());

    // A negative operator count raises no error, yet the Laue class still comes back blank.
    g.num_reduced_ops = -1;
    cs::get_laue_pg(g, laue, pg);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_TRUE(laue.is_blank());
}

// A rotation that the rotation catalogue holds only among the rows not
// searched (here a two-fold of hexagonal axes among the cubic rows) names
// "another axis"; the derivation completes and reports no failure.
TEST(LauePointGroup, RotationsOutsideTheSearchedRowsAreNoFailure) {
    // The record is not marked hexagonal, yet it holds x,x-y,z, whose rotation the catalogue has
    // only among rows not searched. The expected result is a complete mmm / mm2 with no error
    // flagged.
    const auto g = record({"x,y,z", "x,x-y,z", "x,x-y,-z", "x,y,-z"}, 1);
    EXPECT_EQ(laue_pg(g), (std::pair<std::string, std::string>{"mmm", "mm2"}));
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();

    // The same group built from two of its operators.
    const std::array<Text<40>, 2> gens = {Text<40>("x,x-y,z"), Text<40>("x,x-y,-z")};
    cs::Space_Group_Type built;
    // Closing the two generators under products yields the four operators of the first record, so
    // the multiplicity is 4.
    cs::set_spacegroup(" ", built, gens, 2, "GEN");
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(built.multiplicity, 4);
    EXPECT_EQ(built.point_group_symbol, "mm2");
}

TEST(LauePointGroup, CatalogueIndices) {
    Text<5> s = "keep";
    // A failing index sets the error and leaves the previous text ("m3m") in place.
    cs::get_laue_str(16, s);
    EXPECT_EQ(s, "m3m");
    cs::get_laue_str(0, s);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Laue Number Incorrect");
    EXPECT_EQ(s, "m3m");
    cs::get_pointgroup_str(38, s);
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(s, "-43m");
    cs::get_pointgroup_str(0, s);
    EXPECT_EQ(cs::err_symm_mess.trimmed(), " Point Group Number Incorrect");
    EXPECT_EQ(s, "-43m");
    cs::get_pointgroup_str(40, s);
    EXPECT_TRUE(cs::err_symm);

    // These numbers are not the indices get_laue_str takes: index 16 gave "m3m", but "m3m" reads
    // back as 14. Leading blanks are skipped, "m3m" and "m-3m" read alike, text after a known
    // symbol is ignored ("-3m R" gives 7, "4/mmmxyz" gives 5), and an unknown symbol gives 0.
    EXPECT_EQ(cs::get_laue_num("  m3m"), 14);
    EXPECT_EQ(cs::get_laue_num("m-3m"), 14);
    EXPECT_EQ(cs::get_laue_num("m3"), 13);
    EXPECT_EQ(cs::get_laue_num("-3m R"), 7);
    EXPECT_EQ(cs::get_laue_num("4/mmmxyz"), 5);
    EXPECT_EQ(cs::get_laue_num("4/n"), 0);
    // Point group numbers do match the indices: "-43m" gives 38, the index that get_pointgroup_str
    // turned into "-43m".
    EXPECT_EQ(cs::get_pointgroup_num("-43m"), 38);
    EXPECT_EQ(cs::get_pointgroup_num("m2m"), 8);
    EXPECT_EQ(cs::get_pointgroup_num("5"), 0);
}
