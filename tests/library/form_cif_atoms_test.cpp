// The atom-site and anisotropic loops of a CIF: columns in any order, entries
// over several lines, absent columns and unknown values, symbols from types
// and labels, anisotropic entries matched by label, and the error of a loop
// without coordinates.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::atom_typedef::Atom_List_Type;
using zept::atom_typedef::Atom_Type;

namespace {

constexpr float u_to_b = 78.95683F;

// The atoms of a line array, read from its first line.
struct Read {
    Atom_List_Type list;
    int n = 0;
    int start = 1;
};

Read atoms_of(const Lines& l) {
    Read r;
    init_err_form();
    read_cif_atom(l, r.start, last(l), r.n, r.list);
    return r;
}

}  // namespace

TEST(CifAtoms, SiteAndAnisotropicLoops) {
    const Lines l = fixture_lines("atoms_loops.cif");
    Atom_List_Type list;
    list.natoms = 3;
    int n = -1;
    int start = 1;
    init_err_form();
    read_cif_atom(l, start, last(l), n, list);
    EXPECT_FALSE(err_form);
    ASSERT_EQ(n, 6);
    ASSERT_EQ(list.natoms, 6);
    ASSERT_EQ(list.atoms.size(), 6U);

    const Atom_Type& fe = list.atoms[0];
    EXPECT_EQ(fe.label, "Fe1");
    EXPECT_EQ(fe.chem_symbol, "Fe");
    EXPECT_EQ(fe.sfac_symbol, "Fe2+");
    EXPECT_FLOAT_EQ(fe.x[0], 0.125F);
    EXPECT_FLOAT_EQ(fe.x_std[0], 0.0004F);
    EXPECT_FLOAT_EQ(fe.x[1], 0.25F);
    EXPECT_FLOAT_EQ(fe.x_std[1], 0.0003F);
    EXPECT_FLOAT_EQ(fe.x[2], 0.5F);
    EXPECT_FLOAT_EQ(fe.occ, 1.0F);
    EXPECT_FLOAT_EQ(fe.ueq, 0.0123F);
    EXPECT_EQ(fe.u_type, "u_ij");
    EXPECT_EQ(fe.thermal_type, "aniso");
    EXPECT_FLOAT_EQ(fe.biso, 0.0F);  // an anisotropic atom keeps its Ueq only
    EXPECT_FLOAT_EQ(fe.u[0], 0.011F);
    EXPECT_FLOAT_EQ(fe.u[4], -0.002F);
    EXPECT_FLOAT_EQ(fe.u_std[5], 0.0001F);
    EXPECT_EQ(fe.mult, 1);
    EXPECT_TRUE(fe.active);

    // An entry over two lines, with a comment line between them.
    const Atom_Type& o = list.atoms[1];
    EXPECT_EQ(o.label, "O1");
    EXPECT_EQ(o.chem_symbol, "O");
    EXPECT_EQ(o.sfac_symbol, "O2-");
    EXPECT_FLOAT_EQ(o.x[0], 0.3F);
    EXPECT_FLOAT_EQ(o.occ, 0.5F);
    EXPECT_FLOAT_EQ(o.occ_std, 0.1F);
    EXPECT_FLOAT_EQ(o.ueq, 0.05F);
    EXPECT_FLOAT_EQ(o.biso, u_to_b * 0.05F);
    EXPECT_FLOAT_EQ(o.biso_std, u_to_b * 0.01F);
    EXPECT_EQ(o.thermal_type, "isotr");

    // Unknown values read as 0; the entry of C1 in the anisotropic loop spans two lines.
    const Atom_Type& c1 = list.atoms[2];
    EXPECT_EQ(c1.label, "C1");
    EXPECT_FLOAT_EQ(c1.occ, 0.0F);
    EXPECT_FLOAT_EQ(c1.ueq, 0.0F);
    EXPECT_EQ(c1.thermal_type, "aniso");
    EXPECT_FLOAT_EQ(c1.u[2], 0.023F);
    EXPECT_FLOAT_EQ(c1.u[5], 0.003F);

    // Labels are matched whole: C101B's entry goes to C101B, not to C101A
    // or C10, which share its first characters.
    EXPECT_EQ(list.atoms[3].label, "C10");
    EXPECT_EQ(list.atoms[3].thermal_type, "isotr");
    EXPECT_EQ(list.atoms[4].label, "C101A");
    EXPECT_EQ(list.atoms[4].thermal_type, "isotr");
    EXPECT_EQ(list.atoms[5].label, "C101B");
    EXPECT_EQ(list.atoms[5].thermal_type, "aniso");
    EXPECT_FLOAT_EQ(list.atoms[5].u[0], 0.031F);

    // The bond loop after the anisotropic loop gives no displacement parameters.
    EXPECT_FLOAT_EQ(c1.u[0], 0.021F);
    EXPECT_FLOAT_EQ(fe.u[1], 0.012F);
    EXPECT_EQ(start, 35);  // the entry of Xx1, the last one read
}

