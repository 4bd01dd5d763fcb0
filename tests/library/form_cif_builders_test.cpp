// Structure builders: a refinement summary built into cell, group and atoms
// and checked against an independent reader; data blocks and phases; the
// SHELX-style, PCR and QEX builders; the dispatcher.
#include "form_lines.hpp"
#include "symmetry_fixture.hpp"
#include "table_fixtures.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;
using zept::atom_typedef::Atom_List_Type;
using zept::atom_typedef::Atom_Type;
using zept::crystal_metrics::Cell_Type;
using zept::crystallographic_symmetry::Space_Group_Type;

namespace {

constexpr float u_to_b = 78.95683F;

struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

Structure cif(const Lines& l, std::optional<int> phase = std::nullopt,
              std::optional<std::string_view> frame = std::nullopt) {
    Structure s;
    init_err_form();
    readn_set_xtal_cif(l, last(l), s.cell, s.spg, s.atoms, frame, phase);
    return s;
}

Structure shx(const Lines& l, std::optional<std::string_view> frame = std::nullopt) {
    Structure s;
    init_err_form();
    readn_set_xtal_shx(l, last(l), s.cell, s.spg, s.atoms, frame);
    return s;
}

}  // namespace

TEST(CifBuilder, RefinementSummaryAgreesWithAnIndependentReader) {
    const Structure s = cif(fixture_lines("structure_publish.cif"));
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(s.cell.cell[0], 7.1482F);
    EXPECT_FLOAT_EQ(s.cell.cell_std[0], 0.0002F);
    EXPECT_FLOAT_EQ(s.cell.angles[1], 104.8812F);
    EXPECT_FLOAT_EQ(s.cell.angles_std[1], 0.0011F);
    EXPECT_EQ(s.cell.cart_frame, "A");
    EXPECT_EQ(s.spg.number, 14);
    EXPECT_EQ(s.spg.multiplicity, 4);

    std::ifstream f(formats_data("structure_publish_reference.tsv"));
    std::size_t k = 0;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string label, type;
        float x[3], occ, uiso, u[6], scaled, beta[6];
        int mult = 0;
        in >> label >> type >> x[0] >> x[1] >> x[2] >> occ >> uiso;
        for (float& v : u) in >> v;
        in >> mult >> scaled;
        for (float& v : beta) in >> v;
        ASSERT_LT(k, s.atoms.atoms.size());
        const Atom_Type& a = s.atoms.atoms[k++];
        EXPECT_EQ(a.label, label);
        EXPECT_EQ(a.mult, mult) << label;
        EXPECT_FLOAT_EQ(a.occ, scaled) << label;
        if (u[0] != 0.0F) {
            EXPECT_EQ(a.u_type, "beta") << label;
            for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(a.u[i], beta[i], 2e-6 * std::fabs(beta[i]) + 1e-9) << label;
        } else {
            EXPECT_EQ(a.thermal_type, "isotr") << label;
            EXPECT_FLOAT_EQ(a.biso, u_to_b * uiso) << label;
        }
    }
    EXPECT_EQ(k, 20U);
    EXPECT_EQ(s.atoms.natoms, 20);
}

TEST(CifBuilder, DataBlocksAndPhases) {
    auto block = [](const char* name, const char* a, const char* atom) {
        return std::vector<std::string>{std::string("data_") + name, cubic_cif_cell(a),
                                        "_symmetry_space_group_name_H-M 'P -1'", "loop_", "_atom_site_label",
                                        "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                                        std::string(atom) + " 0.1 0.2 0.3", ""};
    };
    Lines l = lines_of({"data_global", "_cell_length_a 99"});
    for (const auto* b : {"one", "two", "three"})
        for (const auto& t : block(b, b[0] == 'o' ? "5" : b[1] == 'w' ? "6" : "7", b)) l.emplace_back(t);

    Structure s = cif(l);
    EXPECT_FLOAT_EQ(s.cell.cell[0], 5.0F);
    ASSERT_EQ(s.atoms.natoms, 1);
    EXPECT_EQ(s.atoms.atoms[0].label, "one");
    EXPECT_EQ(s.atoms.atoms[0].mult, 2);
    EXPECT_FLOAT_EQ(s.atoms.atoms[0].occ, 1.0F);

    s = cif(l, 3, "C");
    EXPECT_FLOAT_EQ(s.cell.cell[0], 7.0F);
    EXPECT_EQ(s.cell.cart_frame, "C");
    EXPECT_EQ(s.atoms.atoms[0].label, "three");

    // Beyond the blocks (or outside 1 to 20): nothing, and no cell.
    for (int phase : {4, 20, 0, 21}) {
        s = cif(l, phase);
        EXPECT_TRUE(err_form) << phase;
        EXPECT_EQ(err_form_mess.trimmed(),
                  " => No unit cell: no _cell_length_a, _cell_length_b or _cell_length_c in the data block");
        EXPECT_EQ(s.atoms.natoms, 0);
    }

    std::vector<std::string> blocks;
    for (int k = 0; k < 21; ++k) blocks.push_back("data_" + std::to_string(k));
    const Lines many = to_lines(blocks);
    s = cif(many);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess, " => Too many phases in this file ");

    // An error left set by an earlier call stops the builder after the cell.
    init_err_form();
    err_form = true;
    err_form_mess = "earlier";
    Structure t;
    readn_set_xtal_cif(l, last(l), t.cell, t.spg, t.atoms);
    EXPECT_EQ(err_form_mess, "earlier");
    EXPECT_EQ(t.atoms.natoms, 0);
}

TEST(CifBuilder, SymmetryFromSymbolsOrOperators) {
    const std::vector<std::string> head = {"data_x", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7",
                                           "_cell_angle_alpha 90", "_cell_angle_beta 100", "_cell_angle_gamma 90"};
    const std::vector<std::string> atoms = {
        "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
        "_atom_site_U_iso_or_equiv", "_atom_site_occupancy", "Fe1 0 0 0 0.02 1", "O1 0.1 0.2 0.3 0.03 ?",
        "C1 0.2 0.3 0.4 0.01 0.5", "", "loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
        "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
        "_atom_site_aniso_U_23", "C1 0.01 0.02 0.03 0 0.001 0", ""};
    const std::vector<std::string> p21c_ops = {"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,-z'",
                                               "'-x,y+1/2,-z+1/2'", "'x,-y+1/2,z+1/2'", ""};
    auto build = [&](const std::vector<std::string>& symmetry) {
        Lines l;
        for (const auto* part : {&head, &symmetry, &atoms})
            for (const auto& t : *part) l.emplace_back(t);
        return cif(l);
    };

    // The symbol wins over an operator list; the Hall symbol serves without one.
    for (const auto& sym : {std::vector<std::string>{"_symmetry_space_group_name_H-M 'P 1 21/c 1'", "loop_",
                                                      "_symmetry_equiv_pos_as_xyz", "'x,y,z'", ""},
                            std::vector<std::string>{"_symmetry_space_group_name_Hall '-P 2ybc'"}, p21c_ops}) {
        const Structure s = build(sym);
        EXPECT_FALSE(err_form) << sym[0];
        EXPECT_EQ(s.spg.multiplicity, 4) << sym[0];
        ASSERT_EQ(s.atoms.natoms, 3);
        const Atom_Type& fe = s.atoms.atoms[0];
        EXPECT_EQ(fe.mult, 2);
        EXPECT_FLOAT_EQ(fe.occ, 0.5F);
        EXPECT_FLOAT_EQ(fe.biso, u_to_b * 0.02F);
        EXPECT_FLOAT_EQ(s.atoms.atoms[1].occ, 1.0F);  // "?" counts as a full site
        const Atom_Type& c1 = s.atoms.atoms[2];
        EXPECT_FLOAT_EQ(c1.occ, 0.5F);
        EXPECT_EQ(c1.u_type, "beta");
        const auto beta = zept::crystal_metrics::convert_u_betas({0.01F, 0.02F, 0.03F, 0, 0.001F, 0}, s.cell);
        EXPECT_EQ(c1.u, beta);
    }

    const Structure s = build({"_title 'no symmetry'"});
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess, " => No Space Group/No Symmetry information in this file ");
    ASSERT_EQ(s.atoms.natoms, 3);
    EXPECT_FLOAT_EQ(s.atoms.atoms[2].occ, 0.5F);  // read, not converted
    EXPECT_EQ(s.atoms.atoms[2].u_type, "u_ij");
    EXPECT_FLOAT_EQ(s.atoms.atoms[2].u[0], 0.01F);
}

