// CIF item readers: cell constants, space-group symbols, symmetry operators,
// title, chemical name, formula, Z and wavelength; and the module's error
// state.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>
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
namespace cs = crystallographic_symmetry;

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
    set_message(err_form_mess, m);
}

bool begins_lower(std::string_view line, std::string_view key) {
    const std::string_view a = adjusted(line);
    return a.size() >= key.size() && su::l_case(a.substr(0, key.size())) == key;
}

bool one_number(std::string_view text, float& value) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::getnum(text, v, iv, n);
    value = v[0];
    return n == 1 && std::isfinite(value);
}

namespace {

constexpr su::detail::Number_Form cif_number{.plus = true, .su = true};

// The word of a value that number_text reads: without blanks around it,
// and without an empty s.u., which is none.
std::string_view bare_number(std::string_view value) {
    std::string_view w = value;
    if (!w.empty() && (w.front() == blank || w.back() == blank)) w = adjusted(w);
    const std::size_t n = w.size();
    if (n >= 2 && w[n - 1] == ')' && w[n - 2] == '(' && w.find('(') == n - 2) w.remove_suffix(2);
    return w;
}

}  // namespace

std::string_view number_text(std::string_view value, std::string& spare) {
    return su::detail::parsed_text(bare_number(value), cif_number, spare);
}

su::detail::Number_Word value_kind(std::string_view value) {
    return su::detail::number_word(bare_number(value), cif_number);
}

std::string no_number(const su::detail::Refused_Word& bad, int line) {
    // Appended: g++ 12 warns falsely on "'" + std::string.
    std::string m(1, '\'');
    m += bad.word;
    m += '\'';
    if (line > 0) m += " on line " + std::to_string(line);
    m += ' ';
    m += su::detail::refusal(bad.kind);
    return m;
}

void fail_no_number(std::string_view what, const su::detail::Refused_Word& bad, int line) {
    fail(" => " + std::string(what) + ": ", no_number(bad, line));
}

bool number_and_su(std::string_view value, float& number, float& su) {
    number = 0.0F;
    su = 0.0F;
    std::string spare;
    const std::string_view text = number_text(value, spare);
    if (text.empty()) return false;
    // One whole number: its value as getnum reads it, its s.u. as CIF means
    // it (with an exponent, "6.1e0(2)" is 0.2; without one, as getnum_std
    // gives it).
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::getnum(text.substr(0, text.find('(')), v, iv, n);
    if (n != 1) return false;
    number = v[0];
    su = su::detail::su_of_word(text);
    return true;
}

}  // namespace detail

