// The free-format line checker: formats built for lines that fit their
// pattern (and read back with them), result codes for lines that do not,
// the diagnostic lines, lines read from a unit, and the column count of
// numeric formats.
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace io = zept::io;
using namespace zept::string_utilities;
using zept::Text;

namespace {

struct Checked {
    int ierr = 0;
    std::string format;
    std::string line;  // as the checker left it
};

Checked check(std::string_view line, std::string_view pattern) {
    Text<120> aline(line);
    Text<120> fmt;
    findfmt(0, aline, pattern, fmt);
    return {ierr_fmt, std::string(fmt.trimmed()), std::string(aline.trimmed())};
}

}  // namespace

TEST(Findfmt, BuildsTheFormatOfTheFields) {
    struct Case {
        std::string line;
        std::string pattern;
        std::string format;
    } cases[] = {
        {"XRAY  1.54  0.71  0.5  10.0  120.0", "9fffff", "(a4,f6.0,f6.0,f5.0,f6.0,f7.0)"},
        {"XRAY 1.54 0.0", "9fffff", "(a4,f5.0,f4.0,f1.0,f1.0,f1.0)"},  // missing reals read as blanks
        {"  12  3.5", "IF", "(i4,f5.0)"},
        {"12 abc -4.5e-3", "I3F", "(i2,tr1,a3,f8.0)"},
        {"NEUT     1.0 2.0", "9FF", "(a4,f8.0,f4.0)"},
        {"1 2 3 4", "II", "(i1,i2)"},                   // the rest of the line is ignored
        {"1-2", "II", "(i1,i2)"},                       // a sign begins the next field
        {"ABC", "2", "(a2)"},
        {"10 20", "IFI", "(i2,f3.0,i1)"},
        {"", "9F", "(a9,f1.0)"},
        {"1Ee2", "F", "(f4.0)"},
        {"--5", "I", "(i3)"},
        {"1.5E-3 2", "FF", "(f6.0,f2.0)"},
        {"1.5D+3", "f", "(f6.0)"},
        {"x 1", "1i", "(a1,i2)"},
        {"ab", "9", "(a2)"},
        {"ab", "E", "(a2)"},
        {"abcdefghijklmnop", "E", "(a14)"},
        {"a 1", "9IC", "(a1,i2,tr1,a12)"},
        {"5\t7", "II", "(i1,i2)"},                      // a tab after a field is its separator
    };
    for (const auto& c : cases) {
        const Checked r = check(c.line, c.pattern);
        EXPECT_EQ(r.ierr, 0) << c.line << " / " << c.pattern;
        EXPECT_EQ(r.format, c.format) << c.line << " / " << c.pattern;
    }
}

TEST(Findfmt, TheFormatReadsTheLine) {
    const std::string line = "XRAY_2THE  1.5406 1.5444 0.5  10.0   120.";
    const Checked r = check(line, "9fffff");
    ASSERT_EQ(r.ierr, 0);
    Text<9> type;
    float v[5] = {};
    ASSERT_EQ(io::read_text_fmt(line, io::Format(r.format), type, v), io::iostat_ok) << r.format;
    EXPECT_EQ(type, "XRAY_2THE");
    EXPECT_EQ(v[0], 1.5406F);
    EXPECT_EQ(v[1], 1.5444F);
    EXPECT_EQ(v[2], 0.5F);
    EXPECT_EQ(v[3], 10.0F);
    EXPECT_EQ(v[4], 120.0F);
}

TEST(Findfmt, ResultCodesOfLinesThatDoNotFit) {
    struct Case {
        std::string line;
        std::string pattern;
        int ierr;
    } cases[] = {
        {"1.5", "I", 3},
        {"1.2.3", "F", 4},
        {"1EE2", "F", 4},
        {"e5", "F", 11},
        {"e5", "I", 5},
        {"12,5", "II", 7},
        {"- 5", "I", 12},
        {"-\t5", "I", 12},
        {"1E--2", "F", 4},
        {"1.5E-E 2", "FF", 11},
        {"1E- 2", "FF", 12},
        {"x", "G", 6},
        {"abcdefghijklmno 5", "E F", 6},
        {"1 2", "", 1},
        {"   ", " ", 1},
        {"abc 5", "2I", 10},          // the rest of a cut text needs a separator
        {"1 \t", "I9", 8},            // a text field with no character
        {"\t5", "I", 8},              // a numeric field of width 0, no diagnostic
        {"", "F", 8},
        {"7 8x", "II", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.line, c.pattern).ierr, c.ierr) << c.line << " / " << c.pattern;
    }
    // A failed check keeps the items built so far, without the closing bracket.
    EXPECT_EQ(check("abcdefghijklmno 5", "E F").format, "(a14,");
}