// A symbol as databases and newer programs write it, the file's only
// symmetry, builds the group it means: ICSD's "S" is the first origin of F d
// -3 m (where 0,0,0 is 8a; it was read as the second, where it is 16c), the
// Tables' e-glide symbols the group of the older letter.  A word after the
// symbol that names no setting is refused, and named, by every builder.
TEST(Builders, SymbolsAsDatabasesWriteThemBuildTheGroupTheyMean) {
    struct Case {
        const char* symbol;
        const char* group;  // the record's symbol; empty when refused
        int mult;           // of an atom at 0,0,0
    } cases[] = {
        {"F d -3 m S", "F d -3 m:1", 8}, {"Fd-3mS", "F d -3 m:1", 8}, {"F d -3 m Z", "F d -3 m", 16},
        {"F d -3 m", "F d -3 m", 16},    {"C m c e", "C m c a", 4},   {"C c c e S", "C c c a:1", 4},
        {"P n n n Q", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const std::string sym = c.symbol;
        Structure s =
            cif(lines_of({"data_x", "_cell_length_a 10", "_cell_length_b 10", "_cell_length_c 10", "_cell_angle_alpha 90",
                          "_cell_angle_beta 90", "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M '" + sym + "'",
                          "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                          "_atom_site_fract_z", "Si1 0 0 0"}));
        const std::string cif_error(err_form_mess.trimmed());
        Structure q;
        init_err_form();
        const Lines qex = lines_of({"PHASE_1 x", "Cell 10 10 10 90 90 90", "SPGR " + sym, "ATOM Si1 Si 0 0 0 0.5"});
        readn_set_xtal_qex(qex, last(qex), q.cell, q.spg, q.atoms);
        const std::string qex_error(err_form_mess.trimmed());
        Structure p;
        init_err_form();
        const Lines pcr = lines_of({"! PHASE number: 1", sym + "   <--Space group symbol", "!Nat",
                                    "Si1 SI 0 0 0 0.5 1.0 0 0", "!  a b c alpha beta gamma", "10 10 10 90 90 90"});
        readn_set_xtal_pcr(pcr, last(pcr), p.cell, p.spg, p.atoms);
        const std::string pcr_error(err_form_mess.trimmed());
        for (const Space_Group_Type* g : {&s.spg, &q.spg, &p.spg})
            EXPECT_EQ(g->hm_symbol.trimmed(), *c.group ? c.group : "unknown");
        if (*c.group) {
            ASSERT_EQ(s.atoms.natoms, 1);
            EXPECT_EQ(s.atoms.atoms[0].mult, c.mult);
        } else {
            const std::string why = " The symbol 'P n n n Q' ends in Q, which names no setting";
            EXPECT_EQ(s.spg.multiplicity, 0);
            for (const std::string& e : {cif_error, qex_error, pcr_error}) {
                EXPECT_NE(e.find(why), std::string::npos) << e;
            }
        }
    }
}

// Files as databases and refinement programs write them, against gemmi: the
// operators the file lists make the group (an origin or setting other than
// the symbol's, a symbol no construction reads, all 192 operators of a
// centric F group); B columns, anisotropic B and beta; special positions
// written to four decimals; anisotropic entries matched by whole labels.
namespace {

// The structure gemmi reads from each file of a reference table: the order
// of its group, and per site the multiplicity, the occupancy over the
// site's share of the cell, B iso and the betas.
struct Reference_Site {
    std::string label, kind;
    int mult = 0;
    float occ = 0, biso = 0, beta[6]{};
};
using Reference_Files = std::map<std::string, std::pair<int, std::vector<Reference_Site>>>;

Reference_Files reference_files(const std::string& table) {
    Reference_Files files;
    std::ifstream f(formats_data(table));
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line[0] == '#' ? line.substr(1) : line);
        std::string file;
        in >> file;
        if (line[0] == '#') {
            in >> files[file].first;
            continue;
        }
        Reference_Site site;
        in >> site.label >> site.mult >> site.occ >> site.biso >> site.kind;
        for (float& b : site.beta) in >> b;
        files[file].second.push_back(site);
    }
    return files;
}

void expect_reference(const Reference_Files& files) {
    for (const auto& [file, reference] : files) {
        SCOPED_TRACE(file);
        // Read as a file, each line whole; "name:2" is the second data block.
        const std::size_t colon = file.find(':');
        Structure s;
        readn_set_xtal_structure_split(formats_data(file.substr(0, colon)), s.cell, s.spg, s.atoms, "cif",
                                       colon == std::string::npos ? 1 : std::stoi(file.substr(colon + 1)));
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(s.spg.multiplicity, reference.first);
        ASSERT_EQ(s.atoms.natoms, static_cast<int>(reference.second.size()));
        for (std::size_t k = 0; k < reference.second.size(); ++k) {
            const Reference_Site& want = reference.second[k];
            const Atom_Type& a = s.atoms.atoms[k];
            SCOPED_TRACE(want.label);
            EXPECT_EQ(a.label, want.label);
            EXPECT_EQ(a.mult, want.mult);
            EXPECT_FLOAT_EQ(a.occ, want.occ);
            if (want.kind == "iso") {
                EXPECT_EQ(a.thermal_type, "isotr");
                EXPECT_NEAR(a.biso, want.biso, 1e-6F * want.biso);
            } else {
                EXPECT_EQ(a.thermal_type, "aniso");
                EXPECT_EQ(a.u_type, "beta");
                for (std::size_t i = 0; i < 6; ++i)
                    EXPECT_NEAR(a.u[i], want.beta[i], 2e-6 * std::fabs(want.beta[i]) + 1e-9) << i;
            }
        }
    }
}

}  // namespace

TEST(CifBuilder, DatabaseAndRefinementFilesAgreeWithAnIndependentReader) {
    const Reference_Files files = reference_files("cif_files_reference.tsv");
    ASSERT_EQ(files.size(), 5U);
    expect_reference(files);
    // ICSD's list of F d -3 m origin 1 without its centring: one operator of
    // each of the 48 cosets, whose products bring the F lattice.
    const Structure fd3m = cif(fixture_lines("franklinite_icsd.cif"));
    EXPECT_EQ(fd3m.spg.lattice_letter, "F");
    EXPECT_EQ(fd3m.spg.hm_symbol, "F d -3 m:1");
    // Cl103's anisotropic entry is its own, not Cl101's.
    const Structure cl = cif(fixture_lines("shelxl97_cl_labels.cif"));
    EXPECT_EQ(cl.atoms.atoms[0].label, "Cl101");
    EXPECT_FLOAT_EQ(cl.atoms.atoms[1].ueq, 0.0456F);
    // The B column gives U too.
    const Structure mgb2 = cif(fixture_lines("mgb2_icsd.cif"));
    EXPECT_FLOAT_EQ(mgb2.atoms.atoms[1].ueq, 0.42F / u_to_b);
    EXPECT_FLOAT_EQ(mgb2.atoms.atoms[1].biso_std, 0.02F);
    EXPECT_EQ(mgb2.spg.number, 191);  // the symbol's group holds the listed operators
}

// Layouts of published files, against gemmi: the anisotropic loop before
// the site loop (AMCSD), data names quoted in a change-log text field (COD),
// data names in capitals, the current name of the Hermann-Mauguin item
// with no operator loop (current SHELXL), and a database's symbol alone in
// the Tables' spelling B b m b, which the catalogue writes B A M B.
TEST(CifBuilder, PublishedLayoutsAgreeWithAnIndependentReader) {
    const Reference_Files files = reference_files("published_cif_reference.tsv");
    ASSERT_EQ(files.size(), 5U);
    expect_reference(files);
    EXPECT_EQ(cif(fixture_lines("shelxl_hm_alt.cif")).spg.number, 14);
    const Structure bbmb = cif(fixture_lines("bbmb_symbol_only_database.cif"));
    EXPECT_EQ(bbmb.spg.number, 66);
    EXPECT_EQ(bbmb.spg.hm_symbol, "B a m b");
}

// Files that a reader of lines loses or misreads, against gemmi: names in a
// comment, a quoted value, a text field or as the first part of a longer name
// (COD: the commented-out P 63 m c is not the group of the three operators
// listed); a data_ line in a text field (SHELXL: the anisotropic loop after it
// kept, the second block still block 2); blank and comment lines among the
// names and rows of a loop, a row over two lines, 17 columns and a value
// longer than 20 characters (CRYSTALS); rows longer than 132 characters
// (Olex2, edited); unknown anisotropic values (the site stays isotropic with
// its B); a label repeated for a shared site (AMCSD: the k-th anisotropic row
// of a label is its k-th site); the dotted names.
TEST(CifBuilder, FilesReadByTheGrammarAgreeWithAnIndependentReader) {
    const Reference_Files files = reference_files("grammar_cif_reference.tsv");
    ASSERT_EQ(files.size(), 8U);
    expect_reference(files);
    const Structure p3 = cif(fixture_lines("p3_commented_symbol_cod.cif"));
    EXPECT_FLOAT_EQ(p3.cell.cell[0], 5.0F);
    EXPECT_FLOAT_EQ(p3.cell.cell[2], 7.5F);
    const Structure dotted = cif(fixture_lines("dotted_names_corecif.cif"));
    EXPECT_EQ(dotted.spg.number, 14);
    EXPECT_FLOAT_EQ(dotted.cell.angles_std[1], 0.03F);
    const Structure zno = cif(fixture_lines("zno_aniso_unknown.cif"));
    EXPECT_FLOAT_EQ(zno.atoms.atoms[1].biso_std, 0.04F);
    // Rows cut at 132 characters would leave values that are no whole rows.
    const Structure cut = cif(fixture_lines("long_rows_olex2.cif"));
    EXPECT_TRUE(err_form);
    EXPECT_EQ(cut.atoms.natoms, 0);
}

// Values written every way CIF allows, in the styles of COD (Pnma
// unquoted), ICSD (the symbol in a text field), SHELXL (P21/c and -P2ybc
// unquoted), Olex2 (only the Hall symbol, unquoted), CRYSTALS (P212121
// unquoted over its operators), and a save frame whose cell, symbol and
// sites come before the block's own: each once gave no symmetry, or the
// frame's structure.  Numbers with an empty s.u., as a database export writes
// a cell angle (94.1300()) and Olex2 coordinates (0.540()), occupancies and a
// U of a Ce cluster: the file was refused.  Numbers with a plus sign, as a
// database export writes them ("+4.9134(2)", "+1.31E-2"): the file was
// refused too.
TEST(CifBuilder, ValuesWrittenEveryWayAgreeWithAnIndependentReader) {
    const Reference_Files files = reference_files("values_cif_reference.tsv");
    ASSERT_EQ(files.size(), 9U);
    expect_reference(files);
    const Structure signs = cif(fixture_lines("quartz_plus_signs_database.cif"));
    EXPECT_FLOAT_EQ(signs.cell.cell[2], 5.4052F);
    EXPECT_FLOAT_EQ(signs.cell.cell_std[2], 0.0003F);
    EXPECT_FLOAT_EQ(signs.cell.angles[2], 120.0F);
    EXPECT_FLOAT_EQ(signs.atoms.atoms[0].x_std[0], 0.0001F);
    const Structure database = cif(fixture_lines("cell_angle_empty_su_database.cif"));
    EXPECT_FLOAT_EQ(database.cell.angles[1], 94.13F);
    EXPECT_EQ(database.cell.angles_std[1], 0.0F);
    const Structure cluster = cif(fixture_lines("coordinates_empty_su_olex2.cif"));
    EXPECT_FLOAT_EQ(cluster.atoms.atoms[1].x[0], 0.54F);
    EXPECT_EQ(cluster.atoms.atoms[1].x_std[0], 0.0F);
    EXPECT_FLOAT_EQ(cluster.atoms.atoms[4].x[1], 0.54F);
    EXPECT_EQ(cluster.atoms.atoms[7].x, (zept::Vec3f{0.5F, 0.5F, 0.0F}));
    const Structure olex2 = cif(fixture_lines("p21n_hall_olex2.cif"));
    EXPECT_EQ(olex2.spg.hall_symbol, "-P 2yn");
    EXPECT_EQ(olex2.spg.number, 14);
    const Structure frame = cif(fixture_lines("save_frame_before_items.cif"));
    EXPECT_FLOAT_EQ(frame.cell.cell[0], 4.5937F);
    EXPECT_EQ(frame.spg.number, 136);
}

// Files that break the grammar are refused at the line gemmi names.
TEST(CifBuilder, FilesThatBreakTheGrammarAreRefusedWhereAnIndependentReaderRefusesThem) {
    const auto rows = read_tsv("formats/broken_cif_reference.tsv");
    ASSERT_EQ(rows.size(), 3U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        Structure s;
        readn_set_xtal_structure_split(formats_data(row[0]), s.cell, s.spg, s.atoms, "cif");
        EXPECT_TRUE(err_form);
        const std::string message(err_form_mess.trimmed());
        EXPECT_NE(message.find("on line " + row[1]), std::string::npos) << message;
        EXPECT_EQ(s.atoms.natoms, 0);
    }
}

// What cannot be made into a group is an error, not a group of fewer
// operators.
TEST(CifBuilder, SymmetryThatBuildsNoGroupIsAnError) {
    const std::vector<std::string> atoms = {cubic_cif_cell("5"), "loop_", "_atom_site_label", "_atom_site_fract_x",
                                            "_atom_site_fract_y", "_atom_site_fract_z", "Fe1 0 0 0", ""};
    // A 6 x 6 supercell in P 1, and more operators than a group holds.
    std::vector<std::string> supercell = {"loop_", "_space_group_symop_operation_xyz"};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) supercell.push_back("x+" + std::to_string(i) + "/6,y+" + std::to_string(j) + "/6,z");
    supercell.push_back("");
    std::vector<std::string> overfull = {"loop_", "_space_group_symop_operation_xyz"};
    overfull.insert(overfull.end(), 193, "x,y,z");
    overfull.push_back("");
    struct Case {
        std::vector<std::string> symmetry;
        const char* message;
    } cases[] = {
        {supercell,
         " => The symmetry operators give no space group: The operators generate 36 lattice points: a record holds at "
         "most 12"},
        {overfull,
         " => Symmetry operators: the _space_group_symop_operation_xyz values are 193 operators, more than the 192 a "
         "group holds"},
        {{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "-x,-y,z+1/8", ""},
         " => The symmetry operators give no space group: Operator 2: its translation 0.125 is not a multiple of "
         "1/12, which a record cannot hold"},
        {{"_symmetry_space_group_name_H-M 'P 21/c'", "loop_", "_symmetry_equiv_pos_as_xyz", "see the text", ""},
         " => Symmetry operator not understood: see"},
        {{"_symmetry_space_group_name_H-M 'P21/x'"},
         " => No space group from line 2: The symbol 'P21/x' is neither a space-group symbol of the catalogue nor a "
         "valid Hall symbol"},
        {{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "x-y,x,z", "x,-z,y", ""},
         " => The symmetry operators give no space group: The operators generate no group within the capacity of a "
         "record (192 operators, centrings included)"},
        // P 31 2 1 with the translations of two twofold axes swapped.
        {{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "y,x,-z",
          "x-y,-y,1/3-z", "-x,-x+y,2/3-z", ""},
         " => The symmetry operators listed are not a group: their products give 18 operators"},
        // Eight operators of a lattice with centring (1/4,1/2,3/4), one glide's
        // translation changed: cctbx closes them to 16.
        {{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "x,-y,z+1/2", "x+1/2,y,z+1/2", "x+1/2,-y,z",
          "x+1/4,y+1/2,z+3/4", "x+1/4,-y,z+1/4", "x+3/4,y+1/2,z+1/4", "x+3/4,-y+1/2,z+3/4", ""},
         " => The symmetry operators listed are not a group: their products give 16 operators"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symmetry[0]);
        std::vector<std::string> text = {"data_x"};
        text.insert(text.end(), c.symmetry.begin(), c.symmetry.end());
        text.insert(text.end(), atoms.begin(), atoms.end());
        const Structure s = cif(to_lines(text));
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(s.atoms.natoms, 1);
        EXPECT_EQ(s.atoms.atoms[0].mult, 1);  // not converted
    }
    // A symbol no construction reads, with the operators listed: the list.
    const Structure s = cif(to_lines({"data_x", "_symmetry_space_group_name_H-M 'P2(1)/n'", "loop_",
                                      "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x,-y,-z",
                                      "x-1/2,-y-1/2,z-1/2", atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],
                                      atoms[5], atoms[6]}));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(s.spg.multiplicity, 4);
    EXPECT_EQ(s.atoms.atoms[0].mult, 2);
}

