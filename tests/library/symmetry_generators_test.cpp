// Space groups from operators: the closure of generators and the
// classification of complete lists.  Every tabulated setting is also closed
// from its own operator list in symmetry_spacegroup_table_test.cpp.
#include "zept_symmetry.hpp"

#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

namespace cs = zept::crystallographic_symmetry;
using symmetry_fixture::op_list;
using zept::Mat3i;
using zept::Text;
using zept::Vec3f;

namespace {

struct Ops {
    int n = 0;
    std::array<Mat3i, 48> rots{};
    std::array<Vec3f, 48> trs{};

    Ops(std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            cs::read_xsym(t, 1, rots[n], &trs[n]);
            ++n;
        }
    }
};

struct Closed : Ops {
    int system = -9, centre = -9, lattice = -9, ngen = -9;
    Text<2> lattice_symbol = "??";
    Text<3> letter = "???";
    Vec3f centre_at{-9.0F, -9.0F, -9.0F};

    Closed(std::initializer_list<const char*> texts) : Ops(texts) {
        cs::init_err_symm();
        cs::get_so_from_gener(system, centre, lattice, n, rots, trs, lattice_symbol, centre_at, ngen, letter);
    }
    std::string ops() const { return op_list(rots, trs, n); }
};

struct Fixed : Ops {
    int system = -9, centre = -9, lattice = -9;
    Text<2> lattice_symbol = "??";
    Text<1> letter = "?";
    Vec3f centre_at{-9.0F, -9.0F, -9.0F};

    Fixed(std::initializer_list<const char*> texts) : Ops(texts) {
        cs::get_so_from_fix(system, centre, lattice, n, rots, trs, lattice_symbol, centre_at, letter);
    }
};

}  // namespace

TEST(Generators, InversionAndIdentityLeaveTheList) {
    const Closed a{"x,y,z", "-x,-y,-z", "-x,y,-z"};
    EXPECT_EQ(a.ops(), "x,y,z; -x,y,-z");
    EXPECT_EQ(a.centre, 2);
    EXPECT_EQ(a.ngen, 1);
    EXPECT_EQ(a.lattice_symbol, "mP");

    const Closed b{"-x+1/2,-y,-z", "-x,y,-z"};
    EXPECT_EQ(b.centre, 0);
    EXPECT_EQ(b.centre_at, (Vec3f{0.25F, 0.0F, 0.0F}));

    // Equal translations with opposite rotations make the inversion.
    const Closed c{"-x,-y,z", "x,y,-z"};
    EXPECT_EQ(c.ops(), "x,y,z; -x,-y,z");
    EXPECT_EQ(c.centre, 2);

    // Equal rotations whose translations differ by a whole cell: one goes.
    const Closed d{"-x,y+1/2,-z", "-x,y-1/2,-z"};
    EXPECT_EQ(d.ops(), "x,y,z; -x,y+1/2,-z");
    EXPECT_EQ(d.ngen, 1);
    EXPECT_EQ(d.lattice, 1);
}

