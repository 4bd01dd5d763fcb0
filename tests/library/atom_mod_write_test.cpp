// Writers of atom lists: the listing with the tensor analysis, and QEX files.
#include "zept_atom_mod.hpp"

#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_sym_table.hpp"
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace at = zept::atom_typedef;
namespace cm = zept::crystal_metrics;
namespace cs = zept::crystallographic_symmetry;
namespace io = zept::io;

namespace {

// This unit serves the tests that open a named file themselves. The other tests write through the
// unit that records_of passes to their lambdas.
constexpr int unit = 41;
using zept::test::file_bytes;
using zept::test::records_of;
using zept::test::temp_path;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The structure of tools/atom_mod_qex_reference.py (keep the two in step).
cm::Cell_Type small_cell() {
    // Standard uncertainties are given for the three lengths and for beta only. The Cell record
    // prints them in parentheses: for example, 10.2345 with 0.0012 becomes "10.2345(12)", as in
    // the empty-list test.
    cm::Cell_Type cell;
    const zept::Vec3f scell{0.0012F, 0.0004F, 0.0011F}, sang{0.0F, 0.012F, 0.0F};
    cm::set_crystal_cell({10.2345F, 5.4321F, 7.8901F}, {90.0F, 105.123F, 90.0F}, cell, std::nullopt, &scell, &sang);
    return cell;
}

// The four atoms cover the QEX paths. Fe1 is anisotropic u_ij with uncertainties. O123456789 is
// isotropic, has a label filling ten columns and a negative x. C1 holds beta values and an
// occupancy uncertainty. N1 holds b_ij values.
at::Atom_List_Type small_structure() {
    at::Atom_List_Type l;
    at::allocate_atom_list(4, l);
    auto& fe = l.atoms[0];
    fe.label = "Fe1";
    fe.chem_symbol = "Fe";
    fe.x = {0.12345F, 0.25F, 0.5F};
    fe.x_std = {0.00012F, 0.0F, 0.0F};
    fe.biso = 1.234F;
    fe.biso_std = 0.012F;
    fe.occ = 0.5F;
    fe.moment = 2.5F;
    fe.charge = 3.0F;
    fe.info = "metal centre";
    fe.thermal_type = "aniso";
    fe.u_type = "u_ij";
    fe.u = {0.0123F, 0.0145F, 0.0167F, 0.0012F, -0.0023F, 0.0004F};
    fe.u_std = {0.0003F, 0.0004F, 0.0005F, 0.0003F, 0.0003F, 0.0001F};
    auto& o = l.atoms[1];
    o.label = "O123456789";
    o.chem_symbol = "O";
    o.x = {-0.1234F, 0.75F, 0.0F};
    o.x_std = {0.0021F, 0.0015F, 0.0F};
    o.biso = 2.5F;
    o.biso_std = 0.3F;
    o.occ = 1.0F;
    o.charge = -2.0F;
    auto& c = l.atoms[2];
    c.label = "C1";
    c.chem_symbol = "C";
    c.x = {0.3141F, 0.5926F, 0.5358F};
    c.x_std = {0.0007F, 0.0009F, 0.0008F};
    c.biso = 3.1F;
    c.biso_std = 0.4F;
    c.occ = 0.75F;
    c.occ_std = 0.03F;
    c.info = "beta values";
    c.thermal_type = "aniso";
    c.u_type = "beta";
    c.u = {0.0031F, 0.0097F, 0.0053F, 0.0011F, 0.0007F, -0.0006F};
    c.u_std = {0.0001F, 0.0004F, 0.0003F, 0.0003F, 0.0003F, 0.0003F};
    auto& n = l.atoms[3];
    n.label = "N1";
    n.chem_symbol = "N";
    n.x = {0.9F, 0.1F, 0.3F};
    n.biso = 1.5F;
    n.occ = 1.0F;
    n.thermal_type = "aniso";
    n.u_type = "b_ij";  // no anisotropic QEX record
    n.u = {1.0F, 1.0F, 1.0F, 0.0F, 0.0F, 0.0F};
    return l;
}

cs::Space_Group_Type p21c() {
    // Only the Hermann-Mauguin symbol is set. The Spgr record writes it padded to twenty columns:
    // "P 21/c" is followed by fourteen blanks.
    cs::Space_Group_Type g;
    g.hm_symbol = "P 21/c";
    return g;
}

}  // namespace

