// Molecular crystals from structure files: every file kind, QEX molecule
// blocks placed by their frame lines, and the failures.
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::io_formats;
using zept::molecular_crystals::Molecular_Crystal_Type;
using zept::molecular_crystals::Molecule_Type;

namespace {

// Column j of a matrix.
Vec3d column(const Mat3f& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }

Vec3d unit(const Vec3d& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

// The Cartesian vector of a fractional difference.
Vec3d cartesian(const crystal_metrics::Cell_Type& c, const Vec3f& a, const Vec3f& b) {
    Vec3d r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i] += double(c.Cr_Orth_cel[i][j]) * (double(a[j]) - b[j]);
    return r;
}

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The frame of a placed molecule: z from the centre towards x1, x2 in the
// xz plane on the side of +x.
void expect_frame(const Molecule_Type& m, const crystal_metrics::Cell_Type& cell, const Vec3f& x1, const Vec3f& x2) {
    const Vec3d z = unit(cartesian(cell, x1, m.centre_xyz));
    const Vec3d e3 = column(m.euler_matrix, 2), e1 = column(m.euler_matrix, 0), e2 = column(m.euler_matrix, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e3[i], z[i], 2e-6);
    const Vec3d w = cartesian(cell, x2, m.centre_xyz);
    EXPECT_NEAR(dot(e2, w), 0.0, 2e-6);
    EXPECT_GT(dot(e1, w), 0.0);
}

}  // namespace

