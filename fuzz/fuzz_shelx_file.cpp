// SHELX-style instruction files: the structure builder through the
// dispatcher, which reads the file itself, and on the lines read; then each
// keyword reader from the first line and the atom lines.
#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"

#include <array>

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fz::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fz::scratch_file("structure");
    fz::write_file("structure", fz::as_text(data, size));
    zept::crystal_metrics::Cell_Type cell;
    zept::crystallographic_symmetry::Space_Group_Type spg;
    zept::atom_typedef::Atom_List_Type atoms;
    ff::File_List_Type list;
    ff::readn_set_xtal_structure_split(file, cell, spg, atoms, "shx", std::nullopt, nullptr, &list);
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    ff::readn_set_xtal_shx(lines, static_cast<int>(lines.size()), cell, spg, atoms, "A");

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
    ff::read_shx_atom(lines, 1, n, nfvar, fvar, types, metric, atoms);
    return 0;
}