TEST(Findfmt, TabAtTheStartOfAFieldBecomesABlank) {
    Checked r = check("1\t2", "II");
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.format, "(i1,i2)");
    EXPECT_EQ(r.line, "1 2");
    // Anywhere else a tab ends the numeric field before it.
    r = check("1 \t2", "II");
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.format, "(i1,i1)");
    EXPECT_EQ(r.line, "1 \t2");
}

TEST(Findfmt, FormatTextTooShort) {
    Text<120> aline("1 2");
    Text<6> fmt;
    findfmt(0, aline, "II", fmt);
    EXPECT_EQ(ierr_fmt, 9);
    EXPECT_EQ(fmt.view(), "(i1,i2");
    Text<1> tiny;
    findfmt(0, aline, "I", tiny);
    EXPECT_EQ(ierr_fmt, 9);
}

TEST(Findfmt, DiagnosticLines) {
    init_findfmt();
    check("XRAY 1.5x 0.0", "9fffff");
    EXPECT_EQ(ierr_fmt, 7);
    ASSERT_EQ(mess_findfmt.nlines, 4);
    EXPECT_EQ(mess_findfmt.line[0], " FindFMT: invalid character in a numeric field !");
    EXPECT_EQ(mess_findfmt.line[1], " 'XRAY 1.5x 0.0'");
    EXPECT_EQ(mess_findfmt.line[2], " ---------^");
    EXPECT_EQ(mess_findfmt.line[3], " => Please check your input file at line:      1 !");

    // A later successful check leaves the diagnostic; init_findfmt clears it.
    check("1", "I");
    EXPECT_EQ(mess_findfmt.nlines, 4);
    init_findfmt(10);
    check("x", "I");
    EXPECT_EQ(mess_findfmt.nlines, 4);
    EXPECT_EQ(mess_findfmt.line[2], "   ^----");
    EXPECT_EQ(mess_findfmt.line[3], " => Please check your input file at line:     11 !");

    // No marker before the first character; a numeric field of width 0 writes nothing.
    init_findfmt();
    check("1 2", "?I");
    EXPECT_EQ(mess_findfmt.nlines, 3);
    EXPECT_EQ(mess_findfmt.line[0], " FindFMT: invalid field in format descriptor !");
    EXPECT_EQ(mess_findfmt.line[2], " => Please check your input file at line:      1 !");
    init_findfmt();
    check("\t1", "I");
    EXPECT_EQ(ierr_fmt, 8);
    EXPECT_EQ(mess_findfmt.nlines, 0);
    EXPECT_EQ(line_nb, 1);
}

TEST(Findfmt, LongLinesAreShownUnquotedAndCut) {
    init_findfmt();
    std::string line(140, '1');
    line[134] = 'x';
    Text<150> aline(line);
    Text<40> fmt;
    findfmt(0, aline, "I", fmt);
    EXPECT_EQ(ierr_fmt, 7);
    EXPECT_EQ(mess_findfmt.line[1][0], ' ');
    EXPECT_EQ(mess_findfmt.line[1].view().substr(1), line.substr(0, 131));
    EXPECT_EQ(mess_findfmt.line[2].view().substr(1), std::string(131, '-'));  // the caret falls beyond column 132
    EXPECT_EQ(mess_findfmt.nlines, 4);
}

namespace {

struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::string& bytes)
        : path((std::filesystem::temp_directory_path() / ("zept_findfmt_" + std::to_string(::getpid()) + "_" + name))
                   .string()) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

}  // namespace

