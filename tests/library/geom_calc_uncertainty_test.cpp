// How the uncertainties of the table let the cell and the atoms move: the
// cell constants as the group's rotations tie them, in every crystal system
// and setting, and an atom on a special position along its site, the first
// of x, y, z that can move carrying its s.u.
#include "zept_geom_calc.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zept;
using namespace zept::geometry_calc;

namespace {

using Motion = std::array<double, 6>;

struct Tie_Case {
    const char* group;
    Vec3f len, ang;
    // The free constants (0-based: a, b, c, alpha, beta, gamma) with the
    // change of each constant when it moves by one.
    std::vector<std::pair<int, Motion>> free;
};

detail::Sigma_Model model_of(std::string_view group, const Vec3f& len, const Vec3f& ang,
                             const std::vector<std::pair<Vec3f, Vec3f>>& atoms = {}) {
    crystal_metrics::Cell_Type cell;
    const Vec3f sl{0.001F, 0.002F, 0.003F}, sa{0.01F, 0.02F, 0.03F};
    crystal_metrics::set_crystal_cell(len, ang, cell, "A", &sl, &sa);
    crystallographic_symmetry::Space_Group_Type spg;
    crystallographic_symmetry::set_spacegroup(group, spg);
    EXPECT_FALSE(crystallographic_symmetry::err_symm) << group;
    atom_typedef::Atom_List_Type list;
    atom_typedef::allocate_atom_list(static_cast<int>(atoms.size()), list);
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        list.atoms[k].x = atoms[k].first;
        list.atoms[k].x_std = atoms[k].second;
    }
    detail::Sigma_Model m;
    detail::sigma_model(cell, spg, list, m);
    return m;
}

}  // namespace

// Cubic: one length; tetragonal and hexagonal (trigonal on hexagonal axes):
// a = b and c; rhombohedral axes: one length and one angle; orthorhombic:
// three lengths; monoclinic: three lengths and the unique angle, whichever
// axis is unique; triclinic: all six.  A tetragonal group whose fourfold
// axis lies along a ties b and c.  Each free constant carries its own s.u.
TEST(GeomUncertainty, CellConstantsAreTiedAsCrystalSymmetryTiesThem) {
    const Motion a{1, 0, 0, 0, 0, 0}, b{0, 1, 0, 0, 0, 0}, c{0, 0, 1, 0, 0, 0}, alpha{0, 0, 0, 1, 0, 0},
        beta{0, 0, 0, 0, 1, 0}, gamma{0, 0, 0, 0, 0, 1}, ab{1, 1, 0, 0, 0, 0}, bc{0, 1, 1, 0, 0, 0},
        abc{1, 1, 1, 0, 0, 0}, angles{0, 0, 0, 1, 1, 1};
    const std::vector<Tie_Case> cases = {
        {"P 1", {5, 6, 7}, {80, 85, 95}, {{0, a}, {1, b}, {2, c}, {3, alpha}, {4, beta}, {5, gamma}}},
        {"P 1 2/m 1", {5, 6, 7}, {90, 101, 90}, {{0, a}, {1, b}, {2, c}, {4, beta}}},
        {"P 1 1 2/m", {5, 6, 7}, {90, 90, 101}, {{0, a}, {1, b}, {2, c}, {5, gamma}}},
        {"P 2/m 1 1", {5, 6, 7}, {101, 90, 90}, {{0, a}, {1, b}, {2, c}, {3, alpha}}},
        {"C 1 2/c 1", {9, 6, 7}, {90, 115, 90}, {{0, a}, {1, b}, {2, c}, {4, beta}}},
        {"P m m m", {5, 6, 7}, {90, 90, 90}, {{0, a}, {1, b}, {2, c}}},
        {"P 4/m m m", {5, 5, 7}, {90, 90, 90}, {{0, ab}, {2, c}}},
        {"-P 4x", {7, 5, 5}, {90, 90, 90}, {{0, a}, {1, bc}}},
        {"P 6/m m m", {5, 5, 7}, {90, 90, 120}, {{0, ab}, {2, c}}},
        {"P 31 2 1", {5, 5, 7}, {90, 90, 120}, {{0, ab}, {2, c}}},
        {"R -3 m", {5, 5, 17}, {90, 90, 120}, {{0, ab}, {2, c}}},
        {"R -3 m:R", {6, 6, 6}, {50, 50, 50}, {{0, abc}, {3, angles}}},
        {"F m -3 m", {5.4631F, 5.4631F, 5.4631F}, {90, 90, 90}, {{0, abc}}},
        {"P 21 3", {7, 7, 7}, {90, 90, 90}, {{0, abc}}},
    };
    constexpr double radian = 0.017453292519943295;
    const std::array<double, 6> given{0.001, 0.002, 0.003, 0.01 * radian, 0.02 * radian, 0.03 * radian};
    for (const Tie_Case& t : cases) {
        const detail::Sigma_Model m = model_of(t.group, t.len, t.ang);
        ASSERT_EQ(m.cell.size(), t.free.size()) << t.group;
        for (std::size_t f = 0; f < t.free.size(); ++f) {
            EXPECT_EQ(m.cell[f].constant, t.free[f].first) << t.group;
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.cell[f].motion[k], t.free[f].second[k], 1e-12) << t.group << " " << k;
            EXPECT_NEAR(m.cell[f].std, given[t.free[f].first], 1e-9) << t.group;
        }
    }
}

