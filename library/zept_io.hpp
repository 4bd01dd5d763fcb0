// Units, text files, the record formatter and free-form records.
//
// Every record the library and the programs write or read passes through
// here.  A unit is an integer naming an open text stream: 5 is standard
// input, 6 standard output and 0 standard error, connected from the start.
// The three console units read and write through the C streams stdin, stdout
// and stderr, so that the library's records and a calling program's printf,
// std::cout and std::cin texts stay in order.
//
// Status values ("iostat"): 0 success, -1 end of file, a positive value an
// error.  The plain routines treat any failure as fatal: they print a message
// on standard error and end the process with exit status 2, as an unchecked
// input or output error does.  The try_ routines return the status instead and
// leave the decision to their caller.
#pragma once

#include "zept_core.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zept::io {

inline constexpr int stderr_unit = 0;
inline constexpr int stdin_unit = 5;
inline constexpr int stdout_unit = 6;

inline constexpr int iostat_ok = 0;
inline constexpr int iostat_end = -1;
inline constexpr int iostat_error = 1;

// ---------------------------------------------------------------------------
// Process ends

// Flushes every unit, writes `what` on standard error and exits with status 2.
[[noreturn]] void fatal_io_error(std::string_view what);
// Flushes every unit, reports the failed allocation and exits with status 1.
// It is also installed as the global new-handler, so no allocation failure
// escapes as an exception.
[[noreturn]] void fatal_allocation();
// The most bytes one routine's working storage may take: half the physical
// memory (or of the address-space limit, when one is set and lower).  A
// routine whose input would need more refuses it through its module's error
// state instead of ending the process.
std::size_t memory_budget();

namespace detail {
// When set, both process ends call it first with their exit status and
// message.  A harness that runs a program's steps inside its own process
// (the fuzz targets) sets one that unwinds back to it, so that a step's
// defined end ends that step only; if it returns, the process ends as usual.
using Process_End_Hook = void (*)(int status, std::string_view what);
extern Process_End_Hook process_end_hook;
}  // namespace detail

// ---------------------------------------------------------------------------
// Files and units

enum class Access : std::uint8_t {
    read,     // an existing file, positioned at its start, for reading only
    replace,  // created, or emptied when it exists, for writing
};

// File names are fixed-length texts in the interfaces: trailing blanks are
// not part of the name.
bool file_exists(std::string_view filename);
bool is_connected(int unit);
// The unit a file is connected on, or -1 when it is not connected.
int unit_of_file(std::string_view filename);
// Connects `filename` to `unit`; a unit already connected is closed first.
// Returns the status; fatal when it fails and the plain form is used, with
// a message that names the file and says why.  A directory is refused for
// reading (errno EISDIR).
void open_file(int unit, std::string_view filename, Access access);
int try_open_file(int unit, std::string_view filename, Access access);
// Why a file could not be opened for reading, from the errno of the attempt:
// "does not exist", "is a directory", or "cannot be read: " and the system's
// reason.
std::string why_unreadable(int error);
// Flushes and disconnects; closing a unit that is not connected does nothing.
// The standard units stay connected.
void close_unit(int unit);
void rewind_unit(int unit);
void flush_unit(int unit);
void flush_all_units();

// One record in, without its line feed and without a carriage return just
// before it.  A last line without a line feed is a record as well; reading
// past it reports the end of the file.
void read_record(int unit, std::string& record);
int try_read_record(int unit, std::string& record);

// One record out.  Records written to files end with CR LF; records written
// to the console end with a line feed alone.
void write_record(int unit, std::string_view record);
// Text written without ending the record (a prompt waiting for its answer);
// the next record written continues the same line.
void write_partial(int unit, std::string_view text);

// ---------------------------------------------------------------------------
// Values passed to the formatter

enum class Kind : std::uint8_t { integer, real, dreal, text };

struct OutValue {
    Kind kind = Kind::integer;
    std::int32_t i = 0;
    float f = 0.0F;
    double d = 0.0;
    std::string_view s;
};

struct InValue {
    Kind kind = Kind::integer;
    void* p = nullptr;      // int32_t*, float*, double* or char* (text)
    std::size_t len = 0;    // declared width of a text
};

// ---------------------------------------------------------------------------
// Record formats

