// normal0.m as zelmor reads it.  The first line of the input is the number
// of parameters that publish.cif would give (0 to 200); the rest is the file.
#include "fuzz_support.hpp"

#include "zelmor.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

ZEPT_FUZZ_TARGET_OF(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int npar = fz::program_input(data, size, "normal0.m", 1, 0, 200, 5)[0];
    zm::Normal_Matrix_Type M;
    M.allocate(static_cast<std::size_t>(npar));
    fz::run_step([&] { zm::read_inm(npar, M); });
    zept::io::close_unit(zm::normal_unit);
    return 0;
}
