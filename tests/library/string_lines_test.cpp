// Line files and keyword readers: record counts (a last line without a line
// feed, CR LF, empty files), files that cannot be read and why, whole-file
// reads into arrays of any size, files their owner already has open, and
// keyword lookup over a range of lines.
#include "unit_records.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace io = zept::io;
using namespace zept::string_utilities;
using zept::Text;

namespace {

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("zept_lines_" + std::to_string(::getpid()) + "_" + name)).string();
}

// A file of the given bytes that is removed again at the end of the test.
struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::string& bytes) : path(temp_path(name)) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

int count_of(const std::string& path) {
    int n = -1;
    number_lines(path, n);
    return n;
}

}  // namespace

TEST(NumberLines, CountsRecordsEndedByLineFeeds) {
    struct Case {
        std::string bytes;
        int n;
    } cases[] = {
        {"a\nb\nc\n", 3},
        {"a\nb\nc", 3},          // a last line without a line feed is a record too
        {"a\nb\nc\r", 3},
        {"", 0},
        {"\n", 1},
        {"a\n\nc\n", 3},         // a blank line counts
        {"a\r\nb\r\nc\r\n", 3},
        {"a\tb\nno end", 2},
    };
    for (const auto& c : cases) {
        TempFile f("count.txt", c.bytes);
        EXPECT_EQ(count_of(f.path), c.n) << c.bytes;
    }
    int lun = 0;
    get_logunit(lun);
    EXPECT_EQ(lun, 1);  // every unit the readers took is free again
}

TEST(ReadingLines, ReadsRecordsCutOrPadded) {
    TempFile f("read.txt", "first\r\n\tsecond  \n\nfourth line is long\nlast without end");
    int n = 0;
    number_lines(f.path, n);
    ASSERT_EQ(n, 5);
    std::vector<Text<8>> lines(static_cast<std::size_t>(n), Text<8>("old"));
    reading_lines(f.path, n, lines);
    EXPECT_FALSE(err_string);
    EXPECT_EQ(lines[0].view(), "first   ");
    EXPECT_EQ(lines[1].view(), "\tsecond ");
    EXPECT_EQ(lines[2].view(), "        ");
    EXPECT_EQ(lines[3].view(), "fourth l");
    EXPECT_EQ(lines[4].view(), "last wit");
}

TEST(ReadingLines, NeverWritesPastTheArrayOrTheCount) {
    TempFile f("bounds.txt", "1\n2\n3\n");
    std::array<Text<4>, 4> lines{Text<4>("old"), Text<4>("old"), Text<4>("old"), Text<4>("old")};
    reading_lines(f.path, 2, std::span<Text<4>>(lines).first(3));
    EXPECT_EQ(lines[1], "2");
    EXPECT_EQ(lines[2], "old");
    reading_lines(f.path, 0, lines);
    EXPECT_EQ(lines[0], "1");
    reading_lines(f.path, 9, std::span<Text<4>>(lines).first(3));  // more records than the array holds
    EXPECT_EQ(lines[2], "3");
    EXPECT_EQ(lines[3], "old");
    EXPECT_FALSE(err_string);
}

