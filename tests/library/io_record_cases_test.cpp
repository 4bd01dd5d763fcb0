// The reference tables of formatted output, free-form output and formatted
// input: every case must give exactly the records or values listed.
#include "io_cases.hpp"

#include <gtest/gtest.h>

namespace io = zept::io;
using namespace io_cases;

namespace {

std::string data(const char* name) { return std::string(ZEPT_TEST_DATA) + "/io/" + name; }

std::string write_formatted(const std::string& format, const std::vector<Value>& vals) {
    const io::Format f(format);
    EXPECT_TRUE(f.ok()) << format << ": " << f.error;
    std::string out;
    io::format_write(f, out_values(vals), out, "|");
    return out;
}

}  // namespace

TEST(RecordCases, FormattedOutput) {
    const auto rows = read_table(data("record_output_cases.tsv"));
    ASSERT_GT(rows.size(), 2000U);
    for (const Row& r : rows)
        EXPECT_EQ(write_formatted(r.cols[2], decode_all(r.cols[1])), r.cols[3])
            << "line " << r.line << ": " << r.cols[1] << " " << r.cols[2];
}

TEST(RecordCases, FreeFormOutput) {
    const auto rows = read_table(data("freeform_output_cases.tsv"));
    ASSERT_GT(rows.size(), 100U);
    for (const Row& r : rows) {
        const auto vals = decode_all(r.cols[1]);
        std::string out;
        io::free_write(out_values(vals), out);
        EXPECT_EQ(out + "|", r.cols[2]) << "line " << r.line << ": " << r.cols[1];
    }
}

TEST(RecordCases, FormattedInput) {
    const auto rows = read_table(data("record_input_cases.tsv"));
    ASSERT_GT(rows.size(), 50U);
    for (const Row& r : rows) {
        std::string expected = r.cols[3];
        // Through the decoder, so that texts are compared whole.
        if (expected != "ERROR") expected = show_all(decode_all(expected));
        EXPECT_EQ(read_formatted(r.cols[0], r.cols[1], r.cols[2]), expected)
            << "line " << r.line << ": " << r.cols[1] << " [" << r.cols[2] << "]";
    }
}

// Records written by gfortran for a random sample of I, F and G descriptors
// (tools/gen_gfortran_format_cases.py, which leaves out the cases where
// gfortran departs from the record format).
TEST(RecordCases, FormattedOutputAsGfortranWritesIt) {
    const auto rows = read_table(data("gfortran_output_cases.tsv"));
    ASSERT_GT(rows.size(), 4000U);
    for (const Row& r : rows)
        EXPECT_EQ(write_formatted(r.cols[2], decode_all(r.cols[1])), r.cols[3])
            << "line " << r.line << ": " << r.cols[1] << " " << r.cols[2] << " (" << r.cols[4] << ")";
}
