// The SHELX-style template: records compared with files gfortran wrote with
// the same edit descriptors, the lattice code of each kind of group, the
// command blocks, and the file read back by the SHELX-style readers.
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

std::vector<std::string> lines_of_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> r;
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        r.push_back(line);
    }
    return r;
}

std::vector<std::string> golden(const std::string& name) {
    return lines_of_file(formats_data(name));
}

Cell_Type test_cell() {
    Cell_Type c;
    const zept::Vec3f scell{0.0003F, 0.0002F, 0.0004F};
    const zept::Vec3f sang{0.0F, 0.0015F, 0.0F};
    zept::crystal_metrics::set_crystal_cell({9.6542F, 8.0161F, 13.3027F}, {90.0F, 98.413F, 90.0F}, c, "A", &scell,
                                            &sang);
    return c;
}

// A group record as the writer reads it: centring letter, centre code and the
// reduced operators.
Space_Group_Type group(const char* letter, int centre, std::vector<const char*> ops) {
    Space_Group_Type g;
    g.lattice_letter = letter;
    g.centre_code = centre;
    g.num_reduced_ops = static_cast<int>(ops.size());
    for (std::size_t k = 0; k < ops.size(); ++k) g.op_symbols[k] = ops[k];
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
        return lines_of_file(path);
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
        {"shx_template_p21c.ins", 2, "zx117 in P 21/c   ", 0.71073F, 4, group("P", 2, {"x,y,z", "-x,y+1/2,-z+1/2"})},
        {"shx_template_fdd2.ins", 0, "F d d 2", 1.54184F, 16,
         group("F", 1, {"x,y,z", "-x,-y,z", "x+1/4,-y+1/4,z+1/4", "-x+1/4,y+1/4,z+1/4"})},
        {"shx_template_c.ins", 3, "", 0.71073F, 2, group("C", 2, {"x,y,z"})},
        {"shx_template_origin.ins", 2, "origin elsewhere", 0.71073F, 8, group("P", 0, {"x,y,z", "-x,y+1/2,-z"})},
    };
    TempName f("template.ins");
    for (const auto& c : cases) {
        write_shx_template(f.path, c.code, c.title, c.lambda, c.z, cell, c.spg, atoms);
        // Left open on unit 61, except after the origin error.
        EXPECT_EQ(io::unit_of_file(f.path), c.spg.centre_code == 0 ? -1 : 61) << c.golden;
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
    write_shx_template(f.path, 1, "hexagonal", 0.71073F, 1000, cell, group("P", 2, {"x,y,z"}), test_atoms());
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

TEST(ShelxTemplate, LatticeCodeAndCommandBlocks) {
    const Cell_Type cell = test_cell();
    const Atom_List_Type atoms = test_atoms();
    struct Case {
        const char* letter;
        int centre;
        const char* latt;
    } cases[] = {{"P", 1, "LATT -1"}, {"I", 2, "LATT  2"}, {"R", -1, "LATT  3"}, {"A", 1, "LATT -5"},
                 {"B", 2, "LATT  6"}, {"C", 1, "LATT -7"}, {"Z", 2, "LATT  1"}, {"F", 2, "LATT  4"}};
    TempName f("latt.ins");
    for (const auto& c : cases) {
        write_shx_template(f.path, 1, "t", 0.71073F, 1, cell, group(c.letter, c.centre, {"x,y,z"}), atoms);
        const auto r = f.records();
        ASSERT_EQ(r.size(), 9U);
        EXPECT_EQ(r[3], c.latt) << c.letter;
        EXPECT_EQ(r[6], "TREF ");
    }
}

TEST(ShelxTemplate, ReadsBackThroughTheShelxReaders) {
    const Cell_Type cell = test_cell();
    const Atom_List_Type atoms = test_atoms();
    TempName f("back.ins");
    // Written twice while the file is still open: its unit is reused and the
    // contents replaced.
    write_shx_template(f.path, 0, "first", 0.71073F, 4, cell, group("P", 1, {"x,y,z"}), atoms);
    write_shx_template(f.path, 2, "zx117", 0.71073F, 4, cell,
                       group("P", 2, {"x,y,z", "-x,y+1/2,-z+1/2"}), atoms);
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
