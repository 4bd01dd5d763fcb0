// The reflection table that zelmor and dovuredo build from publish.fcf, and
// the routines both programs share: the publish.fcf reader, the F or
// F-squared test, Friedel-pair matching and the CRYSTALS "#LIST 6" writer.
#pragma once

#include "machine.hpp"

#include "zept_core.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zept::crystallographic_symmetry {
struct Space_Group_Type;
}

namespace zept::zelmor {

// One reflection; the fields are in the order of the table's columns.
struct Ref_Data_Type {
    float h = 0.0F;
    float k = 0.0F;
    float l = 0.0F;
    float fo = 0.0F;               // Fo, or Fo squared
    float sigma = 0.0F;            // standard uncertainty of fo, as read
    float fc = 0.0F;               // Fc, or Fc squared
    float sth_l = 0.0F;            // sin(theta)/lambda
    float f_sig = 0.0F;            // fo / sigma (sigma not above 0.001 counts as 0.01)
    float f_pct_max = 0.0F;        // 100 fo / largest fo of the used reflections
    float weight_modifier = 0.0F;  // set by zelmor's weight modifiers
    float weight = 0.0F;           // refinement weight
    float friedel_mate = 0.0F;     // row (1-based) of the Friedel mate; below 0.01: none
};

// Units on which the shared routines open their files.
inline constexpr int fcf_unit = 10;
inline constexpr int list6_unit = 21;

// Counts are used as sizes only when positive: a negative count typed by the
// user sizes nothing and is never a loop bound.
inline std::size_t count_of(int n) noexcept { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The number of rows 1..nref that a table of `size` rows holds.
inline std::size_t count_rows(int nref, std::size_t size) noexcept {
    return nref > 0 ? std::min(static_cast<std::size_t>(nref), size) : 0;
}

// The text without its leading and trailing blanks.
inline std::string_view adjusted(std::string_view s) noexcept {
    s = trim_right(s);
    while (!s.empty() && s.front() == blank) s.remove_prefix(1);
    return s;
}

// The first value of a free-form record: up to a blank, a comma or a slash.
inline std::string_view first_entry(std::string_view record) noexcept {
    const std::size_t b = std::min(record.find_first_not_of(blank), record.size());
    const std::size_t e = std::min(record.find_first_of(" ,/", b), record.size());
    return record.substr(b, e - b);
}

// Nearest integer, halves away from zero; values beyond the int range are
// clamped and NaN gives 0, so that no conversion is undefined.
int nint(float x) noexcept;

// The nearest-integer Miller indices of a row.
Vec3i row_indices(const Ref_Data_Type& r) noexcept;

// m·v in exact integer arithmetic: summed in 64 bits, so that indices at the
// ends of the int range (a huge value read from publish.fcf) cannot overflow.
Vec<std::int64_t, 3> mvmuli(const Mat3i& m, const Vec3i& v) noexcept;

// Sets flag to 1 when the header of publish.fcf says F squared, to 0 when it
// says F; leaves it unchanged when it says neither.  A header without its
// "_refln_observed_status" line ends the run, naming it.
void f_or_fsq(int& flag);

// f_or_fsq with the flag starting at 1: a header that names neither item
// counts as F squared.
int fsq_flag();

// ---------------------------------------------------------------------------
// publish.cif

// The file held whole, every line whole (at least 132 characters wide).
using Cif_Lines = string_utilities::Line_Array;

// An input file is present when it is a regular file (a directory of that
// name is not); otherwise `message` is written as a free-form record, or,
// for a directory, the file's name capitalised and "is a directory.".
bool input_present(std::string_view file, std::string_view message);
// The exit status of a run that stops because an input file is missing.
inline constexpr int status_input_missing = 1;

// Reads publish.cif into lines; false, after "Error: cif contains nothing.",
// when the file holds no records, after "Error: The file publish.cif cannot
// be read: " and the system's reason when it cannot be opened, and after a
// message that names the line when one is too long to hold or where the file
// breaks the CIF grammar.
bool read_publish_cif(Cif_Lines& lines);
// What kept read_publish_cif from giving lines, for the message that ends
// the run: "publish.cif holds no records", why it cannot be read, that a
// line is too long, or that the file breaks the CIF grammar, each of the
// last two with the line that names where ("... (A quoted value is not
// closed: the one opened on line 18)").
std::string_view publish_cif_failure();
// The reciprocal metric tensor of the cell, the Hermann-Mauguin symbol of
// the file and the space group it builds.  A cell constant that is missing
// or no number counts as 1 A or 90 degrees, which is said on standard error.
void cell_and_space_group(const Cif_Lines& lines, Mat3f& G, crystallographic_symmetry::Space_Group_Type& spg,
                          Text<80>& symbol);
// The first number of the item's value (the item read by the CIF grammar
// over the whole file), as a real and as an integer; false when the item is
// missing or its value is no plain number.  A value with an s.u. is the
// value ("449(3)" is 449), and so is one with an empty s.u. ("2.6117()").
bool item_value(const Cif_Lines& lines, std::string_view item, float& real, int& integer);
// A missing item: its message and prompt, then "=> " waiting for the answer.
void ask_for(std::string_view message, std::string_view prompt);
// The integer value of a count item; asked for when missing.
int count_item(const Cif_Lines& lines, std::string_view item, std::string_view message, std::string_view prompt);

// ---------------------------------------------------------------------------
// The reflection table

// Reads the used reflections of publish.fcf into rows 1..nref of the table
// (max(nref, 0) rows, value-initialised by the caller) and writes its
// messages on standard output.  Used reflections beyond nref are counted,
// not stored.  The run ends (status 2), naming the line or the counts, at a
// header without its "_refln_refinement_weight" line or without an
// "_refln_observed_status" line before it, a record cut short or
// unreadable, a weight that runs past its field, and a list that ends with
// fewer used reflections than nref.
void make_ref_data(int nref, const Mat3f& G, std::span<Ref_Data_Type> reflections);

// Pairs every row 1..nref with its Friedel mate through the rotation parts of
// the reduced operators of the group (see friedels.cpp).
void find_friedels(int nref, std::span<Ref_Data_Type> reflections,
                   const crystallographic_symmetry::Space_Group_Type& spg);
// The same, given the rotations of the reduced operator set.
void match_friedel_pairs(int nref, std::span<Ref_Data_Type> reflections, std::span<const Mat3i> rotations);
// When the symbol of publish.cif built no group, says so on standard error:
// without operators no Friedel pair can be matched, and the run goes on.
void report_no_group(const crystallographic_symmetry::Space_Group_Type& spg, std::string_view symbol);
// The matched pairs of rows 1..nref as 0-based row pairs (i, j), each once,
// in the order of their lower row i, which comes first.
std::vector<std::array<std::size_t, 2>> friedel_pairs(int nref, std::span<const Ref_Data_Type> reflections);

// A format of I, F and G fields and quoted texts alone (no groups, no
// positioning), laid out once so that its records are made straight from the
// field editors: record_fields is empty for any other format.
struct Record_Fields {
    std::vector<const io::FormatItem*> items;  // one per field or text, repeats spelled out
    std::size_t values = 0;                     // the values a record takes
    std::size_t width = 0;                      // the characters of a record
};
Record_Fields record_fields(const io::Format& f);

// Appends to out the record that format f (laid out in fields) makes of the
// values v, and a line feed: what io::format_write(f, v, out, "\n") appends.
void format_row(const io::Format& f, const Record_Fields& fields, std::span<const io::OutValue> v,
                std::string& out);

// Writes n records on a unit: record r is what the record formatter makes
// of format f and the values that values(r, v) collects into v (with
// io::detail::collect_out).  The records are made on the machine's threads, a
// block of rows at a time, and written in row order.
template <class Values>
void write_rows(int unit, const io::Format& f, std::size_t n, const Values& values) {
    constexpr std::size_t rows_per_task = 512;
    constexpr std::size_t rows_per_block = 16 * rows_per_task;
    const Record_Fields fields = record_fields(f);
    std::vector<std::string> parts;
    for (std::size_t b0 = 0; b0 < n; b0 += rows_per_block) {
        const std::size_t b1 = std::min(n, b0 + rows_per_block);
        parts.assign((b1 - b0 + rows_per_task - 1) / rows_per_task, std::string());
        for_row_ranges(b1 - b0, rows_per_task, [&](std::size_t first, std::size_t last) {
            std::vector<io::OutValue> v;
            std::string& out = parts[first / rows_per_task];
            out.reserve((last - first) * (fields.width + 1));
            for (std::size_t r = b0 + first; r < b0 + last; ++r) {
                values(r, v);
                format_row(f, fields, v, out);
            }
        });
        for (const std::string& part : parts)
            for (std::size_t at = 0; at < part.size();) {
                const std::size_t end = part.find('\n', at);
                io::write_record(unit, std::string_view(part).substr(at, end - at));
                at = end + 1;
            }
    }
}

// Writes a CRYSTALS "#LIST 6" command file of rows 1..nref (a negative nref
// counts as 0) with the square roots of the weights in sqrtw, one per row.
// The `screen` lines are written on standard output once the reflection rows
// are in the file.  With edit_block, F-squared data get the "\edit" block
// after the weighting commands.
void write_list6_file(std::string_view filename, std::span<const Ref_Data_Type> reflections, int nref,
                      std::span<const float> sqrtw, bool edit_block, std::span<const std::string_view> screen);

}  // namespace zept::zelmor
