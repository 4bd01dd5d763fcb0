// The free-format line checker.  The first line of the input is a field list
// ("9fffff"), the second a line to check against it, checked as given and
// read from a file; the format it builds is counted in columns, as is the
// first line taken as a record format.
#include "fuzz_support.hpp"

#include "zept_string_util.hpp"

#include <string>

namespace fz = zept::fuzz;
namespace su = zept::string_utilities;

namespace {
constexpr int unit = 32;
}

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fz::scratch_file("records");
    std::string_view rest = fz::as_text(data, size);
    const std::string_view fields = fz::take_line(rest);
    const std::string_view after_fields = rest;
    std::string line(fz::take_line(rest));
    std::string format(200, ' ');
    su::init_findfmt();
    su::findfmt(0, line, fields, format);
    int ncol = 0;
    if (su::ierr_fmt == 0) su::numcol_from_numfmt(format, ncol);
    su::numcol_from_numfmt(fields, ncol);

    // The lines after the field list, as a file: comments and blank lines
    // are passed over; the checker reports the end of the file.
    fz::write_file("records", after_fields);
    zept::io::open_file(unit, file, zept::io::Access::read);
    zept::Text<132> aline;
    zept::Text<80> short_format;
    for (int k = 0; k < 4 && su::ierr_fmt != -1; ++k) su::findfmt(unit, aline, fields, short_format, 0);
    zept::io::close_unit(unit);
    return 0;
}
