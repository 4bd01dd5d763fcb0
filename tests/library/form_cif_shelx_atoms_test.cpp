// Atom lines of SHELX-style instruction files: which lines are atoms, the
// continuation of anisotropic atoms, short lines, fixed values, free-variable
// codes and their errors, PART occupancies, fragments and riding hydrogen
// atoms.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::atom_typedef::Atom_List_Type;
using zept::atom_typedef::Atom_Type;

namespace {

zept::crystal_metrics::Cell_Type orthorhombic() {
    zept::crystal_metrics::Cell_Type cell;
    zept::crystal_metrics::set_crystal_cell({5.0F, 6.0F, 8.0F}, {90.0F, 90.0F, 90.0F}, cell);
    return cell;
}

const Atom_Type* find(const Atom_List_Type& list, const char* label) {
    for (const auto& a : list.atoms)
        if (a.label == label) return &a;
    return nullptr;
}

constexpr float u_to_b = 78.95683F;

}  // namespace

TEST(ShelxAtoms, AtomLinesOfAnInstructionFile) {
    const Lines l = fixture_lines("shelx_atoms.ins");
    const std::array<Text<2>, 15> sfac = {"C", "H", "N", "O"};
    const std::array<float, 10> fvar = {0.85F, 0.6F, 0.7F};
    Atom_List_Type list;
    list.natoms = 5;
    init_err_form();
    read_shx_atom(l, 12, 28, 3, fvar, sfac, orthorhombic(), list);
    EXPECT_FALSE(err_form);
    std::vector<std::string> labels;
    for (const auto& a : list.atoms) labels.emplace_back(a.label.trimmed());
    // C4 has a letter for its type, C5 names no SFAC type, C6's continuation
    // holds three numbers, C7 lies beyond the range.
    const std::vector<std::string> want = {"C1", "H1A", "H1B", "O1", "O1B", "N1", "N2LO", "H2", "C2", "C3", "C5"};
    EXPECT_EQ(labels, want);
    ASSERT_EQ(list.natoms, static_cast<int>(want.size()));

    const Atom_Type& c1 = *find(list, "C1");
    EXPECT_EQ(c1.chem_symbol, "C");
    EXPECT_EQ(c1.thermal_type, "aniso");
    EXPECT_EQ(c1.u_type, "u_ij");
    EXPECT_FLOAT_EQ(c1.occ, 1.0F);
    const zept::Vec<float, 6> u = {0.021F, 0.022F, 0.023F, 0.003F, -0.002F, 0.001F};  // 11 22 33 12 13 23
    EXPECT_EQ(c1.u, u);
    EXPECT_FLOAT_EQ(c1.ueq, 0.022F);  // a third of the trace in an orthogonal cell
    EXPECT_FLOAT_EQ(c1.biso, u_to_b * c1.ueq);

    // Riding hydrogen atoms: 1.2 and 1.5 times the Ueq of C1.
    EXPECT_FLOAT_EQ(find(list, "H1A")->ueq, 1.2F * c1.ueq);
    EXPECT_FLOAT_EQ(find(list, "H1A")->biso, u_to_b * 1.2F * c1.ueq);
    EXPECT_FLOAT_EQ(find(list, "H1B")->ueq, 1.5F * c1.ueq);
    EXPECT_EQ(find(list, "H1A")->thermal_type, "isotr");

    // Fixed coordinates (-(10 + p) is a fixed 0, as SHELXL reads it); an
    // occupancy tied to free variable 2 and its complement.
    const Atom_Type& o1 = *find(list, "O1");
    EXPECT_FLOAT_EQ(o1.x[0], 0.5F);
    EXPECT_FLOAT_EQ(o1.x[1], 9.99F);
    EXPECT_FLOAT_EQ(o1.x[2], 0.0F);
    EXPECT_FLOAT_EQ(o1.occ, 0.6F);
    EXPECT_FLOAT_EQ(o1.ueq, 0.03F);
    EXPECT_FLOAT_EQ(o1.biso, 0.0F);  // the builder sets the Biso of isotropic atoms
    EXPECT_FLOAT_EQ(find(list, "O1B")->occ, 0.4F);

    // The complement of free variable 3; an exact multiple of 10 stays.
    EXPECT_FLOAT_EQ(find(list, "N1")->occ, 1.0F - 0.7F);
    EXPECT_FLOAT_EQ(find(list, "N1")->ueq, -0.4F);  // no riding factor
    EXPECT_FLOAT_EQ(find(list, "N2LO")->occ, -20.0F);
    EXPECT_FLOAT_EQ(find(list, "N2LO")->ueq, -6.0F);
    // H2 rides on N1, the nearest atom before it that is no hydrogen, with N1's own Uiso.
    EXPECT_FLOAT_EQ(find(list, "H2")->occ, 0.5F);
    EXPECT_FLOAT_EQ(find(list, "H2")->ueq, -6.0F * 1.5F);

    // Lines that stop after z or after the occupancy: a fixed full
    // occupancy and a Uiso of 0.05.
    const Atom_Type& c2 = *find(list, "C2");
    EXPECT_FLOAT_EQ(c2.occ, 1.0F);
    EXPECT_FLOAT_EQ(c2.ueq, 0.05F);
    EXPECT_EQ(c2.thermal_type, "isotr");
    EXPECT_EQ(c2.u_type, "u_ij");
    EXPECT_FLOAT_EQ(find(list, "C3")->occ, 1.0F);
    EXPECT_FLOAT_EQ(find(list, "C3")->ueq, 0.05F);
    EXPECT_TRUE(find(list, "C5")->chem_symbol.is_blank());

    // The continuation of a line at the end of the range lies outside it.
    read_shx_atom(l, 13, 13, 3, fvar, sfac, orthorhombic(), list);
    ASSERT_EQ(list.natoms, 1);
    EXPECT_EQ(list.atoms[0].u, u);
    // A nine-word line on the last line of the array is no atom.
    ASSERT_EQ(l.size(), 30U);
    read_shx_atom(l, 30, 30, 3, fvar, sfac, orthorhombic(), list);
    EXPECT_EQ(list.natoms, 0);
    EXPECT_TRUE(list.atoms.empty());
}

