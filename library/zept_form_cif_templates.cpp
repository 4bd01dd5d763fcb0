// Writers of the CIF submission form and of the powder-profile block.
#include "zept_form_cif.hpp"
#include "zept_io.hpp"

#include <string>

namespace zept::io_formats {

namespace detail {

// Reopens the file emptied: a file already open on a positive unit is closed and reopened on that
// unit; otherwise unit 61 is used.
int open_template(std::string_view filename) {
    constexpr int template_unit = 61;
    int unit = io::unit_of_file(filename);
    if (unit >= 0) io::close_unit(unit);
    if (unit <= 0) unit = template_unit;
    io::open_file(unit, filename, io::Access::replace);
    return unit;
}

}  // namespace detail

void write_cif_template(std::string_view filename, int study_type, std::string_view block_code) {
    using detail::Form_Part;
    const int unit = detail::open_template(filename);
    // A blank code gives the placeholder "data_?"; only trailing blanks are trimmed, so "abc  "
    // becomes "data_abc".
    const std::string block = is_blank(block_code) ? "data_?" : "data_" + std::string(trim_right(block_code));
    for (const detail::Form_Record& r : detail::cif_form_records()) {
        // Study type 0 keeps the single-crystal records and 1 the powder ones; any other value
        // keeps only the shared records. Data-block records are replaced by the block line.
        switch (r.part) {
        case Form_Part::all: break;
        case Form_Part::single_crystal: if (study_type != 0) continue; break;
        case Form_Part::powder: if (study_type != 1) continue; break;
        case Form_Part::data_block: io::write_record(unit, block); continue;
        }
        io::write_record(unit, r.text);
    }
    io::close_unit(unit);
}

void write_cif_powder_profile(std::string_view filename, int block_id) {
    constexpr std::size_t id_position = 2;
    const int unit = detail::open_template(filename);
    const auto records = detail::powder_profile_records();
    // The third record (index 2) is always replaced by the block-id line built from block_id.
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (k != id_position) {
            io::write_record(unit, records[k]);
        } else if (block_id == 0) {
            io::write_record(unit, "_pd_block_id      ?");
        } else {
            // Columns 20-22, or whole where the number is wider.
            std::string r = "_pd_block_id       ";
            io::put_integer(r, 20, 3, block_id);
            io::write_record(unit, r);
        }
    }
    io::close_unit(unit);
}

}  // namespace zept::io_formats
