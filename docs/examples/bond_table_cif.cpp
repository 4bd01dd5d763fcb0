// Reads a CIF file and writes, as a CIF block on standard output, every
// contact up to dmax, from each of its two atoms, and the angle at each atom
// between each two of its contacts, each with its standard uncertainty and
// site-symmetry codes (the operators numbered as the group record numbers
// them).  Nothing is left out, so 1-3 and H...H contacts and those between
// alternative disorder parts are there too: filter the loops before
// publishing.  Usage: bond_table_cif [file.cif [dmax]]
#include <zept/zept_form_cif.hpp>
#include <zept/zept_geom_calc.hpp>
#include <zept/zept_io.hpp>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

namespace fmt = zept::io_formats;
namespace cm = zept::crystal_metrics;
namespace symm = zept::crystallographic_symmetry;
namespace atm = zept::atom_typedef;
namespace geom = zept::geometry_calc;
namespace io = zept::io;

// True when the whole of text is a finite number, which goes to value.
bool number(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "rutile.cif";
    float dmax = 2.1F;
    if (argc > 3 || (argc > 2 && !number(argv[2], dmax))) {
        std::cerr << "Usage: bond_table_cif [file.cif [dmax]]\n";
        return 2;
    }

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
