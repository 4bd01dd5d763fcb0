// Small structure files of one atom for the tests of the structure builders:
// a CIF, QEX, PCR or SHELX file around the symmetry a test gives, and the
// structure a builder makes of one.
#pragma once

#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <array>
#include <string>
#include <vector>

namespace zept::test {

struct Structure {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
};

using Build = void (*)(const Lines&, Structure&);

inline void cif(const Lines& l, Structure& s) { io_formats::readn_set_xtal_cif(l, last(l), s.cell, s.spg, s.atoms); }
inline void shx(const Lines& l, Structure& s) { io_formats::readn_set_xtal_shx(l, last(l), s.cell, s.spg, s.atoms); }
inline void qex(const Lines& l, Structure& s) { io_formats::readn_set_xtal_qex(l, last(l), s.cell, s.spg, s.atoms); }
inline void pcr(const Lines& l, Structure& s) { io_formats::readn_set_xtal_pcr(l, last(l), s.cell, s.spg, s.atoms); }

// The structure a builder makes of a file, its group record holding P 21/c
// before the call, so that what a failure leaves shows.
inline Structure built(Build build, const std::vector<std::string>& text) {
    Structure s;
    crystallographic_symmetry::set_spacegroup("P 21/c", s.spg);
    io_formats::init_err_form();
    build(to_lines(text), s);
    return s;
}

// A CIF of the symmetry lines given, from line 2 on.
inline std::vector<std::string> cif_file(const std::vector<std::string>& symmetry) {
    std::vector<std::string> text = {"data_x"};
    text.insert(text.end(), symmetry.begin(), symmetry.end());
    text.insert(text.end(), {cubic_cif_cell("5"), "loop_", "_atom_site_label", "_atom_site_fract_x",
                             "_atom_site_fract_y", "_atom_site_fract_z", "C1 0.1 0.2 0.3"});
    return text;
}

inline std::vector<std::string> shx_file(const std::vector<std::string>& symm) {
    std::vector<std::string> text = {"TITL x", "CELL 0.71073 5 6 7 90 90 90", "LATT -1"};
    text.insert(text.end(), symm.begin(), symm.end());
    text.insert(text.end(), {"SFAC C", "C1 1 0.1 0.2 0.3 11 0.02", "END"});
    return text;
}

// The symbol on line 3.
inline std::vector<std::string> qex_file(const std::string& symbol) {
    return {"Title x", "Cell 5 6 7 90 90 90", "Spgr " + symbol, "Atom C1 C 0.1 0.2 0.3 1.0"};
}

// The symbol on line 4.
inline std::vector<std::string> pcr_file(const std::string& symbol) {
    return {"! PHASE number: 1", "!  a b c alpha beta gamma", "5 6 7 90 90 90", symbol + " <--Space group symbol",
            "!Nat", "1", "!Atom Typ X Y Z Biso Occ", "C1 C 0.1 0.2 0.3 1.0 1.0", "0 0 0 0 0"};
}

// A CIF whose one symmetry item is the Hermann-Mauguin symbol, on line 2.
inline std::vector<std::string> cif_symbol_file(const std::string& symbol) {
    return cif_file({"_symmetry_space_group_name_H-M '" + symbol + "'"});
}

// The builders that read a space-group symbol, each with its file of one
// symbol and the line the symbol stands on.
struct Symbol_File {
    const char* name;
    Build build;
    std::vector<std::string> (*file)(const std::string& symbol);
    int line;
};
inline const std::array<Symbol_File, 3> symbol_files = {{
    {"CIF", cif, cif_symbol_file, 2},
    {"QEX", qex, qex_file, 3},
    {"PCR", pcr, pcr_file, 4},
}};

// How a builder begins the message of a symbol on `line` that builds no group.
inline std::string no_group_from_line(int line) { return " => No space group from line " + std::to_string(line) + ":"; }

}  // namespace zept::test