TEST(CifAtoms, AbsentColumnsAndSymbolsFromLabels) {
    const Lines l = lines_of({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                              "_atom_site_fract_z", "Cl1 0.1 0.2 0.3", "C12 0.4 0.5 0.6", "Na 0 0 0", "K 1 1 1", ""});
    const auto [list, n, start] = atoms_of(l);
    ASSERT_EQ(n, 4);
    const char* chem[] = {"Cl", "C", "Na", "K"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(list.atoms[k].chem_symbol, chem[k]);
        EXPECT_EQ(list.atoms[k].sfac_symbol, chem[k]);
        EXPECT_FLOAT_EQ(list.atoms[k].occ, 1.0F);
        EXPECT_FLOAT_EQ(list.atoms[k].biso, 0.0F);
        EXPECT_FLOAT_EQ(list.atoms[k].ueq, 0.0F);
    }
    EXPECT_EQ(start, 9);  // the last row
}

TEST(CifAtoms, ColumnsBeyondTheFifteenth) {
    // Sixteen columns: the occupancy stands last.
    std::vector<std::string> text = {"loop_", "_atom_site_label", "_atom_site_U_iso_or_equiv", "_atom_site_fract_x",
                                     "_atom_site_fract_y", "_atom_site_fract_z"};
    for (int k = 0; k < 10; ++k) text.push_back("_atom_site_other_" + std::to_string(k));
    text.push_back("_atom_site_occupancy");
    text.push_back("C1 0.02 0.1 0.2 0.3 a b c d e f g h i j 0.5");
    const auto [list, n, start] = atoms_of(to_lines(text));
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(list.atoms[0].occ, 0.5F);
    EXPECT_FLOAT_EQ(list.atoms[0].ueq, 0.02F);
    EXPECT_FLOAT_EQ(list.atoms[0].x[2], 0.3F);
}