// One item of a parsed format.  The format is kept as a flat program: group
// brackets are items too, so that repeat counts and reversion are jumps.
struct FormatItem {
    char code = 0;        // 'I' 'F' 'G' 'A' 'T' 'R' (TRn) 'X' '/' 'Q' (quoted text) '(' ')'
    int w = 0;            // width; 0 for A without a width (the value's own length)
    int d = 0;            // decimals
    int repeat = 1;       // repeat count of an edit descriptor or a group
    int match = -1;       // for '(' and ')': index of the matching bracket
    std::string literal;  // the text of a quoted item
};

// Largest width or number of decimals of an edit descriptor, and largest
// repeat count, column or skip; larger numbers make the format invalid.
inline constexpr int max_field_width = 999;
inline constexpr int max_format_count = 99999;
// Largest number of items one pass over a format runs (each repeat of an
// item or a group counted) and of columns it spans: repeat counts multiply
// through nested groups, and a format beyond these would never end, or fill
// the memory with one record.
inline constexpr long max_pass_items = 1'000'000;
inline constexpr long max_pass_columns = 1'000'000;

// A parsed format text, reusable for any number of writes and reads.
struct Format {
    Format() = default;
    explicit Format(std::string_view text);
    bool ok() const noexcept { return error.empty(); }

    std::string text;              // as given
    std::string error;             // empty when the text parsed
    std::vector<FormatItem> items;  // flat program of the format
    std::size_t reversion = 0;     // item where the format resumes when values remain
};

// Core writer: appends the records that `f` produces for `v` to `out`, each
// followed by `eol`.  A format that did not parse, or a value whose kind the
// edit descriptor cannot take, is a fatal error.
void format_write(const Format& f, std::span<const OutValue> v, std::string& out, std::string_view eol);

// Source of records for the readers: returns a status (0, -1 at the end).
struct RecordSource {
    int (*next)(void* ctx, std::string& record) = nullptr;
    void* ctx = nullptr;
};

// Core reader: fills `v` from the records of `src` under `f`; returns the status.
int format_read(const Format& f, std::span<const InValue> v, RecordSource src);

// Free-form records.  The writer appends one record (without its end);
// the reader takes records from `src` until every value is filled or a slash.
void free_write(std::span<const OutValue> v, std::string& out);
int free_read(std::span<const InValue> v, RecordSource src);

// ---------------------------------------------------------------------------
// Typed front ends

namespace detail {

// Numeric fields, shared by formatted and free-form records.  The editors
// write exactly w columns at p; the parsers return a status.
void edit_i(char* p, int w, std::int32_t x);
void edit_f(char* p, int w, int d, float x);
void edit_f(char* p, int w, int d, double x);
void edit_g(char* p, int w, int d, float x);
void edit_g(char* p, int w, int d, double x);
int parse_int_field(std::string_view field, std::int32_t& out);
int parse_real_field(std::string_view field, int d, float& out);
int parse_real_field(std::string_view field, int d, double& out);

inline OutValue out_value(std::int32_t x) { OutValue o; o.kind = Kind::integer; o.i = x; return o; }
inline OutValue out_value(float x) { OutValue o; o.kind = Kind::real; o.f = x; return o; }
inline OutValue out_value(double x) { OutValue o; o.kind = Kind::dreal; o.d = x; return o; }
inline OutValue out_value(std::string_view x) { OutValue o; o.kind = Kind::text; o.s = x; return o; }

template <class T>
void push_out(std::vector<OutValue>& v, const T& x) {
    if constexpr (std::is_same_v<T, bool>) {
        static_assert(!std::is_same_v<T, bool>, "logical values are not formatter items");
    } else if constexpr (std::is_integral_v<T>) {
        v.push_back(out_value(static_cast<std::int32_t>(x)));
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        v.push_back(out_value(x));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        v.push_back(out_value(std::string_view(x)));
    } else {
        // An array: its elements in order.
        for (const auto& e : x) push_out(v, e);
    }
}

template <class... A>
void collect_out(std::vector<OutValue>& v, const A&... a) {
    v.clear();
    (push_out(v, a), ...);
}

inline InValue in_value(std::int32_t& x) { return {Kind::integer, &x, 0}; }
inline InValue in_value(float& x) { return {Kind::real, &x, 0}; }
inline InValue in_value(double& x) { return {Kind::dreal, &x, 0}; }
inline InValue in_value(TextRef x) { return {Kind::text, x.p, x.n}; }

template <class T>
void push_in(std::vector<InValue>& v, T& x) {
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>) {
        v.push_back(in_value(x));
    } else if constexpr (std::is_convertible_v<T&, TextRef>) {
        v.push_back(in_value(TextRef(x)));
    } else {
        for (auto& e : x) push_in(v, e);
    }
}

