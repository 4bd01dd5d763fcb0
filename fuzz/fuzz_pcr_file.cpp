// PCR control files: the structure builder of phase 1 through the
// dispatcher, which reads the file itself, and of phases 2 and 3 on the
// lines read.
#include "fuzz_structure.hpp"

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fz::Structure s;
    s.read_file(fz::as_text(data, size), "PCR", 1);
    for (int phase : {2, 3})
        ff::readn_set_xtal_pcr(s.list.line, s.list.nlines, s.cell, s.spg, s.atoms, std::nullopt, phase);
    return 0;
}
