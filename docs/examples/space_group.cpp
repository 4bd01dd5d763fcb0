// Builds a space group from its symbol and lists its operators and its
// special Wyckoff positions.  Usage: space_group ["P 21/c"]
#include <zept/zept_symmetry.hpp>

#include <cstdio>
#include <string>

namespace symm = zept::crystallographic_symmetry;

int main(int argc, char** argv) {
    const std::string symbol = argc > 1 ? argv[1] : "P 21/c";

    symm::Space_Group_Type spg;
    symm::init_err_symm();
    symm::set_spacegroup(symbol, spg);  // a Hermann-Mauguin or Hall symbol, or a number
    if (symm::err_symm) {
        std::printf("No space group \"%s\"\n%s\n", symbol.c_str(), std::string(symm::err_symm_mess.trimmed()).c_str());
        return 1;
    }

    // The fields of the record; texts are fixed-width, trimmed() drops the padding.
    std::printf("Space group %d, %s (Hall %s), %s, Laue class %s, point group %s\n", spg.number,
                std::string(spg.hm_symbol.trimmed()).c_str(), std::string(spg.hall_symbol.trimmed()).c_str(),
                std::string(spg.crystal_system.trimmed()).c_str(), std::string(spg.laue_symbol.trimmed()).c_str(),
                std::string(spg.point_group_symbol.trimmed()).c_str());

    std::printf("%d operators:\n", spg.multiplicity);
    for (int i = 0; i < spg.multiplicity; ++i)
        std::printf("  %2d  %s\n", i + 1, std::string(spg.op_symbols[i].trimmed()).c_str());

    // The special positions, lettered from "a"; their orbits leave out the
    // centring translations.
    std::printf("Special Wyckoff positions:\n");
    for (int i = 0; i < spg.wyckoff.num_positions; ++i) {
        const symm::Wyckoff_Position_Type& w = spg.wyckoff.positions[i];
        std::printf("  %2d%c", w.multiplicity, static_cast<char>('a' + i));
        for (int k = 0; k < w.orbit_size; ++k) std::printf("  %s", std::string(w.orbit[k].trimmed()).c_str());
        std::printf("\n");
    }
    return 0;
}
