// The neighbour searches against the exhaustive loops they stand for, on
// generated structures of several space groups (special positions and atoms
// on the faces and edges of the cell included): the same neighbours in the
// same order, with the same distances, operators and translations, and the
// same listing.  The loops run over every translation the box can let
// through (an image can lie two or more cells from the atom it neighbours),
// testing each axis of the box as soon as its translation is chosen.
#include "geom_literal_search.hpp"
#include "geom_structures.hpp"
#include "unit_records.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <set>
#include <string>

using namespace zept;
using namespace zept::geometry_calc;
using geom_structures::Structure;

namespace {

std::vector<Vec3f> positions(const Structure& s) {
    std::vector<Vec3f> x;
    for (const auto& at : s.atoms.atoms) x.push_back(at.x);
    return x;
}

std::vector<Vec3f> uncertainties(const Structure& s) {
    std::vector<Vec3f> x;
    for (const auto& at : s.atoms.atoms) x.push_back(at.x_std);
    return x;
}

int listing_ops(const crystallographic_symmetry::Space_Group_Type& g) {
    return g.centre_code == 2 || g.centre_code == 0 ? 2 * g.num_reduced_ops : g.num_reduced_ops;
}

// The loops of a search with nops operators over every translation the box can let through.
geom_literal::Search loops(const Structure& s, int nops) {
    geom_literal::Search p;
    p.nops = nops;
    p.range = geom_literal::covering_range(s.dmax, s.cell, s.spg, positions(s), nops);
    p.axis_first = true;
    return p;
}

// The table's rows against the loops' rows, operators included; `sigma` where the routine keeps them.
void expect_table(const std::vector<std::vector<geom_literal::Neighbour>>& rows, bool sigma,
                  const std::string& what) {
    const Coordination_Type& c = coord_info;
    ASSERT_EQ(c.natoms, static_cast<int>(rows.size())) << what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(c.neighbour_count[i], static_cast<int>(rows[i].size())) << what << " atom " << i + 1;
        for (std::size_t n = 0; n < rows[i].size(); ++n) {
            const std::size_t e = c.nb(i, n);
            const auto& r = rows[i][n];
            ASSERT_EQ(c.neighbour_index[e], r.k) << what << " atom " << i + 1 << " neighbour " << n + 1;
            ASSERT_EQ(c.neighbour_distance[e], r.d) << what;
            ASSERT_EQ(c.neighbour_translation[e], r.t) << what;
            ASSERT_EQ(c.neighbour_op[e], r.j) << what;
            if (sigma) {
                ASSERT_EQ(c.neighbour_sigma[e], r.s) << what;
            }
        }
    }
}

int total(const std::vector<std::vector<geom_literal::Neighbour>>& rows) {
    int n = 0;
    for (const auto& r : rows) n += static_cast<int>(r.size());
    return n;
}

