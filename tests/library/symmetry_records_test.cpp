// Operator and space-group records: defaults, value semantics, applyso and
// the error report.
#include "zept_symmetry.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace cs = zept::crystallographic_symmetry;

// Checked at compile time, so copying a record or operator is a plain copy of its bytes, with no
// user-written copy step.
static_assert(std::is_trivially_copyable_v<cs::Space_Group_Type>, "the record is a plain value");
static_assert(std::is_trivially_copyable_v<cs::Sym_Op_Type>);

TEST(SymmetryRecords, DefaultSpaceGroupHoldsTheConstructionDefaults) {
    const cs::Space_Group_Type g;
    EXPECT_EQ(g.number, 0);
    EXPECT_EQ(g.hm_symbol, "unknown");
    EXPECT_EQ(g.hall_symbol, "unknown");
    EXPECT_EQ(g.crystal_system, "unknown");
    // Text fields hold padding after the "?", so each one is trimmed before comparing.
    for (auto t : {g.laue_symbol.view(), g.point_group_symbol.view(), g.setting_choice.view(), g.setting_type.view(),
                   g.lattice_letter.view(), g.lattice_symbol.view(), g.lattice_text.view(), g.centrosymmetry.view()})
        EXPECT_EQ(zept::trim_right(t), "?");
    EXPECT_FALSE(g.hexagonal);
    EXPECT_EQ(g.centre_code, -1);
    EXPECT_EQ(g.num_lattice_points + g.num_reduced_ops + g.multiplicity + g.num_generators, 0);
    // Every slot up to max_ops starts with "?" and an all-zero rotation, not the identity.
    for (int k = 0; k < cs::max_ops; ++k) {
        EXPECT_EQ(g.op_symbols[k], "?");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.ops[k].tr[i], 0.0F);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(g.ops[k].rot[i][j], 0);
        }
    }
    EXPECT_EQ(g.wyckoff.num_positions, 0);
    for (const auto& p : g.wyckoff.positions) {
        EXPECT_TRUE(p.site.is_blank());
        EXPECT_TRUE(p.representative_text.is_blank());
        for (const auto& o : p.orbit) EXPECT_TRUE(o.is_blank());
    }
    // By default the asymmetric unit is the whole cell, from 0 to 1 on each axis.
    EXPECT_EQ(g.asym_unit[0], (zept::Vec3f{0, 0, 0}));
    EXPECT_EQ(g.asym_unit[1], (zept::Vec3f{1, 1, 1}));
}

TEST(SymmetryRecords, ApplysoGivesRxPlusTWithoutReducingIntoTheCell) {
    cs::Sym_Op_Type id;
    id.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // applyso computes rot·x + tr and keeps values outside [0,1) as they are.
    EXPECT_EQ(cs::applyso(id, {1.5F, -0.25F, 0.0F}), (zept::Vec3f{1.5F, -0.25F, 0.0F}));

    cs::Sym_Op_Type shift = id;
    shift.tr = {0.5F, 0.0F, 0.0F};
    // 0.75 + 0.5 gives 1.25, with no reduction into the cell.
    EXPECT_EQ(cs::applyso(shift, {0.75F, 0.0F, 0.0F})[0], 1.25F);

    cs::Sym_Op_Type hex;  // -y,x-y,z
    // The rows give x' = -y, y' = x - y and z' = z. So (0.1, 0.2, 0.75) maps to (-0.2, 0.1-0.2,
    // 0.75), written out as float arithmetic so it compares exactly.
    hex.rot = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    const auto r = cs::applyso(hex, {0.1F, 0.2F, 0.75F});
    EXPECT_EQ(r[0], -0.2F);
    EXPECT_EQ(r[1], 0.1F - 0.2F);
    EXPECT_EQ(r[2], 0.75F);
}

TEST(SymmetryRecords, InitErrSymmClearsTheReport) {
    cs::err_symm = true;
    cs::err_symm_mess = " something";
    // Clears the flag and fills the message with 150 blanks.
    cs::init_err_symm();
    EXPECT_FALSE(cs::err_symm);
    EXPECT_EQ(cs::err_symm_mess.view(), std::string(150, ' '));
}