TEST(QexWriter, SmallStructureMatchesTheReferenceFile) {
    // The file is read and removed before the comparison, so a failing check leaves no temporary
    // file behind. The title is passed with trailing blanks.
    const std::string path = temp_path("small.qex");
    io::open_file(unit, path, io::Access::replace);
    at::write_qex(unit, small_cell(), p21c(), small_structure(), "Small test structure   ");
    io::close_unit(unit);
    const std::string written = file_bytes(path);
    std::filesystem::remove(path);
    EXPECT_EQ(written, file_bytes(ZEPT_TEST_DATA "/atoms/small_structure.qex"));
}

TEST(QexWriter, EmptyListAndNoTitle) {
    at::Atom_List_Type none;
    at::allocate_atom_list(0, none);
    // With no atoms and no title there are five records: two comment records (the second holds the
    // empty title), Cell, Spgr and the no-atoms note.
    const auto r = records_of([&](int u) { at::write_qex(u, small_cell(), p21c(), none); });
    ASSERT_EQ(r.size(), 5U);
    EXPECT_EQ(r[0], "!  Automatically generated QEX file (Write_QEX)");
    EXPECT_EQ(r[1], "!  ");
    EXPECT_EQ(r[2].substr(0, 17), "Cell  10.2345(12)");
    EXPECT_EQ(r[3], "Spgr  P 21/c" + blanks(14));
    EXPECT_EQ(r[4], "!  No atoms ...");
}

TEST(QexWriter, AtomsWithoutACellHaveNoConvertedRecords) {
    const at::Atom_List_Type l = small_structure();
    // Without a cell, no converted records are written. The seven records are a first record, the
    // four atoms, and the stored U_ij of Fe1 and Beta of C1.
    const auto r = records_of([&](int u) { at::write_atoms_qex(l, u); });
    ASSERT_EQ(r.size(), 7U);
    EXPECT_EQ(r[1].substr(0, 19), "Atom   Fe1       Fe");
    EXPECT_EQ(r[2].substr(0, 6), "U_ij  ");
    EXPECT_EQ(r[3].substr(0, 26), "Atom   O123456789 O     -0");  // a full label keeps a blank before its symbol
    EXPECT_EQ(r[5].substr(0, 6), "Beta  ");
    EXPECT_EQ(r[6].substr(0, 9), "Atom   N1");
}