// Operator loops that list a whole group make that group: all 192 operators
// of F d -3 m, the inversion images first, in a file whose symbol the
// construction does not read; and groups whose centring translations belong
// to no conventional lattice.
TEST(CifBuilder, OperatorLoopsThatAreGroups) {
    const Structure spinel = cif(fixture_lines("spinel_cod.cif"));
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(spinel.spg.multiplicity, 192);
    EXPECT_EQ(spinel.spg.num_lattice_points, 4);
    EXPECT_EQ(spinel.spg.lattice_letter, "F");
    // The site multiplicities cctbx gives, from the file's first line.
    std::ifstream in(formats_data("spinel_cod.cif"));
    std::string header;
    std::getline(in, header);
    std::istringstream words(header.substr(header.find("(cctbx):") + 8));
    ASSERT_EQ(spinel.atoms.natoms, 3);
    for (const Atom_Type& a : spinel.atoms.atoms) {
        std::string label, mult;
        words >> label >> mult;
        EXPECT_EQ(a.label, label);
        EXPECT_EQ(a.mult, std::stoi(mult)) << label;
    }

    const std::vector<std::string> atoms = {cubic_cif_cell("5"), "loop_", "_atom_site_label", "_atom_site_fract_x",
                                            "_atom_site_fract_y", "_atom_site_fract_z", "Fe1 0.1 0.2 0.3", ""};
    struct Case {
        std::vector<std::string> ops;
        int lattice_points;
    } cases[] = {
        {{"x,y,z", "x,-y,z+1/2", "x+1/2,y,z+1/2", "x+1/2,-y,z", "x+1/4,y+1/2,z+3/4", "x+1/4,-y+1/2,z+1/4",
          "x+3/4,y+1/2,z+1/4", "x+3/4,-y+1/2,z+3/4"},
         4},
        {{"x,y,z", "-x,y,z", "x,-y,z+1/2", "-x,-y,z+1/2", "x+1/2,y,z", "-x+1/2,y,z", "x+1/2,-y,z+1/2",
          "-x+1/2,-y,z+1/2"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ops[1]);
        std::vector<std::string> text = {"data_x", "loop_", "_space_group_symop_operation_xyz"};
        text.insert(text.end(), c.ops.begin(), c.ops.end());
        text.insert(text.end(), atoms.begin(), atoms.end());
        const Structure s = cif(to_lines(text));
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(s.spg.multiplicity, 8);
        EXPECT_EQ(s.spg.num_lattice_points, c.lattice_points);
        EXPECT_EQ(s.spg.lattice_letter, "Z");
        for (int k = 0; k < 8; ++k) EXPECT_EQ(s.spg.op_symbols[k], c.ops[k]);
        EXPECT_EQ(s.atoms.atoms[0].mult, 8);
    }
}

// A file saved without a final line feed keeps its last line: here its last atom.
TEST(CifBuilder, FileWithoutAFinalLineFeedKeepsItsLastAtom) {
    const Structure s = cif(fixture_lines("no_final_line_feed.cif"));
    EXPECT_FALSE(err_form);
    ASSERT_EQ(s.atoms.natoms, 2);
    EXPECT_EQ(s.atoms.atoms[1].label, "O1");
    EXPECT_EQ(s.atoms.atoms[1].mult, 4);
    EXPECT_FLOAT_EQ(s.atoms.atoms[1].biso, u_to_b * 0.0062F);
}

TEST(ShelxBuilder, InstructionFileIntoAStructure) {
    const Structure s = shx(fixture_lines("shelx_atoms.ins"));
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(s.cell.cell[2], 8.0F);
    EXPECT_FLOAT_EQ(s.cell.cell_std[2], 0.0008F);
    EXPECT_EQ(s.cell.cart_frame, "A");
    EXPECT_EQ(s.spg.multiplicity, 4);
    EXPECT_EQ(s.spg.centre_code, 1);
    ASSERT_EQ(s.atoms.natoms, 11);
    const Atom_Type& c1 = s.atoms.atoms[0];
    EXPECT_EQ(c1.mult, 4);
    EXPECT_EQ(c1.u_type, "beta");
    EXPECT_FLOAT_EQ(c1.ueq, 0.022F);
    EXPECT_FLOAT_EQ(c1.biso, u_to_b * 0.022F);
    const auto beta = zept::crystal_metrics::convert_u_betas({0.021F, 0.022F, 0.023F, 0.003F, -0.002F, 0.001F}, s.cell);
    EXPECT_EQ(c1.u, beta);
    EXPECT_FLOAT_EQ(s.atoms.atoms[3].biso, u_to_b * 0.03F);   // O1, isotropic
    EXPECT_FLOAT_EQ(s.atoms.atoms[3].occ, 0.6F);              // not scaled
    EXPECT_FLOAT_EQ(s.atoms.atoms[8].biso, u_to_b * 0.05F);   // C2, five words: Uiso 0.05
}

// A refined .res file: FVAR with its free variables, restraints and peaks
// give no atoms; atoms continued with "=" are all there.
TEST(ShelxBuilder, ResultFileGivesItsAtomsOnly) {
    const Structure s = shx(fixture_lines("shelxl_peaks.res"));
    EXPECT_FALSE(err_form);
    EXPECT_EQ(s.spg.multiplicity, 4);
    ASSERT_EQ(s.atoms.natoms, 6);
    EXPECT_EQ(s.atoms.atoms[0].label, "CL1");
    EXPECT_EQ(s.atoms.atoms[5].label, "C2");
    for (const Atom_Type& a : s.atoms.atoms) EXPECT_EQ(a.mult, 4) << a.label.trimmed();
    EXPECT_EQ(s.atoms.atoms[1].u_type, "beta");
}

namespace {

// Whether the group holds the operator of `text`, translations compared
// modulo whole cells.
bool holds(const Space_Group_Type& g, std::string_view text) {
    const auto op = symmetry_fixture::op(text);
    for (int k = 0; k < g.multiplicity; ++k)
        if (zept::crystallographic_symmetry::equiv_symop(g.ops[static_cast<std::size_t>(k)], op, "P")) return true;
    return false;
}

}  // namespace

// SYMM texts whose last terms lie beyond the 80th character (runs of blanks,
// as column-aligned and hand-edited files have; two run past 132), on one
// line and going on with " =" after each comma: each builds the group of the
// operator that cctbx and gemmi read from the whole text, never one cut from
// it ("-y,x-y,z" and 70 blanks before "+1/3" once built P 1 with no error).
TEST(ShelxBuilder, LongSymmTextsBuildTheGroupOfTheWholeOperator) {
    int texts = 0;
    for (const auto& row : read_tsv("formats/shelx_symm_reference.tsv")) {
        if (row[0] == "file") continue;
        ++texts;
        const std::string& text = row[0];
        std::vector<std::string> continued = {"SYMM "};
        for (char c : text) {
            continued.back() += c;
            if (c != ',') continue;
            continued.back() += " =";
            continued.emplace_back("   ");
        }
        for (const auto& symm : {std::vector<std::string>{"SYMM " + text}, continued}) {
            SCOPED_TRACE(symm.front());
            std::vector<Text<256>> l = {"TITL long SYMM", "CELL 0.71073 5 5 7 90 90 120", "LATT -1"};
            l.insert(l.end(), symm.begin(), symm.end());
            for (const char* t : {"SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"}) l.emplace_back(t);
            Structure s;
            init_err_form();
            readn_set_xtal_shx(l, static_cast<int>(l.size()), s.cell, s.spg, s.atoms);
            EXPECT_FALSE(err_form) << err_form_mess.trimmed();
            EXPECT_EQ(s.spg.multiplicity, std::stoi(row[2]));
            EXPECT_TRUE(holds(s.spg, row[1])) << row[1];
            EXPECT_EQ(s.atoms.natoms, 1);
        }
    }
    EXPECT_EQ(texts, 12);
}

// A .res file as SHELXL writes it (Q-peaks after END, no final line feed)
// with a SYMM that goes on in the next line past the 80th character and one
// longer than 80 on its line, read from the file: the group of cctbx's
// reader of SHELXL files, and its two atoms.
TEST(ShelxBuilder, ResultFileWithContinuedAndLongSymm) {
    int files = 0;
    for (const auto& row : read_tsv("formats/shelx_symm_reference.tsv")) {
        if (row[0] != "file") continue;
        ++files;
        SCOPED_TRACE(row[1]);
        Structure s;
        readn_set_xtal_structure_split(formats_data(row[1]), s.cell, s.spg, s.atoms, "shx");
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(s.spg.number, std::stoi(row[2]));
        EXPECT_EQ(s.spg.multiplicity, std::stoi(row[3]));
        for (const std::string& op : symmetry_fixture::split(row[4], ';')) EXPECT_TRUE(holds(s.spg, op)) << op;
        ASSERT_EQ(s.atoms.natoms, 2);
        EXPECT_EQ(s.atoms.atoms[0].label, "SI1");
        EXPECT_EQ(s.atoms.atoms[1].label, "O1");
    }
    EXPECT_EQ(files, 1);
}

// A SYMM without an operator, or one whose "=" no line continues, is refused
// with its line, and no group is built from the operators around it (a lone
// SYMM once built P -1 with no error).
TEST(ShelxBuilder, SymmWithoutAnOperatorIsRefusedWithItsLine) {
    const struct Case {
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        {{"TITL x", "CELL 0.71073 5 6 7 90 90 90", "SYMM", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"},
         " => SYMM on line 3 has no operator"},
        {{"TITL x", "CELL 0.71073 5 6 7 90 90 90", "LATT -1", "SYMM -X,1/2+Y,-Z", "SYMM   ! a screw axis", "SFAC C",
          "C1 1 0.1 0.2 0.3 11 0.02"},
         " => SYMM on line 5 has no operator"},
        {{"CELL 0.71073 5 6 7 90 90 90", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "SYMM -X,-Y, ="},
         " => SYMM on line 4 ends in \"=\" and no line continues it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Structure s = shx(to_lines(c.text));
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
        EXPECT_EQ(s.spg.number, 0);
        EXPECT_EQ(s.spg.multiplicity, 0);
        EXPECT_EQ(s.atoms.natoms, 0);
    }
}

// A refined .res file whose title and remarks speak of the cell, the lattice
// and symmetry; free variables over two FVAR lines, tying occupancies (81,
// -81), coordinates (21, -31) and a Uiso (91); fixed values (10.25, 10.05)
// and a comment after an atom.  Values as cctbx's reader of such files
// gives them.
TEST(ShelxBuilder, FreeVariablesFixedValuesAndTitles) {
    const Structure s = shx(fixture_lines("shelxl_free_variables.res"));
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(s.cell.cell[0], 7.1234F);
    EXPECT_FLOAT_EQ(s.cell.angles[1], 101.234F);
    EXPECT_EQ(s.spg.multiplicity, 4);
    struct Want {
        const char* label;
        float x, z, occ, ueq;
    } want[] = {
        {"CL1", 0.12345F, 0.34567F, 1.0F, 0.023451F}, {"O1", 0.5F, 0.5F, 0.5F, 0.030075F},
        {"O2", 0.62345F, 0.5F, 1.0F, 0.03125F},       {"C1", 0.2345F, 0.4567F, 1.0F, 0.018736F},
        {"H1", 0.3456F, 0.4321F, 1.0F, 0.022484F},    {"C3", 0.25F, 0.4F, 1.0F, 0.05F},
        {"C2A", 0.3123F, 0.5567F, 0.75F, 0.028606F},  {"C2B", 0.3323F, 0.5467F, 0.25F, 0.029633F},
    };
    ASSERT_EQ(s.atoms.natoms, 8);
    for (std::size_t k = 0; k < std::size(want); ++k) {
        const Atom_Type& a = s.atoms.atoms[k];
        SCOPED_TRACE(want[k].label);
        EXPECT_EQ(a.label, want[k].label);
        EXPECT_FLOAT_EQ(a.x[0], want[k].x);
        EXPECT_FLOAT_EQ(a.x[2], want[k].z);
        EXPECT_FLOAT_EQ(a.occ, want[k].occ);
        EXPECT_NEAR(a.ueq, want[k].ueq, 1e-6F);
        EXPECT_NEAR(a.biso, u_to_b * want[k].ueq, 1e-4F);
    }
}

namespace {

// Each file of a table of cctbx's reading of SHELX-style files (one row per
// atom: file, label, x, y, z, then what `check` compares) built, its atoms
// in the order of the rows.
template <class Check>
void expect_shelx_reference(const std::string& table, std::size_t nfiles, const Check& check) {
    std::map<std::string, std::vector<std::vector<std::string>>> files;
    for (auto& row : read_tsv(table)) files[row[0]].push_back(row);
    ASSERT_EQ(files.size(), nfiles);
    for (const auto& [file, rows] : files) {
        SCOPED_TRACE(file);
        const Structure s = shx(fixture_lines(file));
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        ASSERT_EQ(s.atoms.natoms, static_cast<int>(rows.size()));
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto& want = rows[k];
            const Atom_Type& a = s.atoms.atoms[k];
            SCOPED_TRACE(want[1]);
            EXPECT_EQ(a.label, want[1]);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.x[i], std::stof(want[2 + i]), 1e-6F);
            check(s, a, want);
        }
    }
}

}  // namespace

// Files in the styles of DSR (a fragment between FRAG and FEND, PART n sof,
// residues), Olex2 (PART n sof, instructions with many numbers, peaks among
// the atoms, no final line feed) and hand-made SHELXL input (atom lines
// that stop after z or after the occupancy): every atom, and only atoms,
// with the occupancy and U that cctbx's reader of such files gives.
TEST(ShelxBuilder, PublishedStylesAgreeWithAnIndependentReader) {
    expect_shelx_reference("formats/shelx_files_reference.tsv", 3,
                           [](const Structure& s, const Atom_Type& a, const std::vector<std::string>& want) {
                               // cctbx gives an occupancy as the nearest fraction within 1e-5.
                               EXPECT_NEAR(a.occ, std::stof(want[5]), 1.5e-5F);
                               EXPECT_NEAR(a.ueq, std::stof(want[6]), 1e-6F);
                               EXPECT_EQ(a.mult, s.spg.multiplicity);
                           });
}

// Atoms on special positions as Olex2 writes them: U23 and U13 fixed as
// 10.0 and -10.0 (once read as +10 and -10 A^2), occupancies 10.25 and
// 10.5, riding hydrogen atoms; and as SHELXL writes them, with SYMM
// instructions that go on in the next line; as cctbx's reader of SHELXL
// files gives them.
TEST(ShelxBuilder, FixedValuesOnSpecialPositionsAgreeWithAnIndependentReader) {
    expect_shelx_reference(
        "formats/shelx_fixed_reference.tsv", 2,
        [](const Structure& s, const Atom_Type& a, const std::vector<std::string>& want) {
            EXPECT_NEAR(a.occ, std::stof(want[5]), 1e-6F);
            EXPECT_EQ(a.mult, std::stoi(want[6]));
            EXPECT_NEAR(a.ueq, std::stof(want[7]), 1e-6F);
            zept::Vec<float, 6> u{};
            for (std::size_t i = 0; i < 6; ++i) u[i] = std::stof(want[8 + i]);
            if (a.thermal_type == "aniso") {
                const auto beta = zept::crystal_metrics::convert_u_betas(u, s.cell);
                for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(a.u[i], beta[i], 1e-7F) << i;
            } else {
                EXPECT_EQ(u, (zept::Vec<float, 6>{}));
            }
        });
}

// A file whose cell does not read (no wavelength, no CELL at all) is an
// error, not atoms in a cell of zeros.
TEST(ShelxBuilder, FileWithoutACellIsAnError) {
    for (const char* head : {"CELL 7.1 8.2 9.3 90 95 90", "TITL x"}) {
        const Structure s = shx(lines_of({head, "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"}));
        EXPECT_TRUE(err_form) << head;
        EXPECT_EQ(err_form_mess.trimmed(),
                  " => No unit cell: no CELL instruction with the wavelength and six constants");
        EXPECT_EQ(s.atoms.natoms, 0);
    }
}

TEST(ShelxBuilder, GeneratorsFromTheLatticeCode) {
    struct Case {
        std::vector<std::string> text;
        const char* lattice;
        int centre;  // 1 acentric, 2 centric
        int multiplicity;
    } cases[] = {
        {{"CELL 1 5 6 7 90 90 90", "LATT 1"}, "P", 2, 2},
        {{"CELL 1 5 6 7 90 90 90", "LATT -1"}, "P", 1, 1},
        {{"CELL 1 5 6 7 90 90 90", "LATT -4", "SYMM -X,-Y,Z", "SYMM 1/4+X,1/4-Y,1/4+Z"}, "F", 1, 16},
        {{"CELL 1 5 6 7 90 90 90", "LATT 5"}, "A", 2, 4},
        {{"CELL 1 5 6 7 90 90 90", "LATT -3"}, "R", 1, 3},
        {{"LATT -1", "CELL 1 5 6 7 90 90 90"}, "P", 2, 2},  // LATT above CELL is not seen: N = 1
    };
    for (const auto& c : cases) {
        const Structure s = shx(to_lines(c.text), "C");
        EXPECT_EQ(s.spg.multiplicity, c.multiplicity) << c.text[1];
        EXPECT_EQ(s.spg.lattice_letter, c.lattice) << c.text[1];
        EXPECT_EQ(s.spg.centre_code, c.centre) << c.text[1];
        EXPECT_EQ(s.cell.cart_frame, "C");
    }
}

// As from a CIF, SYMM and LATT that build no group are an error; the atoms
// are read and left as read.
TEST(ShelxBuilder, SymmetryThatBuildsNoGroupIsAnError) {
    std::vector<std::string> overfull = {"CELL 1 5 6 7 90 90 90", "LATT -1"};
    overfull.insert(overfull.end(), 193, "SYMM X,Y,Z");
    struct Case {
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        {{"CELL 1 5 6 7 90 90 90", "LATT -1", "SYMM X,Y,1/8+Z"},
         " => The symmetry operators give no space group: Operator 1: its translation 0.125 is not a multiple of "
         "1/12, which a record cannot hold"},
        {{"CELL 1 5 6 7 90 90 90", "LATT -1", "SYMM X-Y,X,Z", "SYMM X,-Z,Y"},
         " => The symmetry operators give no space group: The operators generate no group within the capacity of a "
         "record (192 operators, centrings included)"},
        {{"CELL 1 5 6 7 90 90 90", "LATT -1", "SYMM X,Y"},
         " => The symmetry operators give no space group: Operator 1 (X,Y) is not understood: The above operator is "
         "wrong: X,Y"},
        {overfull, " => More SYMM operators than a group holds: at most 192"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text[2]);
        c.text.insert(c.text.end(), {"SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"});
        const Structure s = shx(to_lines(c.text));
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess.trimmed(), c.message);
    }
    const Structure s = shx(to_lines({"CELL 1 5 6 7 90 90 90", "SYMM X,Y,1/8+Z", "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"}));
    ASSERT_EQ(s.atoms.natoms, 1);
    EXPECT_EQ(s.atoms.atoms[0].mult, 1);  // not counted
    EXPECT_FLOAT_EQ(s.atoms.atoms[0].biso, 0.0F);
}

