// Hall symbols ("-P 2ybc", "P 61 2 (0 0 -1)", "P 2c -2ac (y,-x,z)").  Each of the first eight
// lines of the input builds a group as a Hall symbol, and as a symbol whose
// catalogue entry is built from its Hall symbol, and goes through the Hall
// interpreter with the 24 operators of room it asks for.
#include "fuzz_support.hpp"

#include "zept_symmetry.hpp"

#include <array>

namespace fz = zept::fuzz;
namespace cs = zept::crystallographic_symmetry;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    for (std::size_t k = 0; k < lines.size() && k < 8; ++k) {
        const std::string_view text = lines[k].trimmed();
        cs::Space_Group_Type spg;
        cs::set_spacegroup(text, spg, std::nullopt, std::nullopt, "HAL");
        cs::set_spacegroup(text, spg, std::nullopt, std::nullopt, std::nullopt, "hall");
        int system = 0, centre = 0, lattice = 0, nops = 0, ngen = 0;
        std::array<zept::Mat3i, 24> rots{};
        std::array<zept::Vec3f, 24> trs{};
        zept::Text<2> lattice_symbol;
        zept::Vec3f centre_at{};
        cs::get_so_from_hall(system, centre, lattice, nops, rots, trs, lattice_symbol, centre_at, ngen, text);
    }
    return 0;
}
