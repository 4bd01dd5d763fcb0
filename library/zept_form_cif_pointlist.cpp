// Point lists from the ATOM lines of a QEX file.
#include "zept_form_cif.hpp"

#include "zept_string_util.hpp"

#include <algorithm>

namespace zept::io_formats {

void read_file_pointlist(CTextSpan filevar, int n_ini, int n_end, geometry_calc::Point_List_Type& pl) {
    // A point takes one slot in each of the three arrays, so the smallest of them bounds how many
    // points are stored.
    const std::size_t room = std::min({pl.name.size(), pl.orbit_number.size(), pl.x.size()});
    const int last = std::min(n_end, static_cast<int>(filevar.size()));
    std::size_t r = 0;
    // Lines are numbered from 1; a start below 1 or an end past the file is clamped to the file.
    for (int i = std::max(n_ini, 1); i <= last; ++i) {
        const std::string_view line = detail::line_at(filevar, i);
        if (string_utilities::u_case(detail::adjusted(line.substr(0, std::min<std::size_t>(4, line.size())))) != "ATOM")
            continue;
        std::string text(line.size(), blank);  // the line left-adjusted, in its own width
        assign_padded(text.data(), text.size(), detail::adjusted(line));
        atom_typedef::Atom_Type atom;
        // A false result ends the scan, but an atom read with the error state set is only skipped,
        // and later lines are still read.
        if (!detail::file_atom(text, i, atom)) break;
        if (err_form) continue;
        if (r == room) {  // no room for the point
            detail::fail(" Point list full: no room for the point ", atom.label.trimmed());
            break;
        }
        pl.x[r] = atom.x;
        pl.orbit_number[r] = 0;
        pl.name[r] = atom.label;
        ++r;
    }
    // The count includes the points stored before an early stop.
    pl.np = static_cast<std::int32_t>(r);
}

}  // namespace zept::io_formats
