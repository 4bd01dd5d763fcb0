// CIF item readers: cell constants, space-group symbols, symmetry operators,
// title, chemical name, formula, Z and wavelength; and the module's error
// state.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace zept::io_formats {

bool err_form = false;
Text<150> err_form_mess;

void init_err_form() {
    err_form = false;
    err_form_mess.clear();
}

namespace su = string_utilities;

namespace detail {

std::string_view adjusted(std::string_view s) {
    const std::size_t f = s.find_first_not_of(blank);
    if (f == std::string_view::npos) return {};
    return trim_right(s.substr(f));
}

std::string_view line_at(CTextSpan filevar, int i) {
    if (i < 1 || static_cast<std::size_t>(i) > filevar.size()) return {};
    return filevar[static_cast<std::size_t>(i) - 1];
}

void fail(std::string_view message, std::string_view detail) {
    err_form = true;
    std::string m(message);
    m += detail;
    err_form_mess = m;
}

bool holds_name(std::string_view s, std::string_view name) {
    return su::l_case(s).find(su::l_case(name)) != std::string::npos;
}

bool begins_lower(std::string_view line, std::string_view key) {
    const std::string_view a = adjusted(line);
    return a.size() >= key.size() && su::l_case(a.substr(0, key.size())) == key;
}

bool quoted_by(std::string_view value, char quote, std::string_view& inner) {
    const std::size_t first = value.find(quote);
    const std::size_t last = value.rfind(quote);
    if (first == std::string_view::npos || first == last) return false;
    inner = value.substr(first + 1, last - first - 1);
    return true;
}

bool quoted(std::string_view value, std::string_view& inner) {
    return quoted_by(value, '\'', inner) || quoted_by(value, '"', inner);
}

std::vector<std::string> cif_values(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    const auto blank_at = [&](std::size_t k) { return k >= n || line[k] == ' ' || line[k] == '\t'; };
    while (i < n) {
        while (i < n && blank_at(i)) ++i;
        if (i >= n || line[i] == '#') break;
        const char quote = line[i];
        if (quote == '\'' || quote == '"') {
            // A quote closes the value only when a blank or the end follows it.
            std::size_t k = i + 1;
            while (k < n && !(line[k] == quote && blank_at(k + 1))) ++k;
            out.emplace_back(line.substr(i + 1, k - i - 1));
            i = k + 1;
        } else {
            std::size_t k = i;
            while (k < n && !blank_at(k)) ++k;
            out.emplace_back(line.substr(i, k - i));
            i = k;
        }
    }
    return out;
}

Loop_Names loop_names(CTextSpan filevar, int at, int last_line) {
    const auto name_at = [&](int i) { return adjusted(line_at(filevar, i)).starts_with('_'); };
    if (!name_at(at)) return {at, at - 1, false};
    int first = at;
    while (first > 1 && name_at(first - 1)) --first;
    const bool loop = first > 1 && begins_lower(line_at(filevar, first - 1), "loop_");
    if (!loop) first = at;
    int last = at;
    while (last < last_line && name_at(last + 1)) ++last;
    return {first, last, loop};
}

bool one_number(std::string_view text, float& value) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::getnum(text, v, iv, n);
    value = v[0];
    return n == 1;
}

}  // namespace detail