TEST(PcrBuilder, PhasesOfAControlFile) {
    const Lines l = fixture_lines("quartz.pcr");
    Structure s;
    init_err_form();
    readn_set_xtal_pcr(l, last(l), s.cell, s.spg, s.atoms);
    EXPECT_FALSE(err_form);
    EXPECT_FLOAT_EQ(s.cell.cell[2], 5.4052F);
    EXPECT_FLOAT_EQ(s.cell.angles[2], 120.0F);
    EXPECT_EQ(s.cell.cart_frame, "C");
    EXPECT_EQ(s.spg.number, 154);
    ASSERT_EQ(s.atoms.natoms, 2);
    const Atom_Type& si = s.atoms.atoms[0];
    EXPECT_EQ(si.label, "Si1_LONGLA");
    EXPECT_EQ(si.chem_symbol, "SI");
    EXPECT_EQ(si.mult, 3);
    EXPECT_FLOAT_EQ(si.biso, 0.5F);
    EXPECT_FLOAT_EQ(si.occ, 0.5F);
    EXPECT_EQ(si.u_type, "beta");
    EXPECT_EQ(si.thermal_type, "isotr");
    const Atom_Type& o = s.atoms.atoms[1];
    EXPECT_EQ(o.mult, 6);
    EXPECT_EQ(o.thermal_type, "aniso");
    const zept::Vec<float, 6> beta = {0.01F, 0.02F, 0.03F, 0.001F, 0.002F, 0.003F};
    EXPECT_EQ(o.u, beta);

    // Phase 2: its atom line holds four numbers.  The build fails, and
    // leaves no group.
    readn_set_xtal_pcr(l, last(l), s.cell, s.spg, s.atoms, "A", 2);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess, " => Problems reading Atoms on PCR file ");
    EXPECT_FLOAT_EQ(s.cell.cell[0], 5.431F);
    EXPECT_EQ(s.spg.number, 0);
    ASSERT_EQ(s.atoms.natoms, 1);
    EXPECT_EQ(s.atoms.atoms[0].label, "Si");
}