namespace {

using detail::adjusted;
using detail::Cif_Block;
using detail::Cif_Token;

// The numbers of the item's value: how many were read, as the keyword
// readers count them.
int item_numbers(const Cif_Block& block, std::string_view name, std::span<float> v, std::span<int> iv,
                 int* line = nullptr) {
    const std::size_t at = detail::find_item(block, name);
    if (at == std::string_view::npos) return 0;
    const Cif_Token* value = detail::item_value(block, at);
    if (!value || detail::unknown(*value)) return 0;
    int n = 0;
    const std::string text = detail::value_text(*value);
    std::string spare;
    su::getnum(detail::number_text(text, spare), v, iv, n);
    // A value of several words is no number, whatever its first word is.
    if (su::err_string) return 0;
    if (line && n == 1) *line = block[at].line;
    return n;
}

// A value that says nothing: "?" or ".", quoted or not.
bool blank_value(const Cif_Token& v) { return v.quote != ';' && (v.text == "?" || v.text == "."); }

// A name or title: a quoted value, a text field, or the words of its line;
// empty when absent or unknown.
std::string item_words(const Cif_Block& block, std::size_t at) {
    const std::vector<const Cif_Token*> values = detail::item_values(block, at, true);
    if (values.empty() || detail::unknown(*values[0])) return {};
    if (values[0]->quote != 0) {
        std::string text = detail::value_text(*values[0]);
        return text == "?" ? std::string() : text;
    }
    return detail::joined(values);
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

// A Hall symbol written without the blank after its lattice symbol
// ("-P2ybc") gets it, as the Hall interpreter reads the symbol.
std::string hall_spaced(std::string symbol) {
    const std::size_t first = symbol.find_first_not_of(blank);
    if (first == std::string::npos) return symbol;
    const std::size_t letter = first + (symbol[first] == '-' ? 1 : 0);
    if (letter + 1 < symbol.size() && std::isalpha(static_cast<unsigned char>(symbol[letter])) &&
        symbol[letter + 1] != blank)
        symbol.insert(letter + 1, 1, blank);
    return symbol;
}

// A symbol of the space group: the value of the item however written, blank
// when unknown.
std::string symbol_of(const Cif_Block& block, std::size_t at, bool hm) {
    const Cif_Token* value = detail::item_value(block, at);
    if (!value || blank_value(*value)) return {};
    const std::string text = detail::value_text(*value);
    return hm ? cs::detail::setting_suffix_form(text) : hall_spaced(text);
}

// The first of the names present in the block: its token, or npos.
std::size_t first_item(const Cif_Block& block, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        if (const std::size_t at = detail::find_item(block, name); at != std::string_view::npos) return at;
    return std::string_view::npos;
}

// The operators of a list, in order: one per value, except that the bare
// words of one line that hold two commas between them ("x, y, z" written
// without quotes) make one operator; a text field is one operator.
void operators_of(const std::vector<const Cif_Token*>& values, bool one_column,
                  const std::function<void(std::string_view)>& store) {
    for (std::size_t i = 0; i < values.size();) {
        const Cif_Token& v = *values[i];
        if (v.quote == ';') {
            store(detail::value_text(v));
            ++i;
            continue;
        }
        std::size_t j = i;
        long commas = 0;
        bool bare = true;
        while (j < values.size() && values[j]->line == v.line && values[j]->quote != ';') {
            bare = bare && values[j]->quote == 0;
            commas += std::count(values[j]->text.begin(), values[j]->text.end(), ',');
            ++j;
        }
        if (one_column && bare && j - i > 1 && commas == 2) {
            std::vector<const Cif_Token*> line(values.begin() + static_cast<std::ptrdiff_t>(i),
                                               values.begin() + static_cast<std::ptrdiff_t>(j));
            store(detail::joined(line));
            i = j;
        } else {
            if (!blank_value(v)) store(v.text);
            ++i;
        }
    }
}

}  // namespace

namespace detail {

std::string known_line(const Cif_Token* value) {
    return value && !blank_value(*value) ? " on line " + std::to_string(value->line) : std::string();
}

std::string Cell_Items::shown(std::size_t k) const {
    return value[k] ? std::string(utf8_head(value_text(*value[k]), 40)) : std::string();
}

std::string Cell_Items::fault() const {
    if (!name[0] && !name[1] && !name[2]) return "no _cell_length_a, _cell_length_b or _cell_length_c in the data block";
    for (std::size_t k = 0; k < 6; ++k) {
        if (read[k]) continue;
        if (!name[k]) return "no " + std::string(cell_names[k]) + " in the data block";
        // The line of every value, "?" and "." too, as the other refusals give it.
        const std::string at = value[k] ? " on line " + std::to_string(value[k]->line) : std::string();
        const bool beyond = value[k] && value_kind(value_text(*value[k])) == su::detail::Number_Word::beyond;
        return std::string(name[k]->text) + " is '" + shown(k) + "'" + at +
               (beyond ? ", beyond single precision" : ", not a number");
    }
    return {};
}

void cif_cell(const Cif_Block& block, int& line, Vec<float, 6>& celda, Vec<float, 6>& stdceld, Cell_Items& items) {
    celda = {1.0F, 1.0F, 1.0F, 90.0F, 90.0F, 90.0F};
    stdceld = {};
    items = Cell_Items{};
    for (std::size_t k = 0; k < cell_names.size(); ++k) {
        const std::size_t at = find_item(block, cell_names[k]);
        if (at == std::string_view::npos) continue;
        items.name[k] = &block[at];
        const Cif_Token* value = item_value(block, at);
        items.value[k] = value;
        if (!value || unknown(*value)) continue;
        float v = 0.0F;
        float s = 0.0F;
        if (!number_and_su(value_text(*value), v, s)) continue;
        items.read[k] = true;
        celda[k] = v;
        stdceld[k] = s;
        if (k == 5) line = block[at].line;
    }
}

void cif_hm(const Cif_Block& block, int& line, TextRef spgr_hm) {
    spgr_hm.clear();
    // The current dictionary's name of the item, written by current
    // refinement programs and in CIF 2 files, serves when the older is absent.
    const std::size_t at = first_item(block, {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"});
    if (at == std::string_view::npos) return;
    line = block[at].line;
    spgr_hm = symbol_of(block, at, true);
}

void cif_hall(const Cif_Block& block, int& line, TextRef spgr_ha) {
    spgr_ha.clear();
    const std::size_t at = first_item(block, {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"});
    if (at == std::string_view::npos) return;
    line = block[at].line;
    spgr_ha = symbol_of(block, at, false);
}

void cif_symm(const Cif_Block& block, int& line, int& n_oper, TextSpan oper_symm, std::string* fault) {
    n_oper = 0;
    for (std::size_t k = 0; k < oper_symm.size(); ++k) oper_symm[k].clear();
    std::size_t found = 0;
    const auto store = [&](std::string_view text) {
        ++found;
        if (static_cast<std::size_t>(n_oper) >= oper_symm.size()) return;
        TextRef op = oper_symm[static_cast<std::size_t>(n_oper)];
        // An operator is read whole, never cut to the width of the list.
        if (fault && fault->empty() && adjusted(text).size() > op.size())
            *fault = "the operator '" + std::string(adjusted(text)) + "' is longer than the " +
                     std::to_string(op.size()) + " characters an operator text holds";
        op = adjusted(text);
        ++n_oper;
    };
    // Operators beyond the room of the list are not dropped unseen: the
    // fault says how many there are.
    const auto too_many = [&](std::string_view name) {
        if (fault && fault->empty() && found > oper_symm.size())
            *fault = "the " + std::string(name) + " values are " + std::to_string(found) + " operators, more than the " +
                     std::to_string(oper_symm.size()) + " a group holds";
    };
    // The older data name first, then the one of the current dictionary; each
    // as a column of a loop or as an item with its values.
    for (const std::string_view name : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
        std::size_t column = 0;
        const int l = find_column(block, name, column);
        const std::size_t at = find_item(block, name);
        if (l < 0 && at == std::string_view::npos) continue;
        const Cif_Text& text = *block.text;
        if (l >= 0 && (at == std::string_view::npos || text.loops[static_cast<std::size_t>(l)].names < at)) {
            const Cif_Loop& loop = text.loops[static_cast<std::size_t>(l)];
            if (fault) *fault = loop_fault(text, loop);
            std::vector<const Cif_Token*> values;
            for (std::size_t i = loop.values + column; i < loop.end; i += loop.columns()) values.push_back(&block[i]);
            operators_of(values, loop.columns() == 1, store);
            line = loop.end < block.end ? block[loop.end].line : block[loop.names + column].line;
        } else {
            const std::vector<const Cif_Token*> values = item_values(block, at, false);
            operators_of(values, true, store);
            const std::size_t after = at + 1 + values.size();
            line = after < block.end ? block[after].line : block[at].line;
        }
        too_many(name);
        return;
    }
}

}  // namespace detail

void read_cif_z(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_cell) {
    n_elem_cell = 0;
    const detail::Cif_Text text(filevar, n_ini, n_end);
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    if (item_numbers(Cif_Block(text), "_cell_formula_units_Z", v, iv, &n_ini) == 1) n_elem_cell = iv[0];
}

void read_cif_lambda(CTextSpan filevar, int& n_ini, int n_end, float& lambda) {
    lambda = 0.71073F;
    const detail::Cif_Text text(filevar, n_ini, n_end);
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    if (item_numbers(Cif_Block(text), "_diffrn_radiation_wavelength", v, iv, &n_ini) == 1) lambda = v[0];
}

void read_cif_cell(CTextSpan filevar, int& n_ini, int n_end, Vec<float, 6>& celda, Vec<float, 6>* stdceld) {
    const detail::Cif_Text text(filevar, n_ini, n_end);
    Vec<float, 6> su_cell{};
    detail::Cell_Items items;
    detail::cif_cell(Cif_Block(text), n_ini, celda, su_cell, items);
    if (stdceld) *stdceld = su_cell;
}

void read_cif_hm(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_hm) {
    const detail::Cif_Text text(filevar, n_ini, n_end);
    detail::cif_hm(Cif_Block(text), n_ini, spgr_hm);
}

void read_cif_hall(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_ha) {
    const detail::Cif_Text text(filevar, n_ini, n_end);
    detail::cif_hall(Cif_Block(text), n_ini, spgr_ha);
}

void read_cif_title(CTextSpan filevar, int& n_ini, int n_end, TextRef title) {
    title.clear();
    const detail::Cif_Text text(filevar, n_ini, n_end);
    const Cif_Block block(text);
    const std::size_t at = detail::find_item(block, "_publ_section_title");
    if (at == std::string_view::npos) return;
    n_ini = block[at].line;
    title = item_words(block, at);
}

void read_cif_chemicalname(CTextSpan filevar, int& n_ini, int n_end, TextRef chemname) {
    chemname.clear();
    const detail::Cif_Text text(filevar, n_ini, n_end);
    const Cif_Block block(text);
    for (const std::string_view name : {"_chemical_name_common", "_chemical_name_systematic"}) {
        const std::size_t at = detail::find_item(block, name);
        if (at == std::string_view::npos) continue;
        n_ini = block[at].line;
        const std::string words = item_words(block, at);
        if (words.empty()) continue;
        chemname = words;
        return;
    }
}

void read_cif_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem) {
    n_elem_type = 0;
    for (std::size_t k = 0; k < elem_type.size(); ++k) elem_type[k].clear();
    if (n_elem) std::fill(n_elem->begin(), n_elem->end(), 0.0F);

    const detail::Cif_Text text(filevar, n_ini, n_end);
    const Cif_Block block(text);
    const std::size_t at = detail::find_item(block, "_chemical_formula_sum");
    if (at == std::string_view::npos) return;
    n_ini = block[at].line;
    const Cif_Token* value = detail::item_value(block, at);
    if (!value || blank_value(*value)) return;
    const std::string sum = detail::value_text(*value);
    const std::string_view formula = sum;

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
    const detail::Cif_Text text(filevar, n_ini, n_end);
    detail::cif_symm(Cif_Block(text), n_ini, n_oper, oper_symm);
}

}  // namespace zept::io_formats
