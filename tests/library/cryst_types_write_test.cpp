// Printing of a unit cell, compared to the character with the blocks that
// gfortran writes for the same values and record formats
// (tools/gen_cryst_types_write_cell.f90).
#include "unit_records.hpp"
#include "zept_cryst_types.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace cm = zept::crystal_metrics;
namespace io = zept::io;

namespace {

// The values of the generator's first record.
cm::Cell_Type sample_cell() {
    // Values written field by field, without deriving them from one another, so the printed block
    // can be compared with fixed reference files.
    cm::Cell_Type c;
    c.cell = {5.4312F, 7.1204F, 9.8765F};
    c.angles = {82.31F, 97.62F, 103.44F};
    c.rec_cell = {0.1891234F, 0.1457789F, 0.1023456F};
    c.rec_angles = {97.1234F, 83.5678F, 76.9012F};
    c.cell_volume = 362.8791F;
    c.rec_cell_volume = 0.002755737F;
    c.GD = {{{29.49793F, -8.9876F, -7.1234F}, {-8.9876F, 50.69994F, 9.4321F}, {-7.1234F, 9.4321F, 97.54525F}}};
    c.GR = {{{0.03576766F, 0.003123F, 0.001234F}, {0.003123F, 0.02125149F, -0.00123F}, {0.001234F, -0.00123F, 0.01047462F}}};
    c.Cr_Orth_cel = {{{5.4312F, -1.6543F, -1.3111F}, {0.0F, 6.9256F, 0.4455F}, {0.0F, 0.0F, 9.7679F}}};
    c.Orth_Cr_cel = {{{0.1841214F, 0.0439801F, 0.02271F}, {0.0F, 0.1443918F, -0.00658F}, {0.0F, 0.0F, 0.1023761F}}};
    c.BL_M = {{{0.1891234F, 0.0329F, 0.0114F}, {0.0F, 0.1420123F, -0.0132F}, {0.0F, 0.0F, 0.1012506F}}};
    c.BL_Minv = {{{5.287546F, -1.2251F, -0.7562F}, {0.0F, 7.041644F, 0.918F}, {0.0F, 0.0F, 9.876487F}}};
    c.cart_frame = "A";
    return c;
}

std::vector<std::string> printed(const cm::Cell_Type& c) {
    // The file name carries the process id, so test processes running at the same time do not
    // share a file. The unit is closed before the records are read back, so that everything
    // written is in the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zept_cell_print_" + std::to_string(::getpid()))).string();
    io::open_file(31, path, io::Access::replace);
    cm::write_crystal_cell(c, 31);
    io::close_unit(31);
    auto out = zept::test::file_records(path);
    std::filesystem::remove(path);
    return out;
}

void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // The count is asserted first, so a short block stops the test before the loop indexes past
    // its end.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "record " << i + 1;
}

}  // namespace

TEST(CellPrinting, BlockMatchesTheReferenceToTheCharacter) {
    EXPECT_EQ(printed(sample_cell()).size(), 36U);  // 26 records and 10 empty ones
    expect_lines(printed(sample_cell()), zept::test::file_records(std::string(ZEPT_TEST_DATA) + "/cryst_types_write_cell_A.txt"));
}

TEST(CellPrinting, LowerCaseFrameWideValuesAndNotANumber) {
    // "a" prints the z-along-c line; values too wide for their field print as
    // asterisks and a not-a-number as NaN.
    cm::Cell_Type c = sample_cell();
    c.cart_frame = "a";
    c.cell_volume = 12345678.0F;
    c.rec_cell_volume = 1.0F / 12345678.0F;
    c.GD[0][0] = std::numeric_limits<float>::quiet_NaN();
    // 123456789 is too wide for its field, and the GD entry is NaN.
    c.cell[1] = 123456789.0F;
    expect_lines(printed(c), zept::test::file_records(std::string(ZEPT_TEST_DATA) + "/cryst_types_write_cell_a_lower.txt"));
}

TEST(CellPrinting, WithoutAUnitTheBlockGoesToStandardOutput) {
    testing::internal::CaptureStdout();
    cm::write_crystal_cell(sample_cell());
    // The unit is flushed before capture ends, so its buffered text reaches standard output in
    // time to be captured.
    io::flush_unit(io::stdout_unit);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind from position 0 tests for a prefix: the block must begin with an empty record followed
    // by the heading.
    EXPECT_EQ(out.rfind("\n        Metric information:\n", 0), 0U);
    // The frame "A" of the sample cell selects this Cartesian-frame line.
    EXPECT_NE(out.find(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n"), std::string::npos);
}