TEST(Generators, Lattices) {
    struct Case {
        std::initializer_list<const char*> gens;
        int lattice;
        const char* letter;
        int nlat;
    };
    const Case cases[] = {
        {{"x+1/2,y+1/2,z", "-x,y,-z"}, 4, "C", 2},
        {{"x+1/2,y+1/2,z", "x,y+1/2,z+1/2"}, 7, "F", 4},
        // I and C together hold (0,0,1/2) too: four points, as cctbx has them.
        {{"x+1/2,y+1/2,z+1/2", "x+1/2,y+1/2,z"}, 8, "Z", 4},
        {{"x+2/3,y+1/3,z+1/3"}, 6, "R", 3},
        // Translations count modulo whole cells.
        {{"x-1/2,y+1/2,z"}, 4, "C", 2},
        {{"x+1,y,z"}, 1, "P", 1},
        {{"x,y+1/2,z", "x+1/2,y+1/4,z", "x+1/2,y-1/4,z"}, 8, "Z", 4},
        // Lattice translations that only products show: the squares of two
        // glides, and a centring carried by a four-fold axis.
        {{"-x,y,z+3/4", "-x,y+1/2,z+1/4"}, 8, "Z", 4},
        {{"-y,x,z", "x+1/2,y,z+1/2"}, 7, "F", 4},
        {{"x+1/4,y+1/4,z+1/4"}, 8, "Z", 4},
    };
    for (const auto& c : cases) {
        const Closed g(c.gens);
        SCOPED_TRACE(*c.gens.begin());
        EXPECT_EQ(g.lattice, c.lattice);
        EXPECT_EQ(g.letter, c.letter);
        EXPECT_EQ(g.lattice_symbol[1], c.letter[0]);
        EXPECT_EQ(cs::nlat, c.nlat);
        EXPECT_EQ(cs::lat_ch, c.letter);
    }
    // The centring list of Z is completed: (1/4,1/4,1/4) brings its multiples.
    EXPECT_EQ(cs::ltr[2], (Vec3f{0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(cs::ltr[3], (Vec3f{0.75F, 0.75F, 0.75F}));
    EXPECT_EQ(Closed({"x+1/2,y+1/2,z", "-x,y,-z"}).lattice_symbol, "mC");
}

TEST(Generators, PowersAndProducts) {
    const Closed g{"-y,x,z", "-y,x,-z"};
    EXPECT_EQ(g.n, 4);
    EXPECT_EQ(g.centre, 2);
    EXPECT_EQ(g.ops(), "x,y,z; -y,x,z; -y,x,-z; -x,-y,z");
    EXPECT_EQ(g.system, 4);
    EXPECT_EQ(op_list(std::span(g.rots).subspan(4), std::span(g.trs).subspan(4), 4),
              "y,-x,z; y,-x,-z; -x,-y,-z; x,y,-z");

    // An improper first half would hold an operator and its inversion image
    // (x,y,-z and -x,-y,z); the reduced set takes one of each pair.
    cs::Space_Group_Type spg;
    const Closed h{"-y,x,-z", "x,y,-z"};
    ASSERT_EQ(h.n, 4);
    spg.num_reduced_ops = h.n;
    spg.centre_code = h.centre;
    for (int k = 0; k < h.n; ++k) spg.ops[k] = {h.rots[k], {}};
    Text<5> laue, pg;
    cs::get_laue_pg(spg, laue, pg);
    EXPECT_EQ(pg, "4/m");
    EXPECT_EQ(h.ops(), "x,y,z; -y,x,-z; x,y,-z; y,-x,-z");
}

TEST(Generators, OperatorsOfOneRotationDifferByALatticeTranslation) {
    // The centring images of d-glides: the translation between two operators
    // of one rotation is their difference, (0,1/2,1/2) here.
    const Closed g{"-x+1/4,y+1/4,z+1/4", "-x+1/4,y+3/4,z+3/4", "x+1/4,-y+1/4,z+1/4", "x+1/2,y+1/2,z",
                   "x+1/2,y,z+1/2"};
    EXPECT_EQ(g.letter, "F");
    EXPECT_EQ(g.n, 4);
    EXPECT_EQ(g.system, 3);
}

TEST(Generators, Errors) {
    struct Case {
        std::initializer_list<const char*> gens;
        const char* message;
    };
    const Case cases[] = {
        // A six-fold and a four-fold close into no finite group.
        {{"x-y,x,z", "x,-z,y"},
         " The operators generate no group within the capacity of a record (192 operators, centrings included)"},
        {{"-y,x,z", "x,-z,y", "z,y,-x", "z,x,y", "-z,-x,y", "x-y,x,z", "x,y-z,y", "z,y,-x+z"},
         " The operators generate no group within the capacity of a record (192 operators, centrings included)"},
        // m-3m with a twelfth of a cell along a: a lattice of 12^3 points.
        {{"x+1/12,y,z", "-y,x,z", "z,x,y", "-x,-y,-z"},
         " The operators generate no group within the capacity of a record (192 operators, centrings included)"},
        // A supercell in P 1: more lattice points than a record lists.
        {{"x+1/6,y,z", "x,y+1/6,z"}, " The operators generate 36 lattice points: a record holds at most 12"},
        // Translations the table cannot hold, never rounded into another group.
        {{"-x,-y,z", "x,y,z+1/8"}, " Operator 2: its translation 0.125 is not a multiple of 1/12, which a record cannot hold"},
        {{"x,y+1/24,z"}, " Operator 1: its translation 0.0416667 is not a multiple of 1/12, which a record cannot hold"},
        {{"x+100000,y,z"}, " Operator 1: its translation 100000 is not a multiple of 1/12, which a record cannot hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.gens.begin());
        const Closed g(c.gens);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        EXPECT_EQ(g.n, static_cast<int>(c.gens.size()));  // the count as given
        EXPECT_EQ(g.system, 0);
        EXPECT_EQ(g.lattice_symbol, "  ");
    }
}

TEST(Generators, NoGeneratorGivesTheIdentity) {
    const Closed none{};
    EXPECT_EQ(none.ops(), "x,y,z");
    EXPECT_EQ(none.ngen, 0);
    EXPECT_EQ(none.lattice, 1);
    EXPECT_EQ(none.centre, 1);
    const Closed centred{"x+1/2,y+1/2,z", "-x,-y,-z"};
    EXPECT_EQ(centred.ops(), "x,y,z");
    EXPECT_EQ(centred.lattice, 4);
    EXPECT_EQ(centred.centre, 2);
}

TEST(Generators, DecimalTwelfthsAreTheirFractions) {
    // Three decimals or more: 1/3 and 2/3 as files write them.
    const Closed g{"x+0.3333,y+0.667,z+0.667", "-y,x-y,z"};
    EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess.trimmed();
    EXPECT_EQ(g.letter, "R");
    EXPECT_EQ(g.n, 3);
}

TEST(FixedList, Classification) {
    const Fixed empty{};
    EXPECT_EQ(empty.lattice, 1);
    EXPECT_EQ(empty.centre, 1);
    EXPECT_EQ(cs::nlat, 1);

    // C2/m: the later inversion decides the centre.
    const Fixed c2m{"x,y,z",         "-x,y,-z",         "-x,-y,-z",         "x,-y,z",
                    "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"};
    EXPECT_EQ(c2m.lattice, 4);
    EXPECT_EQ(c2m.letter, "C");
    EXPECT_EQ(c2m.lattice_symbol, "aC");  // eight operators count as no point group
    EXPECT_EQ(c2m.centre, 0);
    EXPECT_EQ(c2m.centre_at, (Vec3f{0.25F, 0.25F, 0.0F}));
    EXPECT_EQ(c2m.n, 8);
    EXPECT_EQ(op_list(c2m.rots, c2m.trs, 2), "x,y,z; -x,y,-z");

    const Fixed f{"x,y,z", "x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"};
    EXPECT_EQ(f.letter, "F");
    // A vector off the conventional ones: Z, the vectors modulo whole cells.
    const Fixed z{"x,y,z", "x,y-1/2,z", "x+1/2,y+1/2,z", "x+1/2,y+1,z"};
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(z.letter, "Z");
    EXPECT_EQ(cs::nlat, 4);
    EXPECT_EQ(cs::ltr[1], (Vec3f{0.0F, 0.5F, 0.0F}));
    EXPECT_EQ(cs::ltr[2], (Vec3f{0.5F, 0.5F, 0.0F}));
    EXPECT_EQ(cs::ltr[3], (Vec3f{0.5F, 0.0F, 0.0F}));
}

TEST(FixedList, OnlyAWholeGroupIsTaken) {
    struct Case {
        std::initializer_list<const char*> ops;
        const char* message;
    };
    const Case cases[] = {
        {{"x,y,z", "-x,-y,z", "-x,-y+1,z"}, " The operators listed repeat one: -x,-y+1,z (operators 2 and 3)"},
        {{"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,-y,-z"},
         " The operators listed are not a group: their products give 8 operators"},
        {{"-x,-y,z"}, " The operators listed are not a group: their products give 2 operators"},
        {{"x,y,z", "x+1/4,y,z", "x+1/2,y,z", "x+3/4,y,z", "x,y+1/4,z", "x+1/4,y+1/4,z", "x+1/2,y+1/4,z",
          "x+3/4,y+1/4,z", "x,y+1/2,z", "x+1/4,y+1/2,z", "x+1/2,y+1/2,z", "x+3/4,y+1/2,z", "x,y+3/4,z",
          "x+1/4,y+3/4,z", "x+1/2,y+3/4,z", "x+3/4,y+3/4,z"},
         " The operators listed hold 16 lattice points: a record holds at most 12"},
        {{"x,y,z", "x+0.1,y,z"}, " Operator 2: its translation 0.1 is not a multiple of 1/12, which a record cannot hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.ops.begin());
        const Fixed f(c.ops);
        EXPECT_TRUE(cs::err_symm);
        EXPECT_EQ(cs::err_symm_mess.trimmed(), c.message);
        EXPECT_EQ(f.lattice_symbol, "  ");
    }
}
