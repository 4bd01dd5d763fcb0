// Expansion of atoms over the unit cell.
#include "zept_atom_mod.hpp"

#include "unit_records.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace at = zept::atom_typedef;
namespace cs = zept::crystallographic_symmetry;

namespace {

using zept::test::records_of;

cs::Sym_Op_Type op(zept::Mat3i r, zept::Vec3f t = {}) { return {r, t}; }

constexpr zept::Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr zept::Mat3i bar{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// P -1: the identity and the inversion at the origin.
cs::Space_Group_Type p_bar1() {
    cs::Space_Group_Type g;
    g.lattice_letter = "P";
    g.num_lattice_points = 1;
    g.centre_code = 2;
    g.num_reduced_ops = 1;
    g.multiplicity = 2;
    g.ops[0] = op(one);
    g.ops[1] = op(bar);
    return g;
}

// Twelve translations along a: an atom in a general position has 12 images.
cs::Space_Group_Type twelve_shifts() {
    cs::Space_Group_Type g;
    g.lattice_letter = "P";
    g.centre_code = 1;
    g.num_reduced_ops = 12;
    g.multiplicity = 12;
    for (int k = 0; k < 12; ++k) g.ops[k] = op(one, {static_cast<float>(k) / 12.0F, 0.0F, 0.0F});
    return g;
}

// n translations along a, all of them operators of the conventional cell.
cs::Space_Group_Type shifts(int n) {
    cs::Space_Group_Type g;
    g.lattice_letter = "P";
    g.centre_code = 1;
    g.num_reduced_ops = 1;
    g.multiplicity = n;
    for (int k = 0; k < n; ++k) g.ops[k] = op(one, {static_cast<float>(k) / static_cast<float>(n), 0.0F, 0.0F});
    return g;
}

at::Atom_List_Type one_atom(const char* label, zept::Vec3f x, float occ = 1.0F) {
    at::Atom_List_Type l;
    at::allocate_atom_list(1, l);
    l.atoms[0].label = label;
    l.atoms[0].chem_symbol = "C";
    l.atoms[0].x = x;
    l.atoms[0].occ = occ;
    l.atoms[0].mult = 7;
    return l;
}

// Space groups written by tools/atom_mod_wyckoff_reference.py from cctbx,
// with a point on every Wyckoff position.
struct Site {
    std::string letter;
    int multiplicity = 0;  // tabulated
    int prim = 0;          // images modulo the lattice, primitive choice of operators
    int cell = 0;          // images modulo cell translations, primitive choice
    zept::Vec3f x{};
};
struct Group {
    std::string symbol;
    std::string catalogue_symbol;  // the same setting in the library's catalogue
    cs::Space_Group_Type g;
    std::vector<Site> sites;
};

float fraction(const std::string& s) {
    const auto slash = s.find('/');
    return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

const std::vector<Group>& reference_groups() {
    static const std::vector<Group> groups = [] {
        std::vector<Group> out;
        std::ifstream in(ZEPT_TEST_DATA "/atoms/wyckoff_orbits.txt");
        std::string line;
        int nop = 0;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            if (kind == "group") {
                std::vector<std::string> f;
                std::string item, rest = line.substr(6);
                std::istringstream fs(rest);
                while (std::getline(fs, item, '|')) f.push_back(item);
                Group gr;
                gr.symbol = f[0];
                gr.g.lattice_letter = f[1];
                gr.g.centre_code = std::stoi(f[2]);
                gr.g.num_reduced_ops = std::stoi(f[3]);
                gr.g.num_lattice_points = std::stoi(f[4]);
                gr.g.multiplicity = std::stoi(f[5]);
                gr.catalogue_symbol = f[6];
                out.push_back(gr);
                nop = 0;
            } else if (kind == "op") {
                cs::Sym_Op_Type o;
                for (auto& row : o.rot)
                    for (int& v : row) s >> v;
                for (float& t : o.tr) {
                    std::string q;
                    s >> q;
                    t = fraction(q);
                }
                out.back().g.ops[nop++] = o;
            } else if (kind == "site") {
                Site st;
                s >> st.letter >> st.multiplicity >> st.prim >> st.cell >> st.x[0] >> st.x[1] >> st.x[2];
                out.back().sites.push_back(st);
            }
        }
        return out;
    }();
    return groups;
}

}  // namespace

TEST(AtomExpansion, OperatorCountFollowsCentringAndTheCellAskedFor) {
    cs::Space_Group_Type g;
    g.num_reduced_ops = 4;
    g.multiplicity = 16;
    struct Case { int centre; bool conv; int nops; };
    for (const Case& c : {Case{2, false, 8}, Case{0, false, 4}, Case{1, false, 4}, Case{0, true, 16},
                          Case{2, true, 16}}) {
        g.centre_code = c.centre;
        EXPECT_EQ(at::expansion_ops(g, c.conv), c.nops) << c.centre << c.conv;
    }
    EXPECT_EQ(at::expansion_ops(cs::Space_Group_Type{}, true), 0);  // a failed construction
}

TEST(AtomExpansion, ExtendedListReducesIntoTheCellAndLabelsTheImages) {
    const auto g = p_bar1();
    at::Atom_List_Type a = one_atom("C1", {-0.1F, 0.2F, 0.3F}, 0.5F);
    at::Atom_List_Type c;
    at::atlist1_extencell_atlist2(g, a, c, false);
    ASSERT_EQ(c.natoms, 2);
    ASSERT_EQ(c.atoms.size(), 2U);
    EXPECT_EQ(c.atoms[0].label, "C1");
    EXPECT_NEAR(c.atoms[0].x[0], 0.9F, 1e-6);  // -0.1 + 10 keeps fewer digits
    EXPECT_EQ(c.atoms[0].mult, 7);  // image 1 keeps the atom's own fields
    EXPECT_EQ(c.atoms[1].label, "C1_2");
    EXPECT_NEAR(c.atoms[1].x[0], 0.1F, 1e-6);
    EXPECT_NEAR(c.atoms[1].x[1], 0.8F, 1e-6);
    EXPECT_EQ(c.atoms[1].mult, 1);
    EXPECT_EQ(c.atoms[1].chem_symbol, "C");
    EXPECT_EQ(c.atoms[0].occ + c.atoms[1].occ, 1.0F);
}

TEST(AtomExpansion, ExtendedListAddsOccupancyOnSpecialPositionsAndSkipsInactiveAtoms) {
    at::Atom_List_Type a;
    at::allocate_atom_list(3, a);
    a.atoms[0].label = "Na1";
    a.atoms[0].occ = 0.5F;
    a.atoms[0].occ_std = 0.02F;
    a.atoms[0].x = {0.5F, 0.0F, 0.5F};  // on an inversion centre
    a.atoms[1].label = "Q1";
    a.atoms[1].active = false;
    a.atoms[1].x = {0.1F, 0.1F, 0.1F};
    a.atoms[2].label = "Cl1";
    a.atoms[2].occ = 1.0F;
    a.atoms[2].occ_std = 0.01F;
    a.atoms[2].x = {0.2F, 0.2F, 0.2F};
    at::Atom_List_Type c;
    at::allocate_atom_list(9, c);  // whatever the output held is replaced
    at::atlist1_extencell_atlist2(p_bar1(), a, c, true);
    ASSERT_EQ(c.natoms, 3);
    ASSERT_EQ(c.atoms.size(), 3U);
    EXPECT_EQ(c.atoms[0].label, "Na1");
    EXPECT_EQ(c.atoms[0].occ, 1.0F);
    EXPECT_EQ(c.atoms[0].occ_std, 0.04F);  // the s.u. follows the occupancy
    EXPECT_EQ(c.atoms[1].label, "Cl1");
    EXPECT_EQ(c.atoms[2].label, "Cl1_2");
    EXPECT_EQ(c.atoms[2].occ_std, 0.01F);

    at::Atom_List_Type empty;
    at::atlist1_extencell_atlist2(p_bar1(), empty, c, true);
    EXPECT_EQ(c.natoms, 0);
    EXPECT_TRUE(c.atoms.empty());
}

TEST(AtomExpansion, ExtendedListLabelsBeyondNineImagesAndCutsLongLabels) {
    at::Atom_List_Type a;
    at::allocate_atom_list(2, a);
    a.atoms[0].label = "Ab";
    a.atoms[0].x = {0.01F, 0.0F, 0.0F};
    a.atoms[1].label = "LongLabel1";
    a.atoms[1].x = {0.02F, 0.0F, 0.0F};
    at::Atom_List_Type c;
    at::atlist1_extencell_atlist2(twelve_shifts(), a, c, false);
    ASSERT_EQ(c.natoms, 24);
    EXPECT_EQ(c.atoms[8].label, "Ab_9");
    EXPECT_EQ(c.atoms[9].label, "Ab_10");
    EXPECT_EQ(c.atoms[11].label, "Ab_12");
    EXPECT_EQ(c.atoms[12].label, "LongLabel1");
    EXPECT_EQ(c.atoms[13].label, "LongLabel1");  // "LongLabel1_2" cut to ten characters
}

// Every Wyckoff position of the reference groups: the conventional expansion
// gives the tabulated multiplicity, each image carrying the occupancy of its
// stabiliser; the primitive one gives the images of its operators.
TEST(AtomExpansion, ExtendedListGivesTheWyckoffMultiplicities) {
    const auto& groups = reference_groups();
    ASSERT_EQ(groups.size(), 17U);
    int sites = 0;
    for (const Group& gr : groups) {
        for (const Site& s : gr.sites) {
            const at::Atom_List_Type a = one_atom("M", s.x);
            at::Atom_List_Type c;
            at::atlist1_extencell_atlist2(gr.g, a, c, true);
            EXPECT_EQ(c.natoms, s.multiplicity) << gr.symbol << " " << s.letter;
            const float stabiliser = static_cast<float>(gr.g.multiplicity / s.multiplicity);
            for (const auto& img : c.atoms) EXPECT_EQ(img.occ, stabiliser) << gr.symbol << " " << s.letter;
            at::atlist1_extencell_atlist2(gr.g, a, c, false);
            EXPECT_EQ(c.natoms, s.cell) << gr.symbol << " " << s.letter << " primitive";
            ++sites;
        }
    }
    EXPECT_EQ(sites, 140);
}

TEST(AtomMulti, EmptyListPrintsTheHeadingAndTheClosingRecords) {
    at::Atom_List_Type none;
    at::allocate_atom_list(0, none);
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(1, 1, 0.0F, ac);
    const auto r = records_of([&](int u) { at::multi(u, true, false, p_bar1(), none, ac); });
    EXPECT_EQ(r, (std::vector<std::string>{"", "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ",
                                           "     =========================================== ", "", "", ""}));
    EXPECT_EQ(ac.natoms, 0);
    const auto c = records_of([&](int u) { at::multi(u, true, true, p_bar1(), none, ac); });
    ASSERT_EQ(c.size(), 6U);
    EXPECT_EQ(c[1], "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    EXPECT_EQ(c[2], "     =============================================== ");
}

TEST(AtomMulti, ImagesOfACentrosymmetricGroupWithTheirListing) {
    at::Atom_List_Type a;
    at::allocate_atom_list(2, a);
    a.atoms[0].label = "Na1";
    a.atoms[0].charge = 1.0F;
    a.atoms[1].label = "C1";
    a.atoms[1].x = {-0.1F, 0.2F, 0.3F};
    a.atoms[1].moment = 2.5F;
    a.atoms[1].charge = -0.25F;
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(2, 2, 0.0F, ac);
    const auto r = records_of([&](int u) { at::multi(u, true, false, p_bar1(), a, ac); });
    EXPECT_EQ(a.atoms[0].mult, 1);  // on the inversion centre
    EXPECT_EQ(a.atoms[1].mult, 2);
    ASSERT_EQ(ac.natoms, 3);
    EXPECT_EQ(ac.labels[0], "Na1_1");
    EXPECT_EQ(ac.labels[1], "C1_1");
    EXPECT_EQ(ac.labels[2], "C1_2");
    EXPECT_EQ(ac.xyz[1], (zept::Vec3f{-0.1F, 0.2F, 0.3F}));  // image 1 as stored
    EXPECT_NEAR(ac.xyz[2][0], 0.1F, 1e-6);
    EXPECT_NEAR(ac.xyz[2][1], 0.8F, 1e-6);
    EXPECT_EQ(ac.charge[0], 1.0F);
    EXPECT_EQ(ac.moment[2], 2.5F);
    EXPECT_EQ(ac.charge[2], -0.25F);
    EXPECT_EQ(r, (std::vector<std::string>{
                     "", "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ",
                     "     =========================================== ", "", "",
                     " => Equivalent positions of atom: Na1  ",
                     "       Na1_1     0.00000   0.00000   0.00000   M =  0.000 Q =  1.000", "",
                     " => Equivalent positions of atom: C1   ",
                     "       C1_1     -0.10000   0.20000   0.30000   M =  2.500 Q = -0.250",
                     "       C1_2      0.10000   0.80000   0.70000   M =  2.500 Q = -0.250", "", ""}));
}

TEST(AtomMulti, LabelsOfManyImagesAndTooSmallARecord) {
    at::Atom_List_Type a = one_atom("Ab", {0.001F, 0.0F, 0.0F});
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(1, 192, 0.0F, ac);
    at::multi(6, false, true, shifts(192), a, ac);
    EXPECT_EQ(a.atoms[0].mult, 192);
    ASSERT_EQ(ac.natoms, 192);
    EXPECT_EQ(ac.labels[8], "Ab_9");
    EXPECT_EQ(ac.labels[9], "Ab_10");
    EXPECT_EQ(ac.labels[98], "Ab_99");
    EXPECT_EQ(ac.labels[99], "Ab_**");
    EXPECT_EQ(ac.labels[191], "Ab_**");

    // The primitive choice uses the reduced set alone.
    at::multi(6, false, false, shifts(192), a, ac);
    EXPECT_EQ(a.atoms[0].mult, 1);

    at::Atom_List_Type b = one_atom("LongLabel1", {0.001F, 0.0F, 0.0F});
    at::Atoms_Cell_Type small;
    at::allocate_atoms_cell(1, 3, 0.0F, small);
    at::multi(6, false, true, shifts(12), b, small);
    EXPECT_EQ(b.atoms[0].mult, 12);  // every image counted
    EXPECT_EQ(small.natoms, 3);      // as many stored as there is room for
    EXPECT_EQ(small.labels[2], "LongLabel1");
}

// Modulo the lattice, the images of a Wyckoff position are its multiplicity
// over the lattice points; the primitive choice of a group whose inversion
// centre is off the origin leaves the inversion images out.
TEST(AtomMulti, ImagesGiveTheWyckoffMultiplicities) {
    for (const Group& gr : reference_groups()) {
        for (const Site& s : gr.sites) {
            at::Atom_List_Type a = one_atom("M", s.x);
            at::Atoms_Cell_Type ac;
            at::allocate_atoms_cell(1, gr.g.multiplicity, 0.0F, ac);
            at::multi(6, false, true, gr.g, a, ac);
            EXPECT_EQ(a.atoms[0].mult * gr.g.num_lattice_points, s.multiplicity) << gr.symbol << " " << s.letter;
            EXPECT_EQ(ac.natoms, a.atoms[0].mult);
            at::multi(6, false, false, gr.g, a, ac);
            EXPECT_EQ(a.atoms[0].mult, s.prim) << gr.symbol << " " << s.letter << " primitive";
        }
    }
}

namespace {

// A 10 angstrom cube: 0.25 angstrom is 0.025 of an edge.
zept::crystal_metrics::Cell_Type cube() {
    zept::crystal_metrics::Cell_Type c;
    zept::crystal_metrics::set_crystal_cell({10.0F, 10.0F, 10.0F}, {90.0F, 90.0F, 90.0F}, c);
    return c;
}

at::Atom_List_Type atoms_at(std::initializer_list<zept::Vec3f> xs) {
    at::Atom_List_Type l;
    at::allocate_atom_list(static_cast<int>(xs.size()), l);
    const char* const names[] = {"A1", "A2", "A3", "A4"};
    std::size_t i = 0;
    for (const auto& x : xs) {
        auto& a = l.atoms[i];
        a.label = names[i++];
        a.chem_symbol = "C";
        a.x = x;
        a.occ = 1.0F;
    }
    return l;
}

std::vector<std::string> labels_and_symbols(const at::Atom_List_Type& l) {
    std::vector<std::string> out;
    for (const auto& a : l.atoms) out.push_back(std::string(a.label.trimmed()) + "|" + a.chem_symbol.str());
    return out;
}

}  // namespace

TEST(AtomPeaks, WithoutAtomsEveryPeakIsANewEntry) {
    at::Atom_List_Type none;
    at::allocate_atom_list(0, none);
    const std::vector<zept::Vec<float, 4>> peaks{{0.0F, 0.0F, 0.0F, 3.5F}, {0.1F, 0.2F, 0.3F, 1.25F}};
    at::Atom_List_Type b;
    at::merge_atoms_peaks(cube(), none, 2, peaks, p_bar1(), b);
    ASSERT_EQ(b.natoms, 2);
    EXPECT_EQ(labels_and_symbols(b), (std::vector<std::string>{"Pk_1|**", "Pk_2|**"}));
    EXPECT_EQ(b.atoms[0].mult, 1);  // on the inversion centre
    EXPECT_EQ(b.atoms[1].mult, 2);
    EXPECT_EQ(b.atoms[1].occ, 1.25F);
    EXPECT_EQ(b.atoms[1].x, (zept::Vec3f{0.1F, 0.2F, 0.3F}));
    EXPECT_TRUE(b.atoms[1].active);
    EXPECT_EQ(b.atoms[1].u_type, "none");
}

TEST(AtomPeaks, PeaksOnAtomsMarkThemAndTheOthersFollow) {
    const at::Atom_List_Type a = atoms_at({{0.1F, 0.1F, 0.1F}, {0.3F, 0.3F, 0.3F}, {0.6F, 0.6F, 0.6F}});
    // Peak 1 is the inversion image of a point 0.2 angstrom from atom 2.
    const std::vector<zept::Vec<float, 4>> peaks{{-0.3F, -0.3F, -0.32F, 2.0F}, {0.8F, 0.1F, 0.5F, 1.0F}};
    at::Atom_List_Type b;
    at::allocate_atom_list(7, b);
    at::merge_atoms_peaks(cube(), a, 2, peaks, p_bar1(), b);
    EXPECT_EQ(labels_and_symbols(b), (std::vector<std::string>{"A2| 1", "A1|C ", "A3|C ", "Pk_4|**"}));
    EXPECT_EQ(b.atoms[0].x, a.atoms[1].x);
    EXPECT_EQ(b.atoms[3].occ, 1.0F);
}

TEST(AtomPeaks, SharedAndRepeatedPeaks) {
    // Atoms 1 and 2 both lie within reach of peak 1; atom 3 of peaks 2 and 3.
    const at::Atom_List_Type a = atoms_at({{0.5F, 0.5F, 0.5F}, {0.5F, 0.5F, 0.52F}, {0.2F, 0.2F, 0.2F}});
    const std::vector<zept::Vec<float, 4>> peaks{
        {0.5F, 0.5F, 0.51F, 1.0F}, {0.2F, 0.2F, 0.21F, 1.0F}, {0.2F, 0.21F, 0.2F, 1.0F}, {0.9F, 0.9F, 0.9F, 1.0F}};
    at::Atom_List_Type b;
    at::merge_atoms_peaks(cube(), a, 4, peaks, p_bar1(), b);
    EXPECT_EQ(labels_and_symbols(b),
              (std::vector<std::string>{"A1| 1", "A2| 1", "A3| 3", "Pk_4|**", "Pk_5|**"}));
    EXPECT_EQ(b.atoms[3].x[1], 0.2F);   // peak 2, which no atom points to
    EXPECT_EQ(b.atoms[4].x[0], 0.9F);   // peak 4
}

// An atom and a peak 0.2 angstrom apart across a cell face are one site.
TEST(AtomPeaks, PeaksMatchAcrossCellFaces) {
    const at::Atom_List_Type a = atoms_at({{0.99F, 0.5F, 0.5F}});
    const std::vector<zept::Vec<float, 4>> peaks{{0.01F, 0.5F, 0.5F, 1.0F}};
    at::Atom_List_Type b;
    at::merge_atoms_peaks(cube(), a, 1, peaks, p_bar1(), b);
    EXPECT_EQ(labels_and_symbols(b), (std::vector<std::string>{"A1| 1"}));

    // A count beyond the peaks given reads no further.
    at::merge_atoms_peaks(cube(), a, 9, peaks, p_bar1(), b);
    EXPECT_EQ(b.natoms, 1);
}

// The same expansions over groups built by the library from their catalogue
// symbols: every operator gives the tabulated multiplicity of each Wyckoff
// position, and modulo the lattice its share per lattice point.
TEST(AtomExpansion, BuiltGroupsGiveTheWyckoffMultiplicities) {
    for (const Group& gr : reference_groups()) {
        cs::Space_Group_Type g;
        cs::set_spacegroup(gr.catalogue_symbol, g);
        ASSERT_EQ(g.multiplicity, gr.g.multiplicity) << gr.catalogue_symbol;
        for (const Site& s : gr.sites) {
            at::Atom_List_Type a = one_atom("M", s.x);
            at::Atom_List_Type c;
            at::atlist1_extencell_atlist2(g, a, c, true);
            EXPECT_EQ(c.natoms, s.multiplicity) << gr.catalogue_symbol << " " << s.letter;
            at::Atoms_Cell_Type ac;
            at::allocate_atoms_cell(1, g.multiplicity, 0.0F, ac);
            at::multi(6, false, true, g, a, ac);
            EXPECT_EQ(a.atoms[0].mult * g.num_lattice_points, s.multiplicity)
                << gr.catalogue_symbol << " " << s.letter;
        }
    }
}

// A special position written to four decimals (boron of MgB2 at 0.3333,
// 0.6667, 1/2 in P 6/m m m) has its two images, each with the whole
// occupancy of the site, as the builders' multiplicity says.
TEST(AtomExpansion, SpecialPositionsWrittenToFourDecimals) {
    cs::Space_Group_Type g;
    cs::set_spacegroup("P 6/m m m", g);
    at::Atom_List_Type a = one_atom("B1", {0.3333F, 0.6667F, 0.5F}, 2.0F / 24.0F);
    at::Atom_List_Type c;
    at::atlist1_extencell_atlist2(g, a, c, true);
    ASSERT_EQ(c.natoms, 2);
    for (const auto& image : c.atoms) EXPECT_FLOAT_EQ(image.occ, 1.0F);
    at::Atoms_Cell_Type ac;
    at::allocate_atoms_cell(1, g.multiplicity, 0.0F, ac);
    at::multi(6, false, true, g, a, ac);
    EXPECT_EQ(a.atoms[0].mult, 2);
    EXPECT_EQ(ac.natoms, 2);
}
