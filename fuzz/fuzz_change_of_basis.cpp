// A space group carried into a new basis and origin.  Line 1 is the group's
// symbol, read as a Hermann-Mauguin symbol and, when that builds no group, as
// a Hall symbol; line 2 holds the nine entries of the matrix, row by row,
// line 3 the three components of the origin (numbers or fractions p/q,
// separated by blanks or commas); line 4, when there, is the kind of the
// matrix ("IT": its columns are the new basis vectors) and line 5 the
// imposed lattice letter.  The group is described and rebuilt in the new
// setting (get_setting_info, similar_transf_sg).
#include "fuzz_support.hpp"

#include "zept_symmetry.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace fz = zept::fuzz;
namespace cs = zept::crystallographic_symmetry;

ZEPT_FUZZ_TARGET_OF(false)

namespace {

// The numbers of a line, missing ones 0.
template <std::size_t N>
void numbers_of(std::string_view line, std::array<float, N>& v) {
    v.fill(0.0F);
    std::size_t k = 0;
    std::size_t i = 0;
    while (k < N && i < line.size()) {
        i = line.find_first_not_of(" \t,", i);
        if (i == std::string_view::npos) break;
        const std::size_t j = line.find_first_of(" \t,", i);
        const std::string word(line.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        i = j == std::string_view::npos ? line.size() : j;
        const std::size_t slash = word.find('/');
        const float num = std::strtof(word.substr(0, slash).c_str(), nullptr);
        v[k++] = slash == std::string::npos ? num : num / std::strtof(word.substr(slash + 1).c_str(), nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    if (lines.size() < 3) return 0;
    const std::string symbol(lines[0].trimmed());
    cs::Space_Group_Type group;
    cs::set_spacegroup(symbol, group);
    if (cs::err_symm || group.multiplicity < 1) cs::set_spacegroup(symbol, group, std::nullopt, std::nullopt, "HAL");
    if (cs::err_symm || group.multiplicity < 1) return 0;

    std::array<float, 9> m{};
    numbers_of(lines[1].view(), m);
    std::array<float, 3> o{};
    numbers_of(lines[2].view(), o);
    const zept::Mat3f mat{{{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}}};
    const zept::Vec3f origin{o[0], o[1], o[2]};
    std::optional<std::string> kind;
    std::optional<std::string> lattice;
    if (lines.size() > 3) kind = std::string(lines[3].trimmed());
    if (lines.size() > 4) lattice = std::string(lines[4].trimmed());

    cs::init_err_symm();
    zept::Text<80> setting;
    cs::get_setting_info(mat, origin, setting, kind);
    cs::Space_Group_Type moved;
    cs::similar_transf_sg(mat, origin, group, moved, kind, lattice);
    return 0;
}