// Every search of the atom list against the loops on one structure: the
// coordination table (also with a capacity an eighth of its own, which many
// rows reach), the distance table, the table with uncertainties and, when
// asked, the distance listing.  Returns the neighbours compared.
int expect_searches_as_loops(const Structure& s, const std::string& what, bool listing) {
    const auto x = positions(s);
    const auto sx = uncertainties(s);
    const int natoms = s.atoms.natoms;
    // The distance tables take the atoms on their sites.
    detail::Sigma_Model model;
    detail::sigma_model(s.cell, s.spg, s.atoms, model);
    const std::vector<Vec3f> sites = detail::search_sites(model);
    const auto boxed_sites = geom_literal::box_trials(s.dmax, s.cell, s.spg, sites, loops(s, s.spg.multiplicity));

    // The coordination table and the table with uncertainties: every
    // operator, no lattice points; their loops differ only after the box
    // test.
    const geom_literal::Search every = loops(s, s.spg.multiplicity);
    const auto boxed = geom_literal::box_trials(s.dmax, s.cell, s.spg, x, every);
    geom_literal::Search tab = every;
    int cap = 0;
    allocate_coordination_type(natoms, s.spg.multiplicity, s.dmax, cap);
    tab.capacity = cap;
    tab.row_only = true;
    const auto rows_tab = geom_literal::accept(boxed, s.dmax, s.cell, s.spg, x, sx, tab);
    set_tdist_coordination(cap, s.dmax, s.cell, s.spg, s.atoms);
    expect_table(rows_tab, false, what + " coordination");
    if (::testing::Test::HasFatalFailure()) return 0;

    // The distance table: reduced operators (with the inversion images
    // in a centric group) and lattice points.
    // A row that would pass the capacity ends the search there, with the
    // error set: the loops' rows up to it, that row cut to the capacity.
    geom_literal::Search lst = loops(s, listing_ops(s.spg));
    lst.nlat = s.spg.num_lattice_points;
    lst.sites = &model;
    auto rows_lst = geom_literal::accept(lst.nops == every.nops && lst.nlat == 1
                                             ? boxed_sites
                                             : geom_literal::box_trials(s.dmax, s.cell, s.spg, sites, lst),
                                         s.dmax, s.cell, s.spg, sites, sx, lst);
    bool full = false;
    for (auto& row : rows_lst) {
        if (full) row.clear();
        if (static_cast<int>(row.size()) > cap) {
            row.resize(static_cast<std::size_t>(cap));
            full = true;
        }
    }
    calc_dist_angle(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
    EXPECT_EQ(err_geom, full) << what;
    expect_table(rows_lst, false, what + " distance table");
    if (::testing::Test::HasFatalFailure()) return 0;

    geom_literal::Search sig = every;
    sig.distance = geom_literal::Distance::with_sigma;
    sig.capacity = cap;
    sig.sites = &model;
    const auto rows_sig = geom_literal::accept(boxed_sites, s.dmax, s.cell, s.spg, sites, sx, sig);
    calc_dist_angle_sigma(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
    expect_table(rows_sig, true, what + " table with uncertainties");
    if (::testing::Test::HasFatalFailure()) return 0;

    // The distance listing: the same search as the distance table, each neighbour one record.
    if (listing && !err_geom) {
        const auto recs = test::records_of([&](int u) { print_distances(u, s.dmax, s.cell, s.spg, s.atoms); });
        std::vector<std::string> mine;
        for (const auto& r : recs)
            if (r.size() > 5 && r[0] == ' ' && r.find(")-(") != std::string::npos) mine.push_back(r);
        std::vector<std::string> loops;
        const io::Format f(R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",a,"  ",3F8.4))");
        for (std::size_t i = 0; i < rows_lst.size(); ++i)
            for (const auto& nb : rows_lst[i]) {
                Text<16> tt;
                string_utilities::frac_trans_1dig(nb.t, tt);
                loops.push_back(io::format_line(f, static_cast<int>(i) + 1, nb.k, nb.j,
                                                s.atoms.atoms[i].label.view().substr(0, 5),
                                                s.atoms.atoms[static_cast<std::size_t>(nb.k - 1)].label.view().substr(0, 5),
                                                nb.exact, tt, nb.xr));
            }
        EXPECT_EQ(mine, loops) << what;
    }

    // A capacity that rows reach: each such row keeps its first neighbours.
    const int small = std::max(1, cap / 8);
    tab.capacity = small;
    const auto rows_small = geom_literal::accept(boxed, s.dmax, s.cell, s.spg, x, sx, tab);
    set_tdist_coordination(small, s.dmax, s.cell, s.spg, s.atoms);
    expect_table(rows_small, false, what + " coordination, capacity " + std::to_string(small));
    return total(rows_tab) + total(rows_lst) + total(rows_sig);
}

}  // namespace

// Twenty structures of each group, of one to five atoms (one or two in the
// cubic groups, whose 24 to 192 operators give rows of hundreds of
// neighbours already).
class GeomSearchOfGroup : public testing::TestWithParam<int> {};

TEST_P(GeomSearchOfGroup, FastSearchesGiveWhatTheExhaustiveLoopsGive) {
    const int gi = GetParam();
    const auto& g = geom_structures::group_cases()[static_cast<std::size_t>(gi)];
    int neighbours = 0;
    for (int n = 0; n < 20; ++n) {
        const int seed = 1 + gi + 15 * n;
        const int natoms = 1 + n % (g.system == 'c' ? 2 : 5);
        const Structure s = geom_structures::make(seed, g, natoms);
        neighbours += expect_searches_as_loops(s, s.symbol + " seed " + std::to_string(seed), n % 7 == 0);
        if (HasFatalFailure()) return;
    }
    deallocate_coordination_type();
    EXPECT_GT(neighbours, 100);  // the structures are not empty
}

// Crystals of 12 to 90 atoms (3 to 10 in the cubic groups) at the density of
// real structures: the grid of images then has many bins, and each atom
// visits only those near it, round the edges of the cell.
TEST_P(GeomSearchOfGroup, CrystalsAtRealDensityGiveWhatTheLoopsGive) {
    const int gi = GetParam();
    const auto& g = geom_structures::group_cases()[static_cast<std::size_t>(gi)];
    int neighbours = 0;
    for (int n = 0; n < 3; ++n) {
        const int seed = 3000 + gi + 15 * n;
        const int natoms = g.system == 'c' ? 3 + 3 * n + (gi % 2) : 12 + 35 * n + gi % 5;
        const Structure s = geom_structures::make_crystal(seed, g, natoms);
        neighbours += expect_searches_as_loops(s, s.symbol + " crystal seed " + std::to_string(seed), n == 0);
        if (HasFatalFailure()) return;
    }
    deallocate_coordination_type();
    EXPECT_GT(neighbours, 100);
}

INSTANTIATE_TEST_SUITE_P(Groups, GeomSearchOfGroup,
                         testing::Range(0, static_cast<int>(geom_structures::group_cases().size())),
                         [](const testing::TestParamInfo<int>& p) {
                             std::string name = geom_structures::group_cases()[static_cast<std::size_t>(p.param)].symbol;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Limits of 1.2 cells: every atom has a hundred images and more around
// each atom, atoms on special positions among them, whose repeats are
// looked up among the images that may meet rather than tested against
// every image taken before.  A third atom lies a few thousandths of an
// angstrom off the origin (a special position of most of the groups): its
// images around the origin lie 0.004 to 0.014 angstrom apart, one point or
// two.  The loops' neighbours, in their order.
TEST(GeomSearch, ManyImagesOfEachAtomGiveWhatTheLoopsGive) {
    int neighbours = 0, seed = 4000;
    for (const auto& g : geom_structures::group_cases()) {
        if (g.system == 'c' || std::string_view(g.symbol) == "F d d 2") continue;  // hundreds of operators
        Structure s = geom_structures::make(++seed, g, 3);
        s.dmax = 1.2F * std::max({s.cell.cell[0], s.cell.cell[1], s.cell.cell[2]});
        const float off = 0.001F * static_cast<float>(2 + seed % 2);  // angstrom along each axis
        s.atoms.atoms[2].x = {off / s.cell.cell[0], 2.0F * off / s.cell.cell[1], -off / s.cell.cell[2]};
        neighbours += expect_searches_as_loops(s, s.symbol + " seed " + std::to_string(seed), seed % 2 == 1);
        if (HasFatalFailure()) return;
    }
    deallocate_coordination_type();
    EXPECT_GT(neighbours, 10000);
}

TEST(GeomSearch, PartialRefillEqualsAFullFillAfterAnAtomMoves) {
    const auto& groups = geom_structures::group_cases();
    for (int seed = 1; seed <= 60; ++seed) {
        const auto& g = groups[static_cast<std::size_t>(seed) % groups.size()];
        const int natoms = g.system == 'c' ? 3 : 4;
        Structure s = geom_structures::make(seed + 1000, g, natoms);
        int cap = 0;
        allocate_coordination_type(natoms, s.spg.multiplicity, s.dmax, cap);
        set_tdist_coordination(cap, s.dmax, s.cell, s.spg, s.atoms);
        const int p = 1 + seed % natoms;
        s.atoms.atoms[static_cast<std::size_t>(p - 1)].x[0] += 0.07F;
        set_tdist_partial_coordination(p, cap, s.dmax, s.cell, s.spg, s.atoms);
        const Coordination_Type partial = coord_info;
        set_tdist_coordination(cap, s.dmax, s.cell, s.spg, s.atoms);
        for (std::size_t i = 0; i < static_cast<std::size_t>(natoms); ++i) {
            ASSERT_EQ(partial.neighbour_count[i], coord_info.neighbour_count[i]) << seed;
            for (int n = 0; n < partial.neighbour_count[i]; ++n) {
                const std::size_t e = partial.nb(i, static_cast<std::size_t>(n));
                EXPECT_EQ(partial.neighbour_index[e], coord_info.neighbour_index[e]);
                EXPECT_EQ(partial.neighbour_op[e], coord_info.neighbour_op[e]);
                EXPECT_EQ(partial.neighbour_distance[e], coord_info.neighbour_distance[e]);
            }
        }
    }
    deallocate_coordination_type();
}

TEST(GeomSearch, AtomsFarOutsideTheCellGetAllTheirNeighbours) {
    const auto& groups = geom_structures::group_cases();
    for (int seed = 1; seed <= 30; ++seed) {
        Structure s = geom_structures::make(seed + 2000, groups[static_cast<std::size_t>(seed) % groups.size()], 3);
        s.atoms.atoms[0].x = {2.3F, -1.7F, 0.4F};       // images up to five cells away
        if (seed % 3 == 0) s.atoms.atoms[1].x = {150.25F, 0.5F, -99.5F};  // beyond the grid
        geom_literal::Search sig = loops(s, s.spg.multiplicity);
        sig.distance = geom_literal::Distance::with_sigma;
        detail::Sigma_Model model;
        detail::sigma_model(s.cell, s.spg, s.atoms, model);
        sig.sites = &model;
        const auto rows =
            geom_literal::search(s.dmax, s.cell, s.spg, detail::search_sites(model), uncertainties(s), sig);
        calc_dist_angle_sigma(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
        expect_table(rows, true, s.symbol + " seed " + std::to_string(seed));
    }
    deallocate_coordination_type();
}

// A cell whose angles close no lattice (alpha 4, beta 90, gamma 45) has a
// not-a-number orthogonalisation matrix: every search refuses it, naming its
// constants, and lists no neighbour.
TEST(GeomSearch, ACellThatClosesNoLatticeIsRefused) {
    crystal_metrics::Cell_Type cell;
    crystal_metrics::set_crystal_cell({1, 1, 1}, {4, 90, 45}, cell, "A");
    ASSERT_FALSE(all_finite(cell.Cr_Orth_cel));
    crystallographic_symmetry::Space_Group_Type spg;
    crystallographic_symmetry::set_spacegroup("P 1", spg);
    atom_typedef::Atom_List_Type a;
    atom_typedef::allocate_atom_list(20, a);
    for (std::size_t k = 0; k < 20; ++k) {
        a.atoms[k].label = std::string("O").append(std::to_string(k + 1));
        a.atoms[k].x = {0.05F * static_cast<float>(k), 0.5F, 0.25F};
    }
    const std::string message = " => The cell 1 1 1 4 90 45 closes no lattice: its matrix is not finite";
    auto expect_refused = [&](const char* what) {
        EXPECT_TRUE(err_geom) << what;
        EXPECT_EQ(err_geom_mess.trimmed(), message) << what;
        for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(coord_info.neighbour_count[i], 0) << what;
    };
    calc_dist_angle(6.0F, 6.0F, cell, spg, a);
    expect_refused("distance table");
    calc_dist_angle_sigma(6.0F, 6.0F, cell, spg, a);
    expect_refused("table with uncertainties");
    init_err_geom();
    int cap = 0;
    allocate_coordination_type(20, 1, 6.0F, cap);
    set_tdist_coordination(cap, 6.0F, cell, spg, a);
    expect_refused("coordination table");
    deallocate_coordination_type();

    atom_typedef::Atoms_Cell_Type ac;
    atom_typedef::allocate_atoms_cell(20, 1, 6.0F, ac);
    atom_typedef::atom_list_to_cell(a, ac);
    p1_dist(6.0F, cell, spg, ac);
    EXPECT_TRUE(err_geom);
    EXPECT_EQ(err_geom_mess.trimmed(), message);
    EXPECT_EQ(ac.num_pairs, 0);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(ac.neighbour_count[i], 0);
}

namespace {

// Random sites (general positions) in a cell, as the benchmark makes them.
Structure random_sites(const char* symbol, int sites, const Vec3f& len, const Vec3f& ang, std::uint64_t seed) {
    Structure s;
    s.symbol = symbol;
    crystal_metrics::set_crystal_cell(len, ang, s.cell, "A");
    crystallographic_symmetry::set_spacegroup(symbol, s.spg);
    atom_typedef::allocate_atom_list(sites, s.atoms);
    geom_structures::Lcg r(seed);
    for (int i = 0; i < sites; ++i) {
        auto& at = s.atoms.atoms[static_cast<std::size_t>(i)];
        at.label = std::string("C").append(std::to_string(i + 1));
        at.x = {r.uniform(), r.uniform(), r.uniform()};
    }
    s.dmax = 3.5F;
    return s;
}

// The position `cartesian` angstrom away from x.
Vec3f moved(const Structure& s, const Vec3f& x, const Vec3f& cartesian) {
    Vec3f f = math_3d::mat_vec(s.cell.Orth_Cr_cel, cartesian);
    for (int a = 0; a < 3; ++a) f[a] += x[a];
    return f;
}

// The neighbours row i of the table holds from atom k, as distances.
std::vector<float> from_atom(std::size_t i, int k) {
    std::vector<float> d;
    for (int n = 0; n < coord_info.neighbour_count[i]; ++n)
        if (coord_info.neighbour_index[coord_info.nb(i, static_cast<std::size_t>(n))] == k)
            d.push_back(coord_info.neighbour_distance[coord_info.nb(i, static_cast<std::size_t>(n))]);
    return d;
}

// The three tables of a structure: the distance table, the table with
// uncertainties and the coordination table; f(what) is called after each.
template <class F>
void each_table(const Structure& s, F&& f) {
    calc_dist_angle(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
    f("distance table");
    calc_dist_angle_sigma(s.dmax, 0.0F, s.cell, s.spg, s.atoms);
    f("table with uncertainties");
    int cap = 0;
    allocate_coordination_type(s.atoms.natoms, s.spg.multiplicity, s.dmax, cap);
    set_tdist_coordination(cap, s.dmax, s.cell, s.spg, s.atoms);
    f("coordination table");
}

}  // namespace

// Close sites in large cells, generated as the benchmark generates its
// structures: a pair 0.082 angstrom apart among 20,000 sites of P 21/c (a
// 103 x 112 x 127 angstrom cell), and an atom with 16 sites 0.03 to 0.13
// angstrom around it among 1,000 sites of F m -3 m (a 151 angstrom cell).
// Each table lists each close site once, at its distance, both ways; and the
// three tables give every atom as many neighbours.
TEST(GeomSearch, CloseSitesInLargeCellsAreListedByEveryTable) {
    struct Case {
        Structure s;
        std::vector<Vec3f> offsets;  // angstrom, from the first site
    };
    std::vector<Case> cases;
    const float f = std::cbrt(80.0F);
    cases.push_back({random_sites("P 21/c", 20000, {24.0F * f, 26.0F * f, 29.5F * f}, {90.0F, 95.0F, 90.0F}, 54),
                     {{0.082F, 0.0F, 0.0F}}});
    const float a = std::cbrt(1000.0F * 192.0F * 18.0F);
    Case fcc{random_sites("F m -3 m", 1000, {a, a, a}, {90.0F, 90.0F, 90.0F}, 55), {}};
    geom_structures::Lcg r(56);
    for (int n = 0; n < 16; ++n) {
        const float u = 2.0F * r.uniform() - 1.0F, phi = 6.2831853F * r.uniform();
        const float len = 0.03F + 0.1F * static_cast<float>(n) / 15.0F, w = std::sqrt(1.0F - u * u);
        fcc.offsets.push_back({len * w * std::cos(phi), len * w * std::sin(phi), len * u});
    }
    cases.push_back(std::move(fcc));

    for (Case& c : cases) {
        Structure& s = c.s;
        s.atoms.atoms[0].x = {0.2131F, 0.1087F, 0.0391F};  // 12 A and more from its images in both groups
        const int first = s.atoms.natoms - static_cast<int>(c.offsets.size()) + 1;  // the close sites replace the last
        for (std::size_t n = 0; n < c.offsets.size(); ++n)
            s.atoms.atoms[static_cast<std::size_t>(first - 1) + n].x = moved(s, s.atoms.atoms[0].x, c.offsets[n]);
        std::vector<int> counts;
        each_table(s, [&](const char* what) {
            ASSERT_FALSE(err_geom) << s.symbol << " " << what << ": " << err_geom_mess.trimmed();
            for (std::size_t n = 0; n < c.offsets.size(); ++n) {
                const int k = first + static_cast<int>(n);
                const float d = distance_fr(s.atoms.atoms[0].x, s.atoms.atoms[static_cast<std::size_t>(k - 1)].x, s.cell);
                EXPECT_NEAR(d, std::hypot(c.offsets[n][0], c.offsets[n][1], c.offsets[n][2]), 1e-4);
                // Once each way, at its distance (the tables form it in double
                // precision, so it may differ from d in its last bit).
                for (const std::vector<float>& found : {from_atom(0, k), from_atom(static_cast<std::size_t>(k - 1), 1)}) {
                    ASSERT_EQ(found.size(), 1U) << s.symbol << " " << what << " site " << n + 1;
                    EXPECT_NEAR(found[0], d, 2e-7) << s.symbol << " " << what << " site " << n + 1;
                }
            }
            if (counts.empty()) {
                for (int i = 0; i < s.atoms.natoms; ++i) counts.push_back(coord_info.neighbour_count[static_cast<std::size_t>(i)]);
                return;
            }
            for (int i = 0; i < s.atoms.natoms; ++i)
                ASSERT_EQ(coord_info.neighbour_count[static_cast<std::size_t>(i)], counts[static_cast<std::size_t>(i)])
                    << s.symbol << " " << what << " atom " << i + 1;
        });
    }
    deallocate_coordination_type();
}

// Sites on a grid of 3.5 angstrom steps (1/40 of a 140 angstrom edge, a
// fraction single precision does not hold) in F m -3 m, as many as 192
// operators and 4 lattice points make: every grid neighbour lies at exactly
// dmax = 3.5 angstrom and is reached through operators whose rounding
// differs.  Every table takes each of them, whichever search reaches it:
// the neighbours of every atom are those counted on the integer grid (a
// point once for each atom of the list whose orbit holds it).
TEST(GeomSearch, NeighboursAtTheLimitAreTakenByEveryTable) {
    constexpr int steps = 40;
    Structure s;
    s.symbol = "F m -3 m";
    crystal_metrics::set_crystal_cell({140.0F, 140.0F, 140.0F}, {90.0F, 90.0F, 90.0F}, s.cell, "A");
    crystallographic_symmetry::set_spacegroup(s.symbol, s.spg);
    s.dmax = 3.5F;
    std::vector<Vec3i> sites;
    geom_structures::Lcg r(57);
    for (int x = 0; x <= steps / 2; ++x)
        for (int y = 0; y <= x; ++y)
            for (int z = 0; z <= y; ++z)
                if (r.below(4) == 0) sites.push_back({x, y, z});
    atom_typedef::allocate_atom_list(static_cast<int>(sites.size()), s.atoms);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        s.atoms.atoms[i].label = std::string("C").append(std::to_string(i + 1));
        for (int a = 0; a < 3; ++a) s.atoms.atoms[i].x[a] = static_cast<float>(sites[i][a]) / steps;
    }
    // The orbit of each site on the grid, modulo the lattice.
    std::vector<std::set<Vec3i>> orbits(sites.size());
    for (std::size_t k = 0; k < sites.size(); ++k)
        for (int j = 0; j < s.spg.multiplicity; ++j) {
            const auto& op = s.spg.ops[static_cast<std::size_t>(j)];
            Vec3i q{};
            for (int a = 0; a < 3; ++a) {
                long v = std::lround(op.tr[a] * steps);
                for (int b = 0; b < 3; ++b) v += op.rot[a][b] * sites[k][b];
                q[a] = static_cast<int>(((v % steps) + steps) % steps);
            }
            orbits[k].insert(q);
        }
    std::vector<int> expected(sites.size(), 0);
    for (std::size_t i = 0; i < sites.size(); ++i)
        for (int a = 0; a < 3; ++a)
            for (int step : {-1, 1}) {
                Vec3i q = sites[i];
                q[a] = ((q[a] + step) % steps + steps) % steps;
                for (const auto& orbit : orbits) expected[i] += static_cast<int>(orbit.count(q));
            }
    ASSERT_GT(std::accumulate(expected.begin(), expected.end(), 0), 2000);
    each_table(s, [&](const char* what) {
        EXPECT_FALSE(err_geom) << what;
        for (std::size_t i = 0; i < sites.size(); ++i) {
            ASSERT_EQ(coord_info.neighbour_count[i], expected[i]) << what << " atom " << i + 1;
            for (int n = 0; n < expected[i]; ++n)
                EXPECT_NEAR(coord_info.neighbour_distance[coord_info.nb(i, static_cast<std::size_t>(n))], 3.5F, 2e-4F);
        }
    });
    deallocate_coordination_type();
}

// An atom written far from the cell (atom 2, 1.25 angstrom from atom 1 but
// for whole cells along a): found by every search while single precision
// holds its position to 0.001 angstrom (coordinates below 1,024 in a 10
// angstrom cell, below 64 in a 200 angstrom cell); beyond, every search
// sets err_geom naming it and lists no neighbour.  Never a neighbour lost
// without a word.
TEST(GeomSearch, AtomsWrittenFarOutAreFoundOrRefused) {
    const struct {
        float edge, cells;
        bool held;
    } cases[] = {{10.0F, 1000.0F, true},  {10.0F, -1000.0F, true},  {10.0F, 1024.0F, false},
                 {10.0F, 99999.0F, false}, {10.0F, 100000.0F, false}, {10.0F, 3.0e7F, false},
                 {200.0F, 63.0F, true},    {200.0F, 64.0F, false}};
    const std::string_view far_message =
        " => Atom Ce2 lies too far from the cell: single precision cannot hold its position to 0.001 A";
    for (const auto& c : cases) {
        Structure s;
        s.symbol = "P 1";
        crystal_metrics::set_crystal_cell({c.edge, 10.0F, 10.0F}, {90.0F, 90.0F, 90.0F}, s.cell, "A");
        crystallographic_symmetry::set_spacegroup(s.symbol, s.spg);
        atom_typedef::allocate_atom_list(2, s.atoms);
        s.atoms.atoms[0].label = "O1";
        s.atoms.atoms[0].x = {0.25F, 0.5F, 0.5F};
        s.atoms.atoms[1].label = "Ce2";
        s.atoms.atoms[1].x = {0.25F + 1.25F / c.edge + c.cells, 0.5F, 0.5F};
        s.dmax = 2.0F;
        const std::string what = std::to_string(c.edge) + " A cell, " + std::to_string(c.cells) + " cells out";
        auto expect_rows = [&](const std::string& search) {
            EXPECT_EQ(err_geom, !c.held) << what << ", " << search;
            if (!c.held) {
                EXPECT_EQ(err_geom_mess.trimmed(), far_message) << what << ", " << search;
            }
            for (std::size_t i = 0; i < 2; ++i) {
                ASSERT_EQ(coord_info.neighbour_count[i], c.held ? 1 : 0) << what << ", " << search << " atom " << i + 1;
                if (c.held) {
                    EXPECT_NEAR(coord_info.neighbour_distance[coord_info.nb(i, 0)], 1.25F, 2e-3F) << what;
                }
            }
        };
        each_table(s, [&](const char* search) { expect_rows(search); });
        init_err_geom();
        set_tdist_partial_coordination(2, 4, s.dmax, s.cell, s.spg, s.atoms);
        expect_rows("partial refill");

        init_err_geom();
        const auto listing = test::records_of([&](int u) { print_distances(u, s.dmax, s.cell, s.spg, s.atoms); });
        EXPECT_EQ(err_geom, !c.held) << what << ", listing";
        if (!c.held) {
            EXPECT_EQ(err_geom_mess.trimmed(), far_message) << what << ", listing";
        }
        EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                                [](const std::string& l) { return l.find(")-(") != std::string::npos; }),
                  c.held ? 2 : 0)
            << what << ", listing";

        atom_typedef::Atoms_Cell_Type ac;
        atom_typedef::allocate_atoms_cell(2, 1, s.dmax, ac);
        ac.natoms = 2;
        for (std::size_t k = 0; k < 2; ++k) {
            ac.labels[k] = s.atoms.atoms[k].label;
            ac.xyz[k] = s.atoms.atoms[k].x;
        }
        p1_dist(s.dmax, s.cell, s.spg, ac);
        EXPECT_EQ(err_geom, !c.held) << what << ", unit cell";
        if (!c.held) {
            EXPECT_EQ(err_geom_mess.trimmed(), far_message) << what << ", unit cell";
        }
        EXPECT_EQ(ac.neighbour_count[0] + ac.neighbour_count[1], c.held ? 2 : 0) << what << ", unit cell";
    }
    deallocate_coordination_type();
}
