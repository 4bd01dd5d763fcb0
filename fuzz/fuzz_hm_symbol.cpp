// Hermann-Mauguin symbols ("P 21/c", "F d -3 m:2").  Each of the first
// eight lines of the input builds a group by the route its text suggests,
// as a Hermann-Mauguin symbol, and through the symbol interpreter with the
// 24 operators of room it asks for; it is also taken as a lattice, Laue
// class and point-group symbol.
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
        cs::set_spacegroup(text, spg);
        cs::set_spacegroup(text, spg, std::nullopt, std::nullopt, "HMS");
        int system = 0, centre = 0, lattice = 0, nops = 0;
        std::array<zept::Mat3i, 24> rots{};
        std::array<zept::Vec3f, 24> trs{};
        zept::Text<2> lattice_symbol;
        cs::get_so_from_hms(system, centre, lattice, nops, rots, trs, lattice_symbol, text);
        cs::latsym(text);
        (void)cs::get_laue_num(text);
        (void)cs::get_pointgroup_num(text);
    }
    return 0;
}