TEST(ShelxAtoms, LinesThatFitTheTable) {
    struct Case {
        std::vector<std::string> text;
        int atoms;
    } cases[] = {
        // Instructions are no atoms, whatever numbers follow them.
        {{"FVAR 0.85 0.6 0.5 0.3"}, 0},
        {{"UNIT 24 16 8 4"}, 0},
        {{"fvar 0.85 0.6 0.5 0.3"}, 0},
        {{"REM 1 2 3 4 5"}, 0},
        {{"SADI 0.02 0.1 0.2 0.3 0.4"}, 0},
        {{"SUMP 1.0 0.0001 1.0 2 1.0 3"}, 0},
        {{"BASF 0.3412 0.1021 0.0512 0.0213"}, 0},
        {{"MUST 1 0.1 0.2 0.3"}, 0},
        {{"SADI_CF3 0.02 0.1 0.2 0.3"}, 0},           // an instruction by its first four characters
        // Difference-map peaks are no atoms.
        {{"Q1 1 0.1234 0.2345 0.3456 11.00000 0.05 0.32"}, 0},
        {{"Q12 1 0.1 0.2 0.3"}, 0},
        {{"Q 1 0.1 0.2 0.3"}, 1},
        // The atoms end at the reflection data.
        {{"C1 1 0.1 0.2 0.3", "HKLF 4", "C2 1 0.1 0.2 0.3"}, 1},
        {{"END", "C2 1 0.1 0.2 0.3"}, 0},
        {{"C1 1 0.1 0.2 0.3 1 0.05 junk"}, 1},           // the eighth word is not read
        {{"C1 1 0.1 0.2 0.3 1 junk"}, 0},
        {{"C1 C 0.1 0.2 0.3"}, 0},
        {{"C1 1 0.1 0.2"}, 0},
        // A line ending in "=" goes on in the next: twelve values in any
        // split are an anisotropic atom; any other count is none, and the
        // continuation is no line of its own.
        {{"C1 1 0.1 0.2 0.3 1 0.01 0.02 =", "0.03 0.04 0.05 0.06 0.07"}, 0},
        {{"C1 1 0.1 0.2 0.3 1 0.01 0.02 =", "0.03 x 0.05 0.06"}, 0},
        {{"C1 1 0.1 0.2 0.3 1 0.01 0.02 0.03 =", "0.04 0.05 0.06"}, 1},
        {{"C1 1 0.1 0.2 0.3 =", "1 0.01 0.02 0.03 0.04 =", "0.05 0.06"}, 1},
        {{"C1 1 0.1 0.2 0.3 1=", "0.05"}, 1},
        {{"C1 1 0.1 0.2 0.3 1 0.01 0.02 ="}, 0},         // nothing to go on with
        {{"C1 1 0.1 0.2 0.3 1 0.01 0.02 0.03 =", "0.04 0.05"}, 0},
        {{"C1 1 0.1 0.2 0.3 1 2 3 4 5"}, 0},             // ten words
        {{"", "   "}, 0},
    };
    const std::array<Text<2>, 1> sfac = {"C"};
    const std::array<float, 1> fvar = {1.0F};
    for (const auto& c : cases) {
        Lines l;
        for (const auto& t : c.text) l.emplace_back(t);
        Atom_List_Type list;
        read_shx_atom(l, 1, static_cast<int>(l.size()), 1, fvar, sfac, orthorhombic(), list);
        EXPECT_EQ(list.natoms, c.atoms) << c.text[0];
    }
}

