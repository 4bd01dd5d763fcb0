// Reading publish.cif, the parts both programs share: the file as a line
// array, the counts of the refinement, and the cell and space group.
#include "reflections.hpp"

#include "zept_cryst_types.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace zept::zelmor {

namespace io = zept::io;
namespace su = zept::string_utilities;

bool input_present(std::string_view file, std::string_view message) {
    const std::filesystem::path path(file);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return true;
    // The name is there, so "not present" would be untrue; the message
    // follows the absent file's wording.
    if (std::filesystem::is_directory(path, ec)) {
        std::string name(file);
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        io::write_free(io::stdout_unit, name + " is a directory.");
    } else {
        io::write_free(io::stdout_unit, message);
    }
    return false;
}

namespace {

// Why read_publish_cif gave no lines, for the message that ends the run.
std::string failure = "publish.cif holds no records";

// The line that names what is wrong goes to standard output, where the run's
// other lines are, and into the failure, so that standard error names it too
// for a user who keeps only that.
bool refuse(std::string_view what, const std::string& why) {
    io::write_record(io::stdout_unit, "Error: publish.cif: " + why + ".");
    failure = std::string(what) + " (" + why + ")";
    return false;
}

}  // namespace

bool read_publish_cif(Cif_Lines& lines) {
    su::init_err_string();
    // Present but not readable (no permission, say): the message names the
    // file and the system's reason.
    if (!su::readable_file("publish.cif")) {
        failure = su::err_string_mess.trimmed();
        io::write_record(io::stdout_unit, "Error: " + failure + ".");
        return false;
    }
    su::read_line_array("publish.cif", lines);
    if (su::err_string)
        return refuse("publish.cif has a line too long to read", std::string(su::err_string_mess.trimmed()));
    if (lines.empty()) {
        io::write_record(io::stdout_unit, "Error: cif contains nothing.");
        failure = "publish.cif holds no records";
        return false;
    }
    // A file that breaks the grammar leaves in doubt which value is whose:
    // "P 21 21 21" unquoted would give the symbol "P".
    const io_formats::detail::Cif_Text text(lines, 1, static_cast<int>(lines.size()));
    if (!text.fault.empty()) return refuse("publish.cif breaks the CIF grammar", text.fault);
    return true;
}

std::string_view publish_cif_failure() { return failure; }

void cell_and_space_group(const Cif_Lines& lines, Mat3f& G, crystallographic_symmetry::Space_Group_Type& spg,
                          Text<80>& symbol) {
    namespace fd = io_formats::detail;
    const fd::Cif_Text text(lines, 1, static_cast<int>(lines.size()));
    const fd::Cif_Block block(text);
    int line = 1;
    Vec<float, 6> cell{};
    Vec<float, 6> su_cell{};
    fd::Cell_Items items;
    fd::cif_cell(block, line, cell, su_cell, items);
    // A constant that is missing or no number keeps its default, which the
    // user is told of.
    for (std::size_t k = 0; k < cell.size(); ++k) {
        if (items.read[k]) continue;
        const std::string used = k < 3 ? "1" : "90";
        io::write_record(io::stderr_unit,
                         !items.name[k] ? "publish.cif holds no " + std::string(fd::cell_names[k]) + ": " + used +
                                              " is used in its place."
                                        : std::string(items.name[k]->text) + " of publish.cif is '" +
                                              items.shown(k) + "'" + fd::known_line(items.value[k]) +
                                              ", not a number: " + used + " is used in its place.");
    }
    // A cell that cannot be set up leaves no metric tensor in the record:
    // G is then zero, and so is every sin(theta)/lambda.
    crystal_metrics::Cell_Type celda{};
    crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, celda);
    G = celda.GR;

    fd::cif_hm(block, line, symbol);
    crystallographic_symmetry::set_spacegroup(adjusted(symbol), spg);
}

bool item_value(const Cif_Lines& lines, std::string_view item, float& real, int& integer) {
    namespace fd = io_formats::detail;
    const fd::Cif_Text text(lines, 1, static_cast<int>(lines.size()));
    const fd::Cif_Block block(text);
    // Room for the one number wanted; the reader stores no more than that.
    float v[1] = {0.0F};
    int iv[1] = {0};
    int count = 0;
    if (const std::size_t at = fd::find_item(block, item); at != std::string_view::npos) {
        if (const fd::Cif_Token* value = fd::item_value(block, at); value && !fd::unknown(*value)) {
            const std::string written = fd::value_text(*value);
            std::string spare;
            const std::string_view number = fd::number_text(written, spare);
            // A value with its s.u. ("449(3)") is the value.
            su::getnum(number.substr(0, number.find('(')), v, iv, count);
            // A value written as no number is asked for as a missing one,
            // and named, so that the user sees what the file holds.
            if (number.empty())
                io::write_record(io::stderr_unit, std::string(block[at].text) + " of publish.cif is '" + written +
                                                      "'" + fd::known_line(value) + ", not a number.");
        }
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
