// Whole structure files: read into lines and handed to the builder of their
// kind; file lists.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <string>

namespace zept::io_formats {

namespace su = string_utilities;

namespace {

// The number of records of the file; 0 sets the error state.
int count_records(std::string_view filename) {
    const std::string_view name = trim_right(filename);
    int n = 0;
    su::number_lines(name, n);
    if (n == 0) {
        err_form = true;
        std::string mess = "The file ";
        mess.append(name).append(" contains nothing");
        err_form_mess = mess;
    }
    return n;
}

}  // namespace

void file_to_filelist(std::string_view filename, File_List_Type& file_list) {
    file_list = File_List_Type{};
    const int n = count_records(filename);
    if (n == 0) return;
    file_list.nlines = n;
    file_list.line.resize(static_cast<std::size_t>(n));
    su::reading_lines(trim_right(filename), n, file_list.line);
}

}  // namespace zept::io_formats