namespace {

using detail::adjusted;
using detail::begins_lower;
using detail::line_at;
using detail::quoted;

// The value that follows a data name: the rest of its line after the word
// that holds the name, left-adjusted.  Lines starting with "!" are searched
// only by the readers that ask for it.
std::string item_value(CTextSpan filevar, int& n_ini, int n_end, std::string_view name, bool search_comments) {
    std::string value(filevar.width, blank);
    if (search_comments) su::read_key_strval(filevar, n_ini, n_end, name, value);
    else su::read_key_str(filevar, n_ini, n_end, name, value);
    return std::string(adjusted(value));
}

// As item_value; a value missing on the line of the name (or a name missing
// altogether) is taken from the line after the start line, and `next` says so.
std::string item_value_or_next(CTextSpan filevar, int& n_ini, int n_end, std::string_view name,
                               bool search_comments, bool* next = nullptr) {
    std::string value = item_value(filevar, n_ini, n_end, name, search_comments);
    if (next) *next = value.empty();
    if (value.empty()) value = adjusted(line_at(filevar, std::max(n_ini, 1) + 1));
    return value;
}

// Whether a line from the start line to the end line holds the data name,
// found as the item readers find it.
bool names_item(CTextSpan filevar, int n_ini, int n_end, std::string_view name, bool search_comments) {
    const int last = std::min(n_end, static_cast<int>(filevar.size()));
    for (int i = std::max(n_ini, 1); i <= last; ++i) {
        const std::string_view line = adjusted(line_at(filevar, i));
        if (!search_comments && line.starts_with('!')) continue;
        if (detail::holds_name(line, name)) return true;
    }
    return false;
}

bool is_unknown(std::string_view value) { return value == "?" || value == "#"; }

// The quoted text of a symbol value; empty when unknown or unquoted.
std::string_view quoted_symbol(std::string_view value) {
    std::string_view inner;
    if (is_unknown(value) || !quoted(value, inner)) return {};
    return inner;
}

// Whether a symbol builds a space group.  The trial leaves the symmetry
// module's error report, lattice state and axes flag as they were.
bool builds_group(std::string_view symbol) {
    namespace cs = crystallographic_symmetry;
    const bool err = cs::err_symm;
    const Text<150> mess = cs::err_symm_mess;
    const bool hexa = cs::hexa;
    const auto inlat = cs::inlat;
    const auto nlat = cs::nlat;
    const auto ltr = cs::ltr;
    const Text<1> lat_ch = cs::lat_ch;
    auto trial = std::make_unique<cs::Space_Group_Type>();
    cs::set_spacegroup(adjusted(symbol), *trial);
    const bool built = !cs::err_symm && trial->multiplicity > 0;
    cs::err_symm = err;
    cs::err_symm_mess = mess;
    cs::hexa = hexa;
    cs::inlat = inlat;
    cs::nlat = nlat;
    cs::ltr = ltr;
    cs::lat_ch = lat_ch;
    return built;
}

// A symbol read from the line after the data name (or, without the name,
// from the line after the start) is taken only when it builds a group: that
// line may hold any other quoted value.
std::string symbol_taken(std::string symbol, bool next) {
    return next && !symbol.empty() && !builds_group(symbol) ? std::string() : symbol;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Rewrites the setting suffix of a CIF Hermann-Mauguin symbol into the form
// the space-group construction reads: origin choices "S"/"Z" (or "S1"/"Z1"
// for the first) and the axes "H"/"R" after a rhombohedral symbol.
std::string setting_suffix(std::string_view symbol) {
    std::string s(trim_right(symbol));
    if (s.empty()) return s;
    const std::size_t n = s.size();
    const char last = upper(s[n - 1]);
    const char prev = n >= 2 ? upper(s[n - 2]) : blank;
    const bool origin = last == 'S' || last == 'Z';
    if (last == '1' && (prev == 'S' || prev == 'Z')) return s.substr(0, n - 2) + ":1";
    if ((origin || last == 'R') && prev == 'H') return s.substr(0, n - 2);
    if (origin && prev == 'R') return s.substr(0, n - 2) + ":R";
    if (origin) return s.substr(0, n - 1);
    if (last == 'R') return s.substr(0, n - 1) + ":R";
    return s;
}

// The number of atoms that follows an element symbol.  It begins with a
// digit or a point: the number reader also takes a lone exponent letter ("e"
// reads as 0), which would turn Fe into F with no atoms.
bool amount_text(std::string_view text, float& amount) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
    return detail::one_number(text, amount);
}

// One word of a formula sum as an element symbol and its number.
void formula_word(std::string_view word, TextRef symbol, float& amount) {
    amount = 1.0F;
    float v = 0.0F;
    if (word.size() == 1) {
        symbol = word;
    } else if (word.size() == 2) {
        if (amount_text(word.substr(1), v)) {
            symbol = word.substr(0, 1);
            amount = v;
        } else {
            symbol = word;
        }
    } else if (amount_text(word.substr(1), v)) {
        symbol = word.substr(0, 1);
        amount = v;
    } else {
        symbol = word.substr(0, 2);
        if (amount_text(word.substr(2), v)) amount = v;
    }
}

}  // namespace

