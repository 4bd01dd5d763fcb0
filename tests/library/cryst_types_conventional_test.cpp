// Conventional cells from two-fold axes: the worked cells of every system,
// lattices of every Bravais type recovered from random primitive settings
// (through Niggli reduction and the two-fold axes), and the failures.
#include "zept_cryst_types.hpp"

#include "cryst_types_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace cm = zept::crystal_metrics;
using cm::Cell_Type;
using cryst_test::build;
using cm::Twofold_Axes_Type;
using zept::Mat3f;
using zept::Mat3i;
using zept::Vec3f;

namespace {

// Gathers the four outputs that get_conventional_cell writes through reference parameters, so that
// each case checks them as one value; ok starts false and tr starts all zero until the call fills
// them.
struct Result {
    Cell_Type cell;
    Mat3i tr{};
    zept::Text<64> message;
    bool ok = false;
};

// Finds the two-fold axes of c with the argument 3.0 that every test here uses, then builds the
// conventional cell from those axes. told, when given, is passed on as the tolerance argument; the
// Failures test passes 0 and NaN through it.
Result conventional(const Cell_Type& c, std::optional<float> told = std::nullopt) {
    Twofold_Axes_Type axes;
    cm::get_twofold_axes(c, 3.0F, axes);
    Result r;
    cm::get_conventional_cell(axes, r.cell, r.tr, r.message, r.ok, told);
    return r;
}

// Fixes the two tolerances of the shared cell check for this file, 1e-5 and 2e-3, which are looser
// than those the setting tests use.
void expect_cell(const Cell_Type& c, const Vec3f& cell, const Vec3f& ang) {
    cryst_test::expect_cell(c, cell, ang, 1e-5, 2e-3);
}

// T G T^T of the searched cell is the metric of the conventional one.
void expect_metric(const Mat3i& t, const Cell_Type& from, const Cell_Type& to) {
    // Holds whatever matrix the search returned, so it also covers the cases whose matrix the test
    // does not pin down.
    EXPECT_LT(cryst_test::metric_mismatch(t, from, to), 1e-4);
}

}  // namespace

TEST(ConventionalCell, WorkedCells) {
    struct Case {
        Vec3f cell, angles;
        const char* message;
        Mat3i tr;
        Vec3f new_cell, new_angles;
    };
    // An all-zero matrix marks cases whose transformation is left open: for the square, hexagonal
    // and cubic cells several matrices give the same cell, so only the resulting cell and the
    // metric are checked.
    const Mat3i any{};
    // The second case reorders 7, 5, 4 to 4, 5, 7 with the rows (0,0,1), (0,1,0), (-1,0,0): the
    // new a is the old c, and the new c is minus the old a, which keeps the determinant at 1. The
    // monoclinic case negates a and c, which keeps beta at 100 degrees.
    const Case cases[] = {
        {{4, 5, 7}, {90, 90, 90}, "Orthorhombic, Primitive cell", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {4, 5, 7}, {90, 90, 90}},
        {{7, 5, 4}, {90, 90, 90}, "Orthorhombic, Primitive cell", {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, {4, 5, 7}, {90, 90, 90}},
        {{4, 5, 7}, {90, 100, 90}, "Monoclinic, primitive cell", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {4, 5, 7}, {90, 100, 90}},
        {{5, 5, 7}, {90, 90, 90}, "Tetragonal, Primitive cell", any, {5, 5, 7}, {90, 90, 90}},
        {{5, 5, 7}, {90, 90, 120}, "Hexagonal, Primitive cell", any, {5, 5, 7}, {90, 90, 120}},
        {{5, 5, 5}, {90, 90, 90}, "Cubic, Primitive cell", any, {5, 5, 5}, {90, 90, 90}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        const Cell_Type c = build(k.cell, k.angles);
        const Result r = conventional(c);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, k.message);
        if (k.tr != any) {
            EXPECT_EQ(r.tr, k.tr);
        }
        expect_cell(r.cell, k.new_cell, k.new_angles);
        expect_metric(r.tr, c, r.cell);
        // Every worked cell comes back in the frame "C", whatever frame the input was built in.
        EXPECT_EQ(r.cell.cart_frame, "C");
    }
}

TEST(ConventionalCell, CentredCubesAndARhombohedron) {
    // A rhombohedron of edge 5 and 60 degrees is the primitive cell of a face-centred cube whose
    // edges are half face diagonals, so the cube edge is 5 times the square root of 2, about
    // 7.071.
    const float s2 = 5 * std::sqrt(2.0F);
    Result r = conventional(build({5, 5, 5}, {60, 60, 60}));
    EXPECT_EQ(r.message, "Cubic, F-centred cell");
    expect_cell(r.cell, {s2, s2, s2}, {90, 90, 90});

    // The angle arccos(-1/3) is about 109.47 degrees, the angle between the half body diagonals of
    // a cube. An edge of 5 is then half a body diagonal, so the cube edge is 10 over the square
    // root of 3, about 5.774.
    const float w = static_cast<float>(std::acos(-1.0 / 3.0) * 180 / M_PI);
    r = conventional(build({5, 5, 5}, {w, w, w}));
    EXPECT_EQ(r.message, "Cubic, I-centred cell");
    const float e = 10 / std::sqrt(3.0F);
    expect_cell(r.cell, {e, e, e}, {90, 90, 90});

    // At 70 degrees the rhombohedron is neither cubic case, so it must come out trigonal, and
    // either setting is accepted.
    const Cell_Type rh = build({5, 5, 5}, {70, 70, 70});
    r = conventional(rh);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message == "Rhombohedral, obverse setting cell" || r.message == "Rhombohedral, reverse setting cell")
        << r.message.trimmed();
    // The hexagonal a is the distance between two rhombohedral edge vectors, 2 times 5 times sin
    // 35 degrees, about 5.736. The hexagonal c is the length of their sum: the square root of 75(1
    // + 2 cos 70) is about 11.24.
    const float a = static_cast<float>(10 * std::sin(35 * M_PI / 180));
    const float c = static_cast<float>(5 * std::sqrt(3.0) * std::sqrt(1 + 2 * std::cos(70 * M_PI / 180)));
    expect_cell(r.cell, {a, a, c}, {90, 90, 120});
    expect_metric(r.tr, rh, r.cell);
    // The hexagonal setting of a rhombohedral lattice holds three lattice points, so its volume is
    // three times that of the rhombohedron.
    EXPECT_NEAR(r.cell.cell_volume, 3 * rh.cell_volume, 1e-4 * r.cell.cell_volume);
}