TEST(MolecularCrystal, FreeAtomsFromEveryFileKind) {
    struct Case {
        std::optional<std::string_view> mode;
        std::string file;
        int natoms;
    };
    const Case cases[] = {
        {"CIF", zept::test::formats_data("structure_publish.cif"), 20},
        {"Cif", zept::test::formats_data("structure_publish.cif"), 20},
        {"shx", zept::test::formats_data("shelx_atoms.ins"), 11},
        {"pcr", zept::test::formats_data("quartz.pcr"), 2},
        {std::nullopt, zept::test::formats_data("two_phases.qex"), 2},
        {"   ", zept::test::formats_data("two_phases.qex"), 2},
        {"qex", zept::test::formats_data("atoms.qex"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Molecular_Crystal_Type x;
        x.num_molecules = 4;
        x.molecules.resize(4);
        File_List_Type list;
        readn_set_xtal_structure_molcr(c.file + "   ", x, c.mode, std::nullopt, nullptr, &list);
        ASSERT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(x.num_free_atoms, c.natoms);
        ASSERT_EQ(x.free_atoms.size(), static_cast<std::size_t>(c.natoms));
        EXPECT_EQ(x.num_molecules, 0);
        EXPECT_TRUE(x.molecules.empty());
        EXPECT_EQ(list.nlines, zept::test::last(zept::test::fixture_lines(c.file.substr(c.file.rfind('/') + 1))));

        // The same cell, group and atoms as the builder of the kind gives.
        crystal_metrics::Cell_Type cell;
        crystallographic_symmetry::Space_Group_Type spg;
        atom_typedef::Atom_List_Type atoms;
        readn_set_xtal_structure_split(c.file, cell, spg, atoms, c.mode);
        EXPECT_EQ(x.crystal_cell.cell, cell.cell);
        EXPECT_EQ(x.crystal_cell.Cr_Orth_cel, cell.Cr_Orth_cel);
        EXPECT_EQ(x.space_group.hm_symbol, spg.hm_symbol);
        for (int i = 0; i < c.natoms; ++i) {
            EXPECT_EQ(x.free_atoms[i].label, atoms.atoms[i].label);
            EXPECT_EQ(x.free_atoms[i].x, atoms.atoms[i].x);
            EXPECT_EQ(x.free_atoms[i].occ, atoms.atoms[i].occ);
        }
    }
}

TEST(MolecularCrystal, QexMoleculesPlacedByTheirFrames) {
    Molecular_Crystal_Type x;
    readn_set_xtal_structure_molcr(zept::test::molecules_data("crystal.qex"), x);
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(x.num_free_atoms, 2);
    EXPECT_EQ(x.free_atoms[1].label, "Cl1");
    ASSERT_EQ(x.num_molecules, 2);
    ASSERT_EQ(x.molecules.size(), 2U);

    const Molecule_Type& w = x.molecules[0];
    EXPECT_EQ(w.name, "Water");
    EXPECT_TRUE(w.in_crystal);
    EXPECT_TRUE(w.euler_set);
    EXPECT_EQ(w.rotation_type, "P");
    EXPECT_EQ(w.centre_xyz, (Vec3f{0.25F, 0.25F, 0.25F}));
    Mat3f e;
    molecular_crystals::set_euler_matrix("P", w.orientation[0], w.orientation[1], w.orientation[2], e);
    EXPECT_EQ(w.euler_matrix, e);
    expect_frame(w, x.crystal_cell, {0.25F, 0.25F, 0.35F}, {0.35F, 0.25F, 0.25F});

    const Molecule_Type& p = x.molecules[1];
    EXPECT_EQ(p.name, "Pair");
    EXPECT_TRUE(p.in_crystal);  // a MOLE block, placed by its (lower-case) frame line
    EXPECT_EQ(p.centre_xyz, (Vec3f{0.5F, 0.5F, 0.5F}));
    expect_frame(p, x.crystal_cell, {0.5F, 0.6F, 0.5F}, {0.6F, 0.5F, 0.5F});

    // The atoms in the crystal: free atoms, then the molecules at their places.
    atom_typedef::Atom_List_Type list;
    molecular_crystals::init_err_molec();
    molecular_crystals::molcrys_to_atomlist(x, list);
    ASSERT_FALSE(molecular_crystals::err_molec);
    ASSERT_EQ(list.natoms, 7);
    EXPECT_EQ(list.atoms[2].x, (Vec3f{0.25F, 0.25F, 0.25F}));
    // Cl2 lies 2.5 angstrom along the pair's x axis, which points along a.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(list.atoms[6].x[i], (Vec3f{0.5F + 2.5F / 8.0F, 0.5F, 0.5F})[i], 2e-6F);
}

TEST(MolecularCrystal, BlockLinesAndFrames) {
    // A title that mentions a molecule is counted as a block line: the slot
    // left over keeps an empty molecule.  A comment or blank line is never
    // counted, whatever it mentions.
    zept::test::Temp_Lines_File f("titled.qex", {"TITLE one molecule", "CELL 5 5 5 90 90 90", "SPGR P 1", "! not a MOLE line", "",
                              "MOLE 1 One C", "A1 C 1 1 1", "note", "XYZ_FRAME 0 0 1 1 0 0 0 0 0"});
    Molecular_Crystal_Type x;
    readn_set_xtal_structure_molcr(f.path, x, "qex");
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    ASSERT_EQ(x.num_molecules, 2);
    EXPECT_EQ(x.molecules[0].name, "One");
    EXPECT_EQ(x.molecules[0].centre_xyz, (Vec3f{0, 0, 0}));
    EXPECT_NEAR(x.molecules[0].orientation[1], 0.0F, 1e-4F);  // z along c
    EXPECT_EQ(x.molecules[1].natoms, 0);
    EXPECT_TRUE(x.molecules[1].in_crystal);  // every molecule of a crystal with a cell

    // A frame that does not read is passed over; no block lines, no molecules.
    zept::test::Temp_Lines_File g("badframe.qex", {"CELL 5 5 5 90 90 90", "SPGR P 1", "MOLE 1 One C", "A1 C 1 1 1",
                                "XYZ_FRAME 0 0 1 1 0 0 0 0", "XYZ_FRAME 0 0 1 1 0 0 0 0 x"});
    readn_set_xtal_structure_molcr(g.path, x);
    ASSERT_FALSE(err_form);
    EXPECT_EQ(x.molecules[0].centre_xyz, (Vec3f{0, 0, 0}));
    EXPECT_FALSE(x.molecules[0].euler_set);
    EXPECT_TRUE(x.molecules[0].in_crystal);
    zept::test::Temp_Lines_File h("none.qex", {"CELL 5 5 5 90 90 90", "SPGR P 1", "ATOM Fe1 Fe 0 0 0"});
    readn_set_xtal_structure_molcr(h.path, x);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(x.num_molecules, 0);
    EXPECT_TRUE(x.molecules.empty());
    EXPECT_EQ(x.num_free_atoms, 1);

    // A cell of zero length is an impossible cell: the error of the builder
    // is kept, and the molecule is placed in no crystal.
    zept::test::Temp_Lines_File z("zerocell.qex", {"CELL 0 5 5 90 90 90", "SPGR P 1", "MOLE 1 One C", "A1 C 1 1 1"});
    readn_set_xtal_structure_molcr(z.path, x);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " => Impossible cell: 0 5 5 90 90 90 has a length or an angle of zero or below");
    EXPECT_FALSE(x.molecules[0].in_crystal);
}

TEST(MolecularCrystal, MoleculeAtomsAreNoFreeAtoms) {
    // Molecule atoms whose labels begin with the letters of the ATOM keyword,
    // or of CELL and SPGR, stay atoms of their molecule; the ATOM line after
    // the block is a free atom again.
    zept::test::Temp_Lines_File f("atomlabels.qex",
                                  {"CELL 5 6 7 90 90 90", "SPGR P 1", "ATOM Na1 Na 0.1 0.2 0.3", "MOLE 4 Group C",
                                   "Atom1 C 0.1 0.2 0.3 0 0 0 1.0", "Cell2 C 1.5 0 0", "SPGR3 C 0 1.5 0",
                                   "ATOMS C 1.5 0 0", "ATOM Cl1 Cl 0.5 0.5 0.5"});
    Molecular_Crystal_Type x;
    File_List_Type list;
    readn_set_xtal_structure_molcr(f.path, x, std::nullopt, std::nullopt, nullptr, &list);
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(x.crystal_cell.cell, (Vec3f{5, 6, 7}));
    ASSERT_EQ(x.num_free_atoms, 2);
    EXPECT_EQ(x.free_atoms[0].label, "Na1");
    EXPECT_EQ(x.free_atoms[1].label, "Cl1");
    ASSERT_EQ(x.num_molecules, 1);
    EXPECT_EQ(x.molecules[0].atom_labels[0], "Atom1");
    EXPECT_EQ(x.molecules[0].atom_labels[3], "ATOMS");
    EXPECT_EQ(list.line[4].trimmed(), "Atom1 C 0.1 0.2 0.3 0 0 0 1.0");  // the file list keeps every line
}

TEST(MolecularCrystal, Failures) {
    // Missing file.
    const std::string missing = zept::test::molecules_data("missing.qex");
    Molecular_Crystal_Type x;
    x.num_free_atoms = 3;
    File_List_Type list;
    list.nlines = 4;
    Job_Info_Type job;
    job.num_patterns = 2;
    readn_set_xtal_structure_molcr(missing + "  ", x, std::nullopt, std::nullopt, &job, &list);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), "The file " + missing + " does not exist");
    EXPECT_EQ(x.num_free_atoms, 0);
    EXPECT_EQ(list.nlines, 0);
    EXPECT_EQ(job.num_patterns, 0);

    // A bad block ends the reading: the blocks before it count, no free atoms.
    zept::test::Temp_Lines_File f("badblock.qex", {"CELL 5 5 5 90 90 90", "SPGR P 1", "ATOM Fe1 Fe 0 0 0", "MOLE 1 One C", "A1 C 1 1 1",
                                "MOLE 2 Two C", "A1 C 1 1 1 1 1 1 1 1 1"});
    readn_set_xtal_structure_molcr(f.path, x);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), "Error reading the atoms in the molecule: Two");
    EXPECT_EQ(x.num_molecules, 1);
    EXPECT_EQ(x.molecules.size(), 2U);
    EXPECT_EQ(x.molecules[1].name, "Two");
    EXPECT_EQ(x.num_free_atoms, 0);
    EXPECT_TRUE(x.free_atoms.empty());

    // A block line after the last block and its frame: the reader finds no
    // block there.
    zept::test::Temp_Lines_File g("trailing.qex", {"CELL 5 5 5 90 90 90", "SPGR P 1", "MOLE 1 One C", "A1 C 1 1 1",
                                "XYZ_FRAME 0 0 1 1 0 0 0 0 0", "some molecule text"});
    readn_set_xtal_structure_molcr(g.path, x);
    EXPECT_EQ(err_form_mess.trimmed(), "Not found Molecule");
    EXPECT_EQ(x.num_molecules, 1);

    // A structure that fails is reported as failed even when its blocks read.
    zept::test::Temp_Lines_File h("nocell.qex", {"SPGR P 1", "ATOM Fe1 Fe 0 0 0", "MOLEX 1 One C", "0.5 0.5 0.5 0 0 0 E X",
                              "0 0 0 0 0 0", "A1 C 1 1 1"});
    readn_set_xtal_structure_molcr(h.path, x);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), " Bad Cell Parameters...");
    EXPECT_EQ(x.num_free_atoms, 0);
    ASSERT_EQ(x.num_molecules, 1);
    EXPECT_TRUE(x.molecules[0].in_crystal);  // from its MOLEX block
}
