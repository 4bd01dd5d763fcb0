// Builds a space group from its symbol and lists its operators and its
// special Wyckoff positions.  Usage: space_group ["P 21/c"]
#include <zept/zept_symmetry.hpp>

#include <iomanip>
#include <iostream>
#include <string>

namespace symm = zept::crystallographic_symmetry;

int main(int argc, char** argv) {
    const std::string symbol = argc > 1 ? argv[1] : "P 21/c";

    // A Hermann-Mauguin symbol, a Hall symbol or a number.
    symm::Space_Group_Type spg;
    symm::set_spacegroup(symbol, spg);  // clears err_symm first
    if (symm::err_symm) {
        std::cout << "No space group \"" << symbol << "\"\n" << symm::err_symm_mess.trimmed() << '\n';
        return 1;
    }

    // Texts in records are fixed-width: trimmed() drops the blank padding.
    std::cout << "Space group " << spg.number << ", " << spg.hm_symbol.trimmed() << " (Hall "
              << spg.hall_symbol.trimmed() << "), " << spg.crystal_system.trimmed() << ", Laue class "
              << spg.laue_symbol.trimmed() << ", point group " << spg.point_group_symbol.trimmed() << '\n';

    std::cout << spg.multiplicity << " operators:\n";
    for (int i = 0; i < spg.multiplicity; ++i)
        std::cout << std::setw(4) << i + 1 << "  " << spg.op_symbols[i].trimmed() << '\n';

    // The special positions, lettered from "a"; their orbits leave out the
    // centring translations.
    std::cout << "Special Wyckoff positions:\n";
    for (int i = 0; i < spg.wyckoff.num_positions; ++i) {
        const symm::Wyckoff_Position_Type& w = spg.wyckoff.positions[i];
        std::cout << std::setw(4) << w.multiplicity << static_cast<char>('a' + i);
        for (int k = 0; k < w.orbit_size; ++k) std::cout << "  " << w.orbit[k].trimmed();
        std::cout << '\n';
    }
    return 0;
}
