// The printed description of a space group and of its special positions.
#include "zept_io.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace zept::crystallographic_symmetry {

using io::Format;

namespace {

// Column widths in characters for the two-column listings.
constexpr std::size_t half_width = 50;   // one column of a two-column line
constexpr std::size_t line_width = 100;
// write_reduced_operators caps its page at this many lines unless the operators need more.
constexpr int page_lines = 24;

// Two-column lines: a left text padded to its 50 columns, then the right one.
// A left text wider than its column pushes the right one along rather than
// losing characters.
struct Columns {
    std::vector<std::string> left, right;
    explicit Columns(std::size_t lines) : left(lines), right(lines) {}
    // Pads the left text to half_width with blanks, appends the right text and pads the result to
    // line_width. For example, a 60-character left text starts the right one at column 61.
    std::string line(std::size_t k) const {
        std::string s = left[k];
        if (s.size() < half_width) s.resize(half_width, blank);
        s += right[k];
        if (s.size() < line_width) s.resize(line_width, blank);
        return s;
    }
};

// Joins head, i in two columns, "): " and text, for example " => SYMM( 3): " followed by the
// operator.
std::string cell(std::string_view head, int i, std::string_view text) {
    static const Format f("(a,i2,a,a)");
    return io::format_line(f, head, i, std::string_view("): "), text);
}

void write_centring_vectors(const Space_Group_Type& spg, int unit) {
    static const Format heading("(a,i3)");
    static const Format plain("(a)");
    // A Z lattice counts every lattice point including the origin; otherwise the origin is left
    // out of the count.
    const bool unconventional = spg.lattice_letter == "Z";
    if (unconventional)
        io::write_fmt(unit, heading, " => Non-conventional Centring vectors:", spg.num_lattice_points);
    else
        io::write_fmt(unit, heading, " => Centring vectors:", spg.num_lattice_points - 1);

    // Vectors 2, 4, ... on the left, 3, 5, ... on the right.
    const int n = std::min(spg.num_lattice_points, max_lattice_points);
    // Vectors 2 to n alternate between the columns. For example, n = 4 gives two rows, with
    // vectors 2 and 4 on the left and 3 on the right. When n is below 2, one empty row remains and
    // is printed as a line of blanks.
    const int odd = n >= 2 ? (n - 1) / 2 : 0;
    Columns page(static_cast<std::size_t>(1 + odd));
    for (int i = 2; i <= n; ++i) {
        Text<16> t;
        zept::string_utilities::frac_trans_1dig(spg.centring_vectors[i - 1], t);
        // Labels use i - 1, so the origin is never printed and the first centring reads Latt( 1).
        const std::string c = cell(" => Latt(", i - 1, t.trimmed());
        if (i % 2 == 0) page.left[(i - 2) / 2] = c;
        else page.right[(i - 3) / 2] = c;
    }
    for (std::size_t k = 0; k < page.left.size(); ++k) io::write_fmt(unit, plain, page.line(k));
}

void write_full_listing(const Space_Group_Type& spg, int unit) {
    static const Format heading("(/,a,/)");
    static const Format record("(a,i3,2a,t50,2a)");
    io::write_fmt(unit, heading, " => List of all Symmetry Operators and Symmetry Symbols");
    // Reading the operator texts back must not disturb the caller's error report.
    const bool err = err_symm;
    const Text<150> mess = err_symm_mess;
    const int n = std::clamp(spg.multiplicity, 0, max_ops);
    for (int i = 1; i <= n; ++i) {
        Text<100> symbol;
        symmetry_symbol_xyz(spg.op_symbols[i - 1], symbol);
        io::write_fmt(unit, record, " => SYMM(", i, "): ", spg.op_symbols[i - 1].trimmed(), "Symbol: ",
                      symbol.trimmed());
    }
    err_symm = err;
    err_symm_mess = mess;
    // The full listing ends with the Wyckoff positions, written unsorted to the same unit.
    write_wyckoff(spg.wyckoff, spg.hm_symbol, unit);
}

void write_reduced_operators(const Space_Group_Type& spg, int unit) {
    static const Format plain("(a)");
    io::write_fmt(unit, plain, " => List of S.O. without inversion and lattice centring translations");
    // Odd operators on the left, even ones on the right.  The page has 24
    // lines, more only for a record of more than 48 reduced operators.
    const int n = std::clamp(spg.num_reduced_ops, 0, max_ops);
    // Example: 5 operators give 3 rows, with 1, 3 and 5 on the left and 2 and 4 on the right. For
    // an even count the extra row stays empty.
    const int lines = 1 + n / 2;
    Columns page(static_cast<std::size_t>(lines));
    for (int i = 1; i <= n; ++i) {
        const std::string c = cell(" => SYMM(", i, spg.op_symbols[i - 1].trimmed());
        if (i % 2 == 1) page.left[(i - 1) / 2] = c;
        else page.right[(i - 1) / 2] = c;
    }
    // Up to 48 operators, every row holding one is printed. Each row loses its trailing blanks, so
    // an empty last row prints as an empty line.
    const int printed = std::min(lines, std::max(page_lines, (n + 1) / 2));
    for (int k = 0; k < printed; ++k) io::write_fmt(unit, plain, trim_right(page.line(static_cast<std::size_t>(k))));
}

}  // namespace

