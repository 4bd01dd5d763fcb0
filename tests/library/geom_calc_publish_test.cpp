// The geometry a crystallographer publishes from the table with
// uncertainties: the listing, the restraint file and the CIF block write
// every label, value, site code and line whole, and the CIF block reads
// back through the CIF grammar with every value a number and its s.u.
#include "scratch_dir.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

struct Atom {
    std::string label;
    Vec3f x, s;
};

struct Structure {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
};

Structure structure(std::string_view group, const Vec3f& len, const Vec3f& ang, const std::vector<Atom>& atoms) {
    Structure f;
    crystal_metrics::set_crystal_cell(len, ang, f.cell, "A");
    crystallographic_symmetry::set_spacegroup(group, f.spg);
    atom_typedef::allocate_atom_list(static_cast<int>(atoms.size()), f.atoms);
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        f.atoms.atoms[k].label = atoms[k].label;
        f.atoms.atoms[k].x = atoms[k].x;
        f.atoms.atoms[k].x_std = atoms[k].s;
    }
    return f;
}

// The three outputs of one call, the CIF block after the caller's data_ line.
struct Written {
    std::vector<std::string> listing, restraints, cif;
};
Written written(const Structure& f, float dmax, float dangl) {
    test::Scratch_Dir dir(std::filesystem::temp_directory_path() / "zept_geom_publish");
    Written w;
    io::open_file(47, "geometry.cif", io::Access::replace);
    io::write_fmt(47, io::Format("(a)"), "data_geometry");
    w.listing = test::records_of([&](int u) { calc_dist_angle_sigma(dmax, dangl, f.cell, f.spg, f.atoms, u, 46, 47); });
    io::close_unit(47);
    EXPECT_FALSE(err_geom) << err_geom_mess.trimmed();
    w.restraints = test::file_records("ZEPT_Restraints.tpcr");
    w.cif = test::file_records("geometry.cif");
    return w;
}

// The CIF block through the library's own CIF grammar.
struct Cif_Rows {
    std::vector<std::vector<std::string>> bonds, angles;
    std::string hm, hall;
};
Cif_Rows read_back(const std::vector<std::string>& cif) {
    std::vector<Text<256>> lines(cif.begin(), cif.end());
    const io_formats::detail::Cif_Text text(lines, 1, static_cast<int>(lines.size()));
    EXPECT_EQ(text.fault, "");
    const io_formats::detail::Cif_Block block(text);
    Cif_Rows rows;
    auto loop = [&](std::string_view name, std::vector<std::vector<std::string>>& out) {
        std::size_t column = 0;
        const int l = io_formats::detail::find_column(block, name, column);
        if (l < 0) return;
        const io_formats::detail::Cif_Loop& lp = text.loops[static_cast<std::size_t>(l)];
        EXPECT_EQ(io_formats::detail::loop_fault(text, lp), "");
        for (std::size_t v = lp.values; v + lp.columns() <= lp.end; v += lp.columns()) {
            out.emplace_back();
            for (std::size_t c = 0; c < lp.columns(); ++c)
                out.back().push_back(io_formats::detail::value_text(text.tokens[v + c]));
        }
    };
    loop("_geom_bond_distance", rows.bonds);
    loop("_geom_angle", rows.angles);
    auto item = [&](std::string_view name) {
        const std::size_t at = io_formats::detail::find_item(block, name);
        const io_formats::detail::Cif_Token* v = at == std::string::npos ? nullptr : io_formats::detail::item_value(block, at);
        return v ? io_formats::detail::value_text(*v) : std::string();
    };
    rows.hm = item("_symmetry_space_group_name_H-M");
    rows.hall = item("_symmetry_space_group_name_Hall");
    return rows;
}

// A value of the loops: a number and its s.u., as CIF reads them, and the
// unit of its last digit.
struct Number {
    float value = 0, su = 0;
    double unit = 1;
};
Number number(const std::string& text) {
    Number n;
    EXPECT_TRUE(io_formats::detail::number_and_su(text, n.value, n.su)) << "'" << text << "' is no number";
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        n.unit = std::pow(10.0, -static_cast<double>(text.find_first_not_of("0123456789", point + 1) == std::string::npos
                                                         ? text.size() - point - 1
                                                         : text.find_first_not_of("0123456789", point + 1) - point - 1));
    return n;
}

std::size_t count_with(const std::vector<std::string>& lines, std::string_view part) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

// The count a line of the restraint file that begins with `heading` gives;
// -1 without one.
int total(const std::vector<std::string>& lines, std::string_view heading) {
    for (const std::string& l : lines)
        if (l.rfind(heading, 0) == 0) return std::stoi(l.substr(heading.size()));
    ADD_FAILURE() << "no line " << heading;
    return -1;
}

}  // namespace