// The free coordinates of a site, x before y before z, carry their own
// s.u.; the coordinates tied to them follow (y = 2x, y = x / 2, y = -x),
// whatever s.u. they are given; an atom on its site stands at the mean of
// its images (x, 2x written 0.1235, 0.2469 stands at 0.12345, 0.2469).
TEST(GeomUncertainty, AtomsMoveAlongTheirSites) {
    struct Site_Case {
        const char* group;
        Vec3f len, ang, x;
        std::vector<Vec3f> motion;  // of each free coordinate, in order
        std::vector<double> std;    // its s.u.
        Vec3f on_site;
    };
    const Vec3f hex{10, 10, 8}, hex_ang{90, 90, 120}, cube{7, 7, 7}, right{90, 90, 90};
    const std::vector<Site_Case> cases = {
        {"P 6/m m m", hex, hex_ang, {0.2F, 0.4F, 0}, {{1, 2, 0}}, {0.001}, {0.2F, 0.4F, 0}},
        {"P 6/m m m", hex, hex_ang, {0.4F, 0.2F, 0}, {{1, 0.5F, 0}}, {0.001}, {0.4F, 0.2F, 0}},
        {"P 6/m m m", hex, hex_ang, {0.1235F, 0.2469F, 0}, {{1, 2, 0}}, {0.001}, {0.12345F, 0.2469F, 0}},
        {"P 6/m m m", hex, hex_ang, {0, 0.3F, 0}, {{0, 1, 0}}, {0.002}, {0, 0.3F, 0}},
        {"P 63/m m c", hex, hex_ang, {0.2F, 0.4F, 0.1F}, {{1, 2, 0}, {0, 0, 1}}, {0.001, 0.003}, {0.2F, 0.4F, 0.1F}},
        {"P -3 m 1", hex, hex_ang, {0.2F, 0.8F, 0.1F}, {{1, -1, 0}, {0, 0, 1}}, {0.001, 0.003}, {0.2F, 0.8F, 0.1F}},
        {"P 21 3", cube, right, {0.0871F, 0.0871F, 0.0871F}, {{1, 1, 1}}, {0.001}, {0.0871F, 0.0871F, 0.0871F}},
        {"P 42/m n m", {4.6F, 4.6F, 3}, right, {0.3F, 0.3F, 0}, {{1, 1, 0}}, {0.001}, {0.3F, 0.3F, 0}},
        {"C 1 2/c 1", {9, 6, 7}, {90, 115, 90}, {0, 0.3F, 0.25F}, {{0, 1, 0}}, {0.002}, {0, 0.3F, 0.25F}},
        {"P -1", cube, right, {0.5F, 0, 0.5F}, {}, {}, {0.5F, 0, 0.5F}},
        {"P 21/c", {5, 6, 7}, {90, 101, 90}, {0.1F, 0.2F, 0.3F}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.001, 0.002, 0.003},
         {0.1F, 0.2F, 0.3F}},
    };
    for (const Site_Case& c : cases) {
        const detail::Sigma_Model m = model_of(c.group, c.len, c.ang, {{c.x, {0.001F, 0.002F, 0.003F}}});
        const detail::Sigma_Site& s = m.sites[0];
        ASSERT_EQ(s.free, static_cast<int>(c.motion.size())) << c.group << " " << c.x[0] << " " << c.x[1];
        for (int f = 0; f < s.free; ++f) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.motion[i][f], c.motion[f][i], 1e-9) << c.group << " " << f;
            EXPECT_NEAR(s.std[f], c.std[f], 1e-9) << c.group;
        }
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.x[i], c.on_site[i], 1e-7) << c.group;
    }
}

// A straight angle on a two-fold axis in the plane z = 1/12 of R -3 c, the
// axis along a, along a + b and along b: its atoms move only along the
// axis, so neither bend across the line changes it, though across the
// plane every term of the sum is rounding.  It is fixed in every
// orientation, exactly 180 degrees with no s.u.
TEST(GeomUncertainty, StraightAngleOnAnAxisIsFixedInEveryOrientation) {
    struct Axis {
        const char* along;
        Vec3f fe, o3, o4, s;
    };
    const std::vector<Axis> axes = {
        {"a", {0.16F, 0.3333F, 0.0833F}, {-0.06F, 0.33333F, 0.0833F}, {0.3822F, 0.3334F, 0.08334F}, {0.0002F, 0, 0}},
        {"a + b", {0.2F, 0.8667F, 0.0833F}, {-0.02F, 0.64667F, 0.0833F}, {0.4223F, 1.0889F, 0.08334F}, {0.0002F, 0, 0}},
        {"b", {0.6667F, 0.84F, 0.0833F}, {0.66667F, 0.62F, 0.0833F}, {0.6666F, 1.0622F, 0.08334F}, {0, 0.0002F, 0}},
    };
    for (const Axis& x : axes) {
        const detail::Sigma_Model m =
            model_of("R -3 c", {9, 9, 73.7F}, {90, 90, 120}, {{x.fe, x.s}, {x.o3, x.s}, {x.o4, x.s}});
        crystallographic_symmetry::Space_Group_Type spg;
        crystallographic_symmetry::set_spacegroup("R -3 c", spg);
        auto at = [&](std::size_t k) { return detail::sigma_point(m, spg, k, 0, {0, 0, 0}); };
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(m.sites[k].free, 1) << x.along;
        const detail::Angle_Sigma g = detail::angle_sigma(m, at(0), at(1), at(2));
        EXPECT_TRUE(g.fixed) << "axis along " << x.along;
        EXPECT_EQ(g.sigma, 0.0) << "axis along " << x.along;
        EXPECT_DOUBLE_EQ(g.angle, 180.0) << "axis along " << x.along;
        // The angle at an end of the line: 0, fixed too.
        const detail::Angle_Sigma end = detail::angle_sigma(m, at(1), at(0), at(2));
        EXPECT_TRUE(end.fixed && end.sigma == 0.0 && end.angle < 1e-9) << "axis along " << x.along;
    }
}
