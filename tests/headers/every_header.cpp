// Compiled, not run: every installed header, included as a user's build
// includes it (-I, so not as a system header), under the warnings a user may
// turn on and -Werror.  A header's own code warns only where it is compiled,
// so the templates are instantiated here with the types the library and its
// callers give them.
#include "zept_all_headers.hpp"  // generated: one #include <zept/...> per installed header

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace core_templates {
using namespace zept;

// Converts Text between widths, to and from std::string and TextRef, and binds both span types to
// vectors, std::arrays and built-in arrays, so each conversion template is compiled for these
// argument kinds.
void texts() {
    Text<8> a = "abc";
    // An eight-character text goes into a four-character one, by construction here and by
    // assignment on the next line.
    Text<4> b = a;
    b = a;
    std::string s = "xyz";
    TextRef r = s;
    r = a;
    TextRef ra = a;
    ra = b;
    std::vector<Text<8>> v(2);
    std::array<Text<4>, 3> arr{};
    Text<6> raw[2];
    TextSpan sv = v, sa = arr, sr = raw;
    // CTextSpan is also built from a mutable TextSpan and from a std::span of const elements.
    CTextSpan c1 = v, c2 = arr, c3 = raw, c4 = sv, c5 = std::span<const Text<8>>(v);
    (void)(a == b), (void)(a == s), (void)(sa[0] == c1[1]), (void)(sr.size() + c2.size() + c3.size() + c4.size());
    (void)c5;
}

// Views of float and double matrices, mutable and const, plus all_finite on a scalar, a vector and
// a matrix.
void arrays() {
    Mat<float, 2, 3> m{};
    const Mat3d md{};
    MatView<float> w = m;
    MatView<const float> cw = w, cm = m;
    MatView<const double> cd = md;
    // The cast keeps the double-to-float conversion from warning.
    w(1, 2) = cw(0, 0) + cm(1, 1) + static_cast<float>(cd(2, 2));
    (void)(all_finite(1.0F) && all_finite(Vec3f{}) && all_finite(md));
    std::vector<Vec3i> table;
    fill_table(table, std::array<Vec3i, 2>{});
    release_table(table);
}
}  // namespace core_templates

namespace math_templates {
using namespace zept;
using I64 = std::int64_t;

// The exact helpers are instantiated for both int and 64-bit elements, the 64-bit matrix coming
// from converted.
void math_3d() {
    namespace d = math_3d::detail;
    const Mat3i mi{};
    const Mat<I64, 3> ml = d::converted<I64>(mi);
    (void)d::converted<float>(mi);
    (void)d::mat_vec<double>(mi, Vec3d{});
    (void)d::mat_mul(ml, ml);
    (void)d::without_common_factor(Vec3i{}), (void)d::without_common_factor(Vec<I64, 3>{});
    (void)d::determinant_exact(mi), (void)d::determinant_exact(ml);
    (void)d::adjugate_exact(mi), (void)d::adjugate_exact(ml);
    (void)d::transposed(ml), (void)d::transposed(Mat3d{});
}

// modulo_lat takes vectors of three and six elements; Matrix is built as float and double, and
// from a view of another matrix.
void math_general() {
    (void)math_general::modulo_lat(Vec3f{}), (void)math_general::modulo_lat(Vec<float, 6>{});
    math_general::Matrix<float> f(3, 2);
    const math_general::Matrix<double> g(f.rows, f.cols, 1.0);
    f(2, 1) = static_cast<float>(g(0, 0));
    const math_general::Matrix<float> h(f.view(), 2, 2);
    (void)h.view();
}
}  // namespace math_templates

namespace module_templates {
using namespace zept;

void texts_and_records() {
    string_utilities::detail::for_each_word(" two words", [](std::string_view) { return true; });
    (void)crystallographic_symmetry::detail::filled_texts<40, 3>("x,y,z");
}

// Writes and reads mix the argument kinds callers pass: Text, std::string, long, unsigned, int32,
// float, double, fixed vectors, vectors of double, arrays of Text and string literals.
void io() {
    const io::Format f("(a,i4,3f8.3)");
    const Text<6> label = "C1";
    const std::string name = "name";
    const std::array<Text<4>, 2> words{};
    const Vec3f x{};
    const std::vector<double> dv(2);
    const long n = 3;
    const unsigned u = 4;
    io::write_fmt(6, f, label, n, x);
    io::write_free(6, name, u, dv, words, 1.5, "text");
    (void)io::format_line(f, "C1", 1, x), (void)io::format_free(x, label);
    Text<6> l2;
    std::string s2(4, ' ');
    std::int32_t i = 0;
    float r = 0;
    double dd = 0;
    Vec3f y{};
    std::array<Text<4>, 2> w2{};
    io::read_fmt(5, f, l2, i, y);
    io::read_free(5, s2, r, dd, w2);
    (void)io::try_read_fmt(5, f, l2), (void)io::try_read_free(5, i, TextRef(s2));
    (void)io::read_text_fmt("C1", f, l2, i), (void)io::read_text_free("1 2", r, dd);
}

// The handlers are empty lambdas of the parameter types callers use; for_each_pair gets double
// distances with a float argument.
void geometry() {
    using namespace geometry_calc::detail;
    const std::vector<Trial> near(2);
    (void)fill_row(0, near, 4, "C1", true, [](const Trial&, std::size_t) {});
    const std::vector<double> distances{1.5, 2.0};
    for_each_pair(distances, 2.5F, [](int, int) {});
}

// for_each_atom_array takes a generic lambda that clears each array it is given; chain takes a
// null pointer and two empty step lambdas.
void molecules() {
    using namespace molecular_crystals;
    Molecule_Type m;
    for_each_atom_array(m, [](auto& v) { v.clear(); });
    const detail::Chain_Messages msg{"wrong type", "no atoms", "first step", "second step"};
    detail::chain(m, nullptr, "F", msg, [](Molecule_Type&) {}, [](Molecule_Type&) {});
}
}  // namespace module_templates
