// Geometric symbols of operators: the examples of the International Tables
// notation, and every operator of the tabulated settings against the
// symmetry elements that cctbx finds (kind, sense, intrinsic translation and
// location).
#include "zept_math_3d.hpp"
#include "zept_symmetry.hpp"

#include "jones_text.hpp"
#include "symmetry_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cs = zept::crystallographic_symmetry;
namespace fx = symmetry_fixture;
using zept::Mat3i;
using zept::Text;
using zept::Vec3d;
using zept::Vec3f;

namespace {

// Parses the operator text and returns its geometric symbol without the trailing padding.
std::string symbol_of(std::string_view op) {
    Text<100> s;
    cs::symmetry_symbol_xyz(op, s);
    return std::string(s.trimmed());
}

}  // namespace

TEST(GeometricSymbol, ExamplesOfEachKind) {
    struct Case {
        const char* op;
        const char* symbol;
    };
    const Case cases[] = {
        {"x,y,z", "1"},
        {"x+0.0001,y+0.0002,z+0.0002", "1"},
        {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
        {"x+1,y,z", "t (0,0,0)"},
        {"-x,-y,-z", "-1 0,0,0"},
        {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
        {"x,-y,z", "m x,0,z"},
        {"x,-y+1/2,z", "m x,1/4,z"},
        {"x,-y,z+1", "m x,0,z"},
        {"x,-y,z+1/2", "c x,0,z"},
        {"-x+1/2,y+1/2,z", "b 1/4,y,z"},
        {"x+1/2,-y,z+1/2", "n (1/2,0,1/2) x,0,z"},
        {"x+1/4,-y+1/4,z+1/4", "d (1/4,0,1/4) x,1/8,z"},
        {"x+1/4,-y,z+3/4", "g (1/4,0,3/4) x,0,z"},
        {"-x,y,-z", "2 0,y,0"},
        {"-x,y+1/2,-z", "2 (0,1/2,0) 0,y,0"},
        {"-y,x,z", "4+ 0,0,z"},
        {"y,-x,z", "4- 0,0,z"},
        {"x-y,x,z", "6+ 0,0,z"},
        {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
        {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
        // Further forms: a diagonal mirror, a body-diagonal axis, a
        // rotoinversion off the origin, a glide along a diagonal.
        {"y,x,z", "m x,x,z"},
        {"z,x,y", "3+ x,x,x"},
        {"-z+1/2,-x,-y", "-3+ x,x-1/2,x; 1/4,-1/4,1/4"},
        {"y+1/2,x+1/2,z+1/2", "n (1/2,1/2,1/2) x,x,z"},
        {"-x+y+1/3,y+2/3,z+2/3", "g (1/3,2/3,2/3) x,2x,z"},
        {"x+2/3,x-y+1/3,z+1/3", "g (2/3,1/3,1/3) 2x,x,2z"},
    };
    for (const auto& c : cases) EXPECT_EQ(symbol_of(c.op), c.symbol) << c.op;
}

// The symbol is cut to the buffer width, so Text<2> keeps only -1. A matrix with an entry of 2 is
// no rotation the code names, and the output is blanked. symmetry_symbol_op gives the same text as
// symmetry_symbol_str on the operator's parts.
TEST(GeometricSymbol, OutputWidthAndUnknownRotations) {
    Text<2> two;
    cs::symmetry_symbol_xyz("-x,-y,-z", two);
    EXPECT_EQ(two.view(), "-1");
    Text<10> sym = "garbage";
    cs::symmetry_symbol_str(Mat3i{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, sym);
    EXPECT_TRUE(sym.is_blank());

    const cs::Sym_Op_Type op{{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 2.0F / 3.0F}};
    Text<40> a, b;
    cs::symmetry_symbol_op(op, a);
    cs::symmetry_symbol_str(op.rot, op.tr, b);
    EXPECT_EQ(a.trimmed(), "3+ (0,0,2/3) 0,0,z");
    EXPECT_EQ(a, b);
}

// Each coordinate is the constant plus the multiplier times the variable picked by the third
// argument (1 is x, 2 is y, 3 is z, 0 is none). For example, {0,0.25,0}, {1,0,1} and {1,0,3} give
// x,1/4,z.
TEST(GeometricSymbol, CoordinateTextOfASolutionSet) {
    Text<30> t;
    cs::get_string_resolv({0, 0.25F, 0}, {1, 0, 1}, {1, 0, 3}, t);
    EXPECT_EQ(t.trimmed(), "x,1/4,z");
    cs::get_string_resolv({0.5F, 0, 0}, {-1, 1, 0}, {1, 1, 0}, t);
    EXPECT_EQ(t.trimmed(), "-x+1/2,x,0");
    cs::get_string_resolv({0.5F, 0.5F, 0}, {0, 0, 0}, {0, 0, 0}, t);
    EXPECT_EQ(t.trimmed(), "1/2,1/2,0");
    // A half multiplier doubles them all.
    cs::get_string_resolv({0, 0, 0.25F}, {0.5F, 1, 0}, {2, 2, 0}, t);
    EXPECT_EQ(t.trimmed(), "y,2y,1/4");
    cs::get_string_resolv({-0.25F, 0, 1}, {2, 1, 0}, {2, 2, 0}, t);
    EXPECT_EQ(t.trimmed(), "2y-1/4,y,1");
    // A constant that rounding left just off zero is not written.
    cs::get_string_resolv({0, 3e-8F, 0}, {1, 2, 1}, {1, 1, 3}, t);
    EXPECT_EQ(t.trimmed(), "x,2x,z");
    cs::get_string_resolv({0, -3e-8F, 0}, {1, 2, 1}, {1, 1, 3}, t);
    EXPECT_EQ(t.trimmed(), "x,2x,z");
}

namespace {

// A parsed location text: point = m (x,y,z) + c.
struct Set {
    // Each nonzero column of m is the direction of one free parameter of the location, and c is
    // its constant point.
    Mat3i m{};
    Vec3d c{};
    // dim counts the nonzero columns (0 for a point, 1 for a line, 2 for a plane). dir is the last
    // nonzero column, the direction when dim is 1.
    int dim = 0;
    Vec3d dir{};  // of a line
};

// A coordinate letter ends its term, and no constant reads zero.
bool well_formed(const std::string& text) {
    // A letter must be followed by a comma, a sign or the end, so a written coefficient such as x2
    // fails. A sign followed by '0' means a constant written as zero, such as +0.
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const char next = k + 1 < text.size() ? text[k + 1] : ',';
        if ((c == 'x' || c == 'y' || c == 'z') && next != ',' && next != '+' && next != '-') return false;
        if ((c == '+' || c == '-') && next == '0') return false;
    }
    return true;
}

// read_jones gives each constant as a numerator over 24, so 1/4 arrives as 6. If parsing fails, a
// zero set with dim 0 is returned after the failure is recorded.
Set parse_set(const std::string& text) {
    EXPECT_TRUE(well_formed(text)) << text;
    const auto j = zept::test::read_jones(text);
    EXPECT_TRUE(j.has_value()) << text;
    Set s;
    if (!j) return s;
    s.m = j->rot;
    for (int i = 0; i < 3; ++i) s.c[i] = j->num[i] / 24.0;
    for (int col = 0; col < 3; ++col) {
        const Vec3d d{double(s.m[0][col]), double(s.m[1][col]), double(s.m[2][col])};
        if (d[0] != 0 || d[1] != 0 || d[2] != 0) {
            ++s.dim;
            s.dir = d;
        }
    }
    return s;
}

Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3d sub(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Components below 1e-5 in size count as zero, which absorbs float rounding of the tabulated
// fractions.
bool zero(const Vec3d& v) { return std::fabs(v[0]) < 1e-5 && std::fabs(v[1]) < 1e-5 && std::fabs(v[2]) < 1e-5; }

// A vector or point must have no free parameter.
Vec3d parse_vector(const std::string& text) {
    const Set s = parse_set(text);
    EXPECT_EQ(s.dim, 0) << text;
    return s.c;
}

// The line of `text` contains p and runs along `axis`.
void expect_line(const std::string& text, const Vec3d& p, const Vec3d& axis) {
    // The line's direction must be parallel to the axis (zero cross product). p minus the line's
    // constant must also be parallel to that direction, so p lies on the line.
    const Set s = parse_set(text);
    EXPECT_EQ(s.dim, 1) << text;
    EXPECT_TRUE(zero(cross(s.dir, axis))) << text;
    EXPECT_TRUE(zero(cross(sub(p, s.c), s.dir))) << text;
}

// The plane of `text` contains p and is fixed by the rotation.
void expect_plane(const std::string& text, const Vec3d& p, const Mat3i& r) {
    // Both direction columns must be left unchanged by r, which means the plane is the one the
    // rotation fixes. Their cross product is the normal, and p minus the plane's constant must be
    // perpendicular to it.
    const Set s = parse_set(text);
    ASSERT_EQ(s.dim, 2) << text;
    Vec3d d[2];
    int k = 0;
    for (int col = 0; col < 3; ++col) {
        const Vec3d v{double(s.m[0][col]), double(s.m[1][col]), double(s.m[2][col])};
        if (zero(v)) continue;
        d[k++] = v;
        Vec3d rv{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rv[i] += r[i][j] * v[j];
        EXPECT_TRUE(zero(sub(rv, v))) << text;
    }
    const Vec3d n = cross(d[0], d[1]);
    EXPECT_FALSE(zero(n)) << text;
    EXPECT_NEAR(dot(sub(p, s.c), n), 0.0, 1e-5) << text;
}

}  // namespace

// Row columns are the operator text, rotation, translation, element type, sense, axis, intrinsic
// translation and a point on the element. The symbol from the parsed text must equal the one from
// the matrix and translation.
TEST(GeometricSymbol, AgreesWithTheSymmetryElementsOfCctbx) {
    const auto rows = fx::rows("symmetry_elements.tsv");
    ASSERT_GT(rows.size(), 800U);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        const Mat3i r = fx::rotation(row[1]);
        const Vec3f t = fx::translation(row[2]);
        const int type = std::stoi(row[3]);
        const int sense = std::stoi(row[4]);
        const auto ev = fx::split(row[5], ',');
        const Vec3d axis{std::stod(ev[0]), std::stod(ev[1]), std::stod(ev[2])};
        const Vec3d intrinsic = fx::translation_exact(row[6]);
        const Vec3d point = fx::translation_exact(row[7]);
        Text<100> sym_text;
        cs::symmetry_symbol_str(r, t, sym_text);
        const std::string sym(sym_text.trimmed());
        EXPECT_EQ(symbol_of(row[0]), sym);

        // The kind is the text before the first blank, such as 3+, -1 or n.
        const auto blank = sym.find(' ');
        const std::string kind = sym.substr(0, blank);
        std::string rest = blank == std::string::npos ? "" : sym.substr(blank + 1);
        // "(vector) " before the location, for screws and some glides.
        if (rest.starts_with("(")) {
            const auto close = rest.find(')');
            ASSERT_NE(close, std::string::npos);
            const Vec3d v = parse_vector(rest.substr(1, close - 1));
            // For a type 1 row the bracketed vector is the whole translation; for other types it
            // is the intrinsic part.
            EXPECT_TRUE(zero(sub(v, type == 1 ? Vec3d{t[0], t[1], t[2]} : intrinsic)));
            // Skips the closing bracket and the blank after it. min keeps substr in range when
            // nothing follows.
            rest = rest.substr(std::min(close + 2, rest.size()));
        } else if (kind != "a" && kind != "b" && kind != "c" && type != 1) {
            EXPECT_TRUE(zero(intrinsic));
        }

        if (type == 1) {
            const bool lattice = zero(Vec3d{t[0], t[1], t[2]});
            EXPECT_EQ(kind, lattice ? "1" : "t");
            if (!lattice) {
                EXPECT_EQ(rest, "");
            }
            continue;
        }
        if (type == -1) {
            EXPECT_EQ(kind, "-1");
            EXPECT_TRUE(zero(sub(parse_vector(rest), point)));
            continue;
        }
        if (type == -2) {
            const bool mirror = zero(intrinsic);
            if (mirror) {
                EXPECT_EQ(kind, "m");
            } else {
                // a, b, c along an axis; n for half a diagonal; d (or g, by the
                // list of diamond vectors) for quarters.
                int halves = 0, quarters = 0;
                for (double v : intrinsic) {
                    halves += std::fabs(std::fabs(v) - 0.5) < 1e-6;
                    quarters += std::fabs(std::fabs(v) - 0.25) < 1e-6 || std::fabs(std::fabs(v) - 0.75) < 1e-6;
                }
                if (halves == 1 && quarters == 0) {
                    // With one half and no quarter, the glide is along the axis of its only
                    // nonzero component.
                    const int i = std::fabs(intrinsic[0]) > 0 ? 0 : std::fabs(intrinsic[1]) > 0 ? 1 : 2;
                    EXPECT_EQ(kind, std::string(1, "abc"[i]));
                } else if (halves >= 2) {
                    EXPECT_EQ(kind, "n");
                } else if (quarters >= 2) {
                    EXPECT_TRUE(kind == "d" || kind == "g") << kind;
                } else {
                    EXPECT_EQ(kind, "g");
                }
            }
            expect_plane(rest, point, r);
            continue;
        }
        // Rotations and rotoinversions: order, then the sense for 3, 4 and 6
        // (cctbx gives it about its own axis direction).
        const int n = std::abs(type);
        // The order text keeps the sign: type -4 gives "-4", which prefixes "-4+".
        std::string order = std::to_string(type);
        EXPECT_TRUE(kind.starts_with(order)) << kind;
        std::string loc = rest;
        std::string centre;
        // A rotoinversion's rest is the axis location, "; ", then its inversion point, which must
        // equal cctbx's point.
        if (type < 0) {
            const auto semi = rest.find("; ");
            ASSERT_NE(semi, std::string::npos);
            loc = rest.substr(0, semi);
            centre = rest.substr(semi + 2);
            EXPECT_TRUE(zero(sub(parse_vector(centre), point)));
        }
        expect_line(loc, point, axis);
        if (n == 2) {
            EXPECT_EQ(kind, order);
        } else {
            ASSERT_EQ(kind.size(), order.size() + 1);
            const Set s = parse_set(loc);
            // along is +1 when the written line direction points the same way as cctbx's axis. The
            // written + or - must then equal the sense times along, because the location text may
            // run opposite to that axis.
            const int along = dot(s.dir, axis) > 0 ? 1 : -1;
            EXPECT_EQ(kind.back() == '+' ? 1 : -1, sense * along) << kind;
        }
    }
}
