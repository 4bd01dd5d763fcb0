// design.m as zelmor reads it.  The first line of the input holds the
// numbers of parameters (0 to 200), reflections (0 to 2000) and restraints
// (0 to 100) that publish.cif would give; the rest is the file.
#include "fuzz_support.hpp"

#include "zelmor.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fz::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = fz::as_text(data, size);
    const std::string_view counts = fz::take_line(rest);
    const auto c = fz::counts_of(counts, 3, 0, 2000, 0);
    const int npar = std::min(c[0], 200);
    const int nref = c[1];
    const int nrestr = std::min(c[2], 100);
    fz::write_file("design.m", rest);
    zm::Design_Matrix_Type A;
    A.allocate(static_cast<std::size_t>(nref + nrestr), static_cast<std::size_t>(npar));
    fz::run_step([&] { zm::read_design_dot_m(npar, nref, nrestr, A); });
    zept::io::close_unit(zm::design_unit);
    return 0;
}
