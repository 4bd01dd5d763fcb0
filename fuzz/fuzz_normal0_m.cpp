// normal0.m as zelmor reads it.  The first line of the input is the number
// of parameters that publish.cif would give (0 to 200); the rest is the file.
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
    const int npar = fz::counts_of(fz::take_line(rest), 1, 0, 200, 5)[0];
    fz::write_file("normal0.m", rest);
    zm::Normal_Matrix_Type M;
    M.allocate(static_cast<std::size_t>(npar));
    fz::run_step([&] { zm::read_inm(npar, M); });
    zept::io::close_unit(zm::normal_unit);
    return 0;
}
