// parameters.dat as zelmor reads it.  The first line of the input is the
// number of parameters that publish.cif would give (0 to 1000); the rest is
// the file.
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
    const int npar = fz::counts_of(fz::take_line(rest), 1, 0, 1000, 34)[0];
    fz::write_file("parameters.dat", rest);
    fz::run_step([&] {
        for (int q : zm::read_parameters_dat(npar))
            if (q < 1 || q > npar) std::abort();
    });
    zept::io::close_unit(zm::parameters_unit);
    return 0;
}
