// The uncertainties the structure builders keep are those of the values
// beside them: U or B turned into betas take their s.u. with them, an
// occupancy scaled to its site takes its s.u. with it.  The writers then
// print the s.u. the file gave, and a QEX file written from a CIF reads back
// into the values and s.u. of the CIF.  Reference values are gemmi's and
// cctbx's.
#include "form_lines.hpp"
#include "table_fixtures.hpp"
#include "unit_records.hpp"
#include "zept_atom_mod.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_molecules.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
namespace at = zept::atom_typedef;
namespace cm = zept::crystal_metrics;
namespace cs = zept::crystallographic_symmetry;
namespace mc = zept::molecular_crystals;
using zept::Vec;

namespace {

constexpr const char* fixture = "sn_ti_rutile_olex2.cif";

struct Structure {
    cm::Cell_Type cell;
    cs::Space_Group_Type spg;
    at::Atom_List_Type atoms;
};

// One site of the reference table: what the builders hold.
struct Site {
    std::string label;
    int mult = 0;
    float occ = 0, occ_su = 0, biso = 0, biso_su = 0;
    Vec<float, 6> beta{}, beta_su{};
    std::array<std::string, 6> u;  // the U texts of the file, "." for an isotropic site
};

std::vector<Site> reference() {
    std::vector<Site> sites;
    for (const auto& row : read_tsv("formats/sn_ti_rutile_reference.tsv")) {
        Site s;
        s.label = row[0];
        s.mult = std::stoi(row[1]);
        s.occ = std::stof(row[2]);
        s.occ_su = std::stof(row[3]);
        s.biso = std::stof(row[4]);
        s.biso_su = std::stof(row[5]);
        for (std::size_t k = 0; k < 6; ++k) {
            s.beta[k] = std::stof(row[6 + k]);
            s.beta_su[k] = std::stof(row[12 + k]);
            s.u[k] = row[18 + k];
        }
        sites.push_back(s);
    }
    return sites;
}

// The structure of a file through the dispatcher, or through the
// molecular-crystal assembly, whose free atoms are the builder's.
Structure read_split(const std::string& path, const char* mode) {
    Structure s;
    readn_set_xtal_structure_split(path, s.cell, s.spg, s.atoms, mode);
    return s;
}

Structure read_molcr(const std::string& path, const char* mode) {
    mc::Molecular_Crystal_Type m;
    readn_set_xtal_structure_molcr(path, m, mode);
    Structure s{m.crystal_cell, m.space_group, {}};
    s.atoms.natoms = m.num_free_atoms;
    s.atoms.atoms = m.free_atoms;
    return s;
}

using Reader = Structure (*)(const std::string&, const char*);
const struct {
    const char* name;
    Reader read;
} readers[] = {{"dispatcher", read_split}, {"molecular crystal", read_molcr}};

// Whether `got` is `want` within `tol`, or within a relative 2e-6 when
// `tol` is 0.
void expect_close(float got, float want, float tol, const std::string& what) {
    EXPECT_NEAR(got, want, tol > 0.0F ? tol : 2e-6F * std::fabs(want) + 1e-9F) << what;
}

// The atoms of a structure against the reference: exactly as built from the
// CIF (`rounding` false), or within what a value and its s.u. written as
// "0.0061(3)" keep of them: a quarter of the s.u., since the last digit
// written is at most half the s.u. and the s.u. has one digit from 2 on.
void expect_sites(const Structure& s, bool rounding) {
    const std::vector<Site> want = reference();
    ASSERT_EQ(s.atoms.natoms, static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Site& w = want[i];
        const at::Atom_Type& a = s.atoms.atoms[i];
        SCOPED_TRACE(w.label);
        ASSERT_EQ(a.label, w.label);
        EXPECT_EQ(a.mult, w.mult);
        const auto tol = [&](float su) { return rounding ? 0.25F * su + 2e-6F : 0.0F; };
        expect_close(a.occ, w.occ, tol(w.occ_su), "occ");
        expect_close(a.occ_std, w.occ_su, tol(w.occ_su), "occ s.u.");
        if (w.u[0] == ".") {
            EXPECT_EQ(a.thermal_type, "isotr");
            expect_close(a.biso, w.biso, tol(w.biso_su), "Biso");
            expect_close(a.biso_std, w.biso_su, tol(w.biso_su), "Biso s.u.");
            continue;
        }
        EXPECT_EQ(a.thermal_type, "aniso");
        EXPECT_EQ(a.u_type, "beta");
        for (std::size_t k = 0; k < 6; ++k) {
            expect_close(a.u[k], w.beta[k], tol(w.beta_su[k]), "beta " + std::to_string(k));
            expect_close(a.u_std[k], w.beta_su[k], tol(w.beta_su[k]), "beta s.u. " + std::to_string(k));
        }
    }
}

// The words of a record.
std::vector<std::string> words(const std::string& record) {
    std::istringstream in(record);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

}  // namespace

// Every builder that reads a CIF holds betas with the s.u. of betas, and
// occupancies in the site form with the s.u. of that form (Sn 0.460(4) on
// 2a of P 42/m n m: occ 0.0575 and s.u. 0.0005, where the s.u. of the file
// once stayed beside the scaled value); an isotropic U gives B and the
// s.u. of B.
TEST(Uncertainties, BuildersKeepThoseOfWhatTheAtomsHold) {
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        init_err_form();
        const Structure s = r.read(formats_data(fixture), "cif");
        ASSERT_FALSE(err_form) << err_form_mess.trimmed();
        EXPECT_EQ(s.spg.number, 136);
        expect_sites(s, false);
    }
}