void write_spacegroup(const Space_Group_Type& spg, std::optional<int> unit, std::optional<std::string_view> full) {
    static const Format title("(/,/,a)");
    static const Format underline("(a,/ )");
    static const Format number("(a,i3)");
    static const Format text("(a,a)");
    static const Format range("(a,f6.3,a,f6.3)");
    // Without a unit, the listing goes to io::stdout_unit.
    const int u = unit.value_or(io::stdout_unit);

    io::write_fmt(u, title, "        Information on Space Group: ");
    io::write_fmt(u, underline, "        --------------------------- ");
    io::write_fmt(u, number, " =>  Number of Space group: ", spg.number);
    io::write_fmt(u, text, " => Hermann-Mauguin Symbol: ", spg.hm_symbol.trimmed());
    io::write_fmt(u, text, " =>            Hall Symbol: ", spg.hall_symbol.trimmed());
    io::write_fmt(u, text, " =>   Table Setting Choice: ", spg.setting_choice.trimmed());
    io::write_fmt(u, text, " =>           Setting Type: ", spg.setting_type.trimmed());
    io::write_fmt(u, text, " =>         Crystal System: ", spg.crystal_system.trimmed());
    io::write_fmt(u, text, " =>             Laue Class: ", spg.laue_symbol.trimmed());
    io::write_fmt(u, text, " =>            Point Group: ", spg.point_group_symbol.trimmed());
    io::write_fmt(u, text, " =>        Bravais Lattice: ", spg.lattice_letter.trimmed());
    io::write_fmt(u, text, " =>         Lattice Symbol: ", spg.lattice_symbol.trimmed());
    io::write_fmt(u, number, " => Reduced Number of S.O.: ", spg.num_reduced_ops);
    io::write_fmt(u, number, " =>   General multiplicity: ", spg.multiplicity);
    io::write_fmt(u, text, " =>         Centrosymmetry: ", spg.centrosymmetry.trimmed());
    io::write_fmt(u, number, " => Generators (exc. -1&L): ", spg.num_generators);
    const auto& lo = spg.asym_unit[0];
    const auto& hi = spg.asym_unit[1];
    io::write_fmt(u, range, " =>        Asymmetric unit: ", lo[0], " <= x <= ", hi[0]);
    // 28 blanks match the width of the x label, so the y and z ranges line up under it.
    io::write_fmt(u, range, std::string(28, blank), lo[1], " <= y <= ", hi[1]);
    io::write_fmt(u, range, std::string(28, blank), lo[2], " <= z <= ", hi[2]);
    // The centre position is printed only when centre_code is 0.
    if (spg.centre_code == 0) {
        Text<16> centre;
        zept::string_utilities::frac_trans_1dig(spg.centre_at, centre);
        io::write_fmt(u, text, " =>              Centre at: ", centre.trimmed());
    }

    // Any value of full, even an empty one, selects the long form, and a Z lattice always lists
    // its centring vectors.
    if (spg.lattice_letter == "Z" || full) write_centring_vectors(spg, u);
    if (full) write_full_listing(spg, u);
    else write_reduced_operators(spg, u);
}

void write_wyckoff(const Wyckoff_Type& wyckoff, std::string_view symbol, std::optional<int> unit,
                   std::optional<int> sort) {
    static const Format title("(/,a)");
    static const Format plain("(a)");
    static const Format i3("(i3)");
    static const Format record("(a,a,t15,a,t30,a,t50,a,t70,a)");
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz";
    const int u = unit.value_or(io::stdout_unit);
    // The count is clamped to the table size, and with no positions nothing is printed, not even
    // the title.
    const int n = std::clamp(wyckoff.num_positions, 0, max_wyckoff_positions);
    if (n == 0) return;

    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    // With a non-zero sort, the order comes from orbit_size as math_general::sort_i arranges it;
    // otherwise positions keep their record order.
    if (sort && *sort != 0) {
        std::vector<int> sizes(static_cast<std::size_t>(n));
        for (int p = 0; p < n; ++p) sizes[p] = wyckoff.positions[p].orbit_size;
        zept::math_general::sort_i(sizes, n, order);
    }

    io::write_fmt(u, title, " => Special Wyckoff Positions for " + std::string(trim_right(symbol)));
    io::write_fmt(u, plain, " ");
    io::write_fmt(u, plain, "    Multp     Site        Representative Coordinates (centring translations excluded)");
    // Positions are listed from the last in order to the first, and position k gets letter k, so
    // the first one listed carries the highest letter.
    for (int k = n; k >= 1; --k) {
        const Wyckoff_Position_Type& pos = wyckoff.positions[order[k - 1] - 1];
        std::string mult = io::format_line(i3, pos.multiplicity);
        Text<12> site = alphabet.substr(k - 1, 1);
        // Three orbit points a line; a later one overwrites the tail of the
        // one before, and the last line shows three entries whatever the size.
        const int size = std::min(pos.orbit_size, max_orbit_points);
        for (int g = 0; g < size; g += 3) {
            io::write_fmt(u, record, "    ", mult, site, pos.orbit[g], pos.orbit[g + 1], pos.orbit[g + 2]);
            // Only the first line of a position shows its multiplicity and letter; later lines
            // carry blanks.
            mult.assign(mult.size(), blank);
            site.clear();
        }
        io::write_fmt(u, plain, " ");
    }
}

}  // namespace zept::crystallographic_symmetry