// A row goes on in the lines after its first until every column of the
// loop has its value, as in files kept to 80 characters a line: the rest of
// a row is no atom of its own.  Names of other programs count as columns,
// quoted values are one value.
TEST(CifAtoms, RowsOverSeveralLines) {
    const Lines l = lines_of({"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                              "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                              "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_calc_flag",
                              "_ccdc_atom_site_flag", "_atom_site_disorder_group",
                              "Cl1 Cl 0.1 0.2 0.3 0.021 Uani 1", "  d . .",
                              "H1 H 0.4 0.5", "  0.6 0.030 Uiso 1 calc 'a b' .",
                              "C1 C 0.7 0.8 0.9 0.025 Uani 0.5 d . 1",
                              "loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                              "_atom_site_aniso_U_33", "_atom_site_aniso_U_23", "_atom_site_aniso_U_13",
                              "_atom_site_aniso_U_12", "Cl1 0.011 0.012 0.013", "  0.001 0.002 0.003",
                              "C1 0.021 0.022 0.023 0.004 0.005 0.006"});
    const auto [list, n, start] = atoms_of(l);
    EXPECT_FALSE(err_form);
    ASSERT_EQ(n, 3);
    const char* labels[] = {"Cl1", "H1", "C1"};
    const float z[] = {0.3F, 0.6F, 0.9F};
    const float occ[] = {1.0F, 1.0F, 0.5F};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(list.atoms[k].label, labels[k]);
        EXPECT_FLOAT_EQ(list.atoms[k].x[2], z[k]);
        EXPECT_FLOAT_EQ(list.atoms[k].occ, occ[k]);
    }
    EXPECT_FLOAT_EQ(list.atoms[1].ueq, 0.03F);
    EXPECT_EQ(list.atoms[0].thermal_type, "aniso");
    EXPECT_FLOAT_EQ(list.atoms[0].u[3], 0.003F);  // U12, written last
    EXPECT_FLOAT_EQ(list.atoms[0].u[5], 0.001F);  // U23
    EXPECT_FLOAT_EQ(list.atoms[2].u[0], 0.021F);
}

// The site loop is the loop of a label (or type) and the three coordinates,
// wherever it stands: other loops of "_atom_site_" names, text fields and
// comments that name its items come first in published files.  Data names
// are read in any letter case.
TEST(CifAtoms, SiteLoopFoundByItsDataNames) {
    const std::vector<std::string> sites = {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                            "_atom_site_fract_z", "Si1 0.1 0.2 0.3", "O1 0.4 0.5 0.6", ""};
    const std::vector<std::string> aniso = {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
                                            "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                                            "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                                            "_atom_site_aniso_U_23", "O1 0.011 0.012 0.013 0 0 0.001", ""};
    struct Case {
        const char* what;
        std::vector<std::string> before;
    } cases[] = {
        {"anisotropic loop first", aniso},
        {"text field", {"_cod_depositor_comments", ";", " '_atom_site_fract_x' value '.1' changed to '0.1'",
                        "_atom_site_fract_y 0.2 was read as 0.02", "loop_", ";"}},
        {"comment", {"# _atom_site_fract_x of Si1 corrected"}},
        {"loop of other site items", {"loop_", "_atom_site_type_symbol", "_atom_site_charge", "Si 4", "O -2", ""}},
        {"bond loop", {"loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "Si1 O1", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> text = {"data_x"};
        text.insert(text.end(), c.before.begin(), c.before.end());
        text.insert(text.end(), sites.begin(), sites.end());
        if (c.before != aniso) text.insert(text.end(), aniso.begin(), aniso.end());
        const auto [list, n, start] = atoms_of(to_lines(text));
        EXPECT_FALSE(err_form);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(list.atoms[0].label, "Si1");
        EXPECT_FLOAT_EQ(list.atoms[1].x[2], 0.6F);
        EXPECT_EQ(list.atoms[1].thermal_type, "aniso");
        EXPECT_FLOAT_EQ(list.atoms[1].u[5], 0.001F);
    }

    // Names in capitals, and a text field among the values of a row.
    const auto [list, n, start] = atoms_of(lines_of(
        {"loop_", "_ATOM_SITE_LABEL", "_atom_site_fract_X", "_atom_site_fract_Y", "_atom_site_fract_Z",
         "_Atom_Site_Occupancy", "_atom_site_note", "C1 0.1 0.2 0.3 0.5", ";", "loop_ written in a note", ";",
         "C2 0.4 0.5 0.6 1 .", "loop_", "_ATOM_SITE_ANISO_LABEL", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22",
         "_atom_site_aniso_u_33", "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23",
         "C2 0.021 0.022 0.023 0 0 0"}));
    EXPECT_FALSE(err_form);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(list.atoms[0].occ, 0.5F);
    EXPECT_FLOAT_EQ(list.atoms[1].x[1], 0.5F);
    EXPECT_EQ(list.atoms[1].thermal_type, "aniso");
    EXPECT_FLOAT_EQ(list.atoms[1].u[2], 0.023F);
}

TEST(CifAtoms, LoopWithoutCoordinatesIsAnError) {
    struct Case {
        std::vector<std::string> text;
        int start;  // afterwards
    } cases[] = {
        {{"data_x", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "C1 0.1 0.2"}, 1},
        {{"data_x", "_cell_length_a 5"}, 1},
        // Names outside a loop are items, not columns.
        {{"data_x", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "0 0 0"}, 1},
    };
    for (const auto& c : cases) {
        Lines l;
        for (const auto& t : c.text) l.emplace_back(t);
        Atom_List_Type list;
        list.natoms = 2;
        list.atoms.resize(2);
        int n = 7;
        int start = 1;
        init_err_form();
        read_cif_atom(l, start, last(l), n, list);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), " Error reading atoms: no loop of _atom_site_fract_x, _y and _z");
        EXPECT_EQ(n, 0);
        EXPECT_EQ(list.natoms, 0);
        EXPECT_TRUE(list.atoms.empty());
        EXPECT_EQ(start, c.start);
    }
    // A successful read leaves a failure reported earlier as it was.
    const Lines ok = lines_of({"loop_", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "0 0 0"});
    Atom_List_Type list;
    int n = 0;
    int start = 1;
    read_cif_atom(ok, start, last(ok), n, list);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(err_form);
}

