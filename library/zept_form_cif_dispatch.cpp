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

// The number of records of the file; 0 sets the error state.
int count_records(std::string_view filename) {
    const std::string_view name = trim_right(filename);
    int n = 0;
    su::number_lines(name, n);
    if (n == 0) detail::fail("The file " + std::string(name), " contains nothing");
    return n;
}

// Records 1 to n of a structure file.  Its values are separated by blanks for
// the readers, by TABs too in files written by some programs or edited by
// hand: each TAB becomes a blank.
void structure_lines(std::string_view filename, int n, std::vector<Text<132>>& lines) {
    lines.assign(static_cast<std::size_t>(n), Text<132>{});
    su::reading_lines(trim_right(filename), n, lines);
    for (Text<132>& line : lines) std::replace(line.data(), line.data() + line.size(), '\t', blank);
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
                            void (*hide)(std::vector<Text<132>>& lines)) {
    atm_list = atom_typedef::Atom_List_Type{};
    if (job_info) *job_info = Job_Info_Type{};
    if (file_list) *file_list = File_List_Type{};
    init_err_form();
    const int n = count_records(filename);
    if (n == 0) return;
    std::vector<Text<132>> lines;
    structure_lines(filename, n, lines);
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
    const int n = count_records(filename);
    if (n == 0) return;
    file_list.nlines = n;
    structure_lines(filename, n, file_list.line);
}

}  // namespace zept::io_formats
