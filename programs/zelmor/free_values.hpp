// A fast reader of free-form real values for the large matrix files.
//
// It follows the free-form input rules: values separated by blanks, commas
// or record ends; a comma after a comma (or at the start of a read) is a null
// value that leaves its target unchanged; a slash ends the read.  Each read
// starts at a new record and ignores the rest of its last record.  Records
// end at a line feed (a carriage return just before it is not part of the
// record); a last line without a line feed is not a record.  Plain decimal
// numbers take a fast path straight into single precision, so that the
// design matrix of a large refinement is read at the speed of memory; any
// other text is a number when the record formatter reads it as one.
#pragma once

#include "machine.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zept::zelmor {

// Where a free-form read has got to within its records.
struct Free_Read_State {
    std::size_t got = 0;       // values (and null values) taken
    bool after_comma = true;   // a comma here is a null value
};

enum class Record_Scan { done, needs_more, bad_value };

// Continues a read of n values into dst over one record (its text, without
// the record end).  The characters after the record, up to `readable`, may
// be looked at; the first of them ends the record (a carriage return or a
// line feed).  done: the read is complete (n values, or a slash);
// needs_more: the record ran out first; bad_value: `bad` is a text that is
// not a number.
Record_Scan scan_record(std::string_view record, const char* readable, float* dst, std::size_t n,
                        Free_Read_State& state, std::string_view& bad);

// The record that starts at `pos` of `text`: its text and the start of the
// next one; false when no line feed ends it.
bool next_record(std::string_view text, std::size_t pos, std::string_view& record, std::size_t& next) noexcept;

// A read of n values that takes exactly the record at `pos`: true, with
// `pos` moved to the next record, when the record holds the whole read and
// every value in it is a number.  Otherwise false, and nothing is known of
// dst; the exact reader then reads from the same place.
bool read_within_record(std::string_view text, std::size_t& pos, float* dst, std::size_t n);
// The same with the parsers of the given instruction set.
bool read_within_record(std::string_view text, std::size_t& pos, float* dst, std::size_t n, Instruction_Set set);
// n values in reads of per_read values (the last read takes the rest), each
// read exactly one record, as read_within_record reads them.
bool read_within_records(std::string_view text, std::size_t& pos, float* dst, std::size_t n, std::size_t per_read,
                         Instruction_Set set);

// The line feeds among n characters, counted with the widest vectors the
// machine has.
std::size_t count_line_feeds(const char* p, std::size_t n);

// Reads successive records of a text held in memory (a whole file).
struct Free_Value_Reader {
    std::string_view text;
    std::size_t pos = 0;          // start of the next record
    std::string_view file;        // for messages
    std::size_t records_read = 0;
    // What a failed read means, when the caller can tell (an empty text
    // when it cannot): the message that ends the run instead of the record's.
    std::function<std::string()> explain;

    // Reads n values into dst[0..n).  The end of the text or a value that is
    // not a number is fatal, with a message naming the file and the record.
    void read(float* dst, std::size_t n);
    // Reads one record and ignores it.
    void skip_record();

private:
    std::string_view take_record();
    [[noreturn]] void bad_value(std::string_view token) const;
    [[noreturn]] void fail(const std::string& message) const;
};

// Parses one free-form real value (the text between separators), in single
// precision; false when it is not a number.
bool parse_real(std::string_view token, float& value);

// Reads a real from the columns of a field as the edit descriptors Fw.d and
// Gw.d read it (d decimals when the field has no point); false when the
// field holds no number.  A field that holds a plain number takes the fast
// path; the record formatter's field reader takes the others.
bool read_fixed_real(std::string_view field, int d, float& value);

}  // namespace zept::zelmor
