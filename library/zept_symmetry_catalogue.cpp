// Lookups in the rotation catalogue of the cubic and hexagonal holohedries:
// symbols of rotations, Seitz symbols and the operator description.
#include "zept_io.hpp"
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zept::crystallographic_symmetry {

namespace tab = zept::symmetry_tables;

namespace {

constexpr int cubic_rows = 24;  // rows 1-24 of the rotation catalogue; 25-36 hexagonal

// A sign of -1 compares the rotation against the negated row, so one catalogue row matches both a
// rotation and its product with the inversion.
bool equals_row(const Mat3i& rot, int sign, const Mat3i& row) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (rot[i][j] != sign * row[i][j]) return false;
    return true;
}

// 1-based row of a symbol table for a signed catalogue row; 0 when the
// rotation was not found.
int symbol_row(int s, bool hex) {
    if (s == 0) return 0;
    // Hexagonal rows 25..36 map to symbol rows 1..12 and their negatives to 13..24 (s = -27 gives
    // 15); cubic rows keep 1..24 and their negatives go to 25..48 (s = -5 gives 29).
    if (hex) return s > 0 ? s - cubic_rows : -s - 12;
    return s > 0 ? s : cubic_rows - s;
}

template <class Table>
std::string_view row_of(const Table& table, int row) {
    // Row 0 or a row past the table gives an empty view, so an unfound rotation yields empty text
    // here.
    if (row < 1 || row > static_cast<int>(std::size(table))) return {};
    return std::string_view(table[row - 1]);
}

// The signed row of a rotation among the rows of the current axes.
int search_current_axes(const Mat3i& rot) {
    int s = 0;
    // The shared flag hexa picks which block of the catalogue is searched, so results depend on
    // the axes last set.
    if (hexa) searchop(rot, cubic_rows + 1, 36, s);
    else searchop(rot, 1, cubic_rows, s);
    return s;
}

}  // namespace

void searchop(const Mat3i& rot, int first, int last, int& row) {
    init_err_symm();
    // The requested range is clamped to the rows the table really has.
    const int lo = std::max(first, 1);
    const int hi = std::min(last, static_cast<int>(std::size(tab::mod6)));
    // Every positive row is tried before any negated one, and the sign of the returned row records
    // which matched.
    for (int sign : {1, -1}) {
        for (int k = lo; k <= hi; ++k) {
            if (equals_row(rot, sign, tab::mod6[k - 1])) {
                row = sign * k;
                return;
            }
        }
    }
    // On failure the row is 0 and the message names the holohedry matching the exact range asked
    // for.
    row = 0;
    std::string m = " Try to re-write your S.O. using a rotational part";
    if (first == 1 && last == cubic_rows) m += " identical to a S.O. of the space group P m -3 m";
    else if (first == cubic_rows + 1 && last == 36) m += " identical to a S.O. of the space group P 6/m m m";
    else m += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
    detail::set_error(m);
}

void get_symkov(const Mat3i& rot, TextRef text) {
    // An unfound rotation gives k = 0 and the text is cleared rather than filled with a bare
    // arrow.
    const int k = symbol_row(search_current_axes(rot), hexa);
    if (k == 0) {
        text.clear();
        return;
    }
    const Text<14> it = hexa ? row_of(tab::intsymd6h, k) : row_of(tab::intsymoh, k);
    const Text<3> kov = hexa ? row_of(tab::kov_d6h, k) : row_of(tab::kov_oh, k);
    std::string s(it.view());
    s += " -> ";
    s += kov.view();
    text = std::string_view(s);
}

void get_symel(const Mat3i& rot, TextRef text) {
    const int k = symbol_row(search_current_axes(rot), hexa);
    text = hexa ? row_of(tab::intsymd6h, k) : row_of(tab::intsymoh, k);
}