template <class... A>
void collect_in(std::vector<InValue>& v, A&... a) {
    v.clear();
    (push_in(v, a), ...);
}

// Scratch vectors reused by the front ends so that a write or a read costs no
// allocation of its list of values.
std::vector<OutValue>& out_scratch();
std::vector<InValue>& in_scratch();

void write_values(int unit, const Format& f, std::span<const OutValue> v);
void write_free_values(int unit, std::span<const OutValue> v);
int read_values(int unit, const Format& f, std::span<const InValue> v, bool fatal);
int read_free_values(int unit, std::span<const InValue> v, bool fatal);
int read_text_values(std::string_view text, const Format* f, std::span<const InValue> v);

}  // namespace detail

// Formatted records to a unit.
template <class... A>
void write_fmt(int unit, const Format& f, const A&... a) {
    auto& v = detail::out_scratch();
    detail::collect_out(v, a...);
    detail::write_values(unit, f, v);
}

// The first record `f` produces, without its end: a write into a text.
template <class... A>
std::string format_line(const Format& f, const A&... a) {
    auto& v = detail::out_scratch();
    detail::collect_out(v, a...);
    std::string s;
    format_write(f, v, s, "\n");
    s.resize(s.find('\n'));  // every record ends with one
    return s;
}

// Records of fields in columns that keep every value whole, for files that
// are read back word by word: a field stands in its columns when the record
// leaves it room there; a value too wide for its field widens the record
// instead of being cut or starred, and a field that would touch the word
// before it follows it after one blank.  The fields after a widened one
// return to their columns as soon as the record has not passed them, so a
// record whose values all fit is the one its format gives.  Columns count
// from 1; each routine appends to `record`.

// `text` from `column`, blank-padded to the end of its `width` columns.
void put_left(std::string& record, std::size_t column, std::size_t width, std::string_view text);
// `text` (its leading blanks dropped) ending in the last of the `width`
// columns from `column`.
void put_right(std::string& record, std::size_t column, std::size_t width, std::string_view text);
// x as Fw.d writes it in the w columns from `column`, or whole with d
// decimals where Fw.d would star it.
void put_fixed(std::string& record, std::size_t column, int w, int d, float x);
// x as Iw writes it in the w columns from `column`, or whole where Iw would
// star it.
void put_integer(std::string& record, std::size_t column, int w, std::int32_t x);

// Free-form record to a unit / as a string (one record, without its end).
template <class... A>
void write_free(int unit, const A&... a) {
    auto& v = detail::out_scratch();
    detail::collect_out(v, a...);
    detail::write_free_values(unit, v);
}

template <class... A>
std::string format_free(const A&... a) {
    auto& v = detail::out_scratch();
    detail::collect_out(v, a...);
    std::string out;
    free_write(v, out);
    return out;
}

// Formatted and free-form reads from a unit.  Targets are int32_t&, float&,
// double&, texts (Text<N>&, std::string&, TextRef) and arrays of them.
template <class... A>
void read_fmt(int unit, const Format& f, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    detail::read_values(unit, f, v, true);
}

template <class... A>
int try_read_fmt(int unit, const Format& f, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    return detail::read_values(unit, f, v, false);
}

template <class... A>
void read_free(int unit, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    detail::read_free_values(unit, v, true);
}

template <class... A>
int try_read_free(int unit, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    return detail::read_free_values(unit, v, false);
}

// Reads from a text, as from a file holding that one record; returns the status.
template <class... A>
int read_text_fmt(std::string_view text, const Format& f, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    return detail::read_text_values(text, &f, v);
}

template <class... A>
int read_text_free(std::string_view text, A&&... a) {
    auto& v = detail::in_scratch();
    detail::collect_in(v, a...);
    return detail::read_text_values(text, nullptr, v);
}

}  // namespace zept::io
