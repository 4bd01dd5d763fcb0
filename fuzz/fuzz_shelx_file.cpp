// SHELX-style instruction files: the structure builder through the
// dispatcher, which reads the file itself, and on the lines read; then each
// keyword reader from the first line and the atom lines.
#include "fuzz_structure.hpp"

#include <array>

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fz::Structure s;
    s.read_file(fz::as_text(data, size), "shx", std::nullopt);
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    ff::readn_set_xtal_shx(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms, "A");

    const int n = static_cast<int>(lines.size());
    int i = 1;
    zept::Text<80> title;
    ff::read_shx_titl(lines, i, n, title);
    zept::Vec<float, 6> c{}, sc{};
    float lambda = 0.0F;
    int z = 0;
    i = 1;
    ff::read_shx_cell(lines, i, n, c, &sc, &lambda, &z);
    int latt = 0;
    i = 1;
    ff::read_shx_latt(lines, i, n, latt);
    std::array<zept::Text<40>, 8> ops;  // fewer than a group may have
    int nops = 0;
    i = 1;
    ff::read_shx_symm(lines, i, n, nops, ops);
    std::array<float, 4> fvar{};  // fewer than FVAR may hold
    int nfvar = 0;
    i = 1;
    ff::read_shx_fvar(lines, i, n, nfvar, fvar);
    std::array<zept::Text<4>, 6> types;
    std::array<float, 6> units{};
    int ntypes = 0;
    i = 1;
    ff::read_shx_cont(lines, i, n, ntypes, types, std::span<float>(units));
    zept::crystal_metrics::Cell_Type metric;
    zept::crystal_metrics::set_crystal_cell({5.0F, 6.0F, 7.0F}, {90.0F, 100.0F, 90.0F}, metric);
    // The counts as read, which may exceed the arrays.
    ff::read_shx_atom(lines, 1, n, nfvar, fvar, types, metric, s.atoms);
    return 0;
}