void decodmatmag(const Mat3i& rot, TextRef text) {
    int s = 0;
    searchop(rot, 1, 36, s);
    // A rotation found among the hexagonal rows takes its hexagonal image,
    // whatever the axes of the last group.
    int k = 0;
    // Index into magmat: cubic 1..24 as is, negated cubic 25..48, hexagonal 49..60, negated
    // hexagonal 61..72; s = -27 gives 48 + 27 - 12 = 63, and s = 0 leaves k = 0, an empty text.
    if (s >= 1 && s <= cubic_rows) k = s;
    else if (s <= -1 && s >= -cubic_rows) k = cubic_rows - s;
    else if (s > cubic_rows) k = 48 + s - cubic_rows;
    else if (s < -cubic_rows) k = 48 - s - 12;
    text = row_of(tab::magmat, k);
}

void get_seitz(int index, const Vec3f& tr, TextRef text) {
    struct Entry {
        float value;
        const char* text;
    };
    static const Entry table[] = {
        {0.0F, " 0 "},   {0.5F, "1/2"},   {1.0F / 3.0F, "1/3"}, {2.0F / 3.0F, "2/3"},
        {0.25F, "1/4"},  {0.75F, "3/4"},  {1.0F / 6.0F, "1/6"}, {5.0F / 6.0F, "5/6"},
        {0.125F, "1/8"}, {0.375F, "3/8"}, {0.625F, "5/8"},      {0.875F, "7/8"},
        {1.0F, "1  "},   {2.0F, "2  "},   {3.0F, "3  "},        {4.0F, "4  "},
    };
    // Characters 2 on of the Jones triplet, without its parentheses.
    const auto triplet = hexa ? row_of(tab::x_d6h, index).substr(0, 13) : row_of(tab::x_oh, index).substr(0, 9);
    // An index of 0 or beyond the table gives an empty triplet.
    if (triplet.empty()) {  // not an operation of the catalogue
        text.clear();
        return;
    }
    std::string s = "{";
    // substr(1) drops the opening parenthesis.
    s += triplet.substr(1);
    s += '|';
    for (int i = 0; i < 3; ++i) {
        // Each component is matched by absolute value within 0.0002 and gets a sign character; tr
        // = (-0.5, 0, 0.25) appends "-1/2", "  0 " and " 1/4", while a value found in no entry
        // appends nothing.
        const float a = std::fabs(tr[i]);
        for (const auto& e : table) {
            if (std::fabs(e.value - a) < 0.0002F) {
                s += tr[i] < 0.0F ? '-' : ' ';
                s += e.text;
                break;
            }
        }
    }
    s += '}';
    text = std::string_view(s);
}

void write_sym(int unit, int num, const Mat3i& rot, const Vec3f& tr, float phase, bool magnetic) {
    static const io::Format line_fmt("(i4,4(a,a))");
    static const io::Format mag_hex_fmt("(a,i2,a,a19,a,f12.4)");
    static const io::Format mag_cub_fmt("(a,i2,a,a13,a,f12.4)");
    const bool hex = hexa;
    // k is the symbol row, so it indexes the symbol, Kovalev and Jones-triplet tables alike.
    const int k = symbol_row(search_current_axes(rot), hex);
    Text<35> jones;
    get_symsymbi(rot, tr, jones);
    Text<40> seitz;
    get_seitz(k, tr, seitz);
    const auto it = trim_right(hex ? row_of(tab::intsymd6h, k) : row_of(tab::intsymoh, k));
    const auto kov = trim_right(hex ? row_of(tab::kov_d6h, k) : row_of(tab::kov_oh, k));
    io::write_fmt(unit, line_fmt, num, " :: ", it, " :: ", kov, " :: ", jones.trimmed(), " :: ", seitz.trimmed());
    if (!magnetic) return;
    if (hex) {
        // Hexagonal matrices sit after the 48 cubic ones; k = 0 gives an empty matrix.
        const Text<19> mag = k > 0 ? row_of(tab::magmat, 48 + k) : std::string_view{};
        io::write_fmt(unit, mag_hex_fmt, "      (", num, "): ", mag, " MPhas: ", phase);
    } else {
        const Text<19> mag = row_of(tab::magmat, k);
        io::write_fmt(unit, mag_cub_fmt, "      (", num, "): ", mag, " MPhas: ", phase);
    }
}

}  // namespace zept::crystallographic_symmetry
