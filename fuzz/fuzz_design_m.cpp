// design.m as zelmor reads it.  The first line of the input holds the
// numbers of parameters (0 to 200), reflections (0 to 2000) and restraints
// (0 to 100) that publish.cif would give; the rest is the file.
#include "fuzz_support.hpp"

#include "zelmor.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

ZEPT_FUZZ_TARGET_OF(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto c = fz::program_input(data, size, "design.m", 3, 0, 2000, 0);
    const int npar = std::min(c[0], 200);
    const int nref = c[1];
    const int nrestr = std::min(c[2], 100);
    zm::Design_Matrix_Type A;
    A.allocate(static_cast<std::size_t>(nref + nrestr), static_cast<std::size_t>(npar));
    fz::run_step([&] { zm::read_design_dot_m(npar, nref, nrestr, A); });
    zept::io::close_unit(zm::design_unit);
    return 0;
}
