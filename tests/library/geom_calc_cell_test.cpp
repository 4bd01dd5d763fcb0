// Neighbours of the atoms of the unit cell: worked examples, the exhaustive
// loops, and the distances of the table of the asymmetric unit.
#include "geom_literal_search.hpp"
#include "geom_structures.hpp"
#include "unit_records.hpp"
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

struct Cell_And_Group {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
};

Cell_And_Group cubic_p1(float a) {
    Cell_And_Group c;
    crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, c.cell, "A");
    crystallographic_symmetry::set_spacegroup("P 1", c.spg);
    return c;
}

atom_typedef::Atoms_Cell_Type one_atom(std::string_view label) {
    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(1, 1, 3.5F, ac);
    ac.labels[0] = label;
    ac.xyz[0] = {0.1F, 0.2F, 0.3F};
    return ac;
}

}  // namespace

TEST(GeomCell, OneAtomInACubicCell) {
    // In a 3 A cube with limit 3.5, only the six unit translations at 3.0 are neighbours; the next
    // images, at 3*sqrt(2) = 4.24, lie beyond the limit.
    const auto [cell, spg] = cubic_p1(3);
    for (const char* label : {"O_1", "O1"}) {
        auto ac = one_atom(label);
        const auto recs = test::records_of([&, &cell = cell, &spg = spg](int u) { p1_dist(3.5F, cell, spg, ac, u); });
        EXPECT_FALSE(err_geom);
        ASSERT_EQ(ac.neighbour_count[0], 6);
        const std::vector<Vec3f> steps{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
        for (std::size_t n = 0; n < 6; ++n) {
            EXPECT_EQ(ac.neighbour_translation[n], steps[n]);
            EXPECT_FLOAT_EQ(ac.neighbour_distance[n], 3.0F);
        }
        // All six distances are equal: with the label O_1 they fold into one listed pair, while O1
        // keeps six.
        EXPECT_EQ(ac.num_pairs, std::string(label) == "O_1" ? 1 : 6);
        EXPECT_EQ(recs[recs.size() - 4], "       1");
        EXPECT_EQ(recs[recs.size() - 2], "  1    6");
        const std::string name = std::string(label).append(6 - std::string(label).size(), ' ');
        // Names are padded to 6 columns. The first neighbour, translated by (-1,0,0), lies at x =
        // 0.1 - 1 = -0.9.
        EXPECT_EQ(recs[12], "    1   1   (" + name + ")-(" + name + "):    3.0000   (-1  , 0  , 0  )   -0.9000  0.2000  0.3000");
    }
}

TEST(GeomCell, PairListJoinsDistancesWithinAThousandth) {
    // Si-O at 1.9995, 2.0004 and 2.0006: the second joins the first (0.0009
    // apart, across a whole thousandth), the third does not (0.0011).
    const auto [cell, spg] = cubic_p1(10);
    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(4, 1, 2.5F, ac);
    const char* labels[] = {"Si_1", "O_1", "O_2", "O_3"};
    // In a 10 A cell these fractions give Si-O distances of 1.9995, 2.0004 and 2.0006 A.
    const Vec3f xs[] = {{0, 0, 0}, {0.19995F, 0, 0}, {0, 0.20004F, 0}, {0, 0, 0.20006F}};
    for (int i = 0; i < 4; ++i) {
        ac.labels[static_cast<std::size_t>(i)] = labels[i];
        ac.xyz[static_cast<std::size_t>(i)] = xs[i];
    }
    ac.natoms = 4;
    p1_dist(2.5F, cell, spg, ac);
    ASSERT_FALSE(err_geom);
    ASSERT_EQ(ac.num_pairs, 2);
    EXPECT_FLOAT_EQ(ac.pair_distances[0], 1.9995F);
    EXPECT_FLOAT_EQ(ac.pair_distances[1], 2.0006F);
    EXPECT_EQ(ac.pair_labels[0], "Si  O   ");
    EXPECT_EQ(ac.pair_labels[1], "Si  O   ");
}

TEST(GeomCell, TooManyNeighbours) {
    // In a 1.2 A cube, the 6 edge images lie at 1.2 and the 12 face diagonals at 1.697, 18 within
    // 2.0; the body diagonals, at 2.078, lie beyond it.
    const auto [cell, spg] = cubic_p1(1.2F);
    auto ac = one_atom("O1");
    // Preset counts check that a search which stops with an error leaves num_pairs and the
    // neighbour counts as they were.
    ac.num_pairs = 77;
    ac.neighbour_count[0] = 5;
    // Limit 12; 18 neighbours within 2.0: the search ends at the 13th, listed.
    const auto recs = test::records_of([&, &cell = cell, &spg = spg](int u) { p1_dist(2.0F, cell, spg, ac, u); });
    EXPECT_TRUE(err_geom);
    EXPECT_EQ(err_geom_mess, "Too many connected atoms! in sub. P1_dist");
    EXPECT_EQ(std::count_if(recs.begin(), recs.end(), [](const std::string& r) { return r.find(")-(") != std::string::npos; }), 13);
    // The search stops before the closing summary, so no "Neighbouring" record is written.
    EXPECT_EQ(recs.back().find("Neighbouring"), std::string::npos);
    EXPECT_EQ(ac.num_pairs, 77);
    EXPECT_EQ(ac.neighbour_count[0], 5);
}

TEST(GeomCell, SearchEqualsTheLoopsAndTheDistancesOfTheAsymmetricUnit) {
    const auto& groups = geom_structures::group_cases();
    int compared = 0;
    for (int seed = 1; seed <= 45; ++seed) {
        // The seed picks the group (seed modulo the number of group cases) and the structure, so
        // every run sees the same 45 cases.
        const auto& g = groups[static_cast<std::size_t>(seed) % groups.size()];
        geom_structures::Structure s = geom_structures::make(seed + 500, g, 2);
        s.dmax = std::min(s.dmax, 3.2F);
        atom_typedef::Atoms_Cell_Type ac;
        // Room for the neighbours p1_dist allows (three times those of close
        // packing within dmax: 1.5 dmax gives 3.4 times).
        atom_typedef::allocate_atoms_cell(2, s.spg.multiplicity, 1.5F * s.dmax, ac);
        // Expands the two asymmetric atoms into all their images in the cell; the images of atom i
        // follow one another, mult of them.
        atom_typedef::multi(0, false, true, s.spg, s.atoms, ac);
        std::vector<Vec3f> x(ac.xyz.begin(), ac.xyz.begin() + ac.natoms);
        geom_literal::Search lit;
        lit.use_ops = false;
        lit.nlat = s.spg.num_lattice_points;
        lit.range = geom_literal::covering_range(s.dmax, s.cell, s.spg, x, 1);
        lit.axis_first = true;
        // The literal rows are compared entry by entry with p1_dist below, so both must list the
        // neighbours in the same order.
        const auto rows = geom_literal::search(s.dmax, s.cell, s.spg, x, x, lit);
        p1_dist(s.dmax, s.cell, s.spg, ac);
        if (err_geom) continue;  // a crowded cell
        ++compared;
        // The list of distinct pairs as the loops make it: each neighbour in
        // turn, unless a listed pair within 0.001 has the same two labels.
        std::vector<float> pair_d;
        std::vector<Text<8>> pair_l;
        for (int i = 0; i < ac.natoms; ++i) {
            const std::size_t ri = static_cast<std::size_t>(i);
            const std::string_view name_i = ac.labels[ri].view().substr(0, 6);
            ASSERT_EQ(ac.neighbour_count[ri], static_cast<int>(rows[ri].size()));
            for (std::size_t n = 0; n < rows[ri].size(); ++n) {
                const std::size_t e = ac.nb(ri, n);
                EXPECT_EQ(ac.neighbour_index[e], rows[ri][n].k);
                EXPECT_EQ(ac.neighbour_translation[e], rows[ri][n].t);
                EXPECT_EQ(ac.neighbour_distance[e], rows[ri][n].d);
                const float d = rows[ri][n].d;
                // Neighbour indices are 1-based, hence the -1.
                const std::string_view name_k = ac.labels[static_cast<std::size_t>(rows[ri][n].k - 1)].view().substr(0, 6);
                bool listed = false;
                for (std::size_t q = 0; q < pair_d.size() && !listed; ++q)
                    listed = std::fabs(d - pair_d[q]) <= 0.001F && atom_typedef::equiv_atm(name_i, name_k, pair_l[q]);
                if (listed) continue;
                pair_d.push_back(d);
                pair_l.push_back(atom_typedef::wrt_lab(name_i, name_k));
            }
        }
        ASSERT_EQ(ac.num_pairs, static_cast<int>(pair_d.size())) << g.symbol << " seed " << seed;
        for (std::size_t q = 0; q < pair_d.size(); ++q) {
            EXPECT_EQ(ac.pair_distances[q], pair_d[q]);
            EXPECT_EQ(ac.pair_labels[q], pair_l[q]);
        }
        // The first image of each atom of the list is the atom itself: its
        // distances are those of the table of the asymmetric unit.
        calc_dist_angle_sigma(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
        // The first image of each asymmetric atom starts its run of mult images, so cell_atom
        // advances by mult after each atom.
        int cell_atom = 0;
        for (std::size_t i = 0; i < 2; ++i) {
            std::vector<float> mine, table;
            for (int n = 0; n < ac.neighbour_count[static_cast<std::size_t>(cell_atom)]; ++n)
                mine.push_back(ac.neighbour_distance[ac.nb(static_cast<std::size_t>(cell_atom), static_cast<std::size_t>(n))]);
            for (int n = 0; n < coord_info.neighbour_count[i]; ++n)
                table.push_back(coord_info.neighbour_distance[coord_info.nb(i, static_cast<std::size_t>(n))]);
            std::sort(mine.begin(), mine.end());
            std::sort(table.begin(), table.end());
            ASSERT_EQ(mine.size(), table.size()) << g.symbol << " seed " << seed;
            // The cell search and the table with uncertainties compute distances differently, so
            // they must agree only to 2e-4 A after sorting.
            for (std::size_t n = 0; n < mine.size(); ++n) EXPECT_NEAR(mine[n], table[n], 2e-4F);
            cell_atom += s.atoms.atoms[i].mult;
        }
    }
    EXPECT_GT(compared, 30);
    // Frees coord_info, which calc_dist_angle_sigma filled.
    deallocate_coordination_type();
}
