// Reading publish.cif, the parts both programs share: the file as a line
// array, the counts of the refinement, and the cell and space group.
#include "reflections.hpp"

#include "zept_cryst_types.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <filesystem>
#include <string>
#include <system_error>

namespace zept::zelmor {

namespace io = zept::io;
namespace su = zept::string_utilities;

bool input_present(std::string_view file, std::string_view message) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(file), ec)) return true;
    io::write_free(io::stdout_unit, message);
    return false;
}

bool read_publish_cif(Cif_Lines& lines) {
    su::init_err_string();
    su::read_line_array("publish.cif", lines);
    if (su::err_string) {
        io::write_record(io::stdout_unit, "Error: publish.cif: " + std::string(su::err_string_mess.trimmed()) + ".");
        return false;
    }
    if (lines.empty()) {
        io::write_record(io::stdout_unit, "Error: cif contains nothing.");
        return false;
    }
    return true;
}

std::string_view publish_cif_failure() {
    return su::err_string ? "publish.cif has a line too long to read" : "publish.cif holds no records";
}

void cell_and_space_group(const Cif_Lines& lines, Mat3f& G, crystallographic_symmetry::Space_Group_Type& spg,
                          Text<80>& symbol) {
    const int n = static_cast<int>(lines.size());
    int start = 1;
    Vec<float, 6> cell{};
    io_formats::read_cif_cell(lines, start, n, cell);
    // A cell that cannot be set up leaves no metric tensor in the record:
    // G is then zero, and so is every sin(theta)/lambda.
    crystal_metrics::Cell_Type celda{};
    crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, celda);
    G = celda.GR;

    start = 1;
    io_formats::read_cif_hm(lines, start, n, symbol);
    crystallographic_symmetry::set_spacegroup(adjusted(symbol), spg);
}

bool item_value(const Cif_Lines& lines, std::string_view item, float& real, int& integer) {
    const io_formats::detail::Cif_Text text(lines, 1, static_cast<int>(lines.size()));
    const io_formats::detail::Cif_Block block(text);
    // Room for the one number wanted; the reader stores no more than that.
    float v[1] = {0.0F};
    int iv[1] = {0};
    int count = 0;
    if (const std::size_t at = io_formats::detail::find_item(block, item); at != std::string_view::npos) {
        su::getnum(io_formats::detail::joined(io_formats::detail::item_values(block, at, true)), v, iv, count);
    }
    real = v[0];
    integer = iv[0];
    return count >= 1;
}

void ask_for(std::string_view message, std::string_view prompt) {
    io::write_record(io::stdout_unit, message);
    io::write_record(io::stdout_unit, prompt);
    io::write_partial(io::stdout_unit, "=> ");
}

int count_item(const Cif_Lines& lines, std::string_view item, std::string_view message, std::string_view prompt) {
    float real = 0.0F;
    int value = 0;
    if (item_value(lines, item, real, value)) return value;
    ask_for(message, prompt);
    std::int32_t answer = 0;
    io::read_free(io::stdin_unit, answer);
    return answer;
}

}  // namespace zept::zelmor