// The QEX file written from the CIF, with betas as the builder holds them
// or with U again, reads back through every builder of QEX files into the
// values and s.u. of the CIF, as far as the digits written keep them.
TEST(Uncertainties, QexWrittenFromACifReadsBackIntoItsValues) {
    init_err_form();
    const Structure cif = read_split(formats_data(fixture), "cif");
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    for (const bool as_u : {false, true}) {
        Structure out = cif;
        if (as_u)
            for (at::Atom_Type& a : out.atoms.atoms) {
                if (a.thermal_type != "aniso") continue;
                a.u = cm::convert_betas_u(a.u, out.cell);
                a.u_std = cm::convert_betas_u(a.u_std, out.cell);
                a.u_type = "u_ij";
            }
        const std::string path = temp_path("uncertainties.qex");
        zept::io::open_file(41, path, zept::io::Access::replace);
        at::write_qex(41, out.cell, out.spg, out.atoms, "SnTiO2 from Olex2");
        zept::io::close_unit(41);
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(r.name) + (as_u ? ", U_ij written" : ", betas written"));
            init_err_form();
            const Structure back = r.read(path, "qex");
            ASSERT_FALSE(err_form) << err_form_mess.trimmed();
            EXPECT_EQ(back.spg.number, 136);
            expect_sites(back, true);
        }
        std::filesystem::remove(path);
    }
}

// The QEX records of the atoms as built from the CIF give the U of the file
// with its own s.u. beside the betas: "!U_ij" repeats the file's texts.
TEST(Uncertainties, AtomRecordsRepeatTheUncertaintiesOfTheFile) {
    init_err_form();
    const Structure cif = read_split(formats_data(fixture), "cif");
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    const std::vector<std::string> records =
        records_of([&](int unit) { at::write_atoms_qex(cif.atoms, unit, &cif.cell); });
    int checked = 0;
    for (const Site& w : reference()) {
        if (w.u[0] == ".") continue;
        SCOPED_TRACE(w.label);
        std::size_t r = 0;
        while (r < records.size() && (words(records[r]).size() < 2 || words(records[r])[1] != w.label)) ++r;
        ASSERT_LT(r + 2, records.size());
        const std::vector<std::string> beta = words(records[r + 1]);
        const std::vector<std::string> u = words(records[r + 2]);
        ASSERT_EQ(beta.size(), 7U);
        ASSERT_EQ(u.size(), 7U);
        EXPECT_EQ(beta[0], "Beta");
        EXPECT_EQ(u[0], "!U_ij");
        for (std::size_t k = 0; k < 6; ++k) {
            if (w.u[k].find('(') == std::string::npos) continue;
            EXPECT_EQ(u[k + 1], w.u[k]) << k;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8);
}

// The records of one atom with U_11 0.020(3) in cubic cells of 10 and 50 A
// (the s.u. of the betas written were once 5 and 127 times too large).
TEST(Uncertainties, AtomRecordsInLargeCells) {
    const struct Case {
        const char* a;
        const char* beta;  // the first beta written
        const char* u;     // the first U written
    } cases[] = {{"10", "0.0039(6)", "0.020(3)"}, {"50", "0.00016(2)", "0.020(3)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        const Lines l = lines_of({"data_big", cubic_cif_cell(c.a), "_symmetry_space_group_name_H-M 'P 1'", "loop_",
                                  "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                                  "C1 0.1 0.2 0.3", "loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
                                  "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_23",
                                  "_atom_site_aniso_U_13", "_atom_site_aniso_U_12",
                                  "C1 0.020(3) 0.020(3) 0.020(3) 0 0 0"});
        Structure s;
        init_err_form();
        readn_set_xtal_cif(l, last(l), s.cell, s.spg, s.atoms);
        ASSERT_FALSE(err_form) << err_form_mess.trimmed();
        const std::vector<std::string> records =
            records_of([&](int unit) { at::write_atoms_qex(s.atoms, unit, &s.cell); });
        ASSERT_EQ(records.size(), 4U);
        EXPECT_EQ(words(records[2]).at(1), c.beta);
        EXPECT_EQ(words(records[3]).at(1), c.u);
    }
}