// Labels of up to ten characters, values whose s.u. is small enough to need
// more than twelve characters, and neighbours five cells away: every output
// holds them whole (they were cut to four or five characters, to twelve, and
// written with a "*" for the translation), and the CIF block reads back with
// each value the number and s.u. of the table.
TEST(GeomPublish, LabelsValuesAndSiteCodesAreWrittenWhole) {
    const Structure f = structure("P 1", {1.2F, 20.0F, 21.0F}, {90, 90, 90},
                                  {{"C123456789", {0.95F, 0.2F, 0.3F}, {5e-7F, 5e-7F, 5e-7F}},
                                   {"O1_ab", {0.05F, 0.26F, 0.3F}, {5e-7F, 5e-7F, 5e-7F}},
                                   {"N1", {0.95F, 0.2F, 0.36F}, {0, 0, 0}}});
    const Written w = written(f, 6.1F, 1.6F);

    // The listing: names and values whole, in their columns where they fit.
    EXPECT_EQ(count_with(w.listing, "(C123456789)-(O1_ab): 1.614435(11)   ( 0  , 0  , 0  )"), 1U);
    EXPECT_EQ(count_with(w.listing, "(C123456789)-( N1  ): 1.260000(11)   ( 0  , 0  , 0  )"), 1U);
    EXPECT_EQ(count_with(w.listing, " d12 = 1.205985(14)    d23 = 1.260000(11)    d13 = 1.744133(10)"), 1U);
    EXPECT_EQ(count_with(w.listing, "    (O1_ab)-(C123456789)-( N1  ): 90.0000(8) "), 1U);

    // The restraint file: whole labels, and the site code of the translation
    // (5, 0, 0) in a form that reads back.
    EXPECT_EQ(count_with(w.restraints, "DFIX   5.06423  0.00000  C123456789  O1_ab_1.10_5_5"), 1U);
    EXPECT_EQ(count_with(w.restraints, "  C123456789  O1_ab    1   0.00000   0.00000   0.00000      1.6144 0.0000"), 1U);
    EXPECT_EQ(count_with(w.restraints, "C123456789 O1_ab  N1    1   1   1.0000"), 1U);

    // The CIF block: the symbols without padding, and every row with its
    // labels, its value as a number with the table's s.u., and its code.
    const Cif_Rows rows = read_back(w.cif);
    EXPECT_EQ(rows.hm, "P 1");
    EXPECT_EQ(rows.hall, "P 1");
    const Coordination_Type& c = coord_info;
    ASSERT_EQ(static_cast<int>(rows.bonds.size()), c.neighbour_count[0] + c.neighbour_count[1] + c.neighbour_count[2]);
    std::size_t r = 0;
    for (std::size_t i = 0; i < 3; ++i)
        for (int n = 0; n < c.neighbour_count[i]; ++n, ++r) {
            const std::size_t e = c.nb(i, static_cast<std::size_t>(n));
            const std::vector<std::string>& row = rows.bonds[r];
            ASSERT_EQ(row.size(), 5U);
            EXPECT_EQ(row[0], f.atoms.atoms[i].label.trimmed());
            EXPECT_EQ(row[1], f.atoms.atoms[static_cast<std::size_t>(c.neighbour_index[e] - 1)].label.trimmed());
            const Number d = number(row[2]);
            // To the last digit written, and the rounding of single precision.
            EXPECT_NEAR(d.value, c.neighbour_distance[e], d.unit / 2 + 1e-6 * d.value) << row[2];
            EXPECT_NEAR(d.su, c.neighbour_sigma[e], d.unit / 2 + 1e-6 * d.value) << row[2];
        }
    const auto bond = [&](std::string_view a, std::string_view b, std::string_view code) {
        return std::count_if(rows.bonds.begin(), rows.bonds.end(), [&](const std::vector<std::string>& row) {
            return row[0] == a && row[1] == b && row[3] == code;
        });
    };
    EXPECT_EQ(bond("C123456789", "C123456789", "1_10_5_5"), 1);
    EXPECT_EQ(bond("C123456789", "C123456789", "1_055"), 1);
    EXPECT_EQ(bond("C123456789", "O1_ab", "."), 1);
    EXPECT_EQ(bond("O1_ab", "C123456789", "1_055"), 1);
    ASSERT_FALSE(rows.angles.empty());
    for (const std::vector<std::string>& row : rows.angles) {
        ASSERT_EQ(row.size(), 7U);
        const Number a = number(row[3]);
        EXPECT_TRUE(a.value > 0.0F && a.value <= 180.0F) << row[3];
    }
    EXPECT_EQ(std::count_if(rows.angles.begin(), rows.angles.end(),
                            [](const std::vector<std::string>& row) {
                                return row[0] == "O1_ab" && row[1] == "C123456789" && row[2] == "N1" &&
                                       row[3] == "90.0000(8)" && row[4] == "1_655" && row[5] == ".";
                            }),
              1);
    deallocate_coordination_type();
}

