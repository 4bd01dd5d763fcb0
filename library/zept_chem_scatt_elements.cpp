// The element table: fill, release and the lookups by symbol and by atom
// label.
#include "zept_chem_scatt.hpp"
#include "zept_string_util.hpp"

namespace zept::scattering_chemical_tables {

std::vector<Chem_Info_Type> chem_info;

void set_chem_info() { fill_table(chem_info, detail::chem_info_rows); }
void remove_chem_info() { release_table(chem_info); }

namespace {

namespace su = zept::string_utilities;

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The first two characters of `symbol`, blank-padded, upper-cased; with
// `letters_only`, a second character that is not a letter becomes a blank.
Text<2> symbol_key(std::string_view symbol, bool letters_only) {
    Text<2> key = su::u_case(symbol.substr(0, 2));
    if (letters_only && !is_capital(key[1])) key[1] = blank;
    return key;
}

// The first row whose symbol is `key`, filling the table when it is not
// allocated; nullptr when none is.
const Chem_Info_Type* find_row(const Text<2>& key) {
    if (chem_info.empty()) set_chem_info();
    for (const auto& row : chem_info)
        if (row.symbol.view() == key.view()) return &row;
    return nullptr;
}

}  // namespace

void get_atomic_mass(std::string_view symbol, float& mass) {
    mass = 0.0f;
    if (const auto* row = find_row(symbol_key(symbol, false))) mass = row->atomic_weight;
}

void get_covalent_radius(std::string_view symbol, float& radius) {
    radius = 1.4f;
    if (const auto* row = find_row(symbol_key(symbol, true))) radius = row->covalent_radius;
}

void get_fermi_length(std::string_view symbol, float& length) {
    length = 0.0f;
    if (const auto* row = find_row(symbol_key(symbol, true))) length = row->scattering_length;
}

void get_ionic_radius(std::string_view symbol, std::int32_t valence, float& radius) {
    radius = 0.0f;
    const auto* row = find_row(symbol_key(symbol, true));
    if (!row) return;
    for (std::size_t k = 0; k < row->oxidation_states.size(); ++k) {
        if (row->oxidation_states[k] == valence) {
            radius = row->ionic_radii[k];
            return;
        }
    }
}

void get_chemsymb(std::string_view label, TextRef chemsymb, std::int32_t* z) {
    const std::size_t first = label.find_first_not_of(blank);
    Text<2> symbol = first == std::string_view::npos ? std::string_view() : label.substr(first, 2);
    if (std::string_view("1234567890+-.").find(symbol[1]) != std::string_view::npos) symbol[1] = blank;
    symbol = su::u_case(symbol);
    symbol[1] = su::l_case(symbol.view().substr(1))[0];
    chemsymb = symbol;
    if (!z) return;
    if (const auto* row = find_row(su::u_case(padded(chemsymb.view().substr(0, 2), 2)))) *z = row->atomic_number;
}

}  // namespace zept::scattering_chemical_tables
