// Whole structure files: read into lines and handed to the builder of their
// kind; file lists.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;

namespace {

// The lines of a structure file, each whole; none, with the error state set,
// when the file cannot be read, is empty or holds a line too long to hold.
// Its values are separated by blanks for the readers, by TABs too in files
// written by some programs or edited by hand: each TAB becomes a blank.
void structure_lines(std::string_view filename, su::Line_Array& lines) {
    const std::string_view name = trim_right(filename);
    su::init_err_string();
    // Checked first: that message names the file, those of its lines do not.
    if (!su::readable_file(name)) {
        detail::fail(su::err_string_mess.trimmed());
        lines = su::Line_Array{};
        return;
    }
    su::read_line_array(name, lines);
    if (su::err_string) {
        detail::fail("The file " + std::string(name) + ": ", su::err_string_mess.trimmed());
        lines = su::Line_Array{};
        return;
    }
    if (lines.empty()) {
        detail::fail("The file " + std::string(name), " contains nothing");
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextRef line = lines[i];
        std::replace(line.data(), line.data() + line.size(), '\t', blank);
    }
}

}  // namespace

std::string_view detail::file_kind(std::optional<std::string_view> mode) {
    const std::string kind = su::l_case(padded(mode.value_or(""), 3));
    for (std::string_view k : {"cif", "pcr", "shx"})
        if (kind == k) return k;
    return "qex";
}

void detail::read_structure(std::string_view filename, crystal_metrics::Cell_Type& celda,
                            crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                            std::optional<std::string_view> mode, std::optional<int> iphase, Job_Info_Type* job_info,
                            File_List_Type* file_list, std::optional<std::string_view> ctype,
                            void (*hide)(su::Line_Array& lines)) {
    atm_list = atom_typedef::Atom_List_Type{};
    if (job_info) *job_info = Job_Info_Type{};
    if (file_list) *file_list = File_List_Type{};
    init_err_form();
    su::Line_Array lines;
    structure_lines(filename, lines);
    const int n = static_cast<int>(lines.size());
    if (n == 0) return detail::drop_group_on_failure(spgr);
    if (file_list) {
        file_list->nlines = n;
        file_list->line = lines;
    }
    if (hide) hide(lines);
    const std::string_view kind = detail::file_kind(mode);
    if (kind == "cif") readn_set_xtal_cif(lines, n, celda, spgr, atm_list, ctype, iphase);
    else if (kind == "pcr") readn_set_xtal_pcr(lines, n, celda, spgr, atm_list, ctype, iphase);
    else if (kind == "shx") readn_set_xtal_shx(lines, n, celda, spgr, atm_list, ctype);
    else readn_set_xtal_qex(lines, n, celda, spgr, atm_list, ctype, iphase, job_info);
}

void readn_set_xtal_structure_split(std::string_view filename, crystal_metrics::Cell_Type& celda,
                                    crystallographic_symmetry::Space_Group_Type& spgr,
                                    atom_typedef::Atom_List_Type& atm_list, std::optional<std::string_view> mode,
                                    std::optional<int> iphase, Job_Info_Type* job_info, File_List_Type* file_list,
                                    std::optional<std::string_view> ctype) {
    detail::read_structure(filename, celda, spgr, atm_list, mode, iphase, job_info, file_list, ctype, nullptr);
}

void file_to_filelist(std::string_view filename, File_List_Type& file_list) {
    file_list = File_List_Type{};
    structure_lines(filename, file_list.line);
    file_list.nlines = static_cast<std::int32_t>(file_list.line.size());
}

}  // namespace zept::io_formats
