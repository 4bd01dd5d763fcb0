// Point lists: allocation, reading from ATOM lines, orbits against the
// orbits of the space group, and the list in a transformed cell mapped back.
#include "form_lines.hpp"
#include "geom_structures.hpp"
#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"
#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

Point_List_Type list_of(const std::vector<Vec3f>& x, std::string_view stem = "P") {
    Point_List_Type pl;
    int ier = -1;
    allocate_point_list(static_cast<int>(x.size()) + 2, pl, ier);
    EXPECT_EQ(ier, 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        pl.x[i] = x[i];
        // Appended, not concatenated: g++ 12 warns falsely (-Wrestrict) on
        // operator+ of two temporaries once the stem is a constant.
        std::string name(stem);
        name += std::to_string(i + 1);
        pl.name[i] = name;
    }
    pl.np = static_cast<int>(x.size());
    return pl;
}

}  // namespace

TEST(GeomPoints, AllocationAndRelease) {
    Point_List_Type pl;
    int ier = -1;
    for (int n : {0, -3}) {
        allocate_point_list(n, pl, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_TRUE(pl.x.empty());
    }
    allocate_point_list(4, pl, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(pl.x.size(), 4U);
    pl.np = 3;
    pl.orbit_number[2] = 5;
    allocate_point_list(9, pl, ier);  // keeps its capacity, cleared
    EXPECT_EQ(pl.x.size(), 4U);
    EXPECT_EQ(pl.np, 0);
    EXPECT_EQ(pl.orbit_number[2], 0);
    deallocate_point_list(pl);
    EXPECT_TRUE(pl.name.empty() && pl.orbit_number.empty() && pl.x.empty());
}

TEST(GeomPoints, ReadingAtomLines) {
    const std::vector<Text<60>> lines{
        "Title line",
        "ATOM Fe1 Fe 0.1 0.2 0.3 0.5",
        " ATOM O1 O 0.5 0.5 0.5",
        "atom O2 O 0.25(2) 0.75 0.0",
        "ATOM bad O",
        "ATOMS C1 C 0.3 0.3 0.3",
        "ATOM N1 N 0.4 0.4",
    };
    Point_List_Type pl;
    int ier = 0;
    allocate_point_list(5, pl, ier);
    io_formats::read_file_pointlist(lines, 1, 7, pl);
    ASSERT_EQ(pl.np, 3);
    EXPECT_EQ(pl.name[0], "Fe1");
    EXPECT_EQ(pl.name[1], "O2");
    EXPECT_EQ(pl.name[2], "C1");
    EXPECT_EQ(pl.x[0], (Vec3f{0.1F, 0.2F, 0.3F}));
    EXPECT_EQ(pl.x[1], (Vec3f{0.25F, 0.75F, 0.0F}));
    EXPECT_TRUE(io_formats::err_form);  // the last line read has two coordinates
    io_formats::read_file_pointlist(lines, 3, 3, pl);
    EXPECT_EQ(pl.np, 0);
    io_formats::read_file_pointlist(lines, 5, 2, pl);
    EXPECT_EQ(pl.np, 0);
    // A list too small stops with an error instead of writing past it.
    Point_List_Type small;
    allocate_point_list(1, small, ier);
    io_formats::read_file_pointlist(lines, 1, 4, small);
    EXPECT_EQ(small.np, 1);
    EXPECT_TRUE(io_formats::err_form);
}

TEST(GeomPoints, OrbitsOfWorkedExamples) {
    crystallographic_symmetry::Space_Group_Type spg;
    crystallographic_symmetry::set_spacegroup("P -1", spg);
    Point_List_Type pl = list_of({{0.1F, 0.2F, 0.3F}, {0.9F, 0.8F, 0.7F}, {0.5F, 0.5F, 0.5F}});
    set_orbits_inlist(spg, pl);
    EXPECT_EQ(pl.orbit_number, (std::vector<int>{1, 1, 2, 0, 0}));
    set_orbits_inlist(spg, pl);
    EXPECT_EQ(pl.orbit_number, (std::vector<int>{1, 1, 2, 0, 0}));
    crystallographic_symmetry::set_spacegroup("I 2 2 2", spg);
    pl = list_of({{0.1F, 0.2F, 0.3F}, {0.3F, 0.1F, 0.2F}, {0.6F, 0.7F, 0.8F}});
    set_orbits_inlist(spg, pl);
    EXPECT_EQ(pl.orbit_number[0], 1);
    EXPECT_EQ(pl.orbit_number[1], 2);
    EXPECT_EQ(pl.orbit_number[2], 1);
}

TEST(GeomPoints, OrbitsEqualTheOrbitsOfTheGroup) {
    // Several points with their images under the group (translated by whole
    // cells and centrings) fall into one orbit per point; points of
    // different orbits of the group stay apart.
    geom_structures::Lcg r(11);
    for (const auto& g : geom_structures::group_cases()) {
        const crystallographic_symmetry::Space_Group_Type& spg = geom_structures::group_of(g);
        std::vector<Vec3f> pts;
        std::vector<int> source;
        std::vector<std::vector<Vec3f>> orbits;
        for (int p = 0; p < 3; ++p) {
            const Vec3f x{geom_structures::coordinate(r), geom_structures::coordinate(r), geom_structures::coordinate(r)};
            int mult = 0;
            std::vector<Vec3f> orb(crystallographic_symmetry::max_ops);
            crystallographic_symmetry::get_orbit(x, spg, mult, orb);
            orb.resize(static_cast<std::size_t>(mult));
            orbits.push_back(orb);
            for (int k = 0; k < mult; ++k) {
                const Vec3f& c = spg.centring_vectors[static_cast<std::size_t>(r.below(spg.num_lattice_points))];
                Vec3f y = orb[static_cast<std::size_t>(k)];
                for (int a = 0; a < 3; ++a) y[a] = y[a] + c[a] + static_cast<float>(r.below(3) - 1);
                pts.push_back(math_general::modulo_lat(y));
                source.push_back(p);
            }
        }
        // Whether the first point of source q lies on the orbit of source p,
        // up to a lattice translation.
        auto same_orbit = [&](int p, int q) {
            const Vec3f& y = orbits[static_cast<std::size_t>(q)][0];
            for (const Vec3f& o : orbits[static_cast<std::size_t>(p)])
                for (int L = 0; L < spg.num_lattice_points; ++L) {
                    bool whole = true;
                    for (int a = 0; a < 3; ++a) {
                        const double d = static_cast<double>(y[a]) - o[a] - spg.centring_vectors[static_cast<std::size_t>(L)][a];
                        whole = whole && std::fabs(d - std::round(d)) < 1e-4;
                    }
                    if (whole) return true;
                }
            return false;
        };
        Point_List_Type pl = list_of(pts);
        set_orbits_inlist(spg, pl);
        bool same[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) same[p][q] = same_orbit(p, q);
        int wrong = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_GE(pl.orbit_number[i], 1);
            for (std::size_t j = 0; j < pts.size(); ++j)
                wrong += (pl.orbit_number[i] == pl.orbit_number[j]) != same[source[i]][source[j]];
        }
        EXPECT_EQ(wrong, 0) << g.symbol;
    }
}

TEST(GeomPoints, TransformedListMapsBack) {
    Point_List_Type pl = list_of({{0.1F, 0.2F, 0.3F}, {0.6F, 0.45F, 0.9F}}, "Fe");
    pl.name[1] = "O1";
    Point_List_Type npl;
    int ier = 0, ifail = -1;
    allocate_point_list(64, npl, ier);
    const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    get_transf_list(identity, {0, 0, 0}, pl, npl, ifail);
    EXPECT_EQ(ifail, 0);
    ASSERT_EQ(npl.np, 2);
    EXPECT_EQ(npl.name[0], "Fe1_1");
    EXPECT_EQ(npl.name[1], "O1_2");

    get_transf_list({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, pl, npl, ifail);
    ASSERT_EQ(npl.np, 4);
    EXPECT_EQ(npl.name[1], "Fe1_2");
    EXPECT_EQ(npl.name[2], "O1_3");
    EXPECT_NEAR(npl.x[0][0], 0.05F, 1e-6F);
    EXPECT_NEAR(npl.x[1][0], 0.55F, 1e-6F);

    // Cells of two to four times the volume, with an origin shift: every new
    // point maps back onto an old one modulo whole cells, and there are as
    // many as the volume ratio says.
    const Mat3f cells[] = {{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}},
                           {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}};
    const int volume[] = {2, 4, 2};
    for (int c = 0; c < 3; ++c) {
        const Vec3f orig{0.1F, -0.2F, 0.05F};
        get_transf_list(cells[c], orig, pl, npl, ifail);
        ASSERT_EQ(ifail, 0);
        EXPECT_EQ(npl.np, 2 * volume[c]);
        for (int n = 0; n < npl.np; ++n) {
            Vec3f back{};
            for (int j = 0; j < 3; ++j)
                back[j] = orig[j] + npl.x[n][0] * cells[c][0][j] + npl.x[n][1] * cells[c][1][j] + npl.x[n][2] * cells[c][2][j];
            bool found = false;
            for (int i = 0; i < 2; ++i) {
                bool same = true;
                for (int a = 0; a < 3; ++a) {
                    const float d = back[a] - pl.x[i][a];
                    same = same && std::fabs(d - std::round(d)) < 1e-4F;
                }
                found = found || same;
            }
            EXPECT_TRUE(found) << c << " " << n;
        }
    }

    Point_List_Type before = npl;
    get_transf_list({{{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, pl, npl, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(npl.np, before.np);
    Point_List_Type tiny;
    allocate_point_list(3, tiny, ier);
    get_transf_list({{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}}, {0, 0, 0}, pl, tiny, ifail);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(tiny.np, 3);
}

// Changes that the routine cannot do soundly are refused before any work,
// the new list untouched: a matrix, inverse, origin or point that is not
// finite, a search box of more than max_transf_translations translations,
// and new coordinates that single precision cannot tell apart (a shear
// c' = n a + c puts n cells in the box and n into the inverse).
TEST(GeomPoints, TransformedListRefusesWhatItCannotDoSoundly) {
    Point_List_Type pl = list_of({{0.1F, 0.2F, 0.3F}, {0.6F, 0.45F, 0.9F}}, "Fe");
    Point_List_Type npl;
    int ier = 0, ifail = -1;
    allocate_point_list(256, npl, ier);
    const float inf = INFINITY, nan = std::nanf("");
    const struct Case {
        Mat3f mat;
        Vec3f orig;
        int ifail;
        const char* why;
    } cases[] = {
        {{{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 1, "the matrix is not finite"},
        {{{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}}, {0, 0, 0}, 1, "the matrix is not finite"},
        {{{{1e30F, 0, 0}, {0, 1e30F, 0}, {0, 0, 1e-40F}}}, {0, 0, 0}, 1, "the inverse of the matrix is not finite"},
        {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, inf, 0}, 3, "the origin is not finite"},
        {{{{1, 0, 0}, {0, 1, 0}, {1e9F, 0, 1}}}, {0, 0, 0}, 3, "the new cell is too large for the search"},
        {{{{1, 0, 0}, {0, 1, 0}, {1e6F, 0, 1}}}, {0, 0, 0}, 3, "the new cell is too large for the search"},
        {{{{100, 0, 0}, {0, 100, 0}, {0, 0, 100}}}, {0, 0, 0}, 3, "the new cell is too large for the search"},
        {{{{3e38F, 0, 0}, {3e38F, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 3, "the new cell is too large for the search"},
        {{{{1, 0, 0}, {0, 1, 0}, {1000, 0, 1}}}, {0, 0, 0}, 3, "the new coordinates are beyond single precision"},
        {{{{1, 0, 0}, {0, 1, 0}, {8, 0, 1}}}, {0, 0, 0}, 3, "the new coordinates are beyond single precision"},
        {{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 4e6F}, 3, "the new coordinates are beyond single precision"},
    };
    for (const Case& c : cases) {
        npl.np = 5;
        npl.name[0] = "kept";
        geometry_calc::init_err_geom();
        get_transf_list(c.mat, c.orig, pl, npl, ifail);
        EXPECT_EQ(ifail, c.ifail) << c.why;
        EXPECT_TRUE(err_geom) << c.why;
        std::string want = " => Transformed point list: ";
        want += c.why;
        EXPECT_EQ(err_geom_mess.trimmed(), want);
        EXPECT_EQ(npl.np, 5) << c.why;
        EXPECT_EQ(npl.name[0], "kept") << c.why;
    }
    Point_List_Type far = list_of({{0.1F, 0.2F, 0.3F}, {0.6F, nan, 0.9F}});
    get_transf_list({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, far, npl, ifail);
    EXPECT_EQ(ifail, 3);
    EXPECT_EQ(err_geom_mess.trimmed(), " => Transformed point list: a point is not finite");

    // The shear of determinant 1 from a QEX file: refused at once.
    const auto file = zept::test::fixture_lines("trans_shear.qex");
    Mat3f m{};
    Vec3f o{};
    io_formats::init_err_form();
    io_formats::read_file_transf(file, 1, static_cast<int>(file.size()), m, o);
    ASSERT_FALSE(io_formats::err_form);
    Point_List_Type atoms;
    allocate_point_list(4, atoms, ier);
    io_formats::read_file_pointlist(file, 1, static_cast<int>(file.size()), atoms);
    ASSERT_EQ(atoms.np, 1);
    get_transf_list(m, o, atoms, npl, ifail);
    EXPECT_EQ(ifail, 3);

    // Within the limits: a box of exactly max_transf_translations (it ends
    // when the short new list is full), and gentle shears, whose cell of
    // determinant 1 holds each point once.
    Point_List_Type few;
    allocate_point_list(4, few, ier);
    get_transf_list({{{99, 0, 0}, {0, 99, 0}, {0, 0, 99}}}, {0, 0, 0}, pl, few, ifail);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(few.np, 4);
    for (float n : {1.0F, 2.0F, 5.0F, -5.0F}) {
        const Mat3f shear{{{1, 0, 0}, {0, 1, 0}, {n, 0, 1}}};
        get_transf_list(shear, {0, 0, 0}, pl, npl, ifail);
        ASSERT_EQ(ifail, 0) << n;
        ASSERT_EQ(npl.np, 2) << n;
        for (int i = 0; i < 2; ++i) {
            // x = z M: x_1 = z_1 + n z_3, x_2 = z_2, x_3 = z_3, modulo whole cells.
            const Vec3f& z = npl.x[static_cast<std::size_t>(i)];
            const Vec3f back{z[0] + n * z[2], z[1], z[2]};
            for (int a = 0; a < 3; ++a) {
                const float d = back[a] - pl.x[static_cast<std::size_t>(i)][a];
                EXPECT_NEAR(d, std::round(d), 1e-5F) << n << " point " << i << " axis " << a;
            }
        }
    }
}