// A CIF number with an exponent counts its s.u. in units of the last digit
// of its mantissa, scaled by the exponent: "6.1e0(2)" is 6.1 with 0.2, as
// "6.1(2)" is; "61e-1(2)" too.  The same number written without the exponent,
// its point moved and its s.u. with it ("1.5e3(2)" as "1500(200)"), is the
// oracle, read with the rule of plain numbers; a file of E-format numbers
// reads so in its cell, occupancies and U.
TEST(Uncertainties, CifNumbersWithAnExponentScaleTheirSu) {
    std::mt19937 random(65);
    const auto digits = [&](int n) {
        std::string d(1, static_cast<char>('1' + random() % 9));
        while (static_cast<int>(d.size()) < n) d += static_cast<char>('0' + random() % 10);
        return d;
    };
    for (int k = 0; k < 3000; ++k) {
        const std::string mantissa = digits(1 + static_cast<int>(random() % 6));
        const int decimals = static_cast<int>(random() % (mantissa.size() + 1));
        const int exponent = static_cast<int>(random() % 13) - 6;
        const std::string su = digits(1 + static_cast<int>(random() % 2));
        const std::size_t point = mantissa.size() - static_cast<std::size_t>(decimals);
        std::string word = mantissa.substr(0, point) + (decimals > 0 || random() % 2 ? "." : "") + mantissa.substr(point);
        word.append(random() % 2 ? "e" : "E").append(exponent >= 0 && random() % 2 ? "+" : "");
        word.append(std::to_string(exponent)).append("(").append(su).append(")");
        // The point moved by the exponent: zeros in front, or after the
        // digits and after the s.u.
        const int plain_decimals = decimals - exponent;
        std::string plain = mantissa;
        std::string plain_su = su;
        if (plain_decimals < 0) {
            plain.append(static_cast<std::size_t>(-plain_decimals), '0');
            plain_su.append(static_cast<std::size_t>(-plain_decimals), '0');
        } else if (plain_decimals > 0) {
            if (static_cast<std::size_t>(plain_decimals) >= plain.size())
                plain.insert(0, static_cast<std::size_t>(plain_decimals) - plain.size() + 1, '0');
            plain.insert(plain.size() - static_cast<std::size_t>(plain_decimals), 1, '.');
        }
        plain.append("(").append(plain_su).append(")");
        SCOPED_TRACE(word + " as " + plain);
        float value = 0.0F, s = 0.0F;
        ASSERT_TRUE(detail::number_and_su(word, value, s));
        std::array<float, 1> v{}, expected{};
        int n = 0;
        zept::string_utilities::getnum_std(plain, v, expected, n);
        ASSERT_EQ(n, 1);
        EXPECT_FLOAT_EQ(s, expected[0]);
        EXPECT_FLOAT_EQ(value, v[0]);
    }

    const zept::test::Lines lines = fixture_lines("exponent_su_rietveld.cif");
    int start = 1;
    Vec<float, 6> cell{}, cell_su{};
    read_cif_cell(lines, start, last(lines), cell, &cell_su);
    EXPECT_FLOAT_EQ(cell[0], 5.6402F);
    EXPECT_FLOAT_EQ(cell_su[0], 0.0003F);
    start = 1;
    int natoms = 0;
    at::Atom_List_Type atoms;
    init_err_form();
    read_cif_atom(lines, start, last(lines), natoms, atoms);
    ASSERT_FALSE(err_form) << err_form_mess.trimmed();
    ASSERT_EQ(natoms, 2);
    const at::Atom_Type& na = atoms.atoms[0];
    const at::Atom_Type& cl = atoms.atoms[1];
    EXPECT_FLOAT_EQ(na.biso_std, detail::u_to_b * 0.0004F);
    EXPECT_FLOAT_EQ(cl.occ, 0.987F);
    EXPECT_FLOAT_EQ(cl.occ_std, 0.012F);
    EXPECT_EQ(cl.x_std, (zept::Vec3f{}));
    EXPECT_FLOAT_EQ(cl.u[0], 0.0115F);
    for (std::size_t q = 0; q < 3; ++q) EXPECT_FLOAT_EQ(cl.u_std[q], 0.0007F) << q;
}