TEST(Findfmt, ReadsLinesFromAUnitSkippingCommentsAndBlanks) {
    TempFile f("lines.txt", "! comment\n\n# other\n  ! 1\n7 8\n1.5\n");
    io::open_file(30, f.path, io::Access::read);
    init_findfmt();
    Text<40> aline;
    Text<40> fmt;
    findfmt(30, aline, "9I", fmt);
    EXPECT_EQ(ierr_fmt, 0);  // a "!" after leading blanks is data
    EXPECT_EQ(fmt, "(tr2,a1,i2)");
    EXPECT_EQ(aline, "  ! 1");
    EXPECT_EQ(line_nb, 4);

    findfmt(30, aline, "II", fmt);
    EXPECT_EQ(ierr_fmt, 0);
    EXPECT_EQ(fmt, "(i1,i2)");
    EXPECT_EQ(line_nb, 5);

    findfmt(30, aline, "I", fmt);
    EXPECT_EQ(ierr_fmt, 3);
    ASSERT_EQ(mess_findfmt.nlines, 4);
    EXPECT_EQ(mess_findfmt.line[3], " => Please check your input file at line:      6 !");

    findfmt(30, aline, "II", fmt);
    EXPECT_EQ(ierr_fmt, -1);
    ASSERT_EQ(mess_findfmt.nlines, 5);
    EXPECT_EQ(mess_findfmt.line[4], " => Non FATAL End of file !,  logical unit:   30");

    // A sixth line: the oldest gives way, so the newest report stays.
    findfmt(30, aline, "II", fmt);
    EXPECT_EQ(mess_findfmt.nlines, 5);
    EXPECT_EQ(mess_findfmt.line[0], " '1.5'");
    EXPECT_EQ(mess_findfmt.line[4], " => Non FATAL End of file !,  logical unit:   30");
    io::close_unit(30);

    findfmt(31, aline, "II", fmt);  // not connected: a read error
    EXPECT_EQ(ierr_fmt, -101);
    EXPECT_EQ(mess_findfmt.line[0], " FindFMT: error reading the data line, status:   1");
}

TEST(Findfmt, EchoesTheLinesReadToTheDebugUnit) {
    TempFile in("echo_in.txt", "# c\n1\n");
    TempFile out("echo_out.txt", "");
    io::open_file(32, in.path, io::Access::read);
    io::open_file(33, out.path, io::Access::replace);
    Text<20> aline;
    Text<20> fmt;
    findfmt(32, aline, "I", fmt, 33);
    EXPECT_EQ(ierr_fmt, 0);
    io::close_unit(33);
    io::close_unit(32);
    std::ifstream echoed(out.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(echoed), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, "# c\r\n1\r\n");
}

TEST(Findfmt, StepsAsRoutinesOfTheirOwn) {
    int code = 99;
    int pos = 0;
    sgetftmfield(code, "iFa9", pos, 4);
    EXPECT_EQ(code, -1);
    sgetftmfield(code, "iFa9", pos, 4);
    EXPECT_EQ(code, -2);
    sgetftmfield(code, "iFa9", pos, 4);
    EXPECT_EQ(code, 58);
    sgetftmfield(code, "iFa9", pos, 4);
    EXPECT_EQ(code, 57);
    sgetftmfield(code, "iFa9", pos, 4);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pos, 5);

    ierr_fmt = 0;
    std::string f = "(           ";
    int ifmt = 1;
    int width = 12;
    buildfmt(-2, width, ifmt, f);
    width = 100;
    buildfmt(53, width, ifmt, f);
    EXPECT_EQ(ierr_fmt, 9);
    EXPECT_EQ(f, "(f12.0,tr100");

    inc_linenum(3);
    init_findfmt(2);
    inc_linenum(3);
    EXPECT_EQ(line_nb, 5);
}

TEST(NumcolFromNumfmt, CountsTheColumns) {
    struct Case {
        std::string format;
        int n_col;
    } cases[] = {
        {"(3F8.3,2X,I5)", 31},
        {"( F10.4 )", 10},
        {"(2E12.4,G14.6)", 38},
        {"(i5,x)", 5},       // X without a count reads no width
        {"(f8.3,3x)", 11},
        {"  (2i4)", 8},
        {"(F999999999,F999999999,I147483647)", 2147483645},  // just inside an int
    };
    for (const auto& c : cases) {
        err_string = false;
        int n = -1;
        numcol_from_numfmt(c.format, n);
        EXPECT_EQ(n, c.n_col) << c.format;
        EXPECT_FALSE(err_string) << c.format;
    }
    // The last: widths that add up past the range of an int.
    for (const char* bad : {"(2I5,A4)", "()", "(F)", "", "(I5,,I5)", "(F999999999,F999999999,F999999999)"}) {
        err_string = false;
        int n = -1;
        numcol_from_numfmt(bad, n);
        EXPECT_EQ(n, 0) << bad;
        EXPECT_TRUE(err_string) << bad;
        EXPECT_EQ(err_string_mess, "Illegal format string passed to subroutine:  NumCol_from_NumFmt") << bad;
    }
}
