// publish.cif as zelmor and dovuredo read it: the whole reading step of
// zelmor (counts, goodness of fit, cell and space group; a missing item is
// asked for and standard input is empty, so the dialogue ends there), whose
// first calls are dovuredo's whole reading step, then every item both
// programs look up, without asking.
#include "fuzz_support.hpp"

#include "zelmor.hpp"
#include "zept_symmetry.hpp"

namespace fz = zept::fuzz;
namespace zm = zept::zelmor;

ZEPT_FUZZ_TARGET_OF(true)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fz::write_file("publish.cif", fz::as_text(data, size));
    fz::run_step([] {
        int npar = 0, nref = 0, nrestr = 0;
        zept::Mat3f G{};
        float goof = 0.0F;
        zept::crystallographic_symmetry::Space_Group_Type spg;
        zept::Text<80> symbol;
        zm::get_info(npar, nref, nrestr, G, goof, spg, symbol);
    });
    fz::run_step([] {
        zm::Cif_Lines lines;
        if (!zm::read_publish_cif(lines)) return;
        zept::Mat3f G{};
        zept::crystallographic_symmetry::Space_Group_Type spg;
        zept::Text<80> symbol;
        zm::cell_and_space_group(lines, G, spg, symbol);
        for (std::string_view item : {"_refine_ls_number_reflns", "_refine_ls_number_parameters",
                                      "_refine_ls_number_restraints", "_refine_ls_goodness_of_fit_ref"}) {
            float real = 0.0F;
            int integer = 0;
            zm::item_value(lines, item, real, integer);
        }
    });
    return 0;
}