TEST(PcrBuilder, FilesThatDoNotRead) {
    struct Case {
        std::vector<std::string> text;
        const char* message;
    } cases[] = {
        {{"!     a   b   c   alpha   beta   gamma", "5 5 5 90 90 90"}, " => No Phase information was found! "},
        {{"! PHASE number: 1", "!  alpha gamma", "5 5 5 90 90 90 1"},
         " => Problems reading Cell Parameters on PCR file "},
        {{"! PHASE number: 1", "!  alpha gamma", "5 5 5 90 90 90", "  <--Space group symbol"},
         " => Problems reading Space group on PCR file "},
        // Without a cell the atoms would stand in the caller's cell.
        {{"! PHASE number: 1", "P 1  <--Space group symbol"},
         " => No unit cell: no line of a, b, c, alpha, beta, gamma in the phase"},
    };
    for (const auto& c : cases) {
        const Lines l = to_lines(c.text);
        Structure s;
        init_err_form();
        readn_set_xtal_pcr(l, last(l), s.cell, s.spg, s.atoms);
        EXPECT_TRUE(err_form);
        EXPECT_EQ(err_form_mess, c.message);
    }
    std::vector<std::string> markers;
    for (int k = 0; k < 21; ++k) markers.push_back("PHASE number: " + std::to_string(k));
    const Lines many = to_lines(markers);
    Structure s;
    readn_set_xtal_pcr(many, last(many), s.cell, s.spg, s.atoms);
    EXPECT_EQ(err_form_mess, " => Too many phases in this file ");
    readn_set_xtal_pcr(many, 0, s.cell, s.spg, s.atoms);
    EXPECT_EQ(err_form_mess, " => No Phase information was found! ");
}

