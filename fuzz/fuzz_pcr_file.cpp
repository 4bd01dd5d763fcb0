// PCR control files: the structure builder of phase 1 through the
// dispatcher, which reads the file itself, and of phases 2 and 3 on the
// lines read.
#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"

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
    ff::readn_set_xtal_structure_split(file, cell, spg, atoms, "PCR", 1, nullptr, &list);
    for (int phase : {2, 3}) ff::readn_set_xtal_pcr(list.line, list.nlines, cell, spg, atoms, std::nullopt, phase);
    return 0;
}
