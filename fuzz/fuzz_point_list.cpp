// Point lists from the ATOM lines of a file: into a list with room for all
// the lines and into one with room for two points.
#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;
namespace gc = zept::geometry_calc;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    const int n = static_cast<int>(lines.size());
    for (int room : {n, 2}) {
        gc::Point_List_Type pl;
        int ier = 0;
        gc::allocate_point_list(room, pl, ier);
        ff::read_file_pointlist(lines, 1, n, pl);
    }
    return 0;
}
