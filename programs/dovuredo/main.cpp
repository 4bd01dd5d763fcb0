// dovuredo: Bijvoet-pair analysis and re-weighting of a CRYSTALS refinement.
//
// Run in the refinement's working directory; reads publish.cif and
// publish.fcf, reports wR2, writes the Bijvoet differences to fcf.dat and,
// on request, re-weights the pairs whose normal scores stand out, writing
// dovuredoing_info.dat, junk.dat and dovuredo.dat.  Without publish.cif it
// says so and ends with status 1; a ZEPT_THREADS that is no positive whole
// number ends it at once with status 2.
#include "dovuredo.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <string>
#include <vector>

namespace zept::dovuredo {

namespace io = zept::io;

bool get_info(int& nref, Mat3f& G, crystallographic_symmetry::Space_Group_Type& spg, Text<80>& symbol) {
    static const io::Format nref_line("('  Number of reflections: ', i6)");
    zelmor::Cif_Lines lines;
    if (!zelmor::read_publish_cif(lines)) return false;
    zelmor::cell_and_space_group(lines, G, spg, symbol);
    nref = zelmor::count_item(lines, "_refine_ls_number_reflns", "Error: _refine_ls_number_reflns not found",
                              "Enter number of reflections used:");
    io::write_fmt(io::stdout_unit, nref_line, nref);
    return true;
}

namespace {

int run() {
    if (zelmor::thread_setting_refused()) return zelmor::status_bad_setting;
    // Without publish.cif not even the number of reflections can be known.
    if (!zelmor::input_present("publish.cif", "Publish.cif is not present.")) return zelmor::status_input_missing;
    int nref = 0;
    Mat3f G{};
    crystallographic_symmetry::Space_Group_Type spg;
    Text<80> symbol;
    // Without the number of reflections nothing can be sized.
    if (!get_info(nref, G, spg, symbol))
        io::fatal_io_error(std::string(zelmor::publish_cif_failure()) + ": the number of reflections is unknown");

    std::vector<Ref_Data_Type> reflections(zelmor::count_of(nref));
    zelmor::make_ref_data(nref, G, reflections);
    calc_wr2(reflections, nref);
    zelmor::report_no_group(spg, symbol);
    zelmor::find_friedels(nref, reflections, spg);
    const auto pairs = zelmor::friedel_pairs(nref, reflections);
    write_fcf_dot_dat(reflections, pairs);

    io::write_partial(io::stdout_unit, "  Dovuredo data? => ");
    // A reply without a value counts as no.
    Text<1> answer;
    io::read_free(io::stdin_unit, answer);
    string_utilities::ucase(answer);
    if (answer == "Y") {
        renorm(nref, reflections, pairs);
        write_dovuredoed_data(reflections, nref);
    }
    reflections = {};
    return 0;
}

}  // namespace
}  // namespace zept::dovuredo

int main() { return zept::dovuredo::run(); }