TEST(QexBuilder, PhasesAndJob) {
    const Lines l = fixture_lines("two_phases.qex");
    Structure s;
    Job_Info_Type job;
    init_err_form();
    readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, &job);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(job.title, " General Job: Zeptlib");  // the TITLE line stands above the phase
    EXPECT_EQ(job.num_phases, 2);
    EXPECT_FLOAT_EQ(s.cell.cell_std[2], 0.001F);
    EXPECT_EQ(s.spg.number, 167);
    ASSERT_EQ(s.atoms.natoms, 2);
    EXPECT_EQ(s.atoms.atoms.size(), 3U);  // room for the atoms of both phases
    EXPECT_EQ(s.atoms.atoms[0].mult, 12);
    EXPECT_FLOAT_EQ(s.atoms.atoms[0].occ, 12.0F / 36.0F);
    EXPECT_FLOAT_EQ(s.atoms.atoms[0].biso, 0.30F);
    EXPECT_EQ(s.atoms.atoms[1].mult, 18);
    EXPECT_FLOAT_EQ(s.atoms.atoms[1].occ, 0.5F);
    EXPECT_EQ(s.atoms.atoms[1].u_type, "beta");

    readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms, "C", 2);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(s.spg.number, 227);
    ASSERT_EQ(s.atoms.natoms, 1);
    EXPECT_FLOAT_EQ(s.atoms.atoms[0].occ, 0.5F);

    // Phase 3: the last line alone holds no cell.
    readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms, std::nullopt, 3);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess, " Bad Cell Parameters...");
}

