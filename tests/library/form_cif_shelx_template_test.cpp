// The SHELX-style template: records compared with files gfortran wrote with
// the same edit descriptors, the lattice code of each kind of group, the
// command blocks, the file read back by the SHELX-style readers, and the
// group of every catalogue setting and of settings outside it read back.
#include "form_lines.hpp"
#include "symmetry_fixture.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
namespace io = zept::io;
using zept::Text;
using zept::atom_typedef::Atom_List_Type;
using zept::crystal_metrics::Cell_Type;
using zept::crystallographic_symmetry::Space_Group_Type;

namespace {

std::vector<std::string> golden(const std::string& name) {
    return zept::test::file_records(formats_data(name));
}

Cell_Type test_cell() {
    Cell_Type c;
    const zept::Vec3f scell{0.0003F, 0.0002F, 0.0004F};
    const zept::Vec3f sang{0.0F, 0.0015F, 0.0F};
    zept::crystal_metrics::set_crystal_cell({9.6542F, 8.0161F, 13.3027F}, {90.0F, 98.413F, 90.0F}, c, "A", &scell,
                                            &sang);
    return c;
}

using symmetry_fixture::built;

// A group generated from operator texts, in their order.
Space_Group_Type generated(std::vector<Text<40>> ops) {
    Space_Group_Type g;
    zept::crystallographic_symmetry::set_spacegroup("", g, zept::CTextSpan(ops), static_cast<int>(ops.size()), "GEN");
    return g;
}

Atom_List_Type test_atoms() {
    Atom_List_Type a;
    a.natoms = 3;
    a.atoms.resize(4);  // one atom more than counted: never written
    a.atoms[0].label = "O1";
    a.atoms[0].x = {0.12345F, 0.23456F, 0.34567F};
    a.atoms[0].occ = 1.0F;
    a.atoms[1].label = "C10LONG";
    a.atoms[1].x = {-0.5F, 1.25F, 0.0F};
    a.atoms[1].occ = 0.5F;
    a.atoms[2].label = "H1";
    a.atoms[2].x = {0.99999F, -0.00001F, 10.5F};
    a.atoms[2].occ = 0.333F;
    a.atoms[3].label = "X9";
    return a;
}

struct TempName {
    std::string path;
    explicit TempName(const std::string& name) : path(temp_path(name)) {}
    ~TempName() {
        io::close_unit(io::unit_of_file(path));
        std::remove(path.c_str());
    }
    // The records written, with the file closed first.
    std::vector<std::string> records() const {
        io::close_unit(io::unit_of_file(path));
        return zept::test::file_records(path);
    }
};

}  // namespace

TEST(ShelxTemplate, FilesOfEachKindOfGroupAndCommand) {
    const Cell_Type cell = test_cell();
    const Atom_List_Type atoms = test_atoms();
    struct Case {
        const char* golden;
        int code;
        const char* title;
        float lambda;
        int z;
        Space_Group_Type spg;
    } cases[] = {
        {"shx_template_p21c.ins", 2, "zx117 in P 21/c   ", 0.71073F, 4, built("P 1 21/c 1")},
        {"shx_template_fdd2.ins", 0, "F d d 2", 1.54184F, 16,
         generated({"x,y,z", "-x,-y,z", "x+1/4,-y+1/4,z+1/4", "-x+1/4,y+1/4,z+1/4", "x,y+1/2,z+1/2",
                    "x+1/2,y,z+1/2"})},
        {"shx_template_c.ins", 3, "", 0.71073F, 2, built("-C 1")},
        // The inversion centre at 1/8, 0, 1/4: every operator is a SYMM card.
        {"shx_template_origin.ins", 2, "origin elsewhere", 0.71073F, 4, built("-P 2ybc (x+1/8,y,z+1/4)")},
    };
    TempName f("template.ins");
    for (const auto& c : cases) {
        ASSERT_GT(c.spg.multiplicity, 0) << c.golden;
        init_err_form();
        write_shx_template(f.path, c.code, c.title, c.lambda, c.z, cell, c.spg, atoms);
        EXPECT_FALSE(err_form) << c.golden;
        EXPECT_EQ(io::unit_of_file(f.path), 61) << c.golden;
        EXPECT_EQ(f.records(), golden(c.golden)) << c.golden;
    }
}