// Texts wider than their columns, or that fill them and start with a minus
// sign, widen their record from there on; the fields after them return to
// their columns where they can.  Every record reads back.
TEST(QexWriter, ValuesTooWideForTheirColumnsWidenTheRecord) {
    cm::Cell_Type cell;
    const zept::Vec3f scell{0.0002F, 0.0002F, 0.001F}, sang{0.0F, 0.01F, 0.0F};
    // An s.u. of 0.0002 takes the lengths to five decimals with two s.u. digits, as in
    // "73.08850(20)". Angles without an s.u. print as "90.00000".
    cm::set_crystal_cell({10.1234F, 73.0885F, 60.0F}, {90.0F, 104.12F, 90.0F}, cell, std::nullopt, &scell, &sang);
    at::Atom_List_Type l;
    at::allocate_atom_list(1, l);
    auto& a = l.atoms[0];
    a.label = "ABCDEFGHIJ";
    a.chem_symbol = "Fe";
    // An s.u. of 1e-6 gives seven decimals: 0.052473 prints as "0.0524730(10)". To fit its column,
    // -0.38849 drops its leading zero and prints as "-.3884900(10)".
    a.x = {0.052473F, -0.38849F, 0.25F};
    a.x_std = {0.000001F, 0.000001F, 0.0F};
    a.biso = 2.5e20F;  // no fixed text holds it with its s.u.: the value alone
    a.biso_std = 1.0F;
    a.occ = 1.0F;
    a.moment = -12345.67F;  // fills its eight columns
    a.thermal_type = "aniso";
    a.u_type = "beta";
    a.u = {0.00003F, 0.00002F, 0.0001645F, -0.0000274F, -0.00000123F, 0.0F};
    a.u_std = {0.000001F, 0.000001F, 0.0000016F, 0.0000011F, 0.00000012F, 0.0F};
    const auto r = records_of([&](int u) { at::write_qex(u, cell, p21c(), l); });
    ASSERT_EQ(r.size(), 8U);
    EXPECT_EQ(r[2], "Cell  10.12340(20) 73.08850(20) 60.0000(10) 90.00000  104.120(10) 90.00000   ");
    EXPECT_EQ(r[5].substr(0, 110),
              "Atom   ABCDEFGHIJ Fe     0.0524730(10) -.3884900(10) 0.25000       2.5E20        1.00000"
              "      -12345.67   0.00");
    EXPECT_EQ(r[6], "Beta    .0000300(10)  .0000200(10)  0.0001645(16) -0.0000274(11) -0.00000123(12) 0.00000   ");

    // The widened records must still parse with the CIF-format readers. Cell values, the s.u. of b
    // and every atom field come back at float precision.
    const zept::test::Lines lines = zept::test::to_lines(r);
    namespace fc = zept::io_formats;
    cm::Cell_Type c;
    fc::read_file_cellt(lines, 1, zept::test::last(lines), c);
    ASSERT_FALSE(fc::err_form) << fc::err_form_mess.trimmed();
    EXPECT_FLOAT_EQ(c.cell[0], 10.1234F);
    EXPECT_FLOAT_EQ(c.cell_std[1], 0.0002F);
    EXPECT_FLOAT_EQ(c.angles[1], 104.12F);
    at::Atom_List_Type back;
    fc::read_file_atomlist(lines, 1, zept::test::last(lines), back);
    ASSERT_FALSE(fc::err_form) << fc::err_form_mess.trimmed();
    ASSERT_EQ(back.natoms, 1);
    EXPECT_EQ(back.atoms[0].label, "ABCDEFGHIJ");
    EXPECT_EQ(back.atoms[0].chem_symbol, "Fe");
    EXPECT_FLOAT_EQ(back.atoms[0].x[1], -0.38849F);
    EXPECT_FLOAT_EQ(back.atoms[0].biso, 2.5e20F);
    EXPECT_FLOAT_EQ(back.atoms[0].moment, -12345.67F);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(back.atoms[0].u[k], a.u[k]) << k;
        EXPECT_FLOAT_EQ(back.atoms[0].u_std[k], a.u_std[k]) << k;
    }
}

// What the QEX readers take back from a written file: the values as far as
// their texts carry them (a value is rounded to the digit of its s.u.).
TEST(QexWriter, WrittenFileReadsBack) {
    const at::Atom_List_Type l = small_structure();
    const std::string path = temp_path("readback.qex");
    io::open_file(unit, path, io::Access::replace);
    at::write_qex(unit, small_cell(), p21c(), l, "Read back");
    io::close_unit(unit);
    int n = 0;
    // number_lines counts the file's lines, and the vector of fixed-width lines is sized from that
    // count before reading_lines fills it.
    zept::string_utilities::number_lines(path, n);
    std::vector<zept::Text<132>> lines(static_cast<std::size_t>(n));
    zept::string_utilities::reading_lines(path, n, lines);
    std::filesystem::remove(path);

    namespace fc = zept::io_formats;
    cm::Cell_Type cell;
    fc::read_file_cellt(lines, 1, n, cell);
    const cm::Cell_Type written = small_cell();
    for (std::size_t k = 0; k < 3; ++k) {  // the number reader may miss the last bit
        EXPECT_FLOAT_EQ(cell.cell[k], written.cell[k]);
        EXPECT_FLOAT_EQ(cell.angles[k], written.angles[k]);
        EXPECT_FLOAT_EQ(cell.cell_std[k], written.cell_std[k]);
        EXPECT_FLOAT_EQ(cell.angles_std[k], written.angles_std[k]);
    }
    zept::Text<20> symbol;
    fc::read_file_spg(lines, 1, n, symbol);
    EXPECT_EQ(symbol, "P 21/c");

    at::Atom_List_Type back;
    fc::read_file_atomlist(lines, 1, n, back);
    ASSERT_EQ(back.natoms, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        const at::Atom_Type& w = l.atoms[i];
        const at::Atom_Type& r = back.atoms[i];
        EXPECT_EQ(r.label, w.label);
        EXPECT_EQ(zept::trim_right(r.info.view().substr(1)), w.info.trimmed());  // after "# "
        for (std::size_t k = 0; k < 3; ++k) {
            // A coordinate is rounded to the digit of its s.u., so it must come back within that
            // s.u. Coordinates whose s.u. is zero use a floor of 1e-5 instead, because they are
            // written with five decimals, as in "0.25000".
            EXPECT_NEAR(r.x[k], w.x[k], std::max(w.x_std[k], 1e-5F)) << w.label.view();
            // The s.u. itself is written with two significant digits, so it must come back within
            // 5%.
            EXPECT_NEAR(r.x_std[k], w.x_std[k], 0.05F * w.x_std[k]) << w.label.view();
        }
        EXPECT_FLOAT_EQ(r.biso, w.biso);
        EXPECT_FLOAT_EQ(r.biso_std, w.biso_std);
        EXPECT_FLOAT_EQ(r.occ, w.occ);
        EXPECT_FLOAT_EQ(r.occ_std, w.occ_std);
        EXPECT_FLOAT_EQ(r.moment, w.moment);
        EXPECT_FLOAT_EQ(r.charge, w.charge);
    }
    // Only Fe1 and C1 have anisotropic records, so only they return stored tensors, each with its
    // own type.
    EXPECT_EQ(back.atoms[0].u_type, "u_ij");
    EXPECT_EQ(back.atoms[2].u_type, "beta");
    for (std::size_t i : {0U, 2U})
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(back.atoms[i].u[k], l.atoms[i].u[k]) << i;
            EXPECT_FLOAT_EQ(back.atoms[i].u_std[k], l.atoms[i].u_std[k]) << i;
        }
    EXPECT_EQ(back.atoms[3].thermal_type, "isotr");  // B values have no QEX record
}