TEST(QexBuilder, HallSymbolWithAChangeOfBasisReadWhole) {
    // Longer than the 20 characters of a Hermann-Mauguin symbol.
    const Lines l = to_lines({"PHASE_1 Shifted", "Cell 7.231 5.674 12.045 90 99.87 90", "SPGR -P 2ybc (x+1/8,y,z+1/4)",
                              "ATOM O1 O 0.3867 0.1502 0.6563 0.5"});
    Structure s;
    readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms);
    EXPECT_FALSE(err_form) << err_form_mess.trimmed();
    EXPECT_EQ(s.spg.number, 14);
    EXPECT_EQ(s.spg.hall_symbol.trimmed(), "-P 2ybc (x+1/8,y,z+1/4)");
    EXPECT_EQ(s.spg.wyckoff.num_positions, 4);
}

// A cell whose constants close no lattice is an error of every builder, which
// names the constants: angles that give no positive volume (alpha 4, beta 90,
// gamma 45; alpha + beta below gamma; three of 120, a flat cell), lengths
// whose cell has no volume in single precision, and a length or an angle of
// zero or below or an angle of 180 or more (a negative length or such an
// angle builds the mirror image of a cell).  (A number beyond single
// precision is refused as a word, before the cell.)
TEST(Builders, ACellThatClosesNoLatticeIsAnError) {
    using Build = void (*)(const Lines&, Structure&);
    const struct Kind {
        const char* fixture;
        Build build;
        std::vector<std::string> (*file)(const char* constants);
    } kinds[] = {
        {"impossible_cell.cif",
         [](const Lines& l, Structure& s) { readn_set_xtal_cif(l, last(l), s.cell, s.spg, s.atoms); },
         [](const char* c) {
             std::istringstream in(c);
             std::vector<std::string> t{"data_x"};
             for (const char* name : {"length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"}) {
                 std::string v;
                 in >> v;
                 t.push_back(std::string("_cell_") + name + " " + v);
             }
             t.insert(t.end(), {"_symmetry_space_group_name_H-M 'P 1'", "loop_", "_atom_site_label",
                                "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "O1 0.1 0.2 0.3"});
             return t;
         }},
        {"impossible_cell.ins",
         [](const Lines& l, Structure& s) { readn_set_xtal_shx(l, last(l), s.cell, s.spg, s.atoms); },
         [](const char* c) {
             return std::vector<std::string>{std::string("CELL 0.7 ") + c, "SFAC O", "O1 1 0.1 0.2 0.3 11 0.01"};
         }},
        {"impossible_cell.pcr",
         [](const Lines& l, Structure& s) { readn_set_xtal_pcr(l, last(l), s.cell, s.spg, s.atoms); },
         [](const char* c) {
             return std::vector<std::string>{"! PHASE number: 1", "!  a b c alpha beta gamma", c,
                                             "P 1   <--Space group symbol"};
         }},
        {"impossible_cell.qex",
         [](const Lines& l, Structure& s) { readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms); },
         [](const char* c) {
             return std::vector<std::string>{std::string("cell ") + c, "spgr P 1", "ATOM O1 O 0.1 0.2 0.3"};
         }},
    };
    const struct Bad {
        const char* constants;
        const char* message;
    } bad[] = {
        {"5 6 7 60 60 150", " => Impossible cell: 5 6 7 60 60 150 gives no positive volume"},
        {"5 6 7 120 120 120", " => Impossible cell: 5 6 7 120 120 120 gives no positive volume"},
        {"1e20 1e20 1e20 90 90 90", " => Impossible cell: 1e+20 1e+20 1e+20 90 90 90 has no volume in single precision"},
        {"-5 6 7 90 90 90", " => Impossible cell: -5 6 7 90 90 90 has a length or an angle of zero or below"},
        {"0 6 7 90 90 90", " => Impossible cell: 0 6 7 90 90 90 has a length or an angle of zero or below"},
        {"5 6 7 90 -95 90", " => Impossible cell: 5 6 7 90 -95 90 has a length or an angle of zero or below"},
        {"5 6 7 270 90 90", " => Impossible cell: 5 6 7 270 90 90 has an angle of 180 or more"},
        {"5 6 7 90 180 90", " => Impossible cell: 5 6 7 90 180 90 has an angle of 180 or more"},
    };
    for (const Kind& k : kinds) {
        Structure s;
        init_err_form();
        k.build(fixture_lines(k.fixture), s);
        EXPECT_TRUE(err_form) << k.fixture;
        EXPECT_EQ(err_form_mess, " => Impossible cell: 1 1 1 4 90 45 gives no positive volume") << k.fixture;
        for (const Bad& b : bad) {
            init_err_form();
            k.build(to_lines(k.file(b.constants)), s);
            EXPECT_TRUE(err_form) << k.fixture << " " << b.constants;
            EXPECT_EQ(err_form_mess, b.message) << k.fixture;
        }
        // The same file with a cell that closes a lattice builds.
        init_err_form();
        k.build(to_lines(k.file("5 6 7 80 95 100")), s);
        EXPECT_FALSE(err_form) << k.fixture << err_form_mess.trimmed();
        EXPECT_FLOAT_EQ(s.cell.cell[2], 7.0F) << k.fixture;
    }
}

TEST(Dispatcher, ModesAndFileLists) {
    struct Case {
        std::optional<std::string_view> mode;
        const char* file;
        int natoms;
    } cases[] = {
        {"CIF", "structure_publish.cif", 20}, {"cifx", "structure_publish.cif", 20},
        {"shx", "shelx_atoms.ins", 11},       {"Pcr", "quartz.pcr", 2},
        {std::nullopt, "two_phases.qex", 2},  {"   ", "two_phases.qex", 2},
        {"xyz", "two_phases.qex", 2},
    };
    for (const auto& c : cases) {
        Structure s;
        File_List_Type list;
        err_form = true;
        readn_set_xtal_structure_split(formats_data(c.file) + "  ", s.cell, s.spg, s.atoms, c.mode, std::nullopt,
                                       nullptr, &list);
        EXPECT_FALSE(err_form) << c.file;
        EXPECT_EQ(s.atoms.natoms, c.natoms) << c.file;
        EXPECT_EQ(list.nlines, last(fixture_lines(c.file)));
    }

    // The file list holds the file even when the builder fails.
    Structure s;
    File_List_Type list;
    Job_Info_Type job;
    readn_set_xtal_structure_split(formats_data("quartz.pcr"), s.cell, s.spg, s.atoms, "qex", 1, &job, &list);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(list.nlines, last(fixture_lines("quartz.pcr")));

    const std::string missing = formats_data("missing.qex");
    readn_set_xtal_structure_split(missing, s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, &job, &list);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), "The file " + missing + " does not exist");
    EXPECT_EQ(list.nlines, 0);
    EXPECT_EQ(s.atoms.natoms, 0);
    EXPECT_EQ(job.num_patterns, 0);
}

