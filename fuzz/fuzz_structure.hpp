// What the targets of the structure files share: the records a structure
// builder fills, and the input read as a file through the dispatcher.
#pragma once

#include "fuzz_support.hpp"

#include "zept_form_cif.hpp"

#include <optional>
#include <string_view>

namespace zept::fuzz {

struct Structure {
    crystal_metrics::Cell_Type cell;
    crystallographic_symmetry::Space_Group_Type spg;
    atom_typedef::Atom_List_Type atoms;
    io_formats::File_List_Type list;  // the lines of the file read

    // The input as a file of the scratch directory, read and built by the
    // dispatcher as `mode` ("cif", "shx", "pcr", else QEX).
    void read_file(std::string_view input, std::optional<std::string_view> mode, std::optional<int> phase,
                   io_formats::Job_Info_Type* job = nullptr) {
        static const std::string file = scratch_file("structure");
        write_file("structure", input);
        io_formats::readn_set_xtal_structure_split(file, cell, spg, atoms, mode, phase, job, &list);
    }
};

}  // namespace zept::fuzz