// Parameters fixed as 10 + p, or as -(10 + p), as SHELXL reads them
// (iotbx.shelx's strict reader agrees): the boundaries 10.0 and -10.0 once
// read as 10 and -10.
TEST(ShelxAtoms, ValuesFixedAsTenPlusP) {
    struct Case {
        float written;
        float fixed;
    } cases[] = {
        {10.0F, 0.0F}, {-10.0F, 0.0F}, {10.25F, 0.25F}, {10.5F, 0.5F}, {11.0F, 1.0F},
        {14.9F, 4.9F}, {-10.5F, 0.0F}, {-14.9F, 0.0F}, {0.5F, 0.5F},   {-0.5F, -0.5F},
    };
    const std::array<Text<2>, 1> sfac = {"C"};
    const std::array<float, 1> fvar = {1.0F};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string v = std::to_string(c.written);
        // As a coordinate, an occupancy, an isotropic U and the six U of an
        // anisotropic atom.
        const Lines l = lines_of({"C1 1 " + v + " 0.2 0.3 " + v + " " + v,
                                  "C2 1 0.1 0.2 0.3 11 " + v + " " + v + " " + v + " =", v + " " + v + " " + v});
        Atom_List_Type list;
        read_shx_atom(l, 1, 3, 1, fvar, sfac, orthorhombic(), list);
        ASSERT_EQ(list.natoms, 2);
        EXPECT_FLOAT_EQ(list.atoms[0].x[0], c.fixed);
        EXPECT_FLOAT_EQ(list.atoms[0].occ, c.fixed);
        EXPECT_FLOAT_EQ(list.atoms[0].ueq, c.fixed);  // -0.5 rides on no atom before it
        for (float u : list.atoms[1].u) EXPECT_FLOAT_EQ(u, c.fixed);
    }
}

// A refined .res file: instructions with numbers among the atoms, "="
// continuations in the splits SHELXL writes and accepts, and the peaks of
// the difference map after HKLF and END.
TEST(ShelxAtoms, ResultFileWithInstructionsContinuationsAndPeaks) {
    const Lines l = fixture_lines("shelxl_peaks.res");
    const std::array<Text<2>, 15> sfac = {"C", "H", "CL"};
    const std::array<float, 10> fvar = {0.54321F, 0.7321F, 0.5F, 0.25F};
    Atom_List_Type list;
    read_shx_atom(l, 1, last(l), 4, fvar, sfac, orthorhombic(), list);
    std::vector<std::string> labels;
    for (const auto& a : list.atoms) labels.emplace_back(a.label.trimmed());
    EXPECT_EQ(labels, (std::vector<std::string>{"CL1", "CL2", "C1", "H1", "C1'", "C2"}));

    // The record keeps 11 22 33 12 13 23; the file writes 11 22 33 23 13 12.
    const auto expect_u = [](const Atom_Type& a, std::array<float, 6> u) {
        EXPECT_EQ(a.thermal_type, "aniso") << a.label.trimmed();
        for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(a.u[k], u[k]) << a.label.trimmed() << " " << k;
    };
    expect_u(*find(list, "CL1"), {0.0301F, 0.0322F, 0.034F, 0.0021F, 0.0087F, -0.0012F});
    expect_u(*find(list, "CL2"), {0.0402F, 0.0455F, 0.0511F, -0.0045F, 0.0123F, 0.0034F});  // split after U33
    const Atom_Type& c2 = *find(list, "C2");  // split after y and after U23
    EXPECT_FLOAT_EQ(c2.x[2], 0.3333F);
    EXPECT_FLOAT_EQ(c2.occ, 1.0F);
    expect_u(c2, {0.02F, 0.021F, 0.022F, 0.003F, 0.002F, 0.001F});
    EXPECT_FLOAT_EQ(find(list, "C1")->occ, 0.7321F);
    EXPECT_FLOAT_EQ(find(list, "C1'")->occ, 1.0F - 0.7321F);
    EXPECT_FLOAT_EQ(find(list, "H1")->ueq, 1.2F * find(list, "C1")->ueq);
}