// Betas of a long cell: a value whose s.u. is below 1e-7 carries the
// decimals of its s.u. in exponent form, the s.u. after the exponent as CIF
// writes it; a displacement without an s.u. keeps five significant digits.
// The QEX reader takes back each value within its s.u. and the s.u. itself.
TEST(QexWriter, SmallDisplacementsKeepTheirDigitsAndSus) {
    cm::Cell_Type cell;
    // In a 150 A cubic cell, beta values are tiny: beta = 2π²U/a², so U 0.01234 gives about
    // 1.0826e-5. This drives the exponent form.
    cm::set_crystal_cell({150.0F, 150.0F, 150.0F}, {90.0F, 90.0F, 90.0F}, cell);
    at::Atom_List_Type l;
    at::allocate_atom_list(2, l);
    auto& b = l.atoms[0];
    b.label = "C1";
    b.chem_symbol = "C";
    b.occ = 1.0F;
    b.biso = 9.99996e-6F;  // five digits round it to 1.0000e-5
    b.thermal_type = "aniso";
    b.u_type = "beta";
    b.u = {1.0834e-5F, 1.0834e-5F, 9.99996e-6F, -2.5e-7F, 0.0F, 3.3e-6F};
    // The uncertainties pick one form for each value. 4.4e-8 gives "1.083e-5(4)". A zero s.u.
    // gives five significant digits, "1.0834e-5". 1.5e-8 gives "1.0000e-5(15)". Zero with 5e-9
    // gives "0e-9(5)". 2e-7 is not below 1e-7, so 3.3e-6 stays fixed as "0.0000033(2)".
    b.u_std = {4.4e-8F, 0.0F, 1.5e-8F, 1.9e-8F, 5e-9F, 2e-7F};
    // The atom: U 0.01234(5) in a 150 A cell, beta 1.0826e-5(4.4e-8).
    auto& u = l.atoms[1];
    u.label = "O1";
    u.chem_symbol = "O";
    u.occ = 1.0F;
    u.thermal_type = "aniso";
    u.u_type = "u_ij";
    u.u = {0.01234F, 0.01234F, 0.01234F, 0.0F, 0.0F, 0.0F};
    u.u_std = {0.00005F, 0.00005F, 0.00005F, 0.0F, 0.0F, 0.0F};
    const auto r = records_of([&](int unit_) { at::write_atoms_qex(l, unit_, &cell); });
    ASSERT_EQ(r.size(), 7U);
    // Coordinates without an s.u. print as "0.00000", and the tiny biso prints in exponent form as
    // "1.0000e-5".
    EXPECT_EQ(r[1].substr(24, 56), " 0.00000       0.00000       0.00000       1.0000e-5    ");
    EXPECT_EQ(r[2], "Beta    1.083e-5(4)   1.0834e-5     1.0000e-5(15) -2.50e-7(19)  0e-9(5)       0.0000033(2) ");
    // With a cell, O1's U values are also written as a "!"-commented Beta record. Its U s.u. of
    // 0.00005 becomes about 4.4e-8, which prints as "(4)".
    EXPECT_EQ(r[6].substr(0, 47), "!Beta   1.083e-5(4)   1.083e-5(4)   1.083e-5(4)");

    const zept::test::Lines lines = zept::test::to_lines(r);
    namespace fc = zept::io_formats;
    at::Atom_List_Type back;
    fc::read_file_atomlist(lines, 1, zept::test::last(lines), back);
    ASSERT_FALSE(fc::err_form) << fc::err_form_mess.trimmed();
    ASSERT_EQ(back.natoms, 2);
    EXPECT_FLOAT_EQ(back.atoms[0].biso, 1.0e-5F);
    // The expected values are the written texts, not the stored floats: for example, 1.083e-5 in
    // place of 1.0834e-5, and an s.u. of 4e-8 from "(4)".
    const std::array<float, 6> value = {1.083e-5F, 1.0834e-5F, 1.0e-5F, -2.5e-7F, 0.0F, 3.3e-6F};
    const std::array<float, 6> su = {4e-8F, 0.0F, 1.5e-8F, 1.9e-8F, 5e-9F, 2e-7F};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(back.atoms[0].u[k], value[k]) << k;
        EXPECT_FLOAT_EQ(back.atoms[0].u_std[k], su[k]) << k;
        // Each value must also lie within its own s.u. of the stored one. Values without an s.u.
        // are allowed a relative 5e-5 for their five-digit rounding.
        EXPECT_LE(std::fabs(back.atoms[0].u[k] - b.u[k]), std::max(b.u_std[k], 5e-5F * b.u[k])) << k;
    }
}