// A value that fills its columns (a length of 100 A or more, an angle of
// 100 degrees or more, Z of 1000) keeps a blank before it: the record
// widens from there on, and reads back.
TEST(ShelxTemplate, WideValuesKeepABlankBeforeThem) {
    Cell_Type cell;
    const zept::Vec3f scell{0.0015F, 0.0015F, 0.0007F}, sang{0.0F, 0.0F, 0.0F};
    zept::crystal_metrics::set_crystal_cell({150.1234F, 150.1234F, 12.3456F}, {90.0F, 90.0F, 120.0F}, cell, "A",
                                            &scell, &sang);
    TempName f("wide.ins");
    write_shx_template(f.path, 1, "hexagonal", 0.71073F, 1000, cell, built("P -1"), test_atoms());
    const auto r = f.records();
    ASSERT_GE(r.size(), 3U);
    EXPECT_EQ(r[1], "CELL  0.71073 150.1234 150.1234 12.3456 90.000 90.000 120.000");
    EXPECT_EQ(r[2], "ZERR 1000      0.0015  0.0015  0.0007  0.000  0.000  0.000");

    const Lines l = to_lines(r);
    int start = 1;
    zept::Vec<float, 6> c{}, su{};
    float lambda = 0.0F;
    int z = 0;
    init_err_form();
    read_shx_cell(l, start, last(l), c, &su, &lambda, &z);
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(c[1], 150.1234F);
    EXPECT_FLOAT_EQ(c[5], 120.0F);
    EXPECT_FLOAT_EQ(su[2], 0.0007F);
    EXPECT_EQ(z, 1000);
}

// LATT from the centring vectors, negative where the inversion at the
// origin is not an operator; rhombohedral axes are primitive.
TEST(ShelxTemplate, LatticeCodeAndCommandBlocks) {
    const Cell_Type cell = test_cell();
    const Atom_List_Type atoms = test_atoms();
    struct Case {
        const char* symbol;
        const char* latt;
    } cases[] = {{"P 1", "LATT -1"},  {"I m m m", "LATT  2"},  {"R 3", "LATT -3"},    {"R -3 :R", "LATT  1"},
                 {"A m m 2", "LATT -5"}, {"-B 1", "LATT  6"}, {"C 1 2 1", "LATT -7"}, {"F m -3 m", "LATT  4"},
                 {"P n n n:1", "LATT -1"}, {"F d -3 m:1", "LATT -4"}};
    TempName f("latt.ins");
    for (const auto& c : cases) {
        write_shx_template(f.path, 1, "t", 0.71073F, 1, cell, built(c.symbol), atoms);
        const auto r = f.records();
        ASSERT_GE(r.size(), 9U) << c.symbol;
        EXPECT_EQ(r[3], c.latt) << c.symbol;
        EXPECT_EQ(r[r.size() - 3], "TREF ") << c.symbol;
    }
}

TEST(ShelxTemplate, ReadsBackThroughTheShelxReaders) {
    const Cell_Type cell = test_cell();
    const Atom_List_Type atoms = test_atoms();
    TempName f("back.ins");
    // Written twice while the file is still open: its unit is reused and the
    // contents replaced.
    write_shx_template(f.path, 0, "first", 0.71073F, 4, cell, built("P 1"), atoms);
    write_shx_template(f.path, 2, "zx117", 0.71073F, 4, cell, built("P 1 21/c 1"), atoms);
    const Lines l = to_lines(f.records());
    const int n = static_cast<int>(l.size());

    int start = 1;
    zept::Vec<float, 6> c{};
    zept::Vec<float, 6> su{};
    float lambda = 0.0F;
    int z = 0;
    read_shx_cell(l, start, n, c, &su, &lambda, &z);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(c[k], cell.cell[k], 5e-5);
        EXPECT_NEAR(c[k + 3], cell.angles[k], 5e-4);
        EXPECT_NEAR(su[k], cell.cell_std[k], 5e-5);
    }
    EXPECT_FLOAT_EQ(lambda, 0.71073F);
    EXPECT_EQ(z, 4);
    int latt = 0;
    read_shx_latt(l, start, n, latt);
    EXPECT_EQ(latt, 1);
    std::array<Text<60>, 4> ops;
    int nops = 0;
    read_shx_symm(l, start, n, nops, ops);
    ASSERT_EQ(nops, 1);
    EXPECT_EQ(ops[0], "-X,Y+1/2,-Z+1/2");

    Atom_List_Type back;
    const std::array<float, 1> fvar = {1.0F};
    read_shx_atom(l, start, n, 1, fvar, std::array<Text<2>, 1>{"C"}, cell, back);
    ASSERT_EQ(back.natoms, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.atoms[k].label, atoms.atoms[k].label.view().substr(0, 4));
        EXPECT_NEAR(back.atoms[k].occ, atoms.atoms[k].occ, 5e-6);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(back.atoms[k].x[i], atoms.atoms[k].x[i], 5e-6);
    }
    // A coordinate of 10 or more reads as a fixed value.
    EXPECT_NEAR(back.atoms[2].x[2], 0.5F, 5e-6);
}

