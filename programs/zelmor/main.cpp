// zelmor: leverage analysis of a CRYSTALS refinement.
//
// Run in the refinement's working directory; reads publish.cif, publish.fcf,
// design.m and normal0.m (and parameters.dat on request), asks its questions
// on standard input and writes zelmor.out, and on request zelmor.dat and
// friedels.dat.  When an input file is missing it names it and ends with
// status 1; a ZEPT_THREADS that is no positive whole number ends it at once
// with status 2.
#include "zelmor.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <string>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

void announce(std::string_view step) {
    say("");
    say(step);
}

}  // namespace

int run() {
    static const io::Format sum_line("('  Sum of leverages =     ', f10.4)");
    static const io::Format npar_line("('  Number of parameters = ', i5)");
    static const io::Format average_line("('  Average leverage*100 = ',f10.4)");

    if (thread_setting_refused()) return status_bad_setting;
    heading(Text<80>("27 May 2011."));
    int ok = 0;
    check_files(ok);
    if (ok == 0) return status_input_missing;

    announce("Reading publish.cif...");
    int npar = 0, nref = 0, nrestr = 0;
    Mat3f G{};
    float goof = 0.0F;
    crystallographic_symmetry::Space_Group_Type spg;
    Text<80> symbol;
    // Without the counts nothing can be sized.
    if (!get_info(npar, nref, nrestr, G, goof, spg, symbol))
        io::fatal_io_error(std::string(publish_cif_failure()) +
                           ": the numbers of reflections, parameters and restraints are unknown");

    const std::size_t nr = count_of(nref);
    const std::size_t nobs = nr + count_of(nrestr);
    const std::size_t np = count_of(npar);
    Design_Matrix_Type A;
    A.allocate(nobs, np);
    Normal_Matrix_Type M;
    M.allocate(np);
    Two_Column_Table lev(nobs);
    Two_Column_Table T(nobs);
    std::vector<Ref_Data_Type> reflections(nr);

    announce("Reading design.m...");
    read_design_dot_m(npar, nref, nrestr, A);
    announce("Reading normal0.m...");
    read_inm(npar, M);
    announce("Working out leverages...");
    get_lev(M, A, lev, npar, nref, nrestr);

    float sum = 0.0F;
    for (const auto& row : lev) sum = sum + row[0];
    announce("  The following two numbers should be equal:");
    io::write_fmt(io::stdout_unit, sum_line, sum);
    io::write_fmt(io::stdout_unit, npar_line, npar);
    say("");
    io::write_fmt(io::stdout_unit, average_line,
                  static_cast<float>(100.0L * npar / static_cast<long double>(nobs)));

    announce("Forming t-matrix...");
    maket(npar, nref, nrestr, A, M, lev, T);
    announce("Reading reflection data...");
    make_ref_data(nref, G, reflections);
    announce("Sorting data...");
    sort_data(nref, nrestr, lev, T, reflections);
    announce("Writing results...");
    write_results(nref, nrestr, lev, T, reflections);

    say("");
    io::write_partial(io::stdout_unit,
                      "Write re-weighted hkl file for the Flack parameter, other parameter, or none (F/O/N)? => ");
    // An answer without a value counts as none.
    Text<1> answer;
    io::read_free(io::stdin_unit, answer);
    string_utilities::ucase(answer);
    if (answer == "F") {
        announce("Matching Friedel pairs...");
        report_no_group(spg, symbol);
        find_friedels(nref, reflections, spg);
        announce("Calculating weights...");
        make_weight_modifiers(nref, T, reflections, goof, 1);
        announce("Writing dovuredoed data...");
        write_dovuredoed_data(reflections, nref);
        write_friedels_dot_dat(reflections, nref, T);
    } else if (answer == "O") {
        announce("Calculating weights...");
        make_weight_modifiers(nref, T, reflections, goof, 0);
        announce("Writing dovuredoed data...");
        write_dovuredoed_data(reflections, nref);
    }

    A = {};
    M = {};
    lev = {};
    T = {};
    reflections = {};
    announce("Zelmor ends.");
    say("");
    return 0;
}

}  // namespace zept::zelmor

int main() { return zept::zelmor::run(); }