namespace {

// The structure of the records read back by the QEX builder.
struct Read_Back {
    // These three fields are what readn_set_xtal_qex fills from one set of records.
    cm::Cell_Type cell;
    cs::Space_Group_Type spg;
    at::Atom_List_Type atoms;
};

Read_Back qex_read_back(const std::vector<std::string>& records) {
    const zept::test::Lines lines = zept::test::to_lines(records);
    Read_Back b;
    // The error state is cleared first, so an error from an earlier read is not taken as this
    // one's.
    zept::io_formats::init_err_form();
    zept::io_formats::readn_set_xtal_qex(lines, zept::test::last(lines), b.cell, b.spg, b.atoms);
    return b;
}

}  // namespace

// A setting outside the catalogue is written by its Hall symbol with its
// change of basis, which the QEX builder reads into the same operators; a
// Hall symbol that spells a Hermann-Mauguin one ("C 2", the c-axis group)
// is marked as a Hall symbol by "(x,y,z)".  Every catalogue setting reads
// back by its Hermann-Mauguin symbol.
TEST(QexWriter, EveryGroupReadsBackAsItsOperators) {
    namespace fc = zept::io_formats;
    const struct Case {
        cs::Space_Group_Type spg;
        const char* record;
    } cases[] = {
        {symmetry_fixture::built("-P 2ybc (x+1/8,y,z+1/4)"), "Spgr  -P 2ybc (x+1/8,y,z+1/4)"},
        {symmetry_fixture::built("-F 4 2 3 (x+1/8,y+1/8,z+1/8)"), "Spgr  -F 4 2 3 (x+1/8,y+1/8,z+1/8)"},
        {symmetry_fixture::from_hall("C 2"), "Spgr  C 2 (x,y,z)"},
        {symmetry_fixture::built("-R 3 (-x,-y,z)"), "Spgr  -R 3 (-x,-y,z)"},
        {symmetry_fixture::built("P n n n:1"), "Spgr  P n n n:1           "},
    };
    for (const Case& c : cases) {
        // A positive multiplicity shows that the fixture built a group, so an empty group cannot
        // pass by matching an empty set of operators.
        ASSERT_GT(c.spg.multiplicity, 0) << c.record;
        const auto r = records_of([&](int u) { at::write_qex(u, small_cell(), c.spg, small_structure()); });
        ASSERT_GT(r.size(), 4U);
        EXPECT_EQ(r[3], c.record);
        const Read_Back b = qex_read_back(r);
        ASSERT_FALSE(fc::err_form) << c.record << ": " << fc::err_form_mess.trimmed();
        // The two groups are compared by their operator sets as ops_mod_cell reduces them, not by
        // their symbols.
        EXPECT_EQ(symmetry_fixture::ops_mod_cell(b.spg), symmetry_fixture::ops_mod_cell(c.spg)) << c.record;
        EXPECT_EQ(b.atoms.natoms, 4);
    }
    at::Atom_List_Type none;
    at::allocate_atom_list(0, none);
    // Each catalogue row is written with an empty atom list and read back, so only the Cell and
    // Spgr records matter.
    for (const auto& row : zept::symmetry_tables::detail::spgr_info_rows) {
        const cs::Space_Group_Type spg = symmetry_fixture::built(row.hm_symbol.trimmed());
        const Read_Back b = qex_read_back(records_of([&](int u) { at::write_qex(u, small_cell(), spg, none); }));
        ASSERT_FALSE(fc::err_form) << row.hm_symbol.view() << ": " << fc::err_form_mess.trimmed();
        EXPECT_EQ(symmetry_fixture::ops_mod_cell(b.spg), symmetry_fixture::ops_mod_cell(spg)) << row.hm_symbol.view();
    }
}

