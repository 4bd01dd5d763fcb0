// CIF files: the structure builder of data block 1 through the dispatcher,
// which reads the file itself, and of block 2 on the lines read; then every
// CIF item reader and the atom-site loop reader over those lines.
#include "fuzz_structure.hpp"

#include <array>

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fz::Structure s;
    s.read_file(fz::as_text(data, size), "CIF", 1);
    const ff::File_List_Type& list = s.list;
    ff::readn_set_xtal_cif(list.line, list.nlines, s.cell, s.spg, s.atoms, "C", 2);

    const int n = list.nlines;
    int i = 1;
    int z = 0;
    ff::read_cif_z(list.line, i, n, z);
    float lambda = 0.0F;
    i = 1;
    ff::read_cif_lambda(list.line, i, n, lambda);
    zept::Vec<float, 6> c{}, sc{};
    i = 1;
    ff::read_cif_cell(list.line, i, n, c, &sc);
    zept::Text<40> hm, hall;
    i = 1;
    ff::read_cif_hm(list.line, i, n, hm);
    i = 1;
    ff::read_cif_hall(list.line, i, n, hall);
    zept::Text<80> title, name;
    i = 1;
    ff::read_cif_title(list.line, i, n, title);
    i = 1;
    ff::read_cif_chemicalname(list.line, i, n, name);
    std::array<zept::Text<4>, 10> types;  // fewer than the formula may hold
    std::array<float, 10> counts{};
    int ntypes = 0;
    i = 1;
    ff::read_cif_cont(list.line, i, n, ntypes, types, std::span<float>(counts));
    std::array<zept::Text<40>, 24> ops;
    int nops = 0;
    i = 1;
    ff::read_cif_symm(list.line, i, n, nops, ops);
    i = 1;
    int natoms = 0;
    ff::read_cif_atom(list.line, i, n, natoms, s.atoms);
    return 0;
}