TEST(ConventionalCell, EveryBravaisTypeFromRandomPrimitiveSettings) {
    const std::map<std::string, std::set<std::string>> expected = {
        {"mP", {"Monoclinic, primitive cell"}},
        {"mS", {"Monoclinic, A-centred cell", "Monoclinic, C-centred cell", "Monoclinic, I-centred cell"}},
        {"oP", {"Orthorhombic, Primitive cell"}},
        {"oS", {"Orthorhombic, A-centred cell", "Orthorhombic, B-centred cell", "Orthorhombic, C-centred cell"}},
        {"oI", {"Orthorhombic, I-centred cell"}},
        {"oF", {"Orthorhombic, F-centred cell"}},
        {"tP", {"Tetragonal, Primitive cell"}},
        {"tI", {"Tetragonal, I-centred cell"}},
        {"hP", {"Hexagonal, Primitive cell"}},
        {"hR", {"Rhombohedral, obverse setting cell", "Rhombohedral, reverse setting cell"}},
        {"cP", {"Cubic, Primitive cell"}},
        {"cI", {"Cubic, I-centred cell"}},
        {"cF", {"Cubic, F-centred cell"}},
    };
    // Each row starts with a lattice symbol, the conventional volume and six cell constants. The
    // reduced constants that follow are not read by this test.
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/cryst_types_niggli.tsv");
    std::string line;
    int seen = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string lattice;
        double conv_volume = 0;
        Vec3f cell, ang;
        s >> lattice >> conv_volume >> cell[0] >> cell[1] >> cell[2] >> ang[0] >> ang[1] >> ang[2];
        // Rows labelled bd are skipped here.
        if (lattice == "bd") continue;
        SCOPED_TRACE(lattice + " " + line);
        Cell_Type reduced = build(cell, ang);
        // The reduction runs first, so that the search for axes starts from the Niggli cell of
        // each random primitive setting.
        cm::niggli_cell_type(reduced);
        ASSERT_FALSE(cm::err_crys);
        const Result r = conventional(reduced);
        // A triclinic lattice has no two-fold axes, so the search must fail with a count of 0.
        if (lattice == "aP") {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, "Wrong number of two-fold axes!   0");
            continue;
        }
        ++seen;
        ASSERT_TRUE(r.ok) << r.message.trimmed();
        // The message is trimmed before the lookup, because the expected set holds strings without
        // trailing blanks.
        EXPECT_EQ(expected.at(lattice).count(std::string(r.message.trimmed())), 1U) << r.message.trimmed();
        // The cell found must match the volume in the data file to a relative 1e-4, which confirms
        // that the centring was recognised and not only the shape.
        EXPECT_NEAR(r.cell.cell_volume, conv_volume, 1e-4 * conv_volume);
        expect_metric(r.tr, reduced, r.cell);
        if (lattice[0] == 'm') {
            EXPECT_GE(r.cell.angles[1], 90.0F);  // beta obtuse
        }
    }
    // Requires more than 250 non-triclinic rows, so a missing or empty data file, where getline
    // fails at once, fails the test instead of passing with no checks.
    EXPECT_GT(seen, 250);
}