TEST(AtomListing, EmptyListIsAnnouncedBetweenEmptyRecords) {
    at::Atom_List_Type none;
    at::allocate_atom_list(0, none);
    // With an empty list, the listing is only the note between two empty records.
    EXPECT_EQ(records_of([&](int u) { at::write_atom_list(none, 1, u); }),
              (std::vector<std::string>{"", "  => No atoms provided!", ""}));

    // A released list keeps its count: the headings, and no atom is read.
    at::Atom_List_Type released = small_structure();
    at::deallocate_atom_list(released);
    const auto r = records_of([&](int u) { at::write_atom_list(released, 0, u); });
    // The six records are the heading block, with the title in the second.
    ASSERT_EQ(r.size(), 6U);
    EXPECT_EQ(r[1], "        Atoms information:");
}

TEST(AtomListing, LevelsZeroAndOne) {
    const at::Atom_List_Type l = small_structure();
    // No level behaves as level 0: Biso, Occ and Mult columns. Fe1's info text follows its Mult.
    const auto r0 = records_of([&](int u) { at::write_atom_list(l, std::nullopt, u); });
    ASSERT_GE(r0.size(), 10U);
    EXPECT_EQ(r0[0], "");
    EXPECT_EQ(r0[1], "        Atoms information:");
    EXPECT_EQ(r0[2], "        ------------------");
    EXPECT_EQ(r0[3], "");
    EXPECT_EQ(r0[4],
              blanks(4) + "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    EXPECT_EQ(r0[5], blanks(4) + std::string(75, '='));
    EXPECT_EQ(r0[6], blanks(4) + "Fe1" + blanks(8) + "Fe" + blanks(3) +
                         "    0.1235    0.2500    0.5000    1.2340    0.5000        1  metal centre");
    EXPECT_EQ(r0[7], blanks(4) + "O123456789 O " + blanks(3) +
                         "   -0.1234    0.7500    0.0000    2.5000    1.0000        1");

    at::Atom_List_Type l1 = l;
    // Only the copy is changed, and it marks O123456789 as inactive.
    l1.atoms[1].active = false;
    const auto r1 = records_of([&](int u) { at::write_atom_list(l1, 1, u); });
    ASSERT_GE(r1.size(), 8U);
    EXPECT_EQ(r1[4], blanks(4) + "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    "
                                 "Charge   Active   Mult");
    EXPECT_EQ(r1[5], blanks(4) + std::string(102, '='));
    EXPECT_EQ(r1[6], blanks(4) + "Fe1" + blanks(8) + "Fe" + blanks(3) +
                         "    0.1235    0.2500    0.5000    1.2340    0.5000    2.5000    3.0000" + blanks(6) +
                         "        1  metal centre");
    ASSERT_GE(r1[7].size(), 105U);
    // Column 95 falls in the Active column: an inactive atom shows "-" there, and an active one a
    // blank.
    EXPECT_EQ(r1[7][95], '-');
    EXPECT_EQ(r1[6][95], ' ');
}

TEST(AtomListing, AnisotropicValuesWithoutACell) {
    const at::Atom_List_Type l = small_structure();
    // Level 2 has no atom records, only the anisotropic section.
    const auto r = records_of([&](int u) { at::write_atom_list(l, 2, u); });
    ASSERT_EQ(r.size(), 13U);
    EXPECT_EQ(r[4], "");
    EXPECT_EQ(r[5], "");
    // Each atom gets one record with its stored values to six decimals, followed by a converted
    // record where a conversion exists.
    EXPECT_EQ(r[6], blanks(4) + "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
    EXPECT_EQ(r[7], blanks(4) + std::string(85, '='));
    EXPECT_EQ(r[8], blanks(4) + "Fe1       " + " u_ij" + "    0.012300    0.014500    0.016700    0.001200   -0.002300"
                                              "    0.000400");
    EXPECT_EQ(r[9].substr(0, 23), blanks(15) + "B_ij" + "    ");
    EXPECT_EQ(r[10].substr(0, 19), blanks(4) + "C1" + blanks(9) + "beta");  // no conversion without a cell
    EXPECT_EQ(r[11].substr(0, 19), blanks(4) + "N1" + blanks(9) + "b_ij");
    // N1's b_ij values are converted to U_ij without a cell: 1.0 divided by 8π² (about 78.957)
    // gives 0.012665.
    EXPECT_EQ(r[12], blanks(15) + "U_ij" + "    0.012665    0.012665    0.012665    0.000000    0.000000    0.000000");
}

// In an orthorhombic cell a diagonal U is its own Cartesian tensor: the
// principal values are the diagonal, the axes the cell axes.
TEST(AtomListing, TensorAnalysisOfDiagonalTensors) {
    cm::Cell_Type cell;
    cm::set_crystal_cell({10.0F, 8.0F, 5.0F}, {90.0F, 90.0F, 90.0F}, cell);
    at::Atom_List_Type l;
    at::allocate_atom_list(2, l);
    l.atoms[0].label = "U1";
    l.atoms[0].thermal_type = "aniso";
    l.atoms[0].u_type = "u_ij";
    l.atoms[0].u = {0.01F, 0.04F, 0.0225F, 0.0F, 0.0F, 0.0F};
    l.atoms[1] = l.atoms[0];
    l.atoms[1].label = "U2";
    l.atoms[1].u[1] = -0.04F;
    // With a cell, level 0 adds the tensor analysis. U2 differs only by a negative U22.
    const auto r = records_of([&](int u) { at::write_atom_list(l, 0, u, &cell); });

    const std::string head =
        "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)";
    // Each RMS value is the square root of its eigenvalue: 0.01 gives 0.1, 0.04 gives 0.2 and
    // 0.0225 gives 0.15. Uequiv is their mean, 0.0725/3 = 0.02417, and Bequiv is 8π² times that,
    // 1.9081.
    const std::vector<std::string> first{
        head,
        blanks(15) + "   0.01000" + "          ---(" + "    1.00000    0.00000    0.00000)" + "       0.10000",
        blanks(15) + "   0.04000" + "          ---(" + "    0.00000    1.00000    0.00000)" + "       0.20000",
        blanks(15) + "   0.02250" + "          ---(" + "    0.00000    0.00000    1.00000)" + "       0.15000",
        "               Isotropic temperature factor Uequiv(A**2):   0.0242",
        "               Isotropic temperature factor Bequiv(A**2):   1.9081",
        ""};
    const auto at_head = std::find(r.begin(), r.end(), head);
    ASSERT_NE(at_head, r.end());
    EXPECT_EQ(std::vector<std::string>(at_head, at_head + 7), first);
    // The two records just before the analysis are Fe-style conversions, to B_ij and to Beta.
    EXPECT_EQ(at_head[-2].substr(0, 23), blanks(15) + "B_ij" + "    ");
    EXPECT_EQ(at_head[-1].substr(0, 19), blanks(15) + "Beta");

    const auto second = std::find(at_head + 1, r.end(), head);
    ASSERT_NE(second, r.end());
    // A negative eigenvalue gets no RMS and no opening parenthesis; the warning takes their place.
    // The mean is (0.01-0.04+0.0225)/3 = -0.0025.
    EXPECT_EQ(second[2], blanks(15) + "  -0.04000" + "          --- " + "    0.00000    1.00000    0.00000" +
                             "   -> Matrix U non-positive definite!");
    EXPECT_EQ(second[4], "               Isotropic temperature factor Uequiv(A**2):  -0.0025");
    // The second analysis spans the same seven records and ends the listing.
    EXPECT_EQ(second + 7, r.end());
}

// Whatever the kind of the values, the principal axes of one displacement
// tensor are the same, and their mean is the equivalent isotropic U.
TEST(AtomListing, TensorAnalysisIsTheSameForEveryKindOfValue) {
    const cm::Cell_Type cell = small_cell();
    at::Atom_List_Type l;
    at::allocate_atom_list(3, l);
    const at::Adp6 u{0.0123F, 0.0145F, 0.0167F, 0.0012F, -0.0023F, 0.0004F};
    for (auto& a : l.atoms) {
        a.label = "Fe1";
        a.thermal_type = "aniso";
    }
    l.atoms[0].u_type = "u_ij";
    l.atoms[0].u = u;
    l.atoms[1].u_type = "b_ij";
    l.atoms[1].u = cm::convert_u_b(u);
    l.atoms[2].u_type = "beta";
    l.atoms[2].u = cm::convert_u_betas(u, cell);
    at::atom_uequi_list(cell, l);
    // The expected Uequiv text is formatted exactly as the listing prints it, eight columns with
    // four decimals.
    const std::string ueq = io::format_line(io::Format("(f8.4)"), l.atoms[0].ueq);

    const auto r = records_of([&](int un) { at::write_atom_list(l, 0, un, &cell); });
    std::vector<std::string> uequiv;
    for (const auto& rec : r)
        if (rec.find("Uequiv") != std::string::npos) uequiv.push_back(rec.substr(rec.size() - 8));
    EXPECT_EQ(uequiv, (std::vector<std::string>{ueq, ueq, ueq}));
    // atom_uequi_list stores the b_ij atom's ueq without conversion, so the ratio is 8π². The
    // listing, however, prints the same Uequiv for all three kinds.
    EXPECT_NEAR(l.atoms[1].ueq / l.atoms[0].ueq, 78.95683, 1e-3);  // B values are taken as U
}

// Principal values against cctbx (tools/atom_mod_tensor_reference.py), with
// unit axes and root-mean-square displacements their square roots.
TEST(AtomListing, PrincipalAxesAgreeWithTheReference) {
    std::ifstream in(ZEPT_TEST_DATA "/atoms/tensor_eigenvalues.txt");
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        // Each data line holds three lengths, three angles, six U values and three expected
        // eigenvalues. Empty lines and lines starting with "#" are skipped.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        zept::Vec3f lengths{}, angles{};
        at::Adp6 u{};
        std::array<double, 3> expected{};
        for (float& v : lengths) s >> v;
        for (float& v : angles) s >> v;
        for (float& v : u) s >> v;
        for (double& v : expected) s >> v;
        cm::Cell_Type cell;
        cm::set_crystal_cell(lengths, angles, cell);
        at::Atom_List_Type l;
        at::allocate_atom_list(1, l);
        l.atoms[0].label = "X1";
        l.atoms[0].thermal_type = "aniso";
        l.atoms[0].u_type = "u_ij";
        l.atoms[0].u = u;
        const auto r = records_of([&](int un) { at::write_atom_list(l, 0, un, &cell); });
        ASSERT_GE(r.size(), 7U);
        std::array<double, 3> values{};
        for (std::size_t k = 0; k < 3; ++k) {
            // The three principal-axis records sit six records from the end, followed by Uequiv,
            // Bequiv and an empty record. Columns 15-24 hold the value, 39-71 the axis and 73
            // onward the RMS.
            const std::string& rec = r[r.size() - 6 + k];
            std::istringstream f(rec.substr(15, 10) + " " + rec.substr(39, 33) + " " + rec.substr(73));
            double axis[3], rms = 0;
            f >> values[k] >> axis[0] >> axis[1] >> axis[2] >> rms;
            EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0, 5e-5) << rec;
            EXPECT_NEAR(rms * rms, values[k], 1.2e-5) << rec;
        }
        // The listing's order of the axes need not match the reference order, so both sets are
        // compared sorted.
        std::sort(values.begin(), values.end());
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(values[k], expected[k], 1.5e-5) << line;
        ++cases;
    }
    // Exactly three cases are expected, so a missing or shortened data file fails here instead of
    // passing with no checks.
    EXPECT_EQ(cases, 3);
}
