// A fast reader of free-form real values for the large matrix files.
//
// It follows the free-form input rules: values separated by blanks, commas
// or record ends; a comma after a comma (or at the start of a read) is a null
// value that leaves its target unchanged; a slash ends the read.  Each read
// starts at a new record and ignores the rest of its last record.  Plain
// decimal numbers take a fast path straight into single precision, so that
// the design matrix of a large refinement is read at the speed of the disk;
// any other text is a number when the record formatter reads it as one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zept::zelmor {

struct Free_Value_Reader {
    int unit = 0;
    std::string_view file;  // for messages
    std::string record;
    std::size_t records_read = 0;

    // Reads n values into dst[0..n).  The end of the file or a value that is
    // not a number is fatal, with a message naming the file and the record.
    void read(float* dst, std::size_t n);
    // Reads one record and ignores it.
    void skip_record();

private:
    void next_record();
    [[noreturn]] void bad_value(std::string_view token) const;
};

// Parses one free-form real value (the text between separators), in single
// precision; false when it is not a number.
bool parse_real(std::string_view token, float& value);

}  // namespace zept::zelmor