namespace {

// One site of the independent reading of structure_publish.cif.
struct Reference_Site {
    std::string label, type;
    float x[3], occ, uiso, u[6];
};

std::vector<Reference_Site> reference_sites() {
    std::ifstream f(std::string(ZEPT_TEST_DATA) + "/formats/structure_publish_reference.tsv");
    std::vector<Reference_Site> sites;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Reference_Site s;
        in >> s.label >> s.type >> s.x[0] >> s.x[1] >> s.x[2] >> s.occ >> s.uiso;
        for (float& v : s.u) in >> v;
        sites.push_back(s);
    }
    return sites;
}

}  // namespace

TEST(CifAtoms, RefinementSummaryAgreesWithAnIndependentReader) {
    const Lines l = fixture_lines("structure_publish.cif");
    const auto ref = reference_sites();
    ASSERT_EQ(ref.size(), 20U);
    const auto [list, n, start] = atoms_of(l);
    EXPECT_FALSE(err_form);
    ASSERT_EQ(n, static_cast<int>(ref.size()));
    for (std::size_t k = 0; k < ref.size(); ++k) {
        const Atom_Type& a = list.atoms[k];
        const Reference_Site& r = ref[k];
        EXPECT_EQ(a.label, r.label);
        EXPECT_EQ(a.chem_symbol, r.type);
        EXPECT_EQ(a.sfac_symbol, r.type);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a.x[i], r.x[i]) << r.label;
        EXPECT_FLOAT_EQ(a.occ, r.occ) << r.label;
        EXPECT_FLOAT_EQ(a.ueq, r.uiso) << r.label;
        const bool aniso = r.u[0] != 0.0F;
        EXPECT_EQ(a.thermal_type, aniso ? "aniso" : "isotr") << r.label;
        EXPECT_FLOAT_EQ(a.biso, aniso ? 0.0F : u_to_b * r.uiso) << r.label;
        for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a.u[i], r.u[i]) << r.label << " U" << i;
    }
    // Uncertainties, in units of the last decimal written.
    EXPECT_FLOAT_EQ(list.atoms[1].x_std[0], 0.00019F);
    EXPECT_FLOAT_EQ(list.atoms[11].occ_std, 0.009F);
    EXPECT_FLOAT_EQ(list.atoms[19].biso_std, u_to_b * 0.01F);
    EXPECT_FLOAT_EQ(list.atoms[0].u_std[5], 0.00012F);  // U23, written fourth
}