// Two atoms whose labels share their first four characters, at the same
// distance with the same s.u. from a third: two different bonds, two DFIX
// lines (the old test on four characters kept one).
TEST(GeomPublish, RestraintRepeatsCompareWholeLabels) {
    const Structure f = structure("P 1", {10.0F, 10.0F, 12.0F}, {90, 90, 90},
                                  {{"Cu1", {0.5F, 0.5F, 0.5F}, {0, 0, 0}},
                                   {"O1_a1", {0.7F, 0.5F, 0.5F}, {0.001F, 0.001F, 0.001F}},
                                   {"O1_a2", {0.5F, 0.7F, 0.5F}, {0.001F, 0.001F, 0.001F}}});
    const Written w = written(f, 2.1F, 0.0F);
    EXPECT_EQ(count_with(w.restraints, "=> Total number of independent distances:     2"), 1U);
    EXPECT_EQ(count_with(w.restraints, "DFIX   2.00000  0.01000  Cu1  O1_a1"), 1U);
    EXPECT_EQ(count_with(w.restraints, "DFIX   2.00000  0.01000  Cu1  O1_a2"), 1U);
    deallocate_coordination_type();
}

// Every distance and angle found is written: 27 atoms on a 1 angstrom grid
// give 2,160 bonds and 13,392 angles (the loops stopped at 1,500 and 6,000)
// and more than 500 independent distances (the restraint table stopped at
// 500, overwriting its last line).
TEST(GeomPublish, EveryDistanceAndAngleIsWritten) {
    std::vector<Atom> grid;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                grid.push_back({std::string("C").append(std::to_string(grid.size() + 1)),
                                {static_cast<float>(i) / 3.0F, static_cast<float>(j) / 3.0F, static_cast<float>(k) / 3.0F},
                                {0.0001F * static_cast<float>(i + 1), 0.0001F * static_cast<float>(j + 1), 0.0001F}});
    const Structure f = structure("P 1", {3.0F, 3.0F, 3.0F}, {90, 90, 90}, grid);
    const Written w = written(f, 2.5F, 2.1F);
    long neighbours = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) neighbours += coord_info.neighbour_count[i];
    EXPECT_EQ(neighbours, 27 * 80);
    const Cif_Rows rows = read_back(w.cif);
    EXPECT_EQ(static_cast<long>(rows.bonds.size()), neighbours);
    EXPECT_EQ(rows.angles.size(), 27U * 496U);

    // The restraint file lists every independent distance it counts: one
    // table line and one DFIX line each, and every AFIX line it counts.
    const int nr = total(w.restraints, "=> Total number of independent distances:");
    EXPECT_GT(nr, 500);
    EXPECT_EQ(count_with(w.restraints, "DFIX "), static_cast<std::size_t>(nr));
    std::set<std::string> dfix;
    for (const std::string& l : w.restraints)
        if (l.rfind("DFIX ", 0) == 0) dfix.insert(l);
    EXPECT_EQ(dfix.size(), static_cast<std::size_t>(nr)) << "a DFIX line repeated";
    EXPECT_EQ(count_with(w.restraints, "AFIX "),
              static_cast<std::size_t>(total(w.restraints, "=> Total number of possible angle restraints:")));
    deallocate_coordination_type();
}

// A label that CIF cannot take bare is quoted; one it can is written as it
// stands (a prime included).
TEST(GeomPublish, LabelsThatCifCannotTakeBareAreQuoted) {
    const Structure f = structure("P 1", {10.0F, 10.0F, 10.0F}, {90, 90, 90},
                                  {{"C1'", {0.5F, 0.5F, 0.5F}, {0, 0, 0}},
                                   {"_O2", {0.65F, 0.5F, 0.5F}, {0.001F, 0.001F, 0.001F}},
                                   {"#N3", {0.5F, 0.65F, 0.5F}, {0.001F, 0.001F, 0.001F}}});
    const Written w = written(f, 1.6F, 1.6F);
    const Cif_Rows rows = read_back(w.cif);
    std::set<std::string> labels;
    for (const auto& row : rows.bonds) labels.insert(row[0]);
    for (const auto& row : rows.angles) labels.insert({row[0], row[1], row[2]});
    EXPECT_EQ(labels, (std::set<std::string>{"C1'", "_O2", "#N3"}));
    deallocate_coordination_type();
}
