// Reading publish.cif for zelmor: the counts, the goodness of fit, the
// reciprocal metric tensor and the space group.
#include "zelmor.hpp"

#include "zept_io.hpp"

#include <cmath>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

bool usable_goof(float goof) { return goof > 0.0F && std::isfinite(goof); }

// A goodness of fit that is not a positive number would make every weight
// modifier infinite (or negative): it is reported and asked for as a missing
// one is, until a positive number comes.
float goodness_of_fit(const Cif_Lines& lines) {
    float goof = 0.0F;
    int unused = 0;
    const bool found = item_value(lines, "_refine_ls_goodness_of_fit_ref", goof, unused);
    if (found && usable_goof(goof)) return goof;
    ask_for(found ? "Error:  _refine_ls_goodness_of_fit_ref is not a positive number"
                  : "Error:  _refine_ls_goodness_of_fit_ref not found",
            "Enter goodness of fit:");
    for (;;) {
        io::read_free(io::stdin_unit, goof);
        if (usable_goof(goof)) return goof;
        ask_for("Error:  the goodness of fit must be a positive number", "Enter goodness of fit:");
    }
}

}  // namespace

bool get_info(int& npar, int& nref, int& nrestr, Mat3f& G, float& goof,
              crystallographic_symmetry::Space_Group_Type& spg, Text<80>& symbol) {
    static const io::Format npar_line("('  Number of parameters:  ', i6)");
    static const io::Format nref_line("('  Number of reflections: ', i6)");
    static const io::Format nrestr_line("('  Number of restraints : ', i6)");
    Cif_Lines lines;
    if (!read_publish_cif(lines)) return false;
    cell_and_space_group(lines, G, spg, symbol);
    nref = count_item(lines, "_refine_ls_number_reflns", "Error: _refine_ls_number_reflns not found",
                      "Enter number of reflections used:");
    npar = count_item(lines, "_refine_ls_number_parameters", "Error:  _refine_ls_number_parameters not found",
                      "Enter number of parameters:");
    nrestr = count_item(lines, "_refine_ls_number_restraints", "Error:  _refine_ls_number_restraints not found",
                        "Enter number of restraints:");
    goof = goodness_of_fit(lines);
    io::write_fmt(io::stdout_unit, npar_line, npar);
    io::write_fmt(io::stdout_unit, nref_line, nref);
    io::write_fmt(io::stdout_unit, nrestr_line, nrestr);
    return true;
}

}  // namespace zept::zelmor