// PART n sof gives its occupancy code to the atoms up to the next PART, in
// place of their own; fragment coordinates (FRAG ... FEND) are no atoms.
TEST(ShelxAtoms, PartOccupanciesAndFragments) {
    struct Case {
        std::vector<std::string> text;
        std::vector<std::string> labels;
        std::vector<float> occ;
    } cases[] = {
        {{"PART 1 21", "C1 1 .1 .2 .3 11 0.05", "C2 1 .1 .2 .3", "PART 2 -21", "C3 1 .1 .2 .3 31 0.05", "PART 0",
          "C4 1 .1 .2 .3 31 0.05"},
         {"C1", "C2", "C3", "C4"},
         {0.6F, 0.6F, 0.4F, 0.25F}},
        {{"PART 1 31", "PART 1", "C1 1 .1 .2 .3 21 0.05", "part -1 10.5", "C2 1 .1 .2 .3 11 0.05", "PART 2 0",
          "C3 1 .1 .2 .3 10.25 0.05"},
         {"C1", "C2", "C3"},
         {0.6F, 0.5F, 0.25F}},
        {{"C1 1 .1 .2 .3 11 0.05", "FRAG 17 1 1 1 90 90 90", "C1 1 1.2 0.3 0.4", "C2 1 -0.7 1.1 0.2 11 0.05",
          "FEND", "Frag 17 1 1 1 90 90 90", "C3 1 -1.2 0.3 1.4 =", "  11 0.05", "fend", "C2 1 .2 .3 .4"},
         {"C1", "C2"},
         {1.0F, 1.0F}},
    };
    const std::array<Text<2>, 1> sfac = {"C"};
    const std::array<float, 3> fvar = {1.0F, 0.6F, 0.25F};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text[0]);
        Atom_List_Type list;
        init_err_form();
        read_shx_atom(to_lines(c.text), 1, static_cast<int>(c.text.size()), 3, fvar, sfac, orthorhombic(), list);
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        std::vector<std::string> labels;
        std::vector<float> occ;
        for (const auto& a : list.atoms) {
            labels.emplace_back(a.label.trimmed());
            occ.push_back(a.occ);
            EXPECT_LT(a.x[0], 1.0F) << a.label.trimmed();
        }
        EXPECT_EQ(labels, c.labels);
        ASSERT_EQ(occ.size(), c.occ.size());
        for (std::size_t k = 0; k < occ.size(); ++k) EXPECT_FLOAT_EQ(occ[k], c.occ[k]) << c.labels[k];
    }
}

// A code whose free variable FVAR does not give, in any parameter or in
// PART, and a fragment without its end: errors, and no atoms.
TEST(ShelxAtoms, UndefinedFreeVariablesAndOpenFragmentsAreErrors) {
    const std::string missing = " => Atom O1: free variable ";
    struct Case {
        std::vector<std::string> text;
        std::string message;
    } cases[] = {
        {{"C1 1 0.1 0.2 0.3 11 0.05", "O1 4 0.1 0.2 0.3 31.0 0.05"}, missing + "3 is not on the FVAR line"},
        {{"O1 4 0.1 0.2 0.3 -31.0 0.05"}, missing + "3 is not on the FVAR line"},
        {{"O1 4 0.1 0.2 0.3 30.0 0.05"}, missing + "3 is not on the FVAR line"},
        {{"O1 4 0.1 0.2 0.3 11 41.0"}, missing + "4 is not on the FVAR line"},
        {{"O1 4 0.1 0.2 0.3 11 0.02 0.02 =", "0.02 0.0 0.0 -51.0"}, missing + "5 is not on the FVAR line"},
        {{"O1 4 31.5 0.2 0.3 11 0.05"}, missing + "3 is not on the FVAR line"},
        {{"PART 1 31", "O1 4 0.1 0.2 0.3 11 0.05"}, missing + "3 is not on the FVAR line"},
        {{"O1 4 0.1 0.2 0.3 1E30 0.05"}, " => Atom O1: a code names a free variable that is not on the FVAR line"},
        {{"C1 1 0.1 0.2 0.3", "FRAG 17 1 1 1 90 90 90", "C1 1 1.2 0.3 0.4", "HKLF 4"},
         " => FRAG on line 2 has no FEND: its fragment has no end"},
        {{"FRAG 17 1 1 1 90 90 90", "C1 1 1.2 0.3 0.4"}, " => FRAG on line 1 has no FEND: its fragment has no end"},
    };
    const std::array<Text<2>, 4> sfac = {"C", "H", "N", "O"};
    const std::array<float, 10> fvar = {1.0F, 0.6F};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.back());
        Atom_List_Type list;
        init_err_form();
        read_shx_atom(to_lines(c.text), 1, static_cast<int>(c.text.size()), 2, fvar, sfac, orthorhombic(), list);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(list.natoms, 0);
        EXPECT_TRUE(list.atoms.empty());
    }
}
