// The CRYSTALS "#LIST 6" command file of re-weighted reflections.
#include "reflections.hpp"

#include "zept_io.hpp"

namespace zept::zelmor {

// f_or_fsq may overwrite the default; any result but 1 makes write_list6_file declare Fo and leave
// out the edit block.
int fsq_flag() {
    // A header that names neither item counts as F squared, the kind of list
    // that CRYSTALS writes.
    int flag = 1;
    f_or_fsq(flag);
    return flag;
}

void write_list6_file(std::string_view filename, std::span<const Ref_Data_Type> reflections, int nref,
                      std::span<const float> sqrtw, bool edit_block, std::span<const std::string_view> screen) {
    namespace io = zept::io;
    // These widths must match the FORMAT record written below, whose F4.0 fields read the three i4
    // indices.
    static const io::Format row("(3i4,2f12.2,G12.4)");
    const int fsq = fsq_flag();
    io::open_file(list6_unit, filename, io::Access::replace);
    io::write_record(list6_unit, "#LIST 6");
    io::write_record(list6_unit, fsq == 1 ? "READ NCOEFFICIENT = 6, TYPE = FIXED, F's=FSQ, UNIT = DATAFILE, CHECK=NO"
                                          : "READ NCOEFFICIENT = 6, TYPE = FIXED, F's=Fo, UNIT = DATAFILE, CHECK=NO");
    for (std::string_view line : {"INPUT H K L /FO/ SIGMA(/FO/) SQRTW", "FORMAT (3F4.0, 2F12.2, G12.4)",
                                  "STORE NCOEF= 9", "OUTPUT H K L /FO/ SIGMA(/FO/) /FC/ PHASE RATIO SQRTW", "END"})
        io::write_record(list6_unit, line);
    // sqrtw is indexed with the same i as reflections, so it must hold at least n values.
    const std::size_t n = count_rows(nref, reflections.size());
    write_rows(list6_unit, row, n, [&](std::size_t i, std::vector<io::OutValue>& v) {
        const Ref_Data_Type& r = reflections[i];
        io::detail::collect_out(v, row_indices(r), r.fo, r.sigma, sqrtw[i]);
    });
    // The screen lines go to standard output, between the data rows and the closing commands of
    // the file.
    for (std::string_view line : screen) io::write_record(io::stdout_unit, line);
    for (std::string_view line : {"-512", "\\list 28", "end", "\\list 4", "scheme number=6 type=normal", "end",
                                  "\\weight", "end"})
        io::write_record(list6_unit, line);
    // The edit block is written only when it is asked for and the list holds F squared.
    if (edit_block && fsq == 1)
        for (std::string_view line : {"\\edit", "change scale 1.0", "end"}) io::write_record(list6_unit, line);
    for (std::string_view line : {"\\sfls", "scale", "end", "\\sfls", "ref", "ref", "ref", "end"})
        io::write_record(list6_unit, line);
    io::close_unit(list6_unit);
}

}  // namespace zept::zelmor
