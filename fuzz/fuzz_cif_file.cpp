// CIF files: the structure builder of data block 1 through the dispatcher,
// which reads the file itself, and of block 2 on the lines read; then every
// CIF item reader and the atom-site loop reader over those lines, and again
// from a line in the middle of the file (which may fall inside a text
// field, a loop or a save frame), with the grammar's report of that range.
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
    for (const int first : {1, n / 2 + 1}) {
        int i = first;
        int z = 0;
        ff::read_cif_z(list.line, i, n, z);
        float lambda = 0.0F;
        i = first;
        ff::read_cif_lambda(list.line, i, n, lambda);
        zept::Vec<float, 6> c{}, sc{};
        i = first;
        ff::read_cif_cell(list.line, i, n, c, &sc);
        zept::Text<40> hm, hall;
        i = first;
        ff::read_cif_hm(list.line, i, n, hm);
        i = first;
        ff::read_cif_hall(list.line, i, n, hall);
        zept::Text<80> title, name;
        i = first;
        ff::read_cif_title(list.line, i, n, title);
        i = first;
        ff::read_cif_chemicalname(list.line, i, n, name);
        std::array<zept::Text<4>, 10> types;  // fewer than the formula may hold
        std::array<float, 10> counts{};
        int ntypes = 0;
        i = first;
        ff::read_cif_cont(list.line, i, n, ntypes, types, std::span<float>(counts));
        std::array<zept::Text<40>, 24> ops;
        int nops = 0;
        i = first;
        ff::read_cif_symm(list.line, i, n, nops, ops);
        i = first;
        int natoms = 0;
        ff::read_cif_atom(list.line, i, n, natoms, s.atoms);
        // What the builders see of the range: its first break of the
        // grammar and the cell items as found.
        const ff::detail::Cif_Text text(list.line, first, n);
        ff::detail::Cell_Items items;
        int line = 0;
        ff::detail::cif_cell(ff::detail::Cif_Block(text), line, c, sc, items);
        static volatile std::size_t seen = 0;
        seen = seen + text.fault.size() + items.fault().size();
    }
    return 0;
}
