// Reads a CIF file and writes its bonds and the angles between them, each
// with its standard uncertainty and site-symmetry code, as a CIF block on
// standard output, ready to publish.  Usage: bond_table_cif [file.cif [dmax]]
#include <zept/zept_form_cif.hpp>
#include <zept/zept_geom_calc.hpp>
#include <zept/zept_io.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace fmt = zept::io_formats;
namespace cm = zept::crystal_metrics;
namespace symm = zept::crystallographic_symmetry;
namespace atm = zept::atom_typedef;
namespace geom = zept::geometry_calc;
namespace io = zept::io;

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "rutile.cif";
    const float dmax = argc > 2 ? std::strtof(argv[2], nullptr) : 2.1F;

    cm::Cell_Type cell;
    symm::Space_Group_Type spg;
    atm::Atom_List_Type atoms;
    fmt::readn_set_xtal_structure_split(path, cell, spg, atoms, "cif");
    if (fmt::err_form) {
        std::cout << "Cannot read " << path << '\n' << fmt::err_form_mess.trimmed() << '\n';
        return 1;
    }

    // The block the geometry loops go in: the caller writes its data_ line,
    // calc_dist_angle_sigma the rest on the open unit (here 6, standard
    // output).  Bonds up to dmax, angles between bonds up to dmax; no listing
    // (no unit) and no restraint file.
    io::write_fmt(io::stdout_unit, io::Format("(a)"), "data_geometry");
    geom::calc_dist_angle_sigma(dmax, dmax, cell, spg, atoms, std::nullopt, std::nullopt, io::stdout_unit);
    if (geom::err_geom) {
        std::cout << geom::err_geom_mess.trimmed() << '\n';
        return 1;
    }
    return 0;
}