void read_cif_z(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_cell) {
    n_elem_cell = 0;
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::read_key_value(filevar, n_ini, n_end, "_cell_formula_units_Z", v, iv, n);
    if (n == 1) n_elem_cell = iv[0];
}

void read_cif_lambda(CTextSpan filevar, int& n_ini, int n_end, float& lambda) {
    lambda = 0.71073F;
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::read_key_value(filevar, n_ini, n_end, "_diffrn_radiation_wavelength", v, iv, n);
    if (n == 1) lambda = v[0];
}

void read_cif_cell(CTextSpan filevar, int& n_ini, int n_end, Vec<float, 6>& celda, Vec<float, 6>* stdceld) {
    static constexpr std::array<std::string_view, 6> names = {
        "_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    celda = {1.0F, 1.0F, 1.0F, 90.0F, 90.0F, 90.0F};
    Vec<float, 6> su_cell{};
    const int entry = n_ini;
    for (std::size_t k = 0; k < names.size(); ++k) {
        n_ini = entry;
        std::array<float, 1> v{};
        std::array<float, 1> s{};
        int n = 0;
        su::read_key_valuestd(filevar, n_ini, n_end, names[k], v, s, n);
        if (n == 1) {
            celda[k] = v[0];
            su_cell[k] = s[0];
        }
    }
    if (stdceld) *stdceld = su_cell;
}

void read_cif_hm(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_hm) {
    spgr_hm.clear();
    // The current dictionary's name of the item, written by current
    // refinement programs and in CIF 2 files, serves when the older is absent.
    std::string_view name = "_symmetry_space_group_name_H-M";
    if (!names_item(filevar, n_ini, n_end, name, false)) {
        static constexpr std::string_view current = "_space_group_name_H-M_alt";
        if (names_item(filevar, n_ini, n_end, current, false)) name = current;
    }
    bool next = false;
    const std::string value = item_value_or_next(filevar, n_ini, n_end, name, false, &next);
    spgr_hm = symbol_taken(setting_suffix(quoted_symbol(value)), next);
}

void read_cif_hall(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_ha) {
    spgr_ha.clear();
    bool next = false;
    const std::string value =
        item_value_or_next(filevar, n_ini, n_end, "_symmetry_space_group_name_Hall", true, &next);
    spgr_ha = symbol_taken(std::string(quoted_symbol(value)), next);
}

void read_cif_title(CTextSpan filevar, int& n_ini, int n_end, TextRef title) {
    title.clear();
    std::string value = item_value_or_next(filevar, n_ini, n_end, "_publ_section_title", true);
    if (value == "; ?" || value == "#") return;
    // A short value opens a text field: the title is on the line after it.
    if (value.size() <= 3) value = adjusted(line_at(filevar, std::max(n_ini, 1) + 2));
    std::string_view inner;
    title = quoted(value, inner) ? inner : std::string_view(value);
}

void read_cif_chemicalname(CTextSpan filevar, int& n_ini, int n_end, TextRef chemname) {
    chemname.clear();
    std::string value = item_value(filevar, n_ini, n_end, "_chemical_name_common", true);
    if (value.empty()) value = item_value(filevar, n_ini, n_end, "_chemical_name_systematic", true);
    if (value.empty() || value == "; ?" || value == "#") return;
    std::string_view inner;
    chemname = quoted(value, inner) ? inner : std::string_view(value);
}

void read_cif_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem) {
    n_elem_type = 0;
    for (std::size_t k = 0; k < elem_type.size(); ++k) elem_type[k].clear();
    if (n_elem) std::fill(n_elem->begin(), n_elem->end(), 0.0F);

    const std::string value = item_value_or_next(filevar, n_ini, n_end, "_chemical_formula_sum", true);
    std::string_view formula;
    if (value.empty() || value[0] == '?' || !detail::quoted_by(value, '\'', formula)) return;

    // Words beyond the first 15, or beyond the room of the arrays, are dropped.
    std::size_t room = std::min<std::size_t>(max_formula_words, elem_type.size());
    if (n_elem) room = std::min(room, n_elem->size());
    std::size_t i = 0;
    while (static_cast<std::size_t>(n_elem_type) < room) {
        i = formula.find_first_not_of(blank, i);
        if (i == std::string_view::npos) break;
        const std::size_t j = std::min(formula.find(blank, i), formula.size());
        const std::string_view word = formula.substr(i, std::min<std::size_t>(j - i, 10));
        float amount = 1.0F;
        formula_word(word, elem_type[static_cast<std::size_t>(n_elem_type)], amount);
        if (n_elem) (*n_elem)[static_cast<std::size_t>(n_elem_type)] = amount;
        ++n_elem_type;
        i = j;
    }
}