TEST(ConventionalCell, Failures) {
    // No axes, a count that names no system, a message cut to its variable.
    Twofold_Axes_Type none;
    Cell_Type cell;
    cell.cell = {1, 2, 3};
    Mat3i tr{};
    zept::Text<64> message = "kept";
    bool ok = true;
    // A default axes record gives the count of 0 in the message. On this failure tr is still reset
    // to the identity, while the cell keeps its old constants.
    cm::get_conventional_cell(none, cell, tr, message, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Wrong number of two-fold axes!   0");
    EXPECT_EQ(tr, (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_EQ(cell.cell, (Vec3f{1, 2, 3}));

    Twofold_Axes_Type four;
    four.num_axes = 4;
    zept::Text<20> short_message;
    // The message is cut to the 20 characters that the variable holds: "Wrong number of two-" is
    // exactly 20.
    cm::get_conventional_cell(four, cell, tr, short_message, ok);
    EXPECT_EQ(short_message, "Wrong number of two-");

    // Seven axes without a pair at 120 degrees: a failure that writes no
    // message.
    Twofold_Axes_Type seven;
    // Real axes of a square cell are taken, then the count is overwritten with 7.
    cm::get_twofold_axes(build({5, 5, 7}, {90, 90, 90}), 3.0F, seven);
    seven.num_axes = 7;
    // The message is reset to "kept", so the check below shows that this failure leaves it as it
    // was.
    message = "kept";
    cm::get_conventional_cell(seven, cell, tr, message, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "kept");

    // A cube with no room for differences of length.
    const Result r = conventional(build({5, 5, 5}, {90, 90, 90}), 0.0F);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Pseudo-cubic but tolerance too small ... ");

    // Three axes of a lattice that is neither orthorhombic nor trigonal.
    Twofold_Axes_Type three;
    // Entries 2 and 3 are swapped in all three parallel arrays, which keeps each axis's Cartesian
    // form, direct form and length together. Only the first three entries are then offered as the
    // axes.
    cm::get_twofold_axes(build({5, 5, 5}, {90, 90, 90}), 3.0F, three);
    three.num_axes = 3;
    std::swap(three.cart_axes[2], three.cart_axes[3]);
    std::swap(three.direct_axes[2], three.direct_axes[3]);
    std::swap(three.axis_length[2], three.axis_length[3]);
    cm::get_conventional_cell(three, cell, tr, message, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Trigonal/Rhombohedral test failed! Supply only one two-fold axis");

    // A tolerance or an axis that is not a number passes or fails every
    // comparison: refused, the cell untouched.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One axis record is derived from a rectangular cell and copied twice, so that each case
    // differs from a working input in exactly one value.
    Twofold_Axes_Type ortho;
    cm::get_twofold_axes(build({4, 5, 7}, {90, 90, 90}), 3.0F, ortho);
    Twofold_Axes_Type bad_tolerance = ortho, bad_axis = ortho;
    bad_tolerance.tolerance = nan;
    bad_axis.cart_axes[1][2] = nan;
    // Three cases: the tolerance stored in the record is NaN, one Cartesian component is NaN, and
    // the explicit tolerance argument is NaN.
    for (const auto& [axes, told] : {std::pair{bad_tolerance, std::optional<float>{}}, std::pair{bad_axis, std::optional<float>{}},
                                     std::pair{ortho, std::optional<float>{nan}}}) {
        // The cell and ok are reset on every pass, so each case has to show its own refusal.
        cell.cell = {1, 2, 3};
        ok = true;
        cm::get_conventional_cell(axes, cell, tr, message, ok, told);
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, "A tolerance or a two-fold axis that is not finite!");
        EXPECT_EQ(cell.cell, (Vec3f{1, 2, 3}));
    }
}
