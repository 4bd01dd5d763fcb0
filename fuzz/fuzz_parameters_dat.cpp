// parameters.dat as zelmor reads it.  The first line of the input is the
// number of parameters that publish.cif would give (0 to 1000); the rest is
// the file.
#include "fuzz_support.hpp"

#include "zelmor.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

ZEPT_FUZZ_TARGET_OF(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int npar = fz::program_input(data, size, "parameters.dat", 1, 0, 1000, 34)[0];
    fz::run_step([&] {
        for (int q : zm::read_parameters_dat(npar))
            if (q < 1 || q > npar) std::abort();
    });
    zept::io::close_unit(zm::parameters_unit);
    return 0;
}