void read_cif_symm(CTextSpan filevar, int& n_ini, int n_end, int& n_oper, TextSpan oper_symm) {
    n_oper = 0;
    for (std::size_t k = 0; k < oper_symm.size(); ++k) oper_symm[k].clear();

    // The older data name first, then the one of the current dictionary.
    static constexpr std::array<std::string_view, 2> names = {"_symmetry_equiv_pos_as_xyz",
                                                              "_space_group_symop_operation_xyz"};
    const int last = std::min(n_end, static_cast<int>(filevar.size()));
    int at = 0;
    std::string value;
    std::string_view name;
    for (const std::string_view n : names) {
        int i = n_ini;
        value = item_value(filevar, i, n_end, n, true);
        // Without the data name there is no list: quoted texts elsewhere in
        // the range are not operators.
        if (i >= 1 && i <= last && detail::holds_name(line_at(filevar, i), n)) {
            at = i;
            name = n;
            break;
        }
    }
    if (at == 0) return;
    n_ini = at;

    // A loop: the data names from "loop_" to the first line that is none;
    // the operators are the values of the name's column.  Otherwise the name
    // has its values on its own line and the lines after it.
    int column = 1;
    int columns = 1;
    int rows = at + 1;
    std::vector<std::string> values;
    if (const detail::Loop_Names names = detail::loop_names(filevar, at, last); names.loop) {
        column = at - names.first + 1;
        columns = names.last - names.first + 1;
        rows = names.last + 1;
    } else {
        values = detail::cif_values(value);
    }

    auto store = [&](std::string_view text) {
        if (text == "?" || text == "." || static_cast<std::size_t>(n_oper) >= oper_symm.size()) return;
        oper_symm[static_cast<std::size_t>(n_oper)] = text;
        ++n_oper;
    };
    long taken = 0;  // values of the list so far, all columns
    auto take = [&](const std::vector<std::string>& row_values) {
        for (const std::string& v : row_values)
            if (taken++ % columns == column - 1) store(v);
    };
    take(values);
    // The list ends at the next data name, loop or data block.
    for (int j = rows; j <= last; ++j) {
        const std::string_view raw = line_at(filevar, j);
        const std::string_view line = adjusted(raw);
        if (line.empty() || line.starts_with('#')) continue;
        if (line.starts_with('_') || begins_lower(line, "loop_") || begins_lower(line, "data_") ||
            begins_lower(line, "save_") || begins_lower(line, "global_") || begins_lower(line, "stop_")) {
            n_ini = j;
            return;
        }
        if (raw.starts_with(';')) {
            // A text field: one value, up to the line that closes it.
            std::string text(adjusted(raw.substr(1)));
            while (j < last && !line_at(filevar, j + 1).starts_with(';')) {
                text += ' ';
                text += adjusted(line_at(filevar, ++j));
            }
            ++j;
            take({std::string(adjusted(text))});
            continue;
        }
        // An unquoted operator written with blanks after its commas, alone on
        // its line in a list of one column, is one value.
        const std::string_view text = trim_right(line.substr(0, std::min(line.find(" #"), line.size())));
        if (columns == 1 && text.find_first_of("'\"") == std::string_view::npos &&
            std::count(text.begin(), text.end(), ',') == 2)
            take({std::string(text)});
        else
            take(detail::cif_values(line));
    }
}

}  // namespace zept::io_formats
