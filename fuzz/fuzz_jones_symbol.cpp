// Jones-symbol texts ("x,-y,z+1/2").  Every line of the input is an operator
// text: it is read as an operator, as a magnetic operator, for its geometric
// symbol, its displacement relations and its product with the next line;
// then the lines build a group, as generators and as a complete list.
#include "fuzz_support.hpp"

#include "zept_symmetry.hpp"

namespace fz = zept::fuzz;
namespace cs = zept::crystallographic_symmetry;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    if (lines.size() > 64) return 0;  // a group has at most 192 operators; 64 lines say enough
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view text = lines[k].view();
        zept::Mat3i rot{};
        zept::Vec3f tr{};
        cs::read_xsym(text, 1, rot, &tr);
        cs::read_xsym(text, 4, rot);
        float phase = 0.0F;
        cs::read_msymm(text, rot, phase);
        zept::Text<60> symbol;
        cs::symmetry_symbol_xyz(text, symbol);
        zept::Vec<int, 6> codes{};
        zept::Vec<float, 6> mult{};
        cs::sym_b_relations_st(text, codes, mult);
        zept::Text<40> product;
        cs::sym_prod_st(text, lines[(k + 1) % lines.size()].view(), product);
        cs::sym_prod_st(text, lines[(k + 1) % lines.size()].view(), product, false);
        int system = 0;
        zept::Text<1> letter;
        cs::get_crystal_system_r_st(static_cast<int>(std::min<std::size_t>(k + 1, 24)), lines, system, letter);
    }
    const int n = static_cast<int>(lines.size());
    cs::Space_Group_Type spg;
    cs::set_spacegroup("", spg, zept::CTextSpan(lines), n, "GEN");
    cs::set_spacegroup("", spg, zept::CTextSpan(lines), n, "FIX");
    return 0;
}