TEST(ShelxTemplate, ReadsBackIntoTheSameStructure) {
    const Cell_Type cell = test_cell();
    Space_Group_Type spg;
    zept::crystallographic_symmetry::set_spacegroup("P 1 21/c 1", spg);
    ASSERT_EQ(spg.multiplicity, 4);
    Atom_List_Type atoms = test_atoms();
    atoms.atoms[2].x[2] = 0.5F;
    TempName f("structure.ins");
    write_shx_template(f.path, 2, "zx117", 0.71073F, 4, cell, spg, atoms);
    const Lines l = to_lines(f.records());

    Cell_Type c;
    Space_Group_Type g;
    Atom_List_Type back;
    init_err_form();
    readn_set_xtal_shx(l, last(l), c, g, back);
    EXPECT_FALSE(err_form);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.cell[k], cell.cell[k], 5e-5);
        EXPECT_NEAR(c.angles[k], cell.angles[k], 5e-4);
    }
    // The same operators, in any order.
    ASSERT_EQ(g.multiplicity, spg.multiplicity);
    for (int i = 0; i < g.multiplicity; ++i) {
        bool found = false;
        for (int j = 0; j < spg.multiplicity && !found; ++j)
            found = zept::crystallographic_symmetry::equiv_symop(g.ops[static_cast<std::size_t>(i)],
                                                                 spg.ops[static_cast<std::size_t>(j)], "P");
        EXPECT_TRUE(found) << g.op_symbols[static_cast<std::size_t>(i)].trimmed();
    }
    ASSERT_EQ(back.natoms, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.atoms[k].label, atoms.atoms[k].label.view().substr(0, 4));
        EXPECT_NEAR(back.atoms[k].occ, atoms.atoms[k].occ, 5e-6);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(back.atoms[k].x[i], atoms.atoms[k].x[i], 5e-6);
    }
}

namespace {

// The group the SHELX builder reads from the template of `spg`.
Space_Group_Type written_and_read(const Space_Group_Type& spg, const TempName& f) {
    Cell_Type cell;
    zept::crystal_metrics::set_crystal_cell({10.0F, 11.0F, 12.0F}, {90.0F, 90.0F, 90.0F}, cell);
    init_err_form();
    write_shx_template(f.path, 0, "group", 0.71073F, 1, cell, spg, Atom_List_Type{});
    Space_Group_Type g;
    if (err_form) return g;
    const Lines l = to_lines(f.records());
    Cell_Type c;
    Atom_List_Type none;
    readn_set_xtal_shx(l, last(l), c, g, none);
    return g;
}

}  // namespace

// Every catalogue setting, those whose inversion centre is off the origin
// (origin choice 1) included, and settings outside the catalogue: the
// template reads back as the same operators, translations modulo whole
// cells.
TEST(ShelxTemplate, EveryGroupReadsBackAsItsOperators) {
    namespace st = zept::symmetry_tables;
    std::vector<std::string> symbols;
    for (const auto& row : st::detail::spgr_info_rows) symbols.emplace_back(row.hm_symbol.trimmed());
    ASSERT_EQ(symbols.size(), 612U);
    for (const char* hall : {"-P 2ybc (x+1/8,y,z+1/4)", "-F 4 2 3 (x+1/8,y+1/8,z+1/8)", "C 2 (x,y,z)",
                             "-I 4 (x+1/4,y,z)", "-P 3 (x,y,z+1/12)", "-P 6c 2c (x,y,z+1/8)", "-B 1",
                             "-C 2yc (x+1/4,y+1/4,z)", "P 4n 2n -1n (x+1/4,y+1/4,z)"})
        symbols.emplace_back(hall);
    TempName f("groups.ins");
    int off_origin = 0;
    for (const std::string& symbol : symbols) {
        const Space_Group_Type spg = built(symbol);
        ASSERT_GT(spg.multiplicity, 0) << symbol;
        off_origin += spg.centre_code == 0;
        const Space_Group_Type back = written_and_read(spg, f);
        ASSERT_FALSE(err_form) << symbol << ": " << err_form_mess.trimmed();
        EXPECT_EQ(symmetry_fixture::ops_mod_cell(back), symmetry_fixture::ops_mod_cell(spg)) << symbol;
    }
    EXPECT_GE(off_origin, 39 + 7);
}

// A lattice LATT cannot name (a reverse R, a centring of no letter) or a
// record without operators: the error state says so and the file is left
// empty, never one that reads as another group.
TEST(ShelxTemplate, GroupsTheFormatCannotHoldAreRefused) {
    const struct Case {
        Space_Group_Type spg;
        const char* says;
    } cases[] = {
        {built("R 3 (-x,-y,z)"), "R 3 (-x,-y,z)"},
        {built("-R 3 (-x,-y,z)"), "-R 3 (-x,-y,z)"},
        {generated({"x,y,z", "-x,-y,z", "x+1/2,y,z"}), "cannot give the space group"},
        {Space_Group_Type{}, "(no operators)"},
    };
    TempName f("refused.ins");
    for (const auto& c : cases) {
        err_form = false;
        write_shx_template(f.path, 2, "t", 0.71073F, 1, test_cell(), c.spg, test_atoms());
        EXPECT_TRUE(err_form) << c.says;
        EXPECT_NE(err_form_mess.view().find(c.says), std::string_view::npos) << err_form_mess.trimmed();
        EXPECT_EQ(io::unit_of_file(f.path), -1) << c.says;
        EXPECT_TRUE(f.records().empty()) << c.says;
    }
    // The next group written clears the state.
    write_shx_template(f.path, 0, "t", 0.71073F, 1, test_cell(), built("P 1"), test_atoms());
    EXPECT_FALSE(err_form);
    EXPECT_EQ(f.records().size(), 9U);
}
