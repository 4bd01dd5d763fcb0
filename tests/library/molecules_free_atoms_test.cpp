// Free atoms of an ATOM block read from a unit.
#include "molecule_fixture.hpp"
#include "unit_records.hpp"
#include "zept_io.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zept;
using namespace zept::molecular_crystals;
using zept::test::parsed;
using zept::atom_typedef::Atom_Type;

namespace {

constexpr int lun = 46;

// Reads the free atoms of `records` into `atoms`; returns natoms.  The unit
// is left open so that a test can see where it stands.
int read_records(const std::vector<std::string>& records, std::span<Atom_Type> atoms) {
    const zept::test::Temp_Lines_File f("free_atoms.qex", records);
    io::open_file(lun, f.path, io::Access::read);  // the open unit keeps the file's contents
    int n = -7;
    read_free_atoms(lun, atoms, n);
    return n;
}

std::string next_record() {
    std::string r;
    return io::try_read_record(lun, r) == io::iostat_ok ? r : "<end>";
}

}  // namespace

TEST(MoleculeFreeAtoms, ReadsLabelsCoordinatesAndCodes) {
    std::vector<Atom_Type> a(5);
    a[0].sfac_symbol = "KEEP";
    a[0].mult = 4;
    const int n = read_records({"TITLE free atoms", "  atoms 4 free ones", "Fe1_long Fe3+x 0.1 0.2 0.3 1.5 0.5 # 9",
                                "O1 O 0.25 0.5 0.75 2.5 vary", "! codes of O1", "  11 21 31", "Na1 Na 0.5 0.5",
                                "Cl1\tCl\t0.5\t0.5 0.5 1.25 0.75 VARY", "11 21 31\t41 51", "after"},
                               a);
    EXPECT_FALSE(err_molec) << err_molec_mess.trimmed();
    EXPECT_EQ(n, 4);
    EXPECT_EQ(a[0].label, "Fe1_lo");
    EXPECT_EQ(a[0].chem_symbol, "Fe");
    EXPECT_EQ(a[0].x, (Vec3f{parsed("0.1"), parsed("0.2"), parsed("0.3")}));
    EXPECT_EQ(a[0].biso, 1.5F);
    EXPECT_EQ(a[0].occ, 0.5F);
    EXPECT_EQ(a[0].sfac_symbol, "KEEP");  // fields not read keep their values
    EXPECT_EQ(a[0].mult, 4);
    EXPECT_EQ(a[1].x, (Vec3f{0.25F, 0.5F, 0.75F}));
    EXPECT_EQ(a[1].biso, 2.5F);
    EXPECT_EQ(a[1].occ, 1.0F);
    EXPECT_EQ(a[1].x_code, (Vec3f{11, 21, 31}));
    EXPECT_EQ(a[1].biso_code, 0.0F);
    EXPECT_EQ(a[2].x, (Vec3f{0, 0, 0}));  // two numbers are not a position
    EXPECT_EQ(a[2].biso, 0.0F);
    EXPECT_EQ(a[2].occ, 1.0F);
    EXPECT_EQ(a[3].label, "Cl1");  // TABs separate words as blanks do
    EXPECT_EQ(a[3].x, (Vec3f{0.5F, 0.5F, 0.5F}));
    EXPECT_EQ(a[3].occ, 0.75F);
    EXPECT_EQ(a[3].x_code, (Vec3f{11, 21, 31}));
    EXPECT_EQ(a[3].biso_code, 41.0F);
    EXPECT_EQ(a[3].occ_code, 51.0F);
    EXPECT_EQ(next_record(), "after");
    io::close_unit(lun);
}

TEST(MoleculeFreeAtoms, HeaderAndRecordFailures) {
    struct Case {
        std::vector<std::string> records;
        std::string message;
        int natoms;
    };
    const std::string codes = "Error reading the refinement codes of free atoms";
    const Case cases[] = {
        {{"no header here"}, "Atoms Information not found in file!", 0},
        {{"ATOM"}, "Number of Free atoms not found in file!", 0},
        {{"ATOM 3 4"}, "Number of Free atoms not found in file!", 0},
        {{"ATOM 0", "never read"}, "", 0},
        {{"Atom -2"}, "", -2},
        {{"ATOM 2", "A1 C 0 0 0"}, "Free atoms Information was incomplete", 2},
        {{"ATOM 1", "A1 C 0 0 0 VARY"}, codes, 1},
        {{"ATOM 1", "A1 C 0 0 0 VARY", ""}, codes, 1},
        {{"ATOM 1", "A1 C 0 0 0 VARY", "1 2 3 4"}, codes, 1},
        {{"ATOM 1", "A1 C 0 0 0 VARY", "1 2 3 4 5 6"}, codes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.back());
        std::vector<Atom_Type> a(2);
        const int n = read_records(c.records, a);
        EXPECT_EQ(err_molec, !c.message.empty());
        EXPECT_EQ(err_molec_mess.trimmed(), c.message);
        EXPECT_EQ(n, c.natoms);
        if (c.records[0] == "ATOM 0") {
            EXPECT_EQ(next_record(), "never read");
        }
        io::close_unit(lun);
    }
}

TEST(MoleculeFreeAtoms, CommentsAndBlanksAmongTheAtomsAreAtoms) {
    std::vector<Atom_Type> a(3);
    a[2].x = {9, 9, 9};
    read_records({"ATOM 3", "! a comment", "", "A3 C label_first 0.1 0.2 0.3"}, a);
    io::close_unit(lun);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(a[0].label, "!");
    EXPECT_EQ(a[0].chem_symbol, "a");
    EXPECT_TRUE(a[1].label.is_blank());
    EXPECT_EQ(a[1].occ, 1.0F);
    EXPECT_EQ(a[2].x, (Vec3f{0, 0, 0}));  // a word before the numbers ends them
}

TEST(MoleculeFreeAtoms, AtomsBeyondTheArrayAreReadButNotStored) {
    std::vector<Atom_Type> a(1);
    const int n = read_records({"ATOM 2", "A1 C 0.5 0 0", "A2 C 0.25 0 0 VARY", "1 2 3", "after"}, a);
    EXPECT_FALSE(err_molec);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(a[0].x[0], 0.5F);
    EXPECT_EQ(next_record(), "after");
    io::close_unit(lun);
}
