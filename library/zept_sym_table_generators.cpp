// Generator texts of the 230 space groups and their lookup by number or
// symbol.
#include "zept_sym_table.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>

namespace zept::symmetry_tables {

std::array<Text<120>, num_space_groups> spg_gen;
bool it_set = false;
bool err_symtab = false;
Text<150> err_symtab_mess;

void set_it_gen() { spg_gen = detail::spg_gen_rows; }

namespace {

constexpr std::size_t symbol_width = 10;   // columns 1-10 of a row
constexpr std::size_t generators_from = 11;  // column 12 onward, 0-based

std::string_view generators_of(const Text<120>& row) { return row.view().substr(generators_from); }

// The row symbol, upper-cased, cut or blank-padded to the key's length,
// equals the key.
bool symbol_matches(const Text<120>& row, std::string_view key) {
    const std::string symbol = string_utilities::u_case(row.view().substr(0, symbol_width));
    for (std::size_t i = 0; i < key.size(); ++i)
        if (key[i] != (i < symbol.size() ? symbol[i] : blank)) return false;
    return true;
}

}  // namespace

void get_generators(std::string_view spg, TextRef genstr) {
    err_symtab = false;
    if (!it_set) set_it_gen();

    bool found = false;
    std::int32_t number = 0;
    if (io::read_text_free(spg, number) == io::iostat_ok) {
        found = number >= 1 && number <= num_space_groups;
        genstr = generators_of(spg_gen[found ? number - 1 : 0]);
    } else if (!is_blank(spg)) {
        // an all-blank key names no group, even one of no characters
        const std::string key = string_utilities::u_case(spg);
        const auto row = std::find_if(spg_gen.begin(), spg_gen.end(),
                                      [&](const Text<120>& r) { return symbol_matches(r, key); });
        if (row != spg_gen.end()) {
            genstr = generators_of(*row);
            found = true;
        }
    }
    if (!found) {
        err_symtab = true;
        err_symtab_mess = " Error in the symbol or number of the space group";
    }
}

}  // namespace zept::symmetry_tables