// A file whose values are separated by TABs reads as the same file with
// blanks.
TEST(Dispatcher, TabsSeparateValuesAsBlanksDo) {
    for (const auto& [file, mode] : {std::pair{"structure_publish.cif", "cif"}, {"shelxl_peaks.res", "shx"}}) {
        SCOPED_TRACE(file);
        std::vector<std::string> tabbed;
        std::ifstream in(formats_data(file));
        for (std::string line; std::getline(in, line);) {
            std::string t;
            for (char c : line)
                if (c != ' ') t += c;
                else if (t.empty() || t.back() != '\t') t += '\t';
            tabbed.push_back(t);
        }
        const Temp_Lines_File tabs("tabs.txt", tabbed);
        Structure want, got;
        init_err_form();
        readn_set_xtal_structure_split(formats_data(file), want.cell, want.spg, want.atoms, mode);
        readn_set_xtal_structure_split(tabs.path, got.cell, got.spg, got.atoms, mode);
        EXPECT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(got.cell.cell, want.cell.cell);
        EXPECT_EQ(got.cell.angles, want.cell.angles);
        EXPECT_EQ(got.spg.multiplicity, want.spg.multiplicity);
        ASSERT_EQ(got.atoms.natoms, want.atoms.natoms);
        ASSERT_GT(got.atoms.natoms, 4);
        for (std::size_t k = 0; k < want.atoms.atoms.size(); ++k) {
            const Atom_Type& g = got.atoms.atoms[k];
            const Atom_Type& w = want.atoms.atoms[k];
            EXPECT_EQ(g.label, w.label);
            EXPECT_EQ(g.x, w.x) << w.label.trimmed();
            EXPECT_EQ(g.occ, w.occ) << w.label.trimmed();
            EXPECT_EQ(g.biso, w.biso) << w.label.trimmed();
            EXPECT_EQ(g.u, w.u) << w.label.trimmed();
        }
    }
}

TEST(QexBuilder, FileOfTheQexWriterReadsBack) {
    Structure s = [] {
        Structure w;
        zept::crystal_metrics::set_crystal_cell({5.4309F, 6.1234F, 7.0123F}, {90.0F, 100.0F, 90.0F}, w.cell, "A");
        w.cell.cell_std = {0.0003F, 0.0002F, 0.0F};
        zept::crystallographic_symmetry::set_spacegroup("P 1 21/c 1", w.spg);
        zept::atom_typedef::allocate_atom_list(2, w.atoms);
        w.atoms.atoms[0].label = "Fe1";
        w.atoms.atoms[0].chem_symbol = "Fe";
        w.atoms.atoms[0].x = {0.0F, 0.0F, 0.0F};
        w.atoms.atoms[0].occ = 0.5F;
        w.atoms.atoms[1].label = "O1";
        w.atoms.atoms[1].chem_symbol = "O";
        w.atoms.atoms[1].x = {0.1F, 0.2F, 0.3F};
        w.atoms.atoms[1].occ = 1.0F;
        w.atoms.atoms[1].biso = 0.8F;
        return w;
    }();
    const std::string path = temp_path("written_structure.qex");
    zept::io::open_file(45, path, zept::io::Access::replace);
    zept::atom_typedef::write_qex(45, s.cell, s.spg, s.atoms, "written");
    zept::io::close_unit(45);

    Structure r;
    readn_set_xtal_structure_split(path, r.cell, r.spg, r.atoms);
    std::remove(path.c_str());
    EXPECT_FALSE(err_form);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(r.cell.cell[k], s.cell.cell[k]);
        EXPECT_FLOAT_EQ(r.cell.cell_std[k], s.cell.cell_std[k]);
        EXPECT_FLOAT_EQ(r.cell.angles[k], s.cell.angles[k]);
    }
    EXPECT_EQ(r.spg.number, 14);
    ASSERT_EQ(r.atoms.natoms, 2);
    EXPECT_EQ(r.atoms.atoms[0].mult, 2);
    EXPECT_FLOAT_EQ(r.atoms.atoms[0].occ, 0.5F);
    EXPECT_FLOAT_EQ(r.atoms.atoms[1].biso, 0.8F);
    EXPECT_EQ(r.atoms.atoms[1].label, "O1");
}