// Each whole-file reader says why a file cannot be read, and leaves its
// outputs as they were or empty; an empty file is read without complaint.
TEST(LineFiles, FileThatCannotBeReadIsNamedWithTheReason) {
    const zept::test::Unreadable_Paths unreadable;
    auto cases = unreadable.cases;
    cases.push_back({"", "The file  does not exist"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        init_err_string();
        EXPECT_FALSE(readable_file(c.path + "  "));
        EXPECT_TRUE(err_string);
        EXPECT_EQ(err_string_mess.trimmed(), c.message);

        init_err_string();
        int n = 7;
        number_lines(c.path, n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(err_string_mess.trimmed(), c.message);

        std::array<Text<4>, 1> fixed{Text<4>("old")};
        reading_lines(c.path, 1, fixed);
        EXPECT_EQ(err_string_mess.trimmed(), c.message);
        EXPECT_EQ(fixed[0], "old");

        init_err_string();
        Line_Array lines;
        lines.assign(2);
        read_line_array(c.path, lines);
        EXPECT_EQ(err_string_mess.trimmed(), c.message);
        EXPECT_TRUE(lines.empty());
    }

    TempFile empty("empty.txt", "");
    init_err_string();
    EXPECT_TRUE(readable_file(empty.path));
    Line_Array lines;
    read_line_array(empty.path, lines);
    EXPECT_FALSE(err_string);
    EXPECT_TRUE(lines.empty());
    int lun = 0;
    get_logunit(lun);
    EXPECT_EQ(lun, 1);  // every unit the readers took is free again
}

// Root reads a file whatever its permissions: the child that reads it runs
// as nobody.
TEST(LineFilesDeathTest, FileWithoutReadPermissionIsNamedWithTheReason) {
    TempFile f("locked.txt", "x\n");
    std::filesystem::permissions(f.path, std::filesystem::perms::none);
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
            init_err_string();
            Line_Array lines;
            read_line_array(f.path, lines);
            std::fprintf(stderr, "%s\n", std::string(err_string_mess.trimmed()).c_str());
            std::_Exit(err_string && lines.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "The file " + f.path + " cannot be read: Permission denied");
}

// A read that fails after the opening (the first page of this process's
// memory is never mapped) names the line it stopped at.
TEST(LineFiles, RecordTheSystemFailsToReadIsNamedByItsLine) {
    init_err_string();
    Line_Array lines;
    read_line_array("/proc/self/mem", lines);
    EXPECT_TRUE(err_string);
    EXPECT_EQ(err_string_mess.trimmed(), "Line 1 cannot be read: Input/output error");
    EXPECT_TRUE(lines.empty());
    int n = 7;
    number_lines("/proc/self/mem", n);
    EXPECT_EQ(n, 0);
}

TEST(ReadingLines, ReadPastTheEndIsAnInputError) {
    TempFile f("short.txt", "1\n2");
    std::array<Text<4>, 3> lines{};
    EXPECT_EXIT(reading_lines(f.path, 3, lines), testing::ExitedWithCode(2), "end of file");
}

TEST(LineFiles, FileAlreadyOpenIsReadOnItsUnitAndLeftRewound) {
    TempFile f("open.txt", "one\ntwo\nthree\n");
    io::open_file(40, f.path, io::Access::read);
    std::string rec;
    io::read_record(40, rec);
    io::read_record(40, rec);
    int n = 0;
    number_lines(f.path, n);
    EXPECT_EQ(n, 3);
    io::read_record(40, rec);
    EXPECT_EQ(rec, "one");
    std::array<Text<6>, 2> lines{};
    reading_lines(f.path, 2, lines);
    EXPECT_EQ(lines[1], "two");
    ASSERT_TRUE(io::is_connected(40));
    io::read_record(40, rec);
    EXPECT_EQ(rec, "one");
    io::close_unit(40);
}

TEST(GetLogunit, LowestUnitNotConnected) {
    int lun = 0;
    get_logunit(lun);
    EXPECT_EQ(lun, 1);
    TempFile f("unit.txt", "x\n");
    io::open_file(1, f.path, io::Access::read);
    io::open_file(2, f.path, io::Access::read);
    get_logunit(lun);
    EXPECT_EQ(lun, 3);
    for (int u = 3; u <= 499; ++u)
        if (u != 5 && u != 6) io::open_file(u, f.path, io::Access::read);
    get_logunit(lun);
    EXPECT_EQ(lun, -1);
    for (int u = 1; u <= 499; ++u)
        if (u != 5 && u != 6) io::close_unit(u);
}

// ---------------------------------------------------------------------------
// Keyword readers

namespace {

using Lines = std::vector<Text<60>>;

Lines make_lines(std::initializer_list<const char*> l) {
    Lines v;
    for (const char* s : l) v.emplace_back(s);
    return v;
}

const Lines cif = make_lines({
    "data_test",
    "",
    "! _cell_length_a 1.0",
    "_cell_length_a 5.4309(3)",
    "  _Refine_ls_number_reflns   2345",
    "_symmetry_space_group_name_H-M 'P 21/c'",
    "_refine_ls_goodness_of_fit_ref",
    "# _refine_ls_number_reflns 17",
    "TITL Sample 1.5 2.5",
    "TITL My sample",
});

}  // namespace

TEST(ReadKeyValue, ReadsTheNumbersAfterTheKeyword) {
    struct Case {
        std::string keyword;
        int n_ini;
        int n_end;
        int iv;
        float v1;
        int i1;
        bool err;
        int n_ini_after;
    } cases[] = {
        {"_refine_ls_number_reflns", 1, 99, 1, 2345.0F, 2345, false, 5},
        {"_REFINE_LS_NUMBER_REFLNS", 6, 10, 1, 17.0F, 17, false, 8},      // "#" lines are searched
        {"reflns", 1, 10, 1, 2345.0F, 2345, false, 5},                    // inside a word
        {"_cell_length_a", 1, 10, 0, 0.0F, 0, true, 1},                   // "!" line passed over, s.u. rejected
        {"_refine_ls_goodness_of_fit_ref", 1, 10, 0, 0.0F, 0, false, 7},  // nothing after it
        {"_refine_ls_number_reflns", 6, 7, 0, 0.0F, 0, false, 6},         // not in the range
        {"_refine_ls_number_reflns", 6, 5, 0, 0.0F, 0, false, 6},         // empty range
        {"_refine_ls_number_reflns", -3, 5, 1, 2345.0F, 2345, false, 5},  // searched from the first line
        {"_refine_ls_number_reflns ", 1, 10, 1, 2345.0F, 2345, false, 5}, // trailing blank matched
        {"  _refine_ls_number_reflns", 1, 10, 1, 2345.0F, 2345, false, 5},
        {"_refine_ls_number_reflns    ", 1, 10, 0, 0.0F, 0, false, 1},    // no line has four blanks after it
    };
    for (const auto& c : cases) {
        std::array<float, 2> vet{9, 9};
        std::array<int, 2> ivet{9, 9};
        int iv = -1;
        int n_ini = c.n_ini;
        err_string = false;
        read_key_value(cif, n_ini, c.n_end, c.keyword, vet, ivet, iv);
        EXPECT_EQ(iv, c.iv) << c.keyword;
        EXPECT_EQ(vet[0], c.v1) << c.keyword;
        EXPECT_EQ(ivet[0], c.i1) << c.keyword;
        EXPECT_EQ(vet[1], 0.0F) << c.keyword;
        EXPECT_EQ(err_string, c.err) << c.keyword;
        EXPECT_EQ(n_ini, c.n_ini_after) << c.keyword;
    }
}

TEST(ReadKeyValue, StartsAtTheLineItFound) {
    std::array<float, 1> vet{};
    std::array<int, 1> ivet{};
    int iv = 0;
    int n_ini = 1;
    read_key_value(cif, n_ini, 10, "number_reflns", vet, ivet, iv);
    EXPECT_EQ(n_ini, 5);
    read_key_value(cif, n_ini, 10, "number_reflns", vet, ivet, iv);
    EXPECT_EQ(n_ini, 5);
    EXPECT_EQ(ivet[0], 2345);
    n_ini = 6;
    read_key_value(cif, n_ini, 10, "number_reflns", vet, ivet, iv);
    EXPECT_EQ(n_ini, 8);
}

TEST(ReadKeyValuestd, ReadsUncertainties) {
    std::array<float, 2> vet{9, 9};
    std::array<float, 2> su{9, 9};
    int iv = 0;
    int n_ini = 1;
    read_key_valuestd(cif, n_ini, 10, "_CELL_LENGTH_A", vet, su, iv);
    EXPECT_EQ(iv, 1);
    EXPECT_FALSE(err_string);
    EXPECT_FLOAT_EQ(vet[0], 5.4309F);
    EXPECT_EQ(su[0], 0.0003F);
    EXPECT_EQ(n_ini, 4);

    read_key_valuestd(cif, n_ini, 10, "_refine_ls_goodness_of_fit_ref", vet, su, iv);
    EXPECT_EQ(iv, 0);
    EXPECT_TRUE(err_string);
    EXPECT_EQ(err_string_mess, "Blank line");
    EXPECT_EQ(n_ini, 4);
}

TEST(ReadKeyStr, KeepsTheTextInItsOwnCase) {
    Text<12> s("old");
    int n_ini = 1;
    read_key_str(cif, n_ini, 10, "_symmetry_space_group_name_H-M", s);
    EXPECT_EQ(s, "'P 21/c'");
    EXPECT_EQ(n_ini, 6);
    read_key_str(cif, n_ini, 10, "no such key", s);
    EXPECT_TRUE(s.is_blank());
    EXPECT_EQ(n_ini, 6);
    n_ini = 1;
    read_key_str(cif, n_ini, 10, "titl", s);
    EXPECT_EQ(s, "Sample 1.5 2");  // cut to the text's length
    EXPECT_EQ(n_ini, 9);
}

TEST(ReadKeyStrval, SearchesCommentLinesAndSplitsOffNumbers) {
    Text<30> s;
    int n_ini = 1;
    read_key_strval(cif, n_ini, 10, "_cell_length_a", s);
    EXPECT_EQ(s, "1.0");
    EXPECT_EQ(n_ini, 3);

    std::array<float, 3> vet{9, 9, 9};
    std::array<int, 3> ivet{9, 9, 9};
    int iv = -1;
    n_ini = 1;
    read_key_strval(cif, n_ini, 10, "titl", s, vet, ivet, &iv);
    EXPECT_EQ(s, "Sample");
    EXPECT_EQ(iv, 2);
    EXPECT_EQ(vet, (std::array<float, 3>{1.5F, 2.5F, 0.0F}));
    EXPECT_EQ(ivet, (std::array<int, 3>{1, 2, 0}));
    EXPECT_EQ(n_ini, 9);

    n_ini = 10;
    read_key_strval(cif, n_ini, 10, "titl", s, vet, ivet, &iv);
    EXPECT_EQ(s, "My");
    EXPECT_EQ(iv, 0);
    EXPECT_TRUE(err_string);
    EXPECT_EQ(vet, (std::array<float, 3>{}));
    EXPECT_EQ(n_ini, 10);

    // Only some of the numeric outputs: they are left alone, the text stays whole.
    vet.fill(9);
    n_ini = 1;
    read_key_strval(cif, n_ini, 10, "titl", s, vet);
    EXPECT_EQ(s, "Sample 1.5 2.5");
    EXPECT_EQ(vet[0], 9.0F);
}

// A file held with every line whole: as wide as its longest line, at least
// 132 characters; CR LF, a last line without its line feed and a file open
// on a unit read as the other line readers read them.
TEST(LineArray, EveryLineWhole) {
    TempFile f("line_array.txt", "one\r\n\n" + std::string(300, 'w') + " end\nlast");
    Line_Array lines;
    init_err_string();
    read_line_array(f.path, lines);
    EXPECT_FALSE(err_string);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines.width(), 304U);
    EXPECT_EQ(zept::trim_right(lines[0]), "one");
    EXPECT_TRUE(zept::is_blank(lines[1]));
    EXPECT_EQ(lines[2].view(), std::string(300, 'w') + " end");
    EXPECT_EQ(zept::trim_right(lines[3]), "last");
    const zept::CTextSpan span = lines;
    EXPECT_EQ(span.width, 304U);
    EXPECT_EQ(span[3].substr(0, 4), "last");

    TempFile long_line("line_array_long.txt", "a\n" + std::string(Line_Array::max_width + 1, 'x') + "\n");
    read_line_array(long_line.path, lines);
    EXPECT_TRUE(err_string);
    EXPECT_EQ(err_string_mess.trimmed(), "Line 2 is longer than 2048 characters");
    EXPECT_TRUE(lines.empty());
}
