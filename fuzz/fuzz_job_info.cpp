// Job descriptions: the job lines of the whole input, and of its second half.
#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    const int n = static_cast<int>(lines.size());
    ff::Job_Info_Type job;
    ff::get_job_info(lines, 1, n, job);
    ff::get_job_info(lines, n / 2 + 1, n, job);
    return 0;
}
