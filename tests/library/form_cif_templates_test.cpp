// The CIF submission form and the powder-profile block, compared with golden
// files record by record; files already open or longer than what is written.
#include "form_lines.hpp"
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
namespace io = zept::io;

namespace {

// The records of a written file, each of which must end with CR LF.
std::vector<std::string> records_of(const std::string& path) {
    // Splits the file at each CR LF. A tail without one fails the expectation and is dropped, so a
    // file ending "a\r\nb" gives the record "a" and a failure reported at byte 3.
    const std::string b = file_bytes(path);
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < b.size()) {
        const std::size_t j = b.find("\r\n", i);
        EXPECT_NE(j, std::string::npos) << "record without CR LF at byte " << i;
        if (j == std::string::npos) break;
        r.push_back(b.substr(i, j - i));
        i = j + 2;
    }
    return r;
}

// Golden files are split on LF only by getline, so a golden record must not end in CR: records_of
// strips CR LF, and a kept CR would never match.
std::vector<std::string> golden(const std::string& name) {
    std::ifstream f(formats_data(name));
    std::vector<std::string> r;
    for (std::string line; std::getline(f, line);) r.push_back(line);
    return r;
}

// The ASSERT on the counts returns from this helper only; the calling test goes on, and mismatches
// are reported with 1-based record numbers.
void expect_same(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[k]) << "record " << k + 1;
}

// The destructor removes the file even when a test stops at an ASSERT, so no temporary file is
// left behind.
struct TempName {
    std::string path;
    explicit TempName(const std::string& name) : path(temp_path(name)) {}
    ~TempName() { std::remove(path.c_str()); }
};

}  // namespace

TEST(CifTemplate, FormsOfEachStudyMatchTheirGoldenFiles) {
    struct Case {
        int study;
        const char* code;
        const char* golden;
        std::size_t records;
    } cases[] = {
        {0, "zx117", "cif_form_single.cif", 404},
        {1, "     ", "cif_form_powder.cif", 462},    // a blank code gives data_?
        {2, "  ab   ", "cif_form_shared.cif", 359},  // leading blanks of the code stay
        {-1, "  ab", "cif_form_shared.cif", 359},
    };
    // One file serves every case, so each write must replace the whole previous content: the cases
    // expect 404, 462 and 359 records in turn.
    TempName f("form.cif");
    for (const auto& c : cases) {
        write_cif_template(f.path, c.study, c.code);
        const auto got = records_of(f.path);
        EXPECT_EQ(got.size(), c.records) << c.study;
        expect_same(got, golden(c.golden));
    }
}

TEST(CifTemplate, ReplacesALongerFileAndReusesTheUnitItIsOpenOn) {
    TempName f("open.cif");
    // The file is 100001 bytes with a bare LF, longer than any form, and unit 12 holds it open for
    // reading while the template is written over it.
    std::ofstream(f.path, std::ios::binary) << std::string(100000, 'x') << "\n";
    io::open_file(12, f.path, io::Access::read);
    write_cif_template(f.path, 0, "zx117");
    // After the write, unit 12 is closed and no unit refers to the file any more (-1).
    EXPECT_FALSE(io::is_connected(12));
    EXPECT_EQ(io::unit_of_file(f.path), -1);
    expect_same(records_of(f.path), golden("cif_form_single.cif"));
}

TEST(CifPowderProfile, BlockIdentifierRecord) {
    TempName f("profile.cif");
    write_cif_powder_profile(f.path, 0);
    expect_same(records_of(f.path), golden("cif_profile_0.cif"));
    write_cif_powder_profile(f.path, 7);
    expect_same(records_of(f.path), golden("cif_profile_7.cif"));

    struct Case {
        int id;
        const char* record;
    } cases[] = {
        {-5, "_pd_block_id        -5"},
        {999, "_pd_block_id       999"},
        {1000, "_pd_block_id       1000"},  // wider than its columns: whole, never starred
        {-100, "_pd_block_id       -100"},
    };
    for (const auto& c : cases) {
        write_cif_powder_profile(f.path, c.id);
        const auto got = records_of(f.path);
        // Every profile has 18 records, and the third holds the id in a three-column field after
        // 19 columns: -5 prints as " -5" in that field, while 1000 and -100 take four columns
        // whole.
        ASSERT_EQ(got.size(), 18U);
        EXPECT_EQ(got[2], c.record);
    }
}

TEST(CifPowderProfile, RewritesAFileThatHeldTheForm) {
    TempName f("both.cif");
    // The form of study 1 is written first, so the profile must truncate a longer file, as in the
    // template test above.
    write_cif_template(f.path, 1, "x");
    write_cif_powder_profile(f.path, 0);
    expect_same(records_of(f.path), golden("cif_profile_0.cif"));
}
