// Writes the orbit texts of every special position of the Wyckoff table, as
// the space-group construction builds them, one line per position, fields
// separated by tabs: symbol, position (1-based), orbit size, the points.
// tests/data/symmetry_wyckoff_orbits.tsv holds its output, so that a change
// of the orbit texts shows up in the test of the whole catalogue.
//
//   g++ -std=c++20 -Ilibrary tools/wyckoff_orbit_texts.cpp build/release/libzept.a \
//       -o /tmp/wyckoff_orbit_texts && /tmp/wyckoff_orbit_texts > tests/data/symmetry_wyckoff_orbits.tsv
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <cstdio>
#include <string>

int main() {
    namespace cs = zept::crystallographic_symmetry;
    namespace st = zept::symmetry_tables;
    st::set_wyckoff_info();
    const auto rows = st::wyckoff_info;  // the construction refills the table
    std::printf("# symbol\tposition\torbit size\torbit points\n");
    for (const auto& row : rows) {
        cs::Space_Group_Type spg;
        cs::set_spacegroup(row.hm_symbol.trimmed(), spg);
        for (int j = 0; j < spg.wyckoff.num_positions; ++j) {
            const auto& pos = spg.wyckoff.positions[static_cast<std::size_t>(j)];
            std::string line = std::string(row.hm_symbol.trimmed()) + "\t" + std::to_string(j + 1) + "\t" +
                               std::to_string(pos.orbit_size);
            for (int k = 0; k < pos.orbit_size && k < static_cast<int>(pos.orbit.size()); ++k)
                line += "\t" + std::string(pos.orbit[static_cast<std::size_t>(k)].trimmed());
            std::printf("%s\n", line.c_str());
        }
    }
}
